#include "platform/whole_file.h"

#include <sys/stat.h>

namespace velquin::platform {

bool WholeFile::open(const std::string &path, const char *mode)
{
    finish(false);
    if (path.empty())
        return false;
    file_ = std::fopen(path.c_str(), mode);
    if (file_)
        path_ = path;
    return file_ != nullptr;
}

bool WholeFile::finish(bool written)
{
    if (!file_)
        return false;
    written = std::fflush(file_) == 0 && !std::ferror(file_) && written;
    written = std::fclose(file_) == 0 && written;
    file_ = nullptr;
    // Only a regular file is removed: a device such as /dev/full stays.
    struct stat st;
    if (!written && lstat(path_.c_str(), &st) == 0 && S_ISREG(st.st_mode))
        std::remove(path_.c_str());
    return written;
}

bool write_whole_file(const std::string &path, const std::function<bool(FILE *)> &write)
{
    WholeFile file;
    if (!file.open(path, "wb"))
        return false;
    const bool written = write(file.get());
    return file.finish(written);
}

} // namespace velquin::platform
