// A file that a run writes whole: the export writes a temporary file beside it, which takes
// the file's place only when the run ends, so that a failed or killed run leaves the earlier
// file as it was. The file is locked for the run, so that runs on one file take turns.
//
//   StagedOutput out;
//   if (!out.stage(path, append)) complain(out.problem());
//   ... export into out.path() ...
//   ok ? out.commit() : out.discard();
#ifndef VELQUIN_TOOLS_STAGED_OUTPUT_H
#define VELQUIN_TOOLS_STAGED_OUTPUT_H

#include <string>

namespace cli {

// The output name that means standard output.
inline bool isStandardOutput(const std::string &output)
{
    return output == "-";
}

// How a run writes standard output.
enum class StandardOutput {
    Streamed, // a pipe or a terminal as the pages come; anything else through a temporary file
    Whole, // through a temporary file, copied when the run ends
    WithImages, // the same, the temporary file in the current folder, where the export puts
    // the files it writes beside its output
};

class StagedOutput {
public:
    StagedOutput() = default;
    StagedOutput(const StagedOutput &) = delete;
    StagedOutput &operator=(const StagedOutput &) = delete;
    // Removes the temporary file unless it was committed.
    ~StagedOutput();

    // Makes the temporary file in the output's folder (the folder of the file a symbolic link
    // names), ending in `extension`, with the mode and owner of the file it replaces; with
    // `keepContent` it starts as a copy of that file. An output that is no regular file (a
    // device, a pipe), has other hard links or an owner the run cannot keep, or whose folder
    // takes no new file, is written in place, as editors do. "-" is standard output, written
    // as `use` says. False, with problem(), when nothing can be written.
    bool stage(const std::string &output, bool keepContent, const std::string &extension = "",
               StandardOutput use = StandardOutput::Streamed);
    // Why stage failed, in words for the user.
    const std::string &problem() const { return problem_; }
    // The file the run replaces (a symbolic link's target).
    const std::string &target() const { return output_; }
    // Where the export writes.
    const std::string &path() const { return staged_; }
    // Whether the export writes the output itself rather than a temporary file.
    bool inPlace() const { return !temporary_; }
    // Whether the output existed before the run (a file the export may append to).
    bool existed() const { return existed_; }
    // Puts the temporary file in place of the output; false when it cannot.
    bool commit();
    // Removes the temporary file; the output stays as it was.
    void discard();

private:
    bool stageStandardOutput(bool keepContent, const std::string &extension, StandardOutput use);
    bool lockOutput();
    bool makeTemporary(const std::string &folder, const std::string &extension, bool keepContent);
    bool copyToStandardOutput();
    void release();

    std::string output_, staged_, problem_;
    bool temporary_ = false, existed_ = false, toStandardOutput_ = false;
    int held_ = -1; // the output while the run writes it: locked, or a named pipe kept open
};

} // namespace cli

#endif
