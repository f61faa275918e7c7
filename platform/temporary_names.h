// Temporary files and folders named after the process that made them, so that a later run can
// tell those a killed process left behind: files ".velquin-<pid>-XXXXXX" followed by a
// suffix, folders "<stem>-<pid>-XXXXXX".
#ifndef VELQUIN_PLATFORM_TEMPORARY_NAMES_H
#define VELQUIN_PLATFORM_TEMPORARY_NAMES_H

#include <string>

namespace velquin::platform {

// ".velquin-<pid>-": the start of this process's temporary file names.
std::string temporary_file_prefix();

// The suffix of a kept file (the earlier content of a file whose copy failed): never removed
// as stale, since it may be the only copy left.
constexpr const char *kKeptSuffix = ".kept";

// A mkdtemp pattern for a private folder of this process in the temporary folder:
// "<TMPDIR>/<stem>-<pid>-XXXXXX".
std::string temporary_folder_pattern(const std::string &stem);

// Removes from `folder` the temporary files, and the temporary folders of `folderStem` (none
// when empty), that the caller's user made and whose process no longer exists. Entries of
// other users, of live processes, links and names of any other form stay.
void remove_stale_temporaries(const std::string &folder, const std::string &folderStem = "");

} // namespace velquin::platform

#endif
