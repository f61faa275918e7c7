/*
 * Builds one BMP in memory and then writes it after its headers. bmpStride and bmpImageSize size
 * the array, open allocates it and writes the headers, the caller fills rows through row(), and
 * finishWith writes the whole array and settles the file.
 */
#include "engine/devices/device_image_bmp.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "engine/devices/device_image_writers.h"
#include "imaging/bmp_header.h"

namespace velquin {

namespace {

// stride × height, or 0 when the whole file would be larger than the writers' limit (which
// also keeps it within the format's 32-bit size field).
uint32_t bmpImageSize(uint32_t stride, int height, uint32_t pixelOffset)
{
    const unsigned long long size = static_cast<unsigned long long>(stride) * static_cast<unsigned>(height);
    if (size + pixelOffset > kMaxDeviceImageFileBytes)
        return 0;
    return static_cast<uint32_t>(size);
}

} // namespace

uint32_t bmpStride(int width, int bitsPerPixel)
{
    // Rows are padded to a multiple of four bytes. For example, 10 pixels at 24 bits give (240 +
    // 31) / 32 × 4 = 32 bytes, and 10 pixels at 1 bit give (10 + 31) / 32 × 4 = 4.
    return static_cast<uint32_t>((static_cast<unsigned long long>(width) * bitsPerPixel + 31) / 32 * 4);
}

bool BmpTarget::open(const std::string &path, int width, int height, int bitsPerPixel, uint32_t pixelOffset)
{
    if (path.empty() || width < 1 || height < 1)
        return false;
    stride_ = bmpStride(width, bitsPerPixel);
    imageSize_ = bmpImageSize(stride_, height, pixelOffset);
    // Zero is bmpImageSize's failure value, meaning the file would exceed the limit.
    if (imageSize_ == 0)
        return false;
    array_.reset(static_cast<uint8_t *>(std::calloc(imageSize_, 1)));
    if (!array_)
        return false;
    if (!file_.open(path, "w+b"))
        return false;
    height_ = height;
    const std::vector<uint8_t> h = imaging::bmp_headers({.width = static_cast<uint32_t>(width),
                                                         .height = static_cast<uint32_t>(height),
                                                         .bitsPerPixel = static_cast<unsigned>(bitsPerPixel),
                                                         .pixelOffset = pixelOffset,
                                                         .imageSize = imageSize_});
    // A failed header write does not fail open; it is remembered and folded into finishWith's
    // result.
    headersWritten_ = std::fwrite(h.data(), h.size(), 1, file_.get()) == 1;
    return true;
}

bool BmpTarget::finishWith(bool written)
{
    // The array is written first, whatever `written` says. The result is true only when that
    // write, the headers and the caller's own steps all succeeded.
    written = std::fwrite(array_.get(), imageSize_, 1, file_.get()) == 1 && headersWritten_ && written;
    return file_.finish(written);
}

} // namespace velquin
