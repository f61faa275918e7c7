#include "platform/executable_path.h"

#include <unistd.h>

#include <vector>

namespace velquin::platform {

std::string executable_path()
{
    // readlink does not say whether it truncated: grow until the result fits with room left.
    for (size_t size = 256; size <= 65536; size *= 2) {
        std::vector<char> buffer(size);
        const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0)
            return {};
        if (static_cast<size_t>(length) < buffer.size())
            return std::string(buffer.data(), static_cast<size_t>(length));
    }
    return {};
}

std::string executable_folder()
{
    const std::string path = executable_path();
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return {};
    return path.substr(0, slash + 1);
}

} // namespace velquin::platform
