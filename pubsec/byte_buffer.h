// A caller's byte buffer: the capacity goes in, the length written comes out.
#ifndef VELQUIN_PUBSEC_BYTE_BUFFER_H
#define VELQUIN_PUBSEC_BYTE_BUFFER_H

#include <cstdint>

namespace velquin {

// `size` holds the capacity in bytes on entry and the length written on return; a zero byte
// follows the bytes written.
struct ByteBuffer {
    unsigned char *data;
    uint32_t size;
};

} // namespace velquin

#endif
