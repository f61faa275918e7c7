/*
 * Identifies a file by the device and inode pair that stat reports, so links or other spellings of
 * one file compare equal; same_file checks the second path against the first's identity.
 */
#include "platform/file_identity.h"

#include <sys/stat.h>

namespace velquin::platform {

bool same_file(const std::string &a, const std::string &b)
{
    return FileIdentity(a).named_by(b);
}

FileIdentity::FileIdentity(const std::string &path)
{
    struct stat st;
    if (stat(path.c_str(), &st) != 0)
        return;
    exists_ = true;
    device_ = st.st_dev;
    inode_ = st.st_ino;
}

bool FileIdentity::named_by(const std::string &path) const
{
    struct stat st;
    return exists_ && stat(path.c_str(), &st) == 0 && st.st_dev == device_ && st.st_ino == inode_;
}

} // namespace velquin::platform
