// The poppler functions that libvelquin.so defines again (replaced_functions.h): how poppler's
// own calls reach the engine's definitions whatever the order in which the dynamic linker met
// the two libraries, and how those definitions reach poppler's originals.
//
// When libvelquin comes first in symbol resolution, poppler's calls through its PLT bind to
// the engine's definitions. When libpoppler comes first (a host linked -lpoppler -lvelquin, or
// one that loads libvelquin with dlopen after poppler), they bind to poppler's own; at load the
// engine then points the already loaded objects' slots that call poppler's own definitions of
// these symbols at its definitions (a host's own definition keeps its callers), and at unload
// puts back those of the objects still loaded that still hold the engine's. Each definition
// acts only for the engine's settings object or its own documents, and hands everything else
// to poppler's original.
#ifndef VELQUIN_ENGINE_POPPLER_REPLACEMENTS_REDIRECTION_H
#define VELQUIN_ENGINE_POPPLER_REPLACEMENTS_REDIRECTION_H

#include <string>

#include "engine/poppler_replacements/replaced_functions.h"

namespace velquin {

// Poppler's own definition of a replaced function, or null when libpoppler cannot be found.
void *popplerOriginal(Replaced which);

template<typename Function>
Function popplerOriginalAs(Replaced which)
{
    return reinterpret_cast<Function>(popplerOriginal(which));
}

// Whether libpoppler's calls of the function reach the engine's definition (decided at load).
bool replacementInEffect(Replaced which);

// Whether the function reached the engine's definition from the start, without the engine
// redirecting slots at load: then every call of it since poppler was loaded came through here.
bool replacedFromTheStart(Replaced which);

// For tests of what happens when a replacement is not in effect.
void setReplacementInEffectForTesting(Replaced which, bool inEffect);

// When a redirection failed at load, or left a page of an object writable, says so in one
// message, the first time only.
void reportReplacementTroubleOnce();

// For tests of that message: what went wrong, as if a redirection had failed.
void setReplacementTroubleForTesting(const std::string &text);

} // namespace velquin

#endif
