/*
 * Loads plug-in libraries from folders resolved against the executable's folder, keeping each
 * handle in a fixed table so that UnloadPlugDlls can free them in reverse order. LoadPlugDlls
 * filters entries with IsPlugLibraryName and, when recursing, calls itself for each sub-folder.
 */
#include "launcher/plug_dlls.h"

#include <strings.h>

#include "platform/executable_path.h"
#include "platform/folder_search.h"

namespace velquin::launcher {

std::string GetExeFolder()
{
    return platform::executable_folder();
}

bool IsPlugLibraryName(const std::string &name)
{
    constexpr size_t suffix = 3; // ".so"
    return name.size() >= suffix && strcasecmp(name.c_str() + name.size() - suffix, ".so") == 0;
}

void LoadPlugDlls(PlugHandleTable &table, const std::string &folder, bool recurse)
{
    std::string resolved = folder;
    if (folder.empty() || folder[0] != '/') {
        const std::string exe = GetExeFolder();
        if (exe.empty())
            return; // never fall back to the working folder: it may hold anyone's libraries
        resolved = exe + folder;
    }
    for (const platform::DirectoryEntry &entry : platform::find_files(resolved, recurse ? "*" : "*.so")) {
        if (entry.is_directory) {
            if (recurse && entry.name != "." && entry.name != "..")
                LoadPlugDlls(table, folder + entry.name + "/", true);
            continue;
        }
        if (!IsPlugLibraryName(entry.name))
            continue;
        if (table.count >= kMaxPlugHandles)
            return; // a library that cannot be recorded could never be unloaded
        if (platform::LibraryHandle handle = platform::load_library(resolved + entry.name))
            table.handles[table.count++] = handle;
    }
}

void UnloadPlugDlls(PlugHandleTable &table)
{
    // Pre-decrement frees the last handle first: with a count of 3, handles 2, 1 and 0 are freed
    // and the count ends at 0.
    while (table.count > 0)
        platform::free_library(table.handles[--table.count]);
}

} // namespace velquin::launcher
