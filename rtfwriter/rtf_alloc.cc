/*
 * Allocates memory for the RTF writer through a hook set with rtf_set_allocator, or malloc when
 * none is set. A zero size is requested as one byte, and zalloc clears the requested size.
 */
#include <cstdlib>
#include <cstring>

#include "rtfwriter/rtf_internal.h"
#include "rtfwriter/rtf_model.h"

namespace {
RtfAllocator allocator = nullptr;

void *allocate(size_t size)
{
    return allocator ? allocator(size ? size : 1) : std::malloc(size ? size : 1);
}
} // namespace

namespace velquin::rtf {

void *zalloc(size_t size)
{
    void *memory = allocate(size);
    if (memory)
        std::memset(memory, 0, size);
    return memory;
}

} // namespace velquin::rtf

extern "C" {

void rtf_set_allocator(RtfAllocator hook)
{
    allocator = hook;
}

void *rtf_alloc(uint32_t size)
{
    return allocate(size);
}

void rtf_free(void *memory)
{
    std::free(memory);
}

} // extern "C"
