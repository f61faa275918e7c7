// Where an image lands on the device: the bounding box, in whole device pixels, of the unit
// square under the current transformation matrix, rounded the way the devices place images.
#ifndef VELQUIN_ENGINE_DEVICES_DEVICE_IMAGE_RECT_H
#define VELQUIN_ENGINE_DEVICES_DEVICE_IMAGE_RECT_H

#include "engine/devices/device_image_file.h"

class GfxImageColorMap;
class GfxState;
class Stream;

namespace velquin {

// The box for the matrix [a b c d e f]; false when the matrix is degenerate
// (|ad - bc| < 1e-6), and then `rect` is untouched.
bool imageRectFromMatrix(const double ctm[6], DeviceRect *rect);

// imageRectFromMatrix on the state's matrix. When it is degenerate, an inline image's data is
// read and discarded first (a non-inline stream is not touched).
bool computeImageRect(GfxState *state, Stream *str, int width, int height, GfxImageColorMap *colorMap, bool inlineImg, DeviceRect *rect);
// The same for an image mask (one component of one bit).
bool computeMaskRect(GfxState *state, Stream *str, int width, int height, bool inlineImg, DeviceRect *rect);

// Bytes of an image's sample data: height rows of (width * components * bits + 7) / 8 bytes.
long long imageDataBytes(int width, int height, int components, int bits);

// Reads and discards `bytes` bytes of an inline image (reset, read, close).
void discardImageData(Stream *str, long long bytes);

} // namespace velquin

#endif
