// A file that a run writes whole: the export writes a temporary file beside it, which takes
// the file's place only when the run ends, so that a failed or killed run leaves the earlier
// file as it was.
//
//   StagedOutput out;
//   if (!out.stage(path, append)) complain(out.problem());
//   ... export into out.path() ...
//   ok ? out.commit() : out.discard();
#ifndef VELQUIN_TOOLS_STAGED_OUTPUT_H
#define VELQUIN_TOOLS_STAGED_OUTPUT_H

#include <string>

namespace cli {

class StagedOutput {
public:
    StagedOutput() = default;
    StagedOutput(const StagedOutput &) = delete;
    StagedOutput &operator=(const StagedOutput &) = delete;
    // Removes the temporary file unless it was committed.
    ~StagedOutput() { discard(); }

    // Makes the temporary file in the output's folder (the folder of the file a symbolic link
    // names), ending in `extension`, with the mode and owner of the file it replaces; with
    // `keepContent` it starts as a copy of that file. An output that exists and is no regular
    // file (a device, a pipe) is written in place. False, with problem(), when the temporary
    // file cannot be made.
    bool stage(const std::string &output, bool keepContent, const std::string &extension = "");
    // Why stage failed, in words for the user.
    const std::string &problem() const { return problem_; }
    // The file the run replaces (a symbolic link's target).
    const std::string &target() const { return output_; }
    // Where the export writes.
    const std::string &path() const { return staged_; }
    // Whether the output existed before the run (a file the export may append to).
    bool existed() const { return existed_; }
    // Puts the temporary file in place of the output; false when it cannot.
    bool commit();
    // Removes the temporary file; the output stays as it was.
    void discard();

private:
    std::string output_, staged_, problem_;
    bool temporary_ = false, existed_ = false;
};

} // namespace cli

#endif
