// The poppler functions that libvelquin.so defines again (cmake/interposed.txt): how poppler's
// own calls reach the engine's definitions whatever the order in which the dynamic linker met
// the two libraries, and how those definitions reach poppler's originals.
//
// When libvelquin comes first in symbol resolution, poppler's calls through its PLT bind to
// the engine's definitions. When libpoppler comes first (a host linked -lpoppler -lvelquin, or
// one that loads libvelquin with dlopen after poppler), they bind to poppler's own; at load the
// engine then points the already loaded objects' slots for these symbols at its definitions
// and puts them back at unload. Each definition acts only for the engine's settings object or
// while an engine call runs, and hands everything else to poppler's original.
#ifndef VELQUIN_ENGINE_SETTINGS_POPPLER_REPLACEMENTS_H
#define VELQUIN_ENGINE_SETTINGS_POPPLER_REPLACEMENTS_H

namespace velquin {

enum class Replaced {
    FindSystemFontFile,
    FindToUnicodeFile,
    FindCMapFile,
    CheckEncryption,
    SetErrorCallback,
    ReadEmbFontFile,
    MakeFont,
    GetFontType,
    Count
};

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

} // namespace velquin

#endif
