/*
 * Filters list_directory's entries through fnmatch with case folding, then sorts them.
 */
#include "platform/folder_search.h"

#include <fnmatch.h>
#include <strings.h>

#include <algorithm>

namespace velquin::platform {

std::vector<DirectoryEntry> find_files(const std::string &folder, const std::string &pattern)
{
    std::vector<DirectoryEntry> found;
    for (DirectoryEntry &entry : list_directory(folder)) {
        if (fnmatch(pattern.c_str(), entry.name.c_str(), FNM_CASEFOLD) == 0)
            found.push_back(std::move(entry));
    }
    std::sort(found.begin(), found.end(), [](const DirectoryEntry &a, const DirectoryEntry &b) {
        const int folded = strcasecmp(a.name.c_str(), b.name.c_str());
        // Names equal apart from letter case fall back to a byte comparison, so "A.txt" and
        // "a.txt" always keep one order.
        return folded != 0 ? folded < 0 : a.name < b.name;
    });
    return found;
}

} // namespace velquin::platform
