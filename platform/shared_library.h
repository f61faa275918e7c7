// Loading shared libraries at run time (LoadLibrary, GetProcAddress, FreeLibrary).
#ifndef VELQUIN_PLATFORM_SHARED_LIBRARY_H
#define VELQUIN_PLATFORM_SHARED_LIBRARY_H

#include <string>

namespace velquin::platform {

// An opaque handle of a loaded library; null when loading failed.
using LibraryHandle = void *;

// Loads a library by path or by name (searched as the system's loader searches).
LibraryHandle load_library(const std::string &nameOrPath);
// The address of an exported symbol, or null.
void *find_symbol(LibraryHandle library, const char *name);
// Releases one load of the library; false for a null handle or a failed release.
bool free_library(LibraryHandle library);

} // namespace velquin::platform

#endif
