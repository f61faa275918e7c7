// A file held open by a descriptor, to tell whether it was written while a run read it:
// whatever its name names meanwhile, the descriptor still reaches the file that was opened.
#ifndef VELQUIN_PLATFORM_FILE_WATCH_H
#define VELQUIN_PLATFORM_FILE_WATCH_H

#include <sys/types.h>

#include <ctime>
#include <string>

namespace velquin::platform {

class FileWatch {
public:
    // Opens `path` for reading, without waiting on a pipe or device; only a regular file is
    // kept open.
    explicit FileWatch(const std::string &path);
    ~FileWatch();
    FileWatch(const FileWatch &) = delete;
    FileWatch &operator=(const FileWatch &) = delete;

    // The descriptor of the opened file; -1 when none is open.
    int descriptor() const { return fd_; }
    // Whether `path` names the opened file.
    bool named_by(const std::string &path) const;
    // Whether the file was written since it was opened: its size or modification time moved
    // (a write, a truncation, even rewriting the same bytes; not a rename, a removal or a
    // change of mode, which move only the change time). False when none is open.
    bool written() const;
    void close();

private:
    int fd_ = -1;
    dev_t device_ = 0;
    ino_t inode_ = 0;
    off_t size_ = 0;
    timespec modified_{};
};

} // namespace velquin::platform

#endif
