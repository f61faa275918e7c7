// Cabinet-file decompression through an FDI-style library bound at run time, so that the
// engine does not depend on it. The library is named by the setting VELQUIN_CABINET_LIBRARY
// (default "libcabinet.so"); without it every operation answers 0.
#ifndef VELQUIN_RTFWRITER_RTF_CABINET_H
#define VELQUIN_RTFWRITER_RTF_CABINET_H

#include <stdint.h>

#include <velquin.h> // VELQUIN_API

#ifdef __cplusplus
extern "C" {
#endif

// The library's callback types, forwarded unchanged.
typedef void *(*CabAlloc)(uint32_t size);
typedef void (*CabRelease)(void *memory);
typedef intptr_t (*CabOpen)(char *name, int flags, int mode);
typedef uint32_t (*CabRead)(intptr_t file, void *buffer, uint32_t size);
typedef uint32_t (*CabWrite)(intptr_t file, void *buffer, uint32_t size);
typedef int (*CabClose)(intptr_t file);
typedef long (*CabSeek)(intptr_t file, long distance, int origin);
typedef intptr_t (*CabNotify)(int type, void *notification);
typedef int (*CabDecrypt)(void *decryption);
typedef void *CabContext;

#define VELQUIN_CABINET_DEFAULT "libcabinet.so"

// Loads the library, binds FDICreate, FDICopy, FDIIsCabinet and FDIDestroy, and creates a
// context; 0 when the library or an entry point is missing, or when FDICreate fails (the
// library is then unloaded again).
VELQUIN_API CabContext cab_create(CabAlloc alloc, CabRelease release, CabOpen open, CabRead read, CabWrite write, CabClose close,
                                  CabSeek seek, int cpu_type, void *error);
VELQUIN_API int cab_is_cabinet(CabContext context, intptr_t file, void *cabinet_info);
VELQUIN_API int cab_copy(CabContext context, char *cabinet, char *cabinet_path, int flags, CabNotify notify, CabDecrypt decrypt,
                         void *user);
// Destroys the context; when FDIDestroy answers 1 the library is unloaded.
VELQUIN_API int cab_destroy(CabContext context);

#ifdef __cplusplus
}
#endif

#endif
