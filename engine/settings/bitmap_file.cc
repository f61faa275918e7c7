/*
 * Builds a whole BMP file in memory, a 14-byte file header, a 40-byte info header and then rows
 * bottom-up, and writes it with one fwrite, returning 1 only when every step succeeds. put16 and
 * put32 append little-endian values, and depthForDisplay picks the depth from the display; only 24
 * bits are ever written.
 */
#include "engine/settings/bitmap_file.h"

#include <cstdio>
#include <memory>
#include <vector>

#include "platform/owned_file.h"

namespace velquin {

namespace {

void put16(std::vector<unsigned char> &b, unsigned v)
{
    b.push_back(v & 0xFF);
    b.push_back((v >> 8) & 0xFF);
}

void put32(std::vector<unsigned char> &b, uint32_t v)
{
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}

// The file's depth follows the display: 1, 4, 8 or 24 bits.
int depthForDisplay(int displayBits)
{
    return displayBits <= 1 ? 1 : displayBits <= 4 ? 4 : displayBits <= 8 ? 8 : 24;
}

} // namespace

int saveBitmapToFile(const platform::Bitmap *bitmap, const char *fileName)
{
    if (!bitmap || !fileName || bitmap->width <= 0 || bitmap->height <= 0 ||
        bitmap->pixels.size() != size_t(bitmap->width) * size_t(bitmap->height))
        return 0;
    const int depth = depthForDisplay(platform::display_bits_per_pixel());
    if (depth != 24)
        return 0; // palette displays do not exist on this platform
    // Each row is padded to a multiple of 4 bytes: for width 5 at 24 bits, (120 + 31) / 32 * 4 =
    // 16 bytes, 15 of pixels and 1 of padding.
    const uint64_t rowSize = (uint64_t(depth) * bitmap->width + 31) / 32 * 4;
    const uint64_t imageSize = rowSize * bitmap->height;
    // Caps the image so that offset plus imageSize, stored with put32, fits the header's size
    // field.
    if (imageSize > 0x7FFFFFFF)
        return 0;
    const uint32_t offset = 14 + 40;

    std::vector<unsigned char> out;
    out.reserve(offset + imageSize);
    out.push_back('B');
    out.push_back('M');
    put32(out, offset + uint32_t(imageSize));
    put16(out, 0);
    put16(out, 0);
    put32(out, offset);
    put32(out, 40);
    put32(out, bitmap->width);
    put32(out, bitmap->height); // positive: bottom-up rows
    put16(out, 1);
    put16(out, depth);
    for (int i = 0; i < 6; ++i)
        put32(out, 0); // no compression, image size and resolutions 0, all colours
    for (int y = bitmap->height - 1; y >= 0; --y) {
        const uint32_t *row = &bitmap->pixels[size_t(y) * bitmap->width];
        for (int x = 0; x < bitmap->width; ++x) {
            // Each pixel is stored as blue, green, red, the low three bytes of the 32-bit value in
            // that order; the top byte is dropped.
            out.push_back(row[x] & 0xFF);
            out.push_back((row[x] >> 8) & 0xFF);
            out.push_back((row[x] >> 16) & 0xFF);
        }
        for (uint64_t pad = uint64_t(bitmap->width) * 3; pad < rowSize; ++pad)
            out.push_back(0);
    }

    platform::OwnedFile f(std::fopen(fileName, "wb"));
    if (!f)
        return 0;
    if (std::fwrite(out.data(), 1, out.size(), f.get()) != out.size())
        return 0;
    // release takes the stream from f so that fclose's result, which can report a failed write of
    // buffered data, decides the return value.
    return std::fclose(f.release()) == 0 ? 1 : 0;
}

} // namespace velquin
