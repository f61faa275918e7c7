/*
 * Writes image data from poppler streams into files: a copy of the JPEG bytes beneath the DCT
 * filter, a 24-bit BMP through the colour map, and a 1-bit BMP of packed mask rows. The BMP
 * writers open a BmpTarget, set *dataRead once the stream is about to be consumed, fill each row
 * through bmp.row(y) and let finishWith decide whether the file is kept. readBgrRow turns one row
 * of pixels into blue, green, red bytes and is also offered to other callers through the header.
 */
#include "engine/devices/device_image_writers.h"

#include <cstdio>

#include <GfxState.h>
#include <Stream.h>

#include "engine/devices/device_image_bmp.h"
#include "imaging/bmp_header.h"
#include "platform/whole_file.h"

namespace velquin {

namespace {

// Two palette entries of four bytes each (blue, green, red, reserved), written right after the BMP
// headers.
constexpr uint32_t kPaletteSize = 8;

} // namespace

uint8_t bmpComponent(int component)
{
    // Scales to 0..255 and rounds half up, then truncates: 32768 gives 127.5 + 0.5 = 128, and
    // 65536 gives 255.5, which becomes 255.
    return static_cast<uint8_t>(static_cast<int>(component / 65536.0 * 255 + 0.5));
}

bool readBgrRow(ImageStream *pixels, GfxImageColorMap *colorMap, int width, uint8_t *bgr, const int *maskColors, uint8_t *opacity)
{
    const int comps = colorMap->getNumPixelComps();
    unsigned char pix[gfxColorMaxComps];
    for (int x = 0; x < width; ++x) {
        if (!pixels->getPixel(pix))
            return false;
        GfxRGB rgb;
        colorMap->getRGB(pix, &rgb);
        bgr[3 * x] = bmpComponent(rgb.b);
        bgr[3 * x + 1] = bmpComponent(rgb.g);
        bgr[3 * x + 2] = bmpComponent(rgb.r);
        if (maskColors && opacity) {
            // A pixel is keyed only when each of its comps samples lies within [maskColors[2k],
            // maskColors[2k+1]]; the loop stops at the first sample out of range. For example,
            // samples (10, 20, 30) with ranges 0..15, 0..25 and 25..40 are keyed, so opacity 0.
            bool keyed = true;
            for (int k = 0; k < comps && keyed; ++k)
                keyed = pix[k] >= maskColors[2 * k] && pix[k] <= maskColors[2 * k + 1];
            opacity[x] = keyed ? 0 : 255;
        }
    }
    return true;
}

bool copyDctImage(Stream *str, const std::string &path, uint64_t maxBytes)
{
    // Without a stream beneath the outermost filter there are no JPEG bytes, so the call fails
    // before any file is created.
    Stream *raw = str ? str->getNextStream() : nullptr;
    if (!raw)
        return false;
    platform::WholeFile file;
    if (!file.open(path, "wb"))
        return false;
    raw->reset();
    uint64_t copied = 0;
    bool fits = true;
    // copied counts the byte just read, so exactly maxBytes bytes fit, and byte maxBytes + 1 stops
    // the copy with fits false, which makes finish drop the file.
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
    // Set only after open succeeded: from here on the stream is consumed, even when later rows
    // fail.
    if (dataRead)
        *dataRead = true;
    ImageStream pixels(str, width, colorMap->getNumPixelComps(), colorMap->getBits());
    pixels.reset();
    // The loop stops at the first row that readBgrRow cannot complete; a short stream still yields
    // a kept file, since finishWith is always given true.
    for (int y = 0; y < height && readBgrRow(&pixels, colorMap, width, bmp.row(y)); ++y) {
        // truncated data: the rest stays black
    }
    pixels.close();
    return bmp.finishWith(true);
}

bool writeImageBmp1(Stream *str, const std::string &path, int width, int height, bool invert, bool *dataRead, imaging::Rgb paint)
{
    if (dataRead)
        *dataRead = false;
    BmpTarget bmp;
    if (!str || !bmp.open(path, width, height, 1, imaging::kBmpHeadersSize + kPaletteSize))
        return false;
    if (dataRead)
        *dataRead = true;
    // Palette index 0 is the painted colour and index 1 is white, swapped with invert; entries are
    // stored blue, green, red, reserved.
    const uint8_t painted[4] = {paint.b, paint.g, paint.r, 0}, white[4] = {255, 255, 255, 0};
    uint8_t palette[kPaletteSize];
    for (int i = 0; i < 4; ++i) {
        palette[i] = invert ? white[i] : painted[i];
        palette[4 + i] = invert ? painted[i] : white[i];
    }
    // The palette write's result goes to finishWith, so a failed palette write does not leave a
    // file behind.
    const bool paletteWritten = std::fwrite(palette, sizeof palette, 1, bmp.file()) == 1;
    str->reset();
    const int rowBytes = (width + 7) / 8;
    bool more = true;
    for (int y = 0; y < height; ++y) {
        uint8_t *row = bmp.row(y);
        for (int i = 0; i < rowBytes; ++i) {
            // After the first EOF, more stays false and getChar is not called again; each
            // remaining byte becomes 0xFF, so every one of its bits selects palette index 1.
            const int c = more ? str->getChar() : EOF;
            more = c != EOF;
            row[i] = c == EOF ? 0xFF : static_cast<uint8_t>(c);
        }
    }
    str->close();
    return bmp.finishWith(paletteWritten);
}

} // namespace velquin
