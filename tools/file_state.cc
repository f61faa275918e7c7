/*
 * Snapshots a path's stat before a run; afterwards a regular, non-empty file counts as written
 * over when no regular file was there before or its device, inode, modification time or size
 * changed.
 */
#include "file_state.h"

namespace cli {

FileState fileState(const std::string &path)
{
    FileState f;
    f.regular = stat(path.c_str(), &f.st) == 0 && S_ISREG(f.st.st_mode);
    return f;
}

bool writtenOver(const FileState &before, const FileState &after)
{
    return after.regular && after.st.st_size > 0 &&
        (!before.regular || before.st.st_dev != after.st.st_dev || before.st.st_ino != after.st.st_ino ||
         before.st.st_mtim.tv_sec != after.st.st_mtim.tv_sec || before.st.st_mtim.tv_nsec != after.st.st_mtim.tv_nsec ||
         before.st.st_size != after.st.st_size);
}

} // namespace cli
