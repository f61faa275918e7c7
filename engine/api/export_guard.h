// Every export body runs inside exportGuard, so that nothing thrown inside the engine (an
// allocation failure, a poppler surprise) crosses the C interface, and inside an engine scope,
// so that poppler works with the engine's settings for the call and the host's after it. The
// call's pages read each embedded font program once (font_file_cache.h).
#ifndef VELQUIN_ENGINE_API_EXPORT_GUARD_H
#define VELQUIN_ENGINE_API_EXPORT_GUARD_H

#include <utility>

#include "engine/settings/engine_settings.h"
#include "engine/poppler_replacements/font_file_cache.h"

namespace velquin {

template<typename Result, typename Body>
Result exportGuard(Result failure, Body &&body) noexcept
{
    try {
        const EngineScope scope;
        const FontFileCache fonts;
        return std::forward<Body>(body)();
    } catch (...) {
        return failure;
    }
}

// The same for an export without a result: anything thrown ends the body and nothing more.
template<typename Body>
void exportGuard(Body &&body) noexcept
{
    try {
        std::forward<Body>(body)();
    } catch (...) { }
}

// For an export that does no work of the engine's on a document (the platform services): only
// turns anything thrown into `failure`. What it runs (a caller's window procedure) gets
// poppler as the caller has it, with no engine settings or font cache in place.
template<typename Result, typename Body>
Result exceptionGuard(Result failure, Body &&body) noexcept
{
    try {
        return std::forward<Body>(body)();
    } catch (...) {
        return failure;
    }
}

} // namespace velquin

#endif
