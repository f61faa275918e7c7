// The image pipeline the HTML and RTF devices share: each image a page draws becomes one file
// (a copy of its JPEG data, or a 24-bit or 1-bit BMP) and a rectangle in device pixels.
//
//   DeviceImageFile file;
//   if (writeDeviceImage(imageState, state, str, width, height, colorMap, maskColors, inlineImg,
//                        ImageWriteOrder::RectFirst, &file))
//       place(file);   // file.ansiPath, x0 .. y1
//
// Whatever the result, an inline image's data has been read to its end, so poppler can go on
// parsing the content stream.
#ifndef VELQUIN_ENGINE_DEVICES_DEVICE_IMAGE_FILE_H
#define VELQUIN_ENGINE_DEVICES_DEVICE_IMAGE_FILE_H

#include <string>

class GfxImageColorMap;
class GfxState;
class Stream;

namespace velquin {

// Per-device state of the pipeline.
struct DeviceImageState {
    std::u16string imageFolder; // ends with a separator
    int imageCounter = 0; // number of the last name formatted; never reset
};

struct DeviceRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0; // x0 <= x1, y0 <= y1
};

// What the pipeline hands back for a written image.
struct DeviceImageFile {
    std::u16string widePath; // imageFolder + "$PDF" + hex counter + ".JPG" / ".BMP"
    std::string ansiPath; // the same in the narrow code page (UTF-8)
    bool isJpeg = false;
    DeviceRect rect; // device pixels; placed at (x0, y0), sized x1 - x0 by y1 - y0
};

// RectFirst (HTML devices): rectangle and small-image test before any file is written.
// FileFirst (RTF device): the file first, then the rectangle; no small-image test.
enum class ImageWriteOrder { RectFirst, FileFirst };

// The mask of a masked image: a stencil of one bit a sample, or a soft mask whose samples
// give the opacity through its colour map.
struct DeviceImageMask {
    Stream *str = nullptr;
    int width = 0, height = 0;
    GfxImageColorMap *colorMap = nullptr; // soft mask; null for a stencil
    bool invert = false; // stencil: sample 1, not 0, lets the image through
};

// An image, oriented as the state's matrix shows it. With colour-key values (`maskColors`,
// poppler's minimum and maximum a component) the keyed pixels are written as white paper in a
// 24-bit BMP.
bool writeDeviceImage(DeviceImageState &imageState, GfxState *state, Stream *str, int width, int height, GfxImageColorMap *colorMap,
                      const int *maskColors, bool inlineImg, ImageWriteOrder order, DeviceImageFile *file);

// A stencil mask, in the state's fill colour on white.
bool writeDeviceImageMask(DeviceImageState &imageState, GfxState *state, Stream *str, int width, int height, bool invert, bool inlineImg,
                          ImageWriteOrder order, DeviceImageFile *file);

// An image drawn through a mask, over white paper in a 24-bit BMP. A mask that hides nothing
// leaves the image as writeDeviceImage writes it (a JPEG stays a copy), as does a mask that
// cannot be read.
bool writeDeviceMaskedImage(DeviceImageState &imageState, GfxState *state, Stream *str, int width, int height, GfxImageColorMap *colorMap,
                            const DeviceImageMask &mask, ImageWriteOrder order, DeviceImageFile *file);

// "$PDF%X" with the extension, in the image folder.
std::u16string deviceImagePath(const std::u16string &imageFolder, int number, bool isJpeg);

} // namespace velquin

#endif
