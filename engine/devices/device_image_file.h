// The image pipeline the HTML and RTF devices share: each image a page draws becomes one file
// (a copy of its JPEG data, or a 24-bit or 1-bit BMP) and a rectangle in device pixels.
//
//   DeviceImageFile file;
//   if (writeDeviceImage(imageState, state, str, width, height, colorMap, inlineImg,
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

// m11, m12, m21, m22 of the latest updateCTM, kept in single precision (the orientation rule
// compares these floats).
struct CtmUpdate {
    float m11 = 0, m12 = 0, m21 = 0, m22 = 0;
};

// Per-device state of the pipeline.
struct DeviceImageState {
    std::u16string imageFolder; // ends with a separator
    int imageCounter = 0; // number of the last name formatted; never reset
    CtmUpdate lastCtmUpdate;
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

bool writeDeviceImage(DeviceImageState &imageState, GfxState *state, Stream *str, int width, int height, GfxImageColorMap *colorMap,
                      bool inlineImg, ImageWriteOrder order, DeviceImageFile *file);

bool writeDeviceImageMask(DeviceImageState &imageState, GfxState *state, Stream *str, int width, int height, bool invert, bool inlineImg,
                          ImageWriteOrder order, DeviceImageFile *file);

// "$PDF%X" with the extension, in the image folder.
std::u16string deviceImagePath(const std::u16string &imageFolder, int number, bool isJpeg);

} // namespace velquin

#endif
