// The headers of an uncompressed BMP with bottom-up rows: the 14-byte file header and the
// 40-byte info header, as every BMP this system writes starts.
#ifndef VELQUIN_IMAGING_BMP_HEADER_H
#define VELQUIN_IMAGING_BMP_HEADER_H

#include <cstdint>
#include <vector>

namespace velquin::imaging {

constexpr uint32_t kBmpHeadersSize = 14 + 40;

struct BmpHeader {
    uint32_t width = 0, height = 0;
    unsigned bitsPerPixel = 24;
    uint32_t pixelOffset = kBmpHeadersSize; // where the rows start: the headers, then the palette
    uint32_t imageSize = 0; // bytes of the rows; the file's size is pixelOffset + imageSize
    bool imageSizeInInfo = true; // false: the info header's size field is 0, as it may be
    uint32_t xPixelsPerMetre = 0, yPixelsPerMetre = 0;
    uint32_t colours = 0; // palette entries; 0 means all (or none at 24 bits)
};

std::vector<uint8_t> bmp_headers(const BmpHeader &h);

} // namespace velquin::imaging

#endif
