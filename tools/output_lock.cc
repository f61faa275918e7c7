#include "output_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "cli.h"
#include "platform/file_system.h"
#include "platform/whole_file.h"
#include "stop_signals.h"

namespace cli {

namespace {

constexpr auto kQuietWait = std::chrono::seconds(1);

bool sameFile(int fd, const std::string &path)
{
    struct stat held, named;
    return fstat(fd, &held) == 0 && stat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

// Waits for the lock, quietly for a second and then saying so.
bool waitForLock(int fd, const std::string &shown)
{
    const auto start = std::chrono::steady_clock::now();
    while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK && errno != EINTR)
            return false;
        if (std::chrono::steady_clock::now() - start >= kQuietWait) {
            complain("waiting for another run writing " + shown);
            int locked;
            while ((locked = flock(fd, LOCK_EX)) != 0 && errno == EINTR) { }
            return locked == 0;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

} // namespace

bool OutputLock::lock(const std::string &path, const std::string &shown, bool create)
{
    release();
    path_ = path;
    for (;;) {
        struct stat st;
        if (stat(path.c_str(), &st) == 0) {
            if (lockExisting(path, shown))
                return true;
            if (errno != ENOENT)
                return false;
            continue; // the run before took the file away
        }
        if (errno != ENOENT || !create)
            return false;
        if (createLocked(path))
            return true;
        if (errno != EEXIST)
            return false;
    }
}

// Locks the file at the name once earlier runs are done, following a file put in its place.
bool OutputLock::lockExisting(const std::string &path, const std::string &shown)
{
    for (;;) {
        int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
        if (fd < 0)
            fd = open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
        if (fd < 0)
            return false;
        const bool locked = waitForLock(fd, shown);
        if (locked && sameFile(fd, path)) {
            fd_ = fd;
            return true;
        }
        close(fd);
        struct stat st;
        if (!locked || stat(path.c_str(), &st) != 0)
            return false; // errno ENOENT: the run before took the file away
    }
}

// The new file is made under a temporary name and locked before it takes the output's name,
// so that no other run can lock it first. False with EEXIST when another run was quicker.
bool OutputLock::createLocked(const std::string &path)
{
    std::string temporary;
    const int fd = velquin::platform::create_temporary(velquin::platform::folder_of(path), "", 0666, &temporary);
    if (fd < 0)
        return false;
    setStagedFile(temporary);
    const bool linked = flock(fd, LOCK_EX) == 0 && link(temporary.c_str(), path.c_str()) == 0;
    const int error = errno;
    if (linked)
        setCreatedFile(path);
    unlink(temporary.c_str());
    setStagedFile("");
    if (!linked) {
        close(fd);
        errno = error;
        return false;
    }
    fd_ = fd;
    created_ = true;
    return true;
}

void OutputLock::keepCreated()
{
    created_ = false;
    setCreatedFile("");
}

void OutputLock::removeCreated()
{
    if (created_ && fd_ >= 0 && sameFile(fd_, path_))
        unlink(path_.c_str());
    keepCreated();
}

void OutputLock::release()
{
    if (fd_ >= 0)
        close(fd_);
    fd_ = -1;
}

} // namespace cli
