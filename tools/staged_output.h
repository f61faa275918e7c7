// A file that a run writes whole: the export writes a temporary file, which takes the file's
// place only when the run has succeeded, so that a failed or killed run leaves the earlier
// file as it was. The file is locked for the run, so that runs on one file take turns.
//
//   StagedOutput out;
//   if (!out.stage(path, append)) complain(out.problem());
//   ... export into out.path() ...
//   ok ? out.commit() : out.discard();
#ifndef VELQUIN_TOOLS_STAGED_OUTPUT_H
#define VELQUIN_TOOLS_STAGED_OUTPUT_H

#include <sys/stat.h>

#include <string>

#include "output_lock.h"

namespace cli {

// The output name that means standard output.
inline bool isStandardOutput(const std::string &output)
{
    return output == "-";
}

// How a run writes standard output, and where a temporary file may be.
enum class StandardOutput {
    Streamed, // a pipe or a terminal as the pages come; anything else through a temporary file
    Whole, // through a temporary file, copied when the run ends
    WithImages, // the same, the temporary file in the current folder, where the export puts
    // the files it writes beside its output; a file's temporary is beside it, never in TMPDIR
};

class StagedOutput {
public:
    StagedOutput() = default;
    StagedOutput(const StagedOutput &) = delete;
    StagedOutput &operator=(const StagedOutput &) = delete;
    // Removes the temporary file unless it was committed.
    ~StagedOutput();

    // Makes the temporary file, ending in `extension`; with `keepContent` it starts as a copy
    // of the output. It lies beside the output (the file a symbolic link names) and replaces it
    // by a rename, with the output's mode and owner. An output that cannot be replaced so (it
    // has other hard links, an owner the run cannot keep, or a folder that takes no new file)
    // is staged beside it or in TMPDIR and copied into the file itself when the run succeeds.
    // Written in place: an output that is no regular file (a device, a pipe), that the caller
    // may not write, or for which no temporary file can be made anywhere. A symbolic link in a
    // sticky world-writable folder is followed only when its owner owns the folder or is the
    // caller. "-" is standard output, written as `use` says. False, with problem(), when
    // nothing can be written.
    bool stage(const std::string &output, bool keepContent, const std::string &extension = "",
               StandardOutput use = StandardOutput::Streamed);
    // Why stage or commit failed, in words for the user.
    const std::string &problem() const { return problem_; }
    // The file the run replaces (a symbolic link's target).
    const std::string &target() const { return output_; }
    // Where the export writes.
    const std::string &path() const { return staged_; }
    // Whether the export writes the output itself rather than a temporary file.
    bool inPlace() const { return mode_ == Mode::InPlace; }
    // Whether the output held something before the run (that the export appends to).
    bool existed() const { return existed_; }
    // Puts the temporary file in place of the output; false, with problem(), when it cannot
    // (the output then holds what problem() says).
    bool commit();
    // Removes the temporary file; the output stays as it was (an append written in place is
    // cut back to the earlier length).
    void discard();
    // What a run that did not succeed leaves, after discard: "nothing written", unless the
    // export wrote over the output itself.
    std::string whatIsLeft() const;

private:
    enum class Mode { InPlace, Renamed, CopiedIn, ToStandardOutput };

    bool stageStandardOutput(bool keepContent, const std::string &extension, StandardOutput use);
    bool stageFile(const std::string &extension, StandardOutput use);
    bool stageCopy(const std::string &extension, StandardOutput use);
    bool copyIn();
    bool copyToStandardOutput();
    void release();

    std::string shown_, output_, staged_, problem_;
    Mode mode_ = Mode::InPlace;
    bool keepContent_ = false, existed_ = false, regularBefore_ = false, finished_ = false;
    struct stat before_ = {}; // the output as the run found it, when regularBefore_
    OutputLock lock_;
    int held_ = -1; // a named pipe kept open while the run writes it
};

} // namespace cli

#endif
