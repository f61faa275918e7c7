// What a file a run may write was before the run, to tell afterwards whether the run wrote it.
#ifndef VELQUIN_TOOLS_FILE_STATE_H
#define VELQUIN_TOOLS_FILE_STATE_H

#include <sys/stat.h>

#include <string>

namespace cli {

struct FileState {
    bool regular = false;
    struct stat st = {};
};

FileState fileState(const std::string &path);

// Whether the run wrote the file: it is there, not empty, and not the file it was before (a
// page that cannot be written leaves the earlier file of its name).
bool writtenOver(const FileState &before, const FileState &after);

} // namespace cli

#endif
