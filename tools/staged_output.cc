#include "staged_output.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include "platform/copy_into.h"
#include "platform/file_system.h"
#include "platform/link_target.h"
#include "platform/locations.h"
#include "platform/temporary_names.h"
#include "platform/whole_file.h"
#include "stop_signals.h"

namespace cli {

namespace {

// TMPDIR, else /tmp, without the trailing slash.
std::string temporaryFolder()
{
    std::string folder = velquin::platform::temp_folder();
    if (folder.size() > 1)
        folder.pop_back();
    return folder;
}

// What killed runs left in the folders this run uses: its own temporary files and the RTF
// export's picture folders.
void removeStaleTemporaries(const std::string &folder)
{
    velquin::platform::remove_stale_temporaries(folder);
    velquin::platform::remove_stale_temporaries(temporaryFolder(), "velquin-rtf");
}

bool sameContentAsBefore(const std::string &path, const struct stat &before)
{
    struct stat now;
    return stat(path.c_str(), &now) == 0 && now.st_ino == before.st_ino && now.st_size == before.st_size &&
        now.st_mtim.tv_sec == before.st_mtim.tv_sec && now.st_mtim.tv_nsec == before.st_mtim.tv_nsec;
}

} // namespace

StagedOutput::~StagedOutput()
{
    discard();
}

bool StagedOutput::stage(const std::string &output, bool keepContent, const std::string &extension, StandardOutput use)
{
    keepContent_ = keepContent;
    if (isStandardOutput(output))
        return stageStandardOutput(keepContent, extension, use);
    shown_ = output;
    switch (velquin::platform::follow_links(output, &output_)) {
    case velquin::platform::LinkFollowed::Refused:
        problem_ = "cannot write " + output + ": it is a symbolic link that another user made in the sticky folder " + output_;
        return false;
    case velquin::platform::LinkFollowed::Loop: problem_ = "cannot write " + output + ": too many levels of symbolic links"; return false;
    case velquin::platform::LinkFollowed::Followed: break;
    }
    staged_ = output_;
    struct stat st;
    const bool exists = lstat(output_.c_str(), &st) == 0;
    if (!exists && output_ != output)
        return true; // a link to nothing: the export makes its file
    if (exists && !S_ISREG(st.st_mode)) {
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
    const std::string folder = velquin::platform::folder_of(output_);
    if (!velquin::platform::is_directory(folder)) {
        problem_ = "cannot write " + output + ": the folder " + folder + " does not exist";
        return false;
    }
    removeStaleTemporaries(folder);
    if (exists || keepContent)
        lock_.lock(output_, output, keepContent);
    return stageFile(extension, use);
}

// Stages the file once the runs before have finished with it, as they left it.
bool StagedOutput::stageFile(const std::string &extension, StandardOutput use)
{
    regularBefore_ = stat(output_.c_str(), &before_) == 0 && S_ISREG(before_.st_mode);
    existed_ = regularBefore_ && !lock_.created() && before_.st_size > 0;
    const int fd = velquin::platform::open_replacement(output_, extension, &staged_);
    if (fd >= 0) {
        close(fd);
        mode_ = Mode::Renamed;
    } else if (!regularBefore_ || faccessat(AT_FDCWD, output_.c_str(), W_OK, AT_EACCESS) != 0 || !stageCopy(extension, use)) {
        staged_ = output_; // in place: the export says whether it can write the file
        return true;
    }
    setStagedFile(staged_);
    if (keepContent_ && existed_ && !velquin::platform::copy_file(output_, staged_, false)) {
        problem_ = "cannot write " + shown_;
        discard();
        return false;
    }
    return true;
}

// A temporary file for an output that only a copy into it can replace: beside it, else in
// TMPDIR. Private: it may hold what others may not read before it is copied.
bool StagedOutput::stageCopy(const std::string &extension, StandardOutput use)
{
    for (const std::string &folder : {velquin::platform::folder_of(output_), temporaryFolder()}) {
        const int fd = velquin::platform::create_temporary(folder, extension, 0600, &staged_);
        if (fd >= 0) {
            close(fd);
            mode_ = Mode::CopiedIn;
            return true;
        }
        if (use == StandardOutput::WithImages)
            break; // the export writes its images beside the file it writes
    }
    return false;
}

bool StagedOutput::stageStandardOutput(bool keepContent, const std::string &extension, StandardOutput use)
{
    output_ = shown_ = "standard output";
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
    const std::string folder = use == StandardOutput::WithImages ? "." : temporaryFolder();
    removeStaleTemporaries(folder);
    const int fd = velquin::platform::create_temporary(folder, extension, 0600, &staged_);
    if (fd < 0) {
        problem_ = "cannot write standard output: no temporary file can be made in " + folder;
        return false;
    }
    close(fd);
    mode_ = Mode::ToStandardOutput;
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
    if (!ok)
        problem_ = "cannot write standard output";
    return ok;
}

// The staged file copied into the output itself, or the reason it is not.
bool StagedOutput::copyIn()
{
    std::string kept;
    const off_t shared = keepContent_ && existed_ ? before_.st_size : 0;
    const velquin::platform::CopiedInto copied = velquin::platform::copy_into(staged_, output_, shared, &kept);
    const std::string why = std::strerror(errno);
    if (copied == velquin::platform::CopiedInto::Whole) {
        unlink(staged_.c_str());
        return true;
    }
    problem_ = "cannot copy the converted pages into " + output_ + " (" + why + ")" +
        (copied == velquin::platform::CopiedInto::Unchanged ? "; it holds its earlier content"
                                                            : ": it holds part of them, its earlier content is in " + kept);
    return false;
}

bool StagedOutput::commit()
{
    if (mode_ == Mode::ToStandardOutput)
        return copyToStandardOutput();
    if (finished_)
        return false;
    beginPuttingInPlace();
    bool ok = true;
    if (mode_ == Mode::Renamed && std::rename(staged_.c_str(), output_.c_str()) != 0) {
        problem_ = "cannot put the converted pages in place of " + output_ + " (" + std::strerror(errno) + ")";
        ok = false;
    } else if (mode_ == Mode::CopiedIn) {
        ok = copyIn();
    }
    if (ok) {
        finished_ = true;
        setStagedFile("");
        lock_.keepCreated();
        release();
    } else {
        discard();
    }
    endPuttingInPlace();
    return ok;
}

void StagedOutput::discard()
{
    if (finished_)
        return;
    finished_ = true;
    if (mode_ != Mode::InPlace)
        unlink(staged_.c_str());
    else if (keepContent_ && regularBefore_) {
        // The export only appended: the earlier length is the earlier content.
        [[maybe_unused]] const int cut = truncate(output_.c_str(), before_.st_size);
    }
    setStagedFile("");
    lock_.removeCreated();
    release();
}

void StagedOutput::release()
{
    lock_.release();
    if (held_ >= 0)
        close(held_);
    held_ = -1;
}

std::string StagedOutput::whatIsLeft() const
{
    if (mode_ != Mode::InPlace || keepContent_ || !regularBefore_ || sameContentAsBefore(output_, before_))
        return "nothing written";
    return shown_ + " holds what the run wrote of it; its earlier content is gone";
}

} // namespace cli
