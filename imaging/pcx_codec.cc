// PCX version 5, run-length encoded. 24 bits: three 8-bit planes (red, green, blue) per
// line; 8 bits: one plane and the 256-colour palette at the end. A 1-bit image is written as
// an 8-bit one with its two colours: readers disagree on which of black and white a 1-bit
// PCX pixel of 1 is.
#include <vector>

#include "imaging/byte_writer.h"
#include "imaging/codecs.h"

namespace velquin::imaging {

namespace {

// Runs of at most 63; a single byte of 0xC0 or above needs a run of its own.
void encodeLine(const uint8_t *line, int count, std::vector<uint8_t> &out)
{
    for (int i = 0; i < count;) {
        int run = 1;
        while (i + run < count && run < 63 && line[i + run] == line[i])
            ++run;
        if (run > 1 || line[i] >= 0xC0)
            out.push_back(static_cast<uint8_t>(0xC0 | run));
        out.push_back(line[i]);
        i += run;
    }
}

} // namespace

bool encode_pcx(const Image &image, FILE *out)
{
    const int w = image.width(), h = image.height(), bpp = image.bpp();
    if (w > 65535 || h > 65535)
        return false;
    const int planes = bpp == 24 ? 3 : 1;
    int bytesPerLine = w;
    bytesPerLine += bytesPerLine & 1; // even, as readers expect
    ByteWriter hdr;
    hdr.u8(10);
    hdr.u8(5);
    hdr.u8(1);
    hdr.u8(8);
    hdr.u16(0);
    hdr.u16(0);
    hdr.u16(w - 1);
    hdr.u16(h - 1);
    hdr.u16(image.xdpi() > 65535 ? 65535 : image.xdpi());
    hdr.u16(image.ydpi() > 65535 ? 65535 : image.ydpi());
    hdr.zeros(48);
    hdr.u8(0);
    hdr.u8(planes);
    hdr.u16(bytesPerLine);
    hdr.u16(image.is_grey() ? 2 : 1);
    hdr.u16(0);
    hdr.u16(0);
    hdr.zeros(54);
    if (std::fwrite(hdr.bytes.data(), 1, hdr.bytes.size(), out) != hdr.bytes.size())
        return false;

    std::vector<uint8_t> plane(bytesPerLine, 0), encoded;
    encoded.reserve(static_cast<size_t>(2 * bytesPerLine * planes));
    for (int y = 0; y < h; ++y) {
        encoded.clear();
        const uint8_t *row = image.row(y);
        if (bpp == 24) {
            for (int p = 0; p < 3; ++p) {
                for (int x = 0; x < w; ++x)
                    plane[x] = row[3 * x + 2 - p];
                encodeLine(plane.data(), bytesPerLine, encoded);
            }
        } else if (bpp == 1) {
            for (int x = 0; x < w; ++x)
                plane[x] = (row[x >> 3] >> (7 - (x & 7))) & 1;
            encodeLine(plane.data(), bytesPerLine, encoded);
        } else {
            std::copy(row, row + w, plane.begin());
            encodeLine(plane.data(), bytesPerLine, encoded);
        }
        if (std::fwrite(encoded.data(), 1, encoded.size(), out) != encoded.size())
            return false;
    }
    if (bpp != 24) {
        ByteWriter pal;
        pal.u8(0x0C);
        for (size_t i = 0; i < 256; ++i) {
            const Rgb c = i < image.palette().size() ? image.palette()[i] : Rgb{0, 0, 0};
            pal.u8(c.r);
            pal.u8(c.g);
            pal.u8(c.b);
        }
        if (std::fwrite(pal.bytes.data(), 1, pal.bytes.size(), out) != pal.bytes.size())
            return false;
    }
    return true;
}

} // namespace velquin::imaging
