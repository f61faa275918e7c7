// Finding and loading the plug-in libraries, and unloading them again.
#ifndef VELQUIN_LAUNCHER_PLUG_DLLS_H
#define VELQUIN_LAUNCHER_PLUG_DLLS_H

#include <cstdint>
#include <string>

#include "platform/shared_library.h"
#include "velquin_plugin.h"

namespace velquin::launcher {

constexpr int32_t kMaxPlugHandles = 256;

// The loaded libraries, in loading order.
struct PlugHandleTable {
    platform::LibraryHandle handles[kMaxPlugHandles] = {};
    int32_t count = 0;
};

// The folder of the running executable with one trailing "/"; empty when it cannot be told.
std::string GetExeFolder();

// Whether a file name is a plug-in library's: it ends in ".so", letter case ignored.
bool IsPlugLibraryName(const std::string &name);

// Loads the plug-in libraries of one folder (ending in "/") into the table, in name order. A
// relative folder lies below GetExeFolder(); an absolute one is used unchanged. With recurse,
// sub-folders are searched too (symbolic links to folders are not followed). A library that
// does not load is skipped; once the table is full nothing further is opened.
void LoadPlugDlls(PlugHandleTable &table, const std::string &folder, bool recurse);

// Unloads every library of the table, the last loaded first, and empties the table.
void UnloadPlugDlls(PlugHandleTable &table);

} // namespace velquin::launcher

#endif
