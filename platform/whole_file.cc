#include "platform/whole_file.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/file_system.h"
#include "platform/link_target.h"
#include "platform/temporary_names.h"

namespace velquin::platform {

int create_temporary(const std::string &folder, const std::string &suffix, unsigned mode, std::string *name)
{
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    const std::string prefix = folder + "/" + temporary_file_prefix();
    for (int attempt = 0; attempt < 100; ++attempt) {
        unsigned char bytes[6];
        if (getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes))
            return -1;
        std::string candidate = prefix;
        for (unsigned char b : bytes)
            candidate += kLetters[b % (sizeof kLetters - 1)];
        candidate += suffix;
        const int fd = ::open(candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0) {
            *name = candidate;
            return fd;
        }
        if (errno != EEXIST)
            return -1;
    }
    return -1;
}

int open_replacement(const std::string &target, const std::string &suffix, std::string *temporary)
{
    struct stat st;
    const bool existed = lstat(target.c_str(), &st) == 0;
    // A file the caller may not write is not replaced either: writing it in place fails.
    if (existed && (!S_ISREG(st.st_mode) || st.st_nlink > 1 || faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0))
        return -1;
    // A new file is given 0666 for the umask (and a default ACL) to reduce; a replaced file's
    // mode is set exactly once the owner is settled, as a change of owner clears set-ID bits.
    const int fd = create_temporary(folder_of(target), suffix, existed ? 0600 : 0666, temporary);
    if (fd < 0 || !existed)
        return fd;
    bool kept = true;
    if (st.st_uid != geteuid() || st.st_gid != getegid())
        kept = fchown(fd, st.st_uid, st.st_gid) == 0;
    kept = kept && fchmod(fd, st.st_mode & 07777) == 0;
    if (!kept) {
        close(fd);
        unlink(temporary->c_str());
        temporary->clear();
        return -1;
    }
    return fd;
}

bool WholeFile::open(const std::string &path, const char *mode)
{
    finish(false);
    if (path.empty())
        return false;
    const int fd = open_replacement(path, "", &replacement_);
    if (fd >= 0) {
        file_ = fdopen(fd, mode);
        if (!file_) {
            close(fd);
            unlink(replacement_.c_str());
            replacement_.clear();
        }
    } else {
        replacement_.clear();
        // In place: a link another user planted in a sticky folder is not followed.
        std::string target;
        if (follow_links(path, &target) != LinkFollowed::Followed)
            return false;
        file_ = std::fopen(path.c_str(), mode);
    }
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
    if (!replacement_.empty()) {
        written = written && std::rename(replacement_.c_str(), path_.c_str()) == 0;
        if (!written)
            unlink(replacement_.c_str());
        replacement_.clear();
        return written;
    }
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
