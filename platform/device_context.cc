/*
 * Gives a drawing target over caller-owned pixels and a stretch from a DIB into it.
 * create_device_context checks the geometry, and set_stretch_mode picks how stretch_dib_bits
 * merges source pixels. stretch_dib_bits walks every clipped destination pixel, maps it back to a
 * source span with span, and lets combine reduce that span to one colour. Deleting a context frees
 * only the struct, never the pixel buffer.
 */
#include "platform/device_context.h"

#include <algorithm>
#include <cstdlib>

namespace velquin::platform {

DeviceContext *create_device_context(void *pixels, int width, int height, int rowSize, int bitsPerPixel)
{
    if (!pixels || width <= 0 || height <= 0 || (bitsPerPixel != 24 && bitsPerPixel != 32))
        return nullptr;
    // Each row must hold width pixels. The product is computed in 64 bits so that a huge width
    // cannot overflow; for example, a width of 100 at 24 bits needs a rowSize of at least 300.
    if (static_cast<int64_t>(rowSize) < static_cast<int64_t>(width) * (bitsPerPixel / 8))
        return nullptr;
    return new DeviceContext{static_cast<uint8_t *>(pixels), width, height, rowSize, bitsPerPixel};
}

void delete_device_context(DeviceContext *dc)
{
    delete dc;
}

int set_stretch_mode(DeviceContext *dc, int mode)
{
    // Any value from kBlackOnWhite to kHalftone inclusive is accepted.
    if (!dc || mode < kBlackOnWhite || mode > kHalftone)
        return 0;
    const int previous = dc->stretchMode;
    dc->stretchMode = mode;
    return previous;
}

namespace {

struct Source {
    const uint8_t *bits;
    int64_t stride;
    int height, bytesPerPixel;
    bool topDown;
    // Pixel (x, y) of the whole DIB, y from its top.
    const uint8_t *at(int x, int y) const
    {
        // Bottom-up DIBs store the top row last, so row y lives at height - 1 - y. With a height
        // of 10, y 0 is memory row 9.
        return bits + (topDown ? y : height - 1 - y) * stride + static_cast<int64_t>(x) * bytesPerPixel;
    }
};

// The source span [begin, end) that destination pixel i of n covers, and its centre pixel.
// n may be as large as 2^31 (the size of a rectangle of INT_MIN units), so all of it is 64-bit.
struct Span {
    int begin, end, centre;
};

// Destination pixel i covers the source range [i*srcCount/n, (i+1)*srcCount/n), widened to one
// pixel when enlarging, and its centre is (i + 0.5)*srcCount/n rounded down. With n 4 and srcCount
// 10, i 1 gives [2, 5) with centre 3; with n 10 and srcCount 4, i 3 gives [1, 2) with centre 1.
Span span(int64_t i, int64_t n, int srcStart, int srcCount)
{
    const int64_t b = i * srcCount / n;
    int64_t e = (i + 1) * srcCount / n;
    if (e <= b)
        e = b + 1;
    const int64_t c = (2 * i * srcCount + srcCount) / (2 * n);
    return {srcStart + static_cast<int>(b), srcStart + static_cast<int>(e), srcStart + static_cast<int>(c)};
}

void combine(const Source &src, const Span &sx, const Span &sy, int mode, uint8_t out[3])
{
    if (mode == kColorOnColor) {
        const uint8_t *p = src.at(sx.centre, sy.centre);
        out[0] = p[0];
        out[1] = p[1];
        out[2] = p[2];
        return;
    }
    // AND starts from all ones and OR from zero, so the first pixel passes through unchanged;
    // halftone starts a sum.
    unsigned acc[3] = {mode == kBlackOnWhite ? 255u : 0u, mode == kBlackOnWhite ? 255u : 0u, mode == kBlackOnWhite ? 255u : 0u};
    unsigned count = 0;
    for (int y = sy.begin; y < sy.end; ++y)
        for (int x = sx.begin; x < sx.end; ++x, ++count) {
            const uint8_t *p = src.at(x, y);
            for (int k = 0; k < 3; ++k)
                acc[k] = mode == kBlackOnWhite ? acc[k] & p[k] : mode == kWhiteOnBlack ? acc[k] | p[k] : acc[k] + p[k];
        }
    // Halftone divides the sums with rounding, e.g. 10 and 13 give (23 + 1) / 2 = 12. Only the
    // three colour bytes are written, so a 32-bit destination keeps its fourth byte.
    for (int k = 0; k < 3; ++k)
        out[k] = static_cast<uint8_t>(mode == kHalftone ? (acc[k] + count / 2) / count : acc[k]);
}

} // namespace

int stretch_dib_bits(DeviceContext *dc, int xDest, int yDest, int destWidth, int destHeight, int xSrc, int ySrc, int srcWidth,
                     int srcHeight, const void *bits, const BitmapInfo *info, unsigned usage, uint32_t rop)
{
    if (!dc || !bits || !info || usage != kDibRgbColors || rop != kSrcCopy)
        return 0;
    const BitmapInfoHeader &h = info->bmiHeader;
    // INT32_MIN is refused because its absolute value does not fit an int32.
    if (h.biSize < 40 || h.biPlanes != 1 || (h.biBitCount != 24 && h.biBitCount != 32) || h.biCompression != kBiRgb || h.biWidth <= 0 ||
        h.biHeight == 0 || h.biHeight == INT32_MIN)
        return 0;
    const int dibHeight = std::abs(h.biHeight);
    if (destWidth == 0 || destHeight == 0 || srcWidth <= 0 || srcHeight <= 0 || xSrc < 0 || ySrc < 0 ||
        static_cast<int64_t>(xSrc) + srcWidth > h.biWidth || static_cast<int64_t>(ySrc) + srcHeight > dibHeight)
        return 0;
    // DIB rows are padded to 4 bytes: a width of 3 at 24 bits gives (72 + 31) / 32 * 4 = 12.
    const Source src{static_cast<const uint8_t *>(bits), ((static_cast<int64_t>(h.biWidth) * h.biBitCount + 31) / 32) * 4, dibHeight,
                     h.biBitCount / 8, h.biHeight < 0};
    // A bottom-up DIB counts ySrc from its bottom row.
    const int srcTop = src.topDown ? ySrc : dibHeight - ySrc - srcHeight;

    // The destination rectangle in 64 bits: near INT_MIN and INT_MAX its edges and sizes do
    // not fit an int.
    const bool mirrorX = destWidth < 0, mirrorY = destHeight < 0;
    const int64_t w = std::abs(static_cast<int64_t>(destWidth)), hgt = std::abs(static_cast<int64_t>(destHeight));
    // A negative size puts the origin on the far edge. xDest 50 with destWidth -20 covers columns
    // 30 to 49, and column 30 takes source index j 19, the right end.
    const int64_t left = mirrorX ? static_cast<int64_t>(xDest) + destWidth : xDest;
    const int64_t top = mirrorY ? static_cast<int64_t>(yDest) + destHeight : yDest;
    // Clips the rectangle to the context's pixels; when nothing overlaps, the loops run zero
    // times.
    const int64_t x0 = std::max<int64_t>(left, 0), x1 = std::min<int64_t>(left + w, dc->width);
    const int64_t y0 = std::max<int64_t>(top, 0), y1 = std::min<int64_t>(top + hgt, dc->height);
    const int bytes = dc->bitsPerPixel / 8;
    for (int64_t y = y0; y < y1; ++y) {
        const int64_t i = mirrorY ? hgt - 1 - (y - top) : y - top;
        const Span sy = span(i, hgt, srcTop, srcHeight);
        // Rows are rowSize bytes apart, which may be more than width times the pixel size.
        uint8_t *row = dc->pixels + y * dc->rowSize;
        for (int64_t x = x0; x < x1; ++x) {
            const int64_t j = mirrorX ? w - 1 - (x - left) : x - left;
            combine(src, span(j, w, xSrc, srcWidth), sy, dc->stretchMode, row + x * bytes);
        }
    }
    // Reports the source row count even when clipping left nothing drawn.
    return srcHeight;
}

} // namespace velquin::platform
