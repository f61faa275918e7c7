/*
 * Reads folder locations from environment variables with fixed fallbacks and normalises the
 * trailing slash.
 */
#include "platform/locations.h"

#include <cstdlib>

namespace velquin::platform {

namespace {
std::string env(const char *name)
{
    const char *v = std::getenv(name);
    return v ? std::string(v) : std::string();
}
} // namespace

std::string temp_folder()
{
    std::string dir = env("TMPDIR");
    if (dir.empty())
        dir = "/tmp";
    // dir is never empty here, so back() is valid.
    if (dir.back() != '/')
        dir += '/';
    return dir;
}

std::string fonts_folder()
{
    std::string dir = env("VELQUIN_FONTS_DIR");
    if (dir.empty()) {
        const std::string home = env("HOME");
        if (home.empty())
            return {};
        dir = home + "/.local/share/fonts";
    }
    // Trailing slashes are stripped but a lone "/" is kept; "/fonts//" becomes "/fonts".
    while (dir.size() > 1 && dir.back() == '/')
        dir.pop_back();
    return dir;
}

} // namespace velquin::platform
