/*
 * Saves a bitmap as an uncompressed 24-bit BMP. The headers and every pixel row are built in one
 * memory buffer, with rows bottom-up and each padded to four bytes. The buffer is then written in
 * one go through write_whole_file. A display of 8 bits per pixel or fewer leads to no file and a
 * result of 0.
 */
#include "imaging/bitmap_file.h"

#include <cstdio>
#include <vector>

#include "imaging/bmp_header.h"
#include "platform/whole_file.h"

namespace velquin::imaging {

namespace {

// The file's depth follows the display: 1, 4, 8 or 24 bits.
int depthForDisplay(int displayBits)
{
    return displayBits <= 1 ? 1 : displayBits <= 4 ? 4 : displayBits <= 8 ? 8 : 24;
}

} // namespace

int saveBitmapToFile(const platform::Bitmap *bitmap, const char *fileName)
{
    // The pixel count must be exactly width times height, so every row read below lies inside
    // pixels.
    if (!bitmap || !fileName || bitmap->width <= 0 || bitmap->height <= 0 ||
        bitmap->pixels.size() != size_t(bitmap->width) * size_t(bitmap->height))
        return 0;
    const int depth = depthForDisplay(platform::display_bits_per_pixel());
    if (depth != 24)
        return 0; // palette displays do not exist on this platform
    // Rows are padded to a multiple of 4 bytes: width 5 gives (120 + 31) / 32 * 4 = 16 bytes, 15
    // of pixels and 1 of padding.
    const uint64_t rowSize = (uint64_t(depth) * bitmap->width + 31) / 32 * 4;
    const uint64_t imageSize = rowSize * bitmap->height;
    if (imageSize > 0x7FFFFFFF)
        return 0;
    std::vector<unsigned char> out = bmp_headers({.width = static_cast<uint32_t>(bitmap->width),
                                                  .height = static_cast<uint32_t>(bitmap->height),
                                                  .bitsPerPixel = static_cast<unsigned>(depth),
                                                  .imageSize = static_cast<uint32_t>(imageSize),
                                                  .imageSizeInInfo = false});
    out.reserve(out.size() + imageSize);
    for (int y = bitmap->height - 1; y >= 0; --y) {
        const uint32_t *row = &bitmap->pixels[size_t(y) * bitmap->width];
        for (int x = 0; x < bitmap->width; ++x) {
            // BMP keeps blue, green, red in that order, so the pixel's low byte is written first
            // as blue.
            out.push_back(row[x] & 0xFF);
            out.push_back((row[x] >> 8) & 0xFF);
            out.push_back((row[x] >> 16) & 0xFF);
        }
        for (uint64_t pad = uint64_t(bitmap->width) * 3; pad < rowSize; ++pad)
            out.push_back(0);
    }

    return platform::write_whole_file(fileName, [&out](FILE *f) { return std::fwrite(out.data(), 1, out.size(), f) == out.size(); }) ? 1
                                                                                                                                     : 0;
}

} // namespace velquin::imaging
