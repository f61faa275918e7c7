#include "engine/poppler_replacements/error_callback.h"

#include <Error.h>

#include "engine/poppler_replacements/redirection.h"
#include "engine/settings/engine_settings.h"

namespace velquin {

namespace {

// The error callback the host last set through the engine's replacement, if it did.
ErrorCallback hostErrorCallback = nullptr;
bool hostErrorCallbackSeen = false;

// The host's error callback can be put aside only when the engine knows it: every setting of
// it came through the engine's replacement, or one did since libvelquin was loaded. Otherwise
// (a host that set one before it loaded libvelquin) it stays; the quiet settings still silence
// poppler's default output.
bool errorCallbackKnown()
{
    return replacedFromTheStart(Replaced::SetErrorCallback) || hostErrorCallbackSeen;
}

void popplerSetErrorCallback(ErrorCallback callback)
{
    if (const auto original = popplerOriginalAs<void (*)(ErrorCallback)>(Replaced::SetErrorCallback))
        original(callback);
}

} // namespace

void putHostErrorCallbackAside()
{
    if (errorCallbackKnown())
        popplerSetErrorCallback(nullptr);
}

void giveHostErrorCallbackBack()
{
    if (errorCallbackKnown())
        popplerSetErrorCallback(hostErrorCallback);
}

} // namespace velquin

// Poppler's setErrorCallback, replaced so that the engine knows the host's callback and can
// give it back after an engine call; the host's setting takes effect at once, or when the
// engine call in progress ends.
void setErrorCallback(ErrorCallback callback)
{
    const bool engineQuiets = velquin::engineCallRunning() && velquin::errorCallbackKnown();
    velquin::hostErrorCallback = callback;
    velquin::hostErrorCallbackSeen = true;
    if (!engineQuiets)
        velquin::popplerSetErrorCallback(callback);
}
