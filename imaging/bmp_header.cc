/*
 * Serialises a BmpHeader into the 54 little-endian bytes that open a BMP, first the file header
 * and then the info header, field by field through a ByteWriter, ready for the palette and rows to
 * follow.
 */
#include "imaging/bmp_header.h"

#include "imaging/byte_writer.h"

namespace velquin::imaging {

std::vector<uint8_t> bmp_headers(const BmpHeader &h)
{
    ByteWriter w;
    w.u8('B');
    w.u8('M');
    w.u32(h.pixelOffset + h.imageSize);
    w.u32(0); // reserved
    w.u32(h.pixelOffset);
    // The info header's own size, 40 bytes, follows the offset to the rows.
    w.u32(40);
    w.u32(h.width);
    w.u32(h.height); // positive: bottom-up rows
    w.u16(1); // planes
    w.u16(h.bitsPerPixel);
    w.u32(0); // no compression
    w.u32(h.imageSizeInInfo ? h.imageSize : 0);
    w.u32(h.xPixelsPerMetre);
    w.u32(h.yPixelsPerMetre);
    w.u32(h.colours);
    w.u32(0); // every colour important
    return w.bytes;
}

} // namespace velquin::imaging
