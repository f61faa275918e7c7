// Small test rasters for the kit's tests, at the three depths the kit takes.
#ifndef VELQUIN_TESTS_IMAGING_TEST_IMAGES_H
#define VELQUIN_TESTS_IMAGING_TEST_IMAGES_H

#include <cstdint>
#include <string>
#include <vector>

#include "imaging/image.h"
#include "peer_decoders.h"

namespace testimages {

// A raster of odd size (so rows need padding) whose pixels all differ in some way. Rows
// top-down, as a renderer hands them over.
inline std::vector<uint8_t> raster(int width, int height, int bpp, int *rowSize)
{
    *rowSize = (width * bpp + 7) / 8;
    std::vector<uint8_t> rows(static_cast<size_t>(*rowSize) * height, 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t *row = rows.data() + static_cast<size_t>(y) * *rowSize;
            if (bpp == 1) {
                if ((x * 3 + y * 5) % 7 < 3)
                    row[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
            } else if (bpp == 8) {
                row[x] = static_cast<uint8_t>((x * 7 + y * 11) & 0xFF);
            } else {
                row[3 * x] = static_cast<uint8_t>(x * 255 / width);
                row[3 * x + 1] = static_cast<uint8_t>(y * 255 / height);
                row[3 * x + 2] = static_cast<uint8_t>((x * y) & 0xFF);
            }
        }
    return rows;
}

// An upright image of the raster (the renderer's top row on top).
inline velquin::imaging::Image upright(int width, int height, int bpp)
{
    int rowSize = 0;
    const std::vector<uint8_t> rows = raster(width, height, bpp, &rowSize);
    velquin::imaging::Image image;
    image.create_from_array(rows.data(), width, height, bpp, rowSize, false);
    image.flip();
    return image;
}

inline peers::Picture pictureOf(const velquin::imaging::Image &image)
{
    peers::Picture p;
    p.width = image.width();
    p.height = image.height();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const velquin::imaging::Rgb c = image.pixel(x, y);
            p.rgb.insert(p.rgb.end(), {c.r, c.g, c.b});
        }
    return p;
}

} // namespace testimages

#endif
