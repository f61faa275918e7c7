// Runs on one output take turns: a run holds an exclusive lock (flock) on the file it replaces
// or appends to until it ends. A run that appends to a name that does not exist yet makes the
// file, empty and already locked, so that the next such run waits for it too.
#ifndef VELQUIN_TOOLS_OUTPUT_LOCK_H
#define VELQUIN_TOOLS_OUTPUT_LOCK_H

#include <sys/types.h>

#include <string>

namespace cli {

class OutputLock {
public:
    OutputLock() = default;
    OutputLock(const OutputLock &) = delete;
    OutputLock &operator=(const OutputLock &) = delete;
    ~OutputLock() { release(); }

    // Waits for the runs before this one on `path`, then holds the file the name gives once the
    // wait is over (an earlier run may have put a new file there). After about a second of
    // waiting, says once that it waits for another run writing `shown`. With `create`, a name
    // that does not exist is made. False when there is no file to lock.
    bool lock(const std::string &path, const std::string &shown, bool create);
    // Whether this run made the (empty) file.
    bool created() const { return created_; }
    // The file this run made goes from now on with the output that takes its name.
    void keepCreated();
    // Removes the file this run made, when it is still the one at the name.
    void removeCreated();
    void release();

private:
    bool lockExisting(const std::string &path, const std::string &shown);
    bool createLocked(const std::string &path);

    std::string path_;
    int fd_ = -1;
    bool created_ = false;
};

} // namespace cli

#endif
