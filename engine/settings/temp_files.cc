/*
 * Creates uniquely named empty files in one sub-folder of the platform's temporary folder, and
 * removes that sub-folder's whole tree. make_temp_file makes the sub-folder on demand and lets
 * mkstemp pick each name; openTempFile builds on it to hand back a name and an open stream;
 * remove_temp_folder clears whatever they left there.
 */
#include "engine/settings/temp_files.h"

#include <goo/GooString.h>

#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "platform/file_system.h"
#include "platform/locations.h"

namespace velquin {

namespace {

// The sub-folder shares the file prefix, so that remove_temp_folder clears exactly it.
constexpr const char *kSubFolder = "ORV";
constexpr const char *kPrefix = "ORV";

std::string engineTempFolder()
{
    return platform::temp_folder() + kSubFolder;
}

void removeTree(const std::string &folder)
{
    if (folder.empty())
        return;
    for (const platform::DirectoryEntry &e : platform::list_directory(folder)) {
        if (e.name == "." || e.name == "..")
            continue;
        const std::string full = folder + "/" + e.name;
        // Attributes are reset before each entry goes so that read-only files and folders can be
        // deleted, and a folder's contents go before the folder itself.
        platform::set_normal_attributes(full);
        if (e.is_directory)
            removeTree(full);
        else
            platform::delete_file(full);
    }
    platform::remove_directory(folder);
}

} // namespace

bool make_temp_file(char *path)
{
    if (!path)
        return false;
    const std::string folder = engineTempFolder();
    if (!platform::path_exists(folder))
        platform::make_directory(folder);
    std::string pattern = folder + "/" + kPrefix + "XXXXXX";
    if (pattern.size() > platform::kMaxPath)
        return false;
    // mkstemp replaces the six X's in place with a unique suffix and creates the file, failing
    // rather than reusing a name that exists.
    const int fd = mkstemp(pattern.data());
    if (fd < 0)
        return false;
    // Only the name is handed back, so the descriptor is closed at once.
    close(fd);
    std::memcpy(path, pattern.c_str(), pattern.size() + 1);
    return true;
}

bool openTempFile(GooString **name, FILE **file, const char *mode, const char *ext)
{
    if (!name || !file || !mode)
        return false;
    char path[kTempPathBuffer];
    if (!make_temp_file(path))
        return false;
    auto *s = new GooString(path);
    // With an extension the stream opens the path plus the extension, a file apart from the empty
    // one make_temp_file created.
    if (ext)
        s->append(ext);
    FILE *f = std::fopen(s->c_str(), mode);
    if (!f) {
        delete s;
        return false;
    }
    *name = s;
    *file = f;
    return true;
}

bool remove_temp_folder()
{
    removeTree(engineTempFolder());
    return true;
}

} // namespace velquin
