#include "engine/devices/device_image_writers.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include <GfxState.h>
#include <Stream.h>

#include "imaging/bmp_header.h"
#include "platform/whole_file.h"

namespace velquin {

namespace {

constexpr uint32_t kPaletteSize = 8;

struct FreeDeleter {
    void operator()(uint8_t *p) const { std::free(p); }
};
using PixelArray = std::unique_ptr<uint8_t, FreeDeleter>;

// The headers of the BMP; the image size must fit the 32-bit fields of the format.
bool writeBmpHeaders(FILE *f, int width, int height, int bitsPerPixel, uint32_t pixelOffset, uint32_t imageSize)
{
    const std::vector<uint8_t> h = imaging::bmp_headers({.width = static_cast<uint32_t>(width),
                                                         .height = static_cast<uint32_t>(height),
                                                         .bitsPerPixel = static_cast<unsigned>(bitsPerPixel),
                                                         .pixelOffset = pixelOffset,
                                                         .imageSize = imageSize});
    return std::fwrite(h.data(), h.size(), 1, f) == 1;
}

uint32_t rowStride(int width, int bitsPerPixel)
{
    return static_cast<uint32_t>((static_cast<unsigned long long>(width) * bitsPerPixel + 31) / 32 * 4);
}

// stride × height, or 0 when the whole file would be larger than the writers' limit (which
// also keeps it within the format's 32-bit size field).
uint32_t bmpImageSize(uint32_t stride, int height, uint32_t pixelOffset)
{
    const unsigned long long size = static_cast<unsigned long long>(stride) * static_cast<unsigned>(height);
    if (size + pixelOffset > kMaxDeviceImageFileBytes)
        return 0;
    return static_cast<uint32_t>(size);
}

// The pixel array and the opened file of one BMP, with the headers written. The array comes
// first, so that a failure leaves the image data unread and no file behind.
struct BmpTarget {
    platform::WholeFile file;
    PixelArray array;
    uint32_t stride = 0, imageSize = 0;
    bool headersWritten = false;

    bool open(const std::string &path, int width, int height, int bitsPerPixel, uint32_t pixelOffset)
    {
        if (path.empty() || width < 1 || height < 1)
            return false;
        stride = rowStride(width, bitsPerPixel);
        imageSize = bmpImageSize(stride, height, pixelOffset);
        if (imageSize == 0)
            return false;
        array.reset(static_cast<uint8_t *>(std::calloc(imageSize, 1)));
        if (!array)
            return false;
        if (!file.open(path, "w+b"))
            return false;
        headersWritten = writeBmpHeaders(file.get(), width, height, bitsPerPixel, pixelOffset, imageSize);
        return true;
    }

    // Array row of image row y (the top row is the file's last).
    uint8_t *row(int y, int height) { return array.get() + static_cast<size_t>(height - 1 - y) * stride; }

    bool finishWith(bool written)
    {
        written = std::fwrite(array.get(), imageSize, 1, file.get()) == 1 && headersWritten && written;
        return file.finish(written);
    }
};

} // namespace

uint32_t bmpStride(int width, int bitsPerPixel)
{
    return rowStride(width, bitsPerPixel);
}

uint8_t bmpComponent(int component)
{
    return static_cast<uint8_t>(static_cast<int>(component / 65536.0 * 255 + 0.5));
}

bool copyDctImage(Stream *str, const std::string &path, uint64_t maxBytes)
{
    Stream *raw = str ? str->getNextStream() : nullptr;
    if (!raw)
        return false;
    platform::WholeFile file;
    if (!file.open(path, "wb"))
        return false;
    raw->reset();
    uint64_t copied = 0;
    bool fits = true;
    for (int c; (c = raw->getChar()) != EOF;) {
        if (++copied > maxBytes) {
            fits = false;
            break;
        }
        std::fputc(c, file.get());
    }
    raw->close();
    return file.finish(fits);
}

bool writeImageBmp24(Stream *str, const std::string &path, int width, int height, GfxImageColorMap *colorMap, bool *dataRead)
{
    if (dataRead)
        *dataRead = false;
    BmpTarget bmp;
    if (!str || !colorMap || !bmp.open(path, width, height, 24, imaging::kBmpHeadersSize))
        return false;
    if (dataRead)
        *dataRead = true;
    ImageStream pixels(str, width, colorMap->getNumPixelComps(), colorMap->getBits());
    pixels.reset();
    unsigned char pix[gfxColorMaxComps];
    bool more = true;
    for (int y = 0; y < height && more; ++y) {
        uint8_t *row = bmp.row(y, height);
        for (int x = 0; x < width; ++x) {
            if (!pixels.getPixel(pix)) { // truncated data: the rest stays black
                more = false;
                break;
            }
            GfxRGB rgb;
            colorMap->getRGB(pix, &rgb);
            row[3 * x] = bmpComponent(rgb.b);
            row[3 * x + 1] = bmpComponent(rgb.g);
            row[3 * x + 2] = bmpComponent(rgb.r);
        }
    }
    pixels.close();
    return bmp.finishWith(true);
}

bool writeImageBmp1(Stream *str, const std::string &path, int width, int height, bool invert, bool *dataRead)
{
    if (dataRead)
        *dataRead = false;
    BmpTarget bmp;
    if (!str || !bmp.open(path, width, height, 1, imaging::kBmpHeadersSize + kPaletteSize))
        return false;
    if (dataRead)
        *dataRead = true;
    const uint8_t black[4] = {0, 0, 0, 0}, white[4] = {255, 255, 255, 0};
    uint8_t palette[kPaletteSize];
    for (int i = 0; i < 4; ++i) {
        palette[i] = invert ? white[i] : black[i];
        palette[4 + i] = invert ? black[i] : white[i];
    }
    const bool paletteWritten = std::fwrite(palette, sizeof palette, 1, bmp.file.get()) == 1;
    str->reset();
    const int rowBytes = (width + 7) / 8;
    bool more = true;
    for (int y = 0; y < height; ++y) {
        uint8_t *row = bmp.row(y, height);
        for (int i = 0; i < rowBytes; ++i) {
            const int c = more ? str->getChar() : EOF;
            more = c != EOF;
            row[i] = c == EOF ? 0xFF : static_cast<uint8_t>(c);
        }
    }
    str->close();
    return bmp.finishWith(paletteWritten);
}

} // namespace velquin
