/*
 * Turns one drawn image into a named file and a device rectangle. The entry points choose a file
 * kind from the colour key, the stream kind and the colour map, pack the call into an ImageJob,
 * and run it in RectFirst or FileFirst order. The written file is then turned to stand as the page
 * shows it. The counter in DeviceImageState is shared by every job of a device. Each path that
 * gives up before a writer reads the stream skips an inline image's data, so the content stream
 * can be parsed on.
 */
#include "engine/devices/device_image_file.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include <GfxState.h>
#include <Stream.h>

#include "engine/devices/device_image_masked.h"
#include "engine/devices/device_image_orient.h"
#include "engine/devices/device_image_rect.h"
#include "engine/devices/device_image_writers.h"
#include "platform/text_encoding.h"

namespace velquin {

namespace {

// Images of at most this many square device pixels are not worth a file (order RectFirst).
constexpr long long kSmallestImageArea = 8;

// OnPaper is the 24-bit BMP over white written by writeImageOnPaper, for colour keys and masks.
enum class FileKind { Jpeg, Bmp1, Bmp24, OnPaper };

// Formats the next name of the device; the number is used up whether or not the file is written.
void nameNextFile(DeviceImageState &imageState, FileKind kind, DeviceImageFile *file)
{
    // The counter is raised before formatting, so a device's first name carries 1.
    ++imageState.imageCounter;
    file->isJpeg = kind == FileKind::Jpeg;
    file->widePath = deviceImagePath(imageState.imageFolder, imageState.imageCounter, file->isJpeg);
    file->ansiPath = platform::utf16_to_utf8(file->widePath);
}

bool tooSmall(const DeviceRect &r)
{
    // Differences are taken in long long, so far-apart corners cannot overflow int. For example, a
    // 2 by 4 box (area 8) is skipped, while 3 by 3 (area 9) is written.
    return std::llabs(static_cast<long long>(r.x1) - r.x0) * std::llabs(static_cast<long long>(r.y1) - r.y0) <= kSmallestImageArea;
}

// What the image is and how its data is laid out, for both entry points.
struct ImageJob {
    // A reference, so the counter advances across every job of the device.
    DeviceImageState &imageState;
    GfxState *state;
    Stream *str;
    int width, height;
    GfxImageColorMap *colorMap; // null for a mask
    bool invert;
    bool inlineImg;
    FileKind kind;
    // Packed size of the image's samples, used only to skip an inline image's data.
    long long dataBytes;
    imaging::Rgb paint = {0, 0, 0}; // a stencil mask's colour
    const AlphaPlane *mask = nullptr; // OnPaper: the image's mask, or
    const int *maskColors = nullptr; // its colour key

    bool writeFile(DeviceImageFile *file) const
    {
        nameNextFile(imageState, kind, file);
        bool dataRead = false;
        bool written = false;
        switch (kind) {
        case FileKind::Jpeg: written = copyDctImage(str, file->ansiPath); break;
        case FileKind::Bmp1: written = writeImageBmp1(str, file->ansiPath, width, height, invert, &dataRead, paint); break;
        case FileKind::Bmp24: written = writeImageBmp24(str, file->ansiPath, width, height, colorMap, &dataRead); break;
        case FileKind::OnPaper:
            written = writeImageOnPaper(str, file->ansiPath, width, height, colorMap, mask, maskColors, &dataRead);
            break;
        }
        // A writer that failed before touching the stream leaves an inline image's data unread, so
        // it is skipped here.
        if (!written && !dataRead)
            discardInline();
        return written;
    }

    void discardInline() const
    {
        if (inlineImg)
            discardImageData(str, dataBytes);
    }

    bool run(ImageWriteOrder order, DeviceImageFile *file) const
    {
        // Built locally and moved into *file only on success, so the caller's value is untouched
        // on any failure.
        DeviceImageFile result;
        if (order == ImageWriteOrder::RectFirst) {
            // computeImageRect and computeMaskRect discard an inline image's data themselves.
            const bool placed = colorMap ? computeImageRect(state, str, width, height, colorMap, inlineImg, &result.rect)
                                         : computeMaskRect(state, str, width, height, inlineImg, &result.rect);
            if (!placed)
                return false;
            // A box too small to show is dropped after its inline data has been skipped. No name
            // is used up, because writeFile has not run.
            if (tooSmall(result.rect)) {
                discardInline();
                return false;
            }
            if (!writeFile(&result))
                return false;
        } else {
            // The file first; a degenerate matrix then leaves it written but unplaced.
            if (!writeFile(&result) || !imageRectFromMatrix(state->getCTM(), &result.rect))
                return false;
        }
        // Only the file is rewritten; the rectangle already describes the box on the device.
        orientImageFile(imageOrientation(state->getCTM()), result);
        *file = std::move(result);
        return true;
    }
};

} // namespace

std::u16string deviceImagePath(const std::u16string &imageFolder, int number, bool isJpeg)
{
    char name[32];
    // The counter is formatted in upper-case hex. For example, 26 with a JPEG gives "$PDF1A.JPG".
    // The longest name, 8 hex digits plus prefix and extension, fits the buffer.
    std::snprintf(name, sizeof name, "$PDF%X%s", static_cast<unsigned>(number), isJpeg ? ".JPG" : ".BMP");
    return imageFolder + platform::utf8_to_utf16(name);
}

bool writeDeviceImage(DeviceImageState &imageState, GfxState *state, Stream *str, int width, int height, GfxImageColorMap *colorMap,
                      const int *maskColors, bool inlineImg, ImageWriteOrder order, DeviceImageFile *file)
{
    if (!state || !str || !colorMap || !file)
        return false;
    const int comps = colorMap->getNumPixelComps();
    const int bits = colorMap->getBits();
    // The tests run in priority order, so a colour key wins over a JPEG stream. A one-component
    // 8-bit DCT image, or an inline DCT image, falls through to Bmp24.
    FileKind kind = FileKind::Bmp24;
    if (maskColors)
        kind = FileKind::OnPaper;
    else if (str->getKind() == strDCT && !inlineImg && comps == 3)
        kind = FileKind::Jpeg;
    else if (comps == 1 && bits == 1)
        kind = FileKind::Bmp1; // the colour map is not applied: 0 black, 1 white
    // Images are never inverted; `invert` applies to stencil masks only.
    ImageJob job{imageState, state, str, width, height, colorMap, false, inlineImg, kind, imageDataBytes(width, height, comps, bits)};
    job.maskColors = maskColors;
    return job.run(order, file);
}

bool writeDeviceImageMask(DeviceImageState &imageState, GfxState *state, Stream *str, int width, int height, bool invert, bool inlineImg,
                          ImageWriteOrder order, DeviceImageFile *file)
{
    if (!state || !str || !file)
        return false;
    // A non-inline DCT mask is copied as a JPEG; every other mask becomes a 1-bit BMP painted in
    // the fill colour.
    const FileKind kind = str->getKind() == strDCT && !inlineImg ? FileKind::Jpeg : FileKind::Bmp1;
    ImageJob job{imageState, state, str, width, height, nullptr, invert, inlineImg, kind, imageDataBytes(width, height, 1, 1)};
    GfxRGB fill;
    state->getFillRGB(&fill);
    // Each channel of the fill colour is converted to a byte the way the mask writer expects.
    job.paint = {bmpComponent(fill.r), bmpComponent(fill.g), bmpComponent(fill.b)};
    return job.run(order, file);
}

bool writeDeviceMaskedImage(DeviceImageState &imageState, GfxState *state, Stream *str, int width, int height, GfxImageColorMap *colorMap,
                            const DeviceImageMask &mask, ImageWriteOrder order, DeviceImageFile *file)
{
    if (!state || !str || !colorMap || !file)
        return false;
    AlphaPlane plane;
    // An unreadable mask, or one that is fully opaque, falls back to the plain image path with no
    // colour key.
    if (!readAlphaPlane(mask, &plane) || plane.opaque())
        return writeDeviceImage(imageState, state, str, width, height, colorMap, nullptr, false, order, file);
    const long long dataBytes = imageDataBytes(width, height, colorMap->getNumPixelComps(), colorMap->getBits());
    ImageJob job{imageState, state, str, width, height, colorMap, false, false, FileKind::OnPaper, dataBytes}; // never inline
    // The plane lives on this stack frame, and the job only reads it during run.
    job.mask = &plane;
    return job.run(order, file);
}

} // namespace velquin
