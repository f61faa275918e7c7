/*
 * Thin wrappers over dlopen, dlsym and dlclose that turn an empty name, a null handle or a null
 * symbol name into a null or false result.
 */
#include "platform/shared_library.h"

#include <dlfcn.h>

namespace velquin::platform {

LibraryHandle load_library(const std::string &nameOrPath)
{
    if (nameOrPath.empty())
        return nullptr;
    return dlopen(nameOrPath.c_str(), RTLD_NOW | RTLD_LOCAL);
}

void *find_symbol(LibraryHandle library, const char *name)
{
    return library && name ? dlsym(library, name) : nullptr;
}

bool free_library(LibraryHandle library)
{
    return library && dlclose(library) == 0;
}

} // namespace velquin::platform
