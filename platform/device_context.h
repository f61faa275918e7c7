// A device context over a caller's pixel buffer (an HDC on a DIB section): what the engine
// draws with StretchDIBits lands in the caller's pixels.
#ifndef VELQUIN_PLATFORM_DEVICE_CONTEXT_H
#define VELQUIN_PLATFORM_DEVICE_CONTEXT_H

#include <cstdint>

#include "velquin.h"

namespace velquin::platform {

// Stretching modes (SetStretchBltMode): what happens to the source pixels that shrinking
// drops. Black on white keeps the darkest of them (AND), white on black the lightest (OR),
// colour on colour drops them (nearest pixel), halftone averages them.
enum StretchMode : int {
    kBlackOnWhite = VQ_BLACKONWHITE,
    kWhiteOnBlack = VQ_WHITEONBLACK,
    kColorOnColor = VQ_COLORONCOLOR,
    kHalftone = VQ_HALFTONE,
};

// BITMAPINFOHEADER and a BITMAPINFO with one colour entry.
struct BitmapInfoHeader {
    uint32_t biSize;
    int32_t biWidth;
    int32_t biHeight; // negative: rows top-down
    uint16_t biPlanes;
    uint16_t biBitCount;
    uint32_t biCompression;
    uint32_t biSizeImage;
    int32_t biXPelsPerMeter;
    int32_t biYPelsPerMeter;
    uint32_t biClrUsed;
    uint32_t biClrImportant;
};
struct RgbQuad {
    uint8_t rgbBlue, rgbGreen, rgbRed, rgbReserved;
};
struct BitmapInfo {
    BitmapInfoHeader bmiHeader;
    RgbQuad bmiColors[1];
};

constexpr uint32_t kBiRgb = 0;
constexpr unsigned kDibRgbColors = 0;
constexpr uint32_t kSrcCopy = 0x00CC0020;

struct DeviceContext {
    uint8_t *pixels;
    int width, height, rowSize, bitsPerPixel; // 24: blue, green, red; 32: blue, green, red, unused
    int stretchMode = kBlackOnWhite;
};

// Null when the buffer or its geometry is unusable.
DeviceContext *create_device_context(void *pixels, int width, int height, int rowSize, int bitsPerPixel);
void delete_device_context(DeviceContext *dc);

// The previous mode; 0 (nothing changed) for a null context or an unknown mode.
int set_stretch_mode(DeviceContext *dc, int mode);

// Stretches the source rectangle of a 24- or 32-bit uncompressed DIB onto the destination
// rectangle with the context's stretching mode (StretchDIBits). A negative destination width
// or height mirrors. Pixels outside the context are clipped. Only SRCCOPY with DIB_RGB_COLORS.
// Returns the number of source rows, 0 on failure.
int stretch_dib_bits(DeviceContext *dc, int xDest, int yDest, int destWidth, int destHeight, int xSrc, int ySrc, int srcWidth,
                     int srcHeight, const void *bits, const BitmapInfo *info, unsigned usage, uint32_t rop);

} // namespace velquin::platform

#endif
