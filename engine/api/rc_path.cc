// SetRCPath: names the caller's language-support folder and registers its data.
#include <cstring>

#include "engine/api/export_guard.h"
#include "engine/settings/engine_settings.h"
#include "engine/settings/language_support.h"
#include "velquin.h"

extern "C" {

VELQUIN_API int VELQUIN_CALL SetRCPath(const char *path)
{
    return velquin::exportGuard(0, [&] {
        // A path that rcPath cannot hold is refused rather than cut.
        if (!path || std::strlen(path) >= velquin::kRcPathBuffer)
            return 0;
        char previous[velquin::kRcPathBuffer];
        std::memcpy(previous, velquin::rcPath, sizeof previous);
        std::strcpy(velquin::rcPath, path);
        if (!velquin::setupLanguageSupport(velquin::engineSettings().params))
            std::memcpy(velquin::rcPath, previous, sizeof previous);
        return 0;
    });
}

} // extern "C"
