/*
 * Opens a file once and records its device, inode, size and modification time; named_by compares a
 * path's device and inode to that record, and written compares a fresh fstat of the open
 * descriptor against the saved size and time.
 */
#include "platform/file_watch.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velquin::platform {

namespace {

bool sameTime(const timespec &a, const timespec &b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

} // namespace

FileWatch::FileWatch(const std::string &path) : fd_(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC))
{
    struct stat st;
    if (fd_ < 0 || fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
        close();
        return;
    }
    device_ = st.st_dev;
    inode_ = st.st_ino;
    size_ = st.st_size;
    modified_ = st.st_mtim;
}

FileWatch::~FileWatch()
{
    close();
}

bool FileWatch::named_by(const std::string &path) const
{
    struct stat st;
    return fd_ >= 0 && stat(path.c_str(), &st) == 0 && st.st_dev == device_ && st.st_ino == inode_;
}

bool FileWatch::written() const
{
    struct stat st;
    if (fd_ < 0)
        return false;
    // A failed fstat also answers true.
    return fstat(fd_, &st) != 0 || st.st_size != size_ || !sameTime(st.st_mtim, modified_);
}

void FileWatch::close()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

} // namespace velquin::platform
