// SetRCPath: names the caller's language-support folder and registers its data.
#include <cstring>

#include "engine/api/export_guard.h"
#include "engine/settings/engine_settings.h"
#include "engine/settings/language_support.h"
#include "velquin.h"

using namespace velquin;

extern "C" {

VELQUIN_API int VELQUIN_CALL SetRCPath(const char *path)
{
    return exportGuard(0, [&] {
        // A path that rcPath cannot hold is refused rather than cut.
        if (!path || std::strlen(path) >= kRcPathBuffer)
            return 0;
        char previous[kRcPathBuffer];
        std::memcpy(previous, rcPath, sizeof previous);
        std::strcpy(rcPath, path);
        if (!setupLanguageSupport(engineSettings().params))
            std::memcpy(rcPath, previous, sizeof previous);
        return 0;
    });
}

} // extern "C"
