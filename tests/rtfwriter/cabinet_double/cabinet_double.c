/*
 * A stand-in for an FDI cabinet library: it records what it is given and answers in ways a
 * test can recognise. Built twice: complete, and without FDICopy (CABINET_WITHOUT_COPY).
 */
#include <stdint.h>

#define EXPORT __attribute__((visibility("default")))

struct Context {
    int cpu_type;
};

static struct Context context;

EXPORT void *FDICreate(void *alloc, void *release, void *open, void *read, void *write, void *close, void *seek, int cpu_type, void *error)
{
    (void)alloc, (void)release, (void)open, (void)read, (void)write, (void)close, (void)seek;
    if (cpu_type == 99) { /* refuses: reports error 7 */
        *(int *)error = 7;
        return 0;
    }
    context.cpu_type = cpu_type;
    return &context;
}

EXPORT int FDIIsCabinet(void *handle, intptr_t file, void *info)
{
    *(intptr_t *)info = file * 2;
    return handle == &context && file == 42;
}

#ifndef CABINET_WITHOUT_COPY
EXPORT int FDICopy(void *handle, char *name, char *path, int flags, intptr_t (*notify)(int, void *), void *decrypt, void *user)
{
    (void)decrypt;
    if (handle != &context || name[0] != 'a' || path[0] != '/')
        return 0;
    return (int)notify(flags, user);
}
#endif

/* Destroying fails for contexts created with processor type 2. */
EXPORT int FDIDestroy(void *handle)
{
    return handle == &context && context.cpu_type != 2;
}
