/*
 * Keeps one process-wide set of entry points: cab_create is the only place that loads the library
 * and fills them, cab_is_cabinet and cab_copy forward through them, and cab_destroy clears them
 * once FDIDestroy reports 1. Every failure path in cab_create ends in unload, so on return the
 * handle and the four pointers are either all set or all cleared.
 */
#include "rtfwriter/rtf_cabinet.h"

#include <cstdlib>
#include <string>

#include "platform/shared_library.h"

namespace {

using CreateFn = CabContext (*)(CabAlloc, CabRelease, CabOpen, CabRead, CabWrite, CabClose, CabSeek, int, void *);
using IsCabinetFn = int (*)(CabContext, intptr_t, void *);
using CopyFn = int (*)(CabContext, char *, char *, int, CabNotify, CabDecrypt, void *);
using DestroyFn = int (*)(CabContext);

// The loaded library and its entry points; all empty whenever the library is not loaded.
velquin::platform::LibraryHandle cabinet = nullptr;
CreateFn fdiCreate = nullptr;
CopyFn fdiCopy = nullptr;
IsCabinetFn fdiIsCabinet = nullptr;
DestroyFn fdiDestroy = nullptr;

// A variable that is set but empty counts as unset, so VELQUIN_CABINET_DEFAULT is used in both
// cases.
std::string library_name()
{
    const char *setting = std::getenv("VELQUIN_CABINET_LIBRARY");
    return setting && *setting ? setting : VELQUIN_CABINET_DEFAULT;
}

// Returns the module to its not-loaded state; called on each failure in cab_create and after a
// destroy that answers 1.
void unload()
{
    velquin::platform::free_library(cabinet);
    cabinet = nullptr;
    fdiCreate = nullptr;
    fdiCopy = nullptr;
    fdiIsCabinet = nullptr;
    fdiDestroy = nullptr;
}

// Looks up one exported symbol in the current handle and casts it to the typed pointer; a symbol
// that is not found gives null, which cab_create checks for all four at once.
template<typename F>
F bind(const char *name)
{
    return reinterpret_cast<F>(velquin::platform::find_symbol(cabinet, name));
}

} // namespace

extern "C" {

CabContext cab_create(CabAlloc alloc, CabRelease release, CabOpen open, CabRead read, CabWrite write, CabClose close, CabSeek seek,
                      int cpu_type, void *error)
{
    cabinet = velquin::platform::load_library(library_name());
    if (!cabinet) {
        unload();
        return nullptr;
    }
    // All four must be bound before any is used: a library that exports only some of them is
    // refused whole.
    fdiCreate = bind<CreateFn>("FDICreate");
    fdiCopy = bind<CopyFn>("FDICopy");
    fdiIsCabinet = bind<IsCabinetFn>("FDIIsCabinet");
    fdiDestroy = bind<DestroyFn>("FDIDestroy");
    if (!fdiCreate || !fdiCopy || !fdiIsCabinet || !fdiDestroy) {
        unload();
        return nullptr;
    }
    // The caller's callbacks, cpu_type and error pointer pass straight through; if no context
    // comes back the library is unloaded, so the other wrappers answer 0.
    CabContext context = fdiCreate(alloc, release, open, read, write, close, seek, cpu_type, error);
    if (!context)
        unload();
    return context;
}

int cab_is_cabinet(CabContext context, intptr_t file, void *cabinet_info)
{
    return fdiIsCabinet ? fdiIsCabinet(context, file, cabinet_info) : 0;
}

int cab_copy(CabContext context, char *cabinet_name, char *cabinet_path, int flags, CabNotify notify, CabDecrypt decrypt, void *user)
{
    return fdiCopy ? fdiCopy(context, cabinet_name, cabinet_path, flags, notify, decrypt, user) : 0;
}

int cab_destroy(CabContext context)
{
    if (!fdiDestroy)
        return 0;
    int result = fdiDestroy(context);
    // Only a result of 1 unloads; any other answer keeps the entry points bound.
    if (result == 1)
        unload();
    return result;
}

} // extern "C"
