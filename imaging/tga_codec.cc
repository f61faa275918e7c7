// TGA, uncompressed, rows top-down (origin at the upper left, which every reader turns
// the same way): 24 bits true colour (type 2), grey (type 3), an 8-bit
// palette image with its colour map (type 1). A 1-bit image is written as 8-bit grey.
#include <vector>

#include "imaging/byte_writer.h"
#include "imaging/codecs.h"

namespace velquin::imaging {

bool encode_tga(const Image &image, FILE *out)
{
    const int w = image.width(), h = image.height(), bpp = image.bpp();
    if (w > 65535 || h > 65535)
        return false;
    const bool grey = image.is_grey();
    const bool mapped = bpp == 8 && !grey;
    ByteWriter hdr;
    hdr.u8(0);
    hdr.u8(mapped ? 1 : 0);
    hdr.u8(mapped ? 1 : bpp == 24 ? 2 : 3);
    hdr.u16(0);
    hdr.u16(mapped ? 256 : 0);
    hdr.u8(mapped ? 24 : 0);
    hdr.u16(0);
    hdr.u16(0);
    hdr.u16(w);
    hdr.u16(h);
    hdr.u8(bpp == 24 ? 24 : 8);
    hdr.u8(0x20); // origin upper left
    if (mapped)
        for (const Rgb &c : image.palette()) {
            hdr.u8(c.b);
            hdr.u8(c.g);
            hdr.u8(c.r);
        }
    if (std::fwrite(hdr.bytes.data(), 1, hdr.bytes.size(), out) != hdr.bytes.size())
        return false;
    const size_t lineBytes = static_cast<size_t>(w) * (bpp == 24 ? 3 : 1);
    std::vector<uint8_t> line(lineBytes);
    for (int y = 0; y < h; ++y) {
        const uint8_t *data = image.row(y);
        if (bpp == 1) {
            row_to_grey(image, y, line.data());
            data = line.data();
        }
        if (std::fwrite(data, 1, lineBytes, out) != lineBytes)
            return false;
    }
    return true;
}

} // namespace velquin::imaging
