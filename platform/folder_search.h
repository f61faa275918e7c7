// Searching a folder by a wildcard pattern (FindFirstFile, FindNextFile, FindClose).
#ifndef VELQUIN_PLATFORM_FOLDER_SEARCH_H
#define VELQUIN_PLATFORM_FOLDER_SEARCH_H

#include <string>
#include <vector>

#include "platform/file_system.h"

namespace velquin::platform {

// The entries of a folder whose names match the pattern ('*' any run of characters, '?' one
// character), letter case ignored as the Windows file search ignores it, "." and ".."
// included when they match. Sorted by name, letter case ignored, so that the order does not
// depend on the file system. Empty when the folder cannot be read. A symbolic link to a
// folder does not count as a folder.
std::vector<DirectoryEntry> find_files(const std::string &folder, const std::string &pattern);

} // namespace velquin::platform

#endif
