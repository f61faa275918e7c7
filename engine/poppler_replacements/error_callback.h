// Poppler's error callback during an engine call. Poppler has one for the whole process; the
// engine's replacement of setErrorCallback learns the host's, so that the outermost engine call
// can put it aside (poppler then says nothing: the engine reports through return values) and
// give it back when the call ends.
#ifndef VELQUIN_ENGINE_POPPLER_REPLACEMENTS_ERROR_CALLBACK_H
#define VELQUIN_ENGINE_POPPLER_REPLACEMENTS_ERROR_CALLBACK_H

namespace velquin {

// At the start of the outermost engine call: no error callback, when the host's is known.
void putHostErrorCallbackAside();

// At its end: the host's callback again, the latest it set meanwhile included.
void giveHostErrorCallbackBack();

} // namespace velquin

#endif
