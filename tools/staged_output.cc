#include "staged_output.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "platform/file_system.h"
#include "platform/whole_file.h"
#include "stop_signals.h"

namespace cli {

StagedOutput::~StagedOutput()
{
    discard();
}

bool StagedOutput::stage(const std::string &output, bool keepContent, const std::string &extension, StandardOutput use)
{
    if (isStandardOutput(output))
        return stageStandardOutput(keepContent, extension, use);
    output_ = staged_ = output;
    struct stat st;
    existed_ = lstat(output.c_str(), &st) == 0;
    if (existed_ && S_ISLNK(st.st_mode)) {
        char target[PATH_MAX];
        if (!realpath(output.c_str(), target) || stat(target, &st) != 0)
            return true; // a link to nothing: the export makes its file
        output_ = staged_ = target;
    }
    if (existed_ && !S_ISREG(st.st_mode)) {
        if (S_ISDIR(st.st_mode)) {
            problem_ = "cannot write " + output + ": it is a folder";
            return false;
        }
        // A named pipe is held open for the run (once a reader comes), so that its reader sees
        // one stream however often the export opens it.
        if (S_ISFIFO(st.st_mode))
            held_ = open(output_.c_str(), O_WRONLY | O_CLOEXEC);
        return true;
    }
    if (existed_)
        lockOutput();
    const std::string folder = velquin::platform::folder_of(output_);
    if (!velquin::platform::is_directory(folder)) {
        problem_ = "cannot write " + output + ": the folder " + folder + " does not exist";
        return false;
    }
    std::string name;
    const int fd = velquin::platform::open_replacement(output_, extension, &name);
    if (fd < 0)
        return true; // in place: the export says whether it can write the file
    close(fd);
    staged_ = name;
    temporary_ = true;
    setStagedFile(staged_);
    if (keepContent && existed_ && !velquin::platform::copy_file(output_, staged_, false)) {
        problem_ = "cannot write " + output;
        discard();
        return false;
    }
    return true;
}

// Waits for the runs before this one on the file, then holds it: the lock is on the file the
// name gives once the wait is over, as an earlier run's commit puts a new file there.
bool StagedOutput::lockOutput()
{
    for (;;) {
        int fd = open(output_.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
        if (fd < 0)
            fd = open(output_.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
        if (fd < 0)
            return false;
        int locked;
        while ((locked = flock(fd, LOCK_EX)) != 0 && errno == EINTR) { }
        struct stat held, named;
        if (locked == 0 && fstat(fd, &held) == 0 && stat(output_.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
            held.st_ino == named.st_ino) {
            held_ = fd;
            return true;
        }
        close(fd);
        if (locked != 0 || stat(output_.c_str(), &named) != 0)
            return false;
    }
}

bool StagedOutput::stageStandardOutput(bool keepContent, const std::string &extension, StandardOutput use)
{
    output_ = "standard output";
    existed_ = keepContent; // appended to what the stream already holds: no new header
    struct stat st;
    if (fstat(STDOUT_FILENO, &st) != 0) {
        problem_ = "cannot write standard output";
        return false;
    }
    if (use == StandardOutput::Streamed && (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode))) {
        staged_ = "/dev/stdout"; // a stream: written as the pages come
        return true;
    }
    // A file the shell opened (perhaps to append) or a socket: written through the descriptor.
    const char *tmp = std::getenv("TMPDIR");
    const std::string folder = use == StandardOutput::WithImages ? "." : tmp && *tmp ? tmp : "/tmp";
    const int fd = velquin::platform::create_temporary(folder, extension, 0600, &staged_);
    if (fd < 0) {
        problem_ = "cannot write standard output: no temporary file can be made in " + folder;
        return false;
    }
    close(fd);
    temporary_ = toStandardOutput_ = true;
    setStagedFile(staged_);
    return true;
}

bool StagedOutput::copyToStandardOutput()
{
    const int in = open(staged_.c_str(), O_RDONLY | O_CLOEXEC);
    // A reader that went away ends the process as it would have ended a streaming run, once
    // the temporary file is gone.
    void (*const before)(int) = std::signal(SIGPIPE, SIG_IGN);
    const bool ok = in >= 0 && velquin::platform::copy_contents(in, STDOUT_FILENO);
    const bool brokenPipe = !ok && errno == EPIPE;
    if (in >= 0)
        close(in);
    discard();
    std::signal(SIGPIPE, before);
    if (brokenPipe)
        std::raise(SIGPIPE);
    return ok;
}

bool StagedOutput::commit()
{
    if (toStandardOutput_)
        return copyToStandardOutput();
    if (temporary_ && std::rename(staged_.c_str(), output_.c_str()) != 0) {
        discard();
        return false;
    }
    temporary_ = false;
    setStagedFile("");
    release();
    return true;
}

void StagedOutput::discard()
{
    if (temporary_)
        unlink(staged_.c_str());
    temporary_ = false;
    setStagedFile("");
    release();
}

void StagedOutput::release()
{
    if (held_ >= 0)
        close(held_);
    held_ = -1;
}

} // namespace cli
