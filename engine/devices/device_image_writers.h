// The files of the image pipeline: the JPEG copy and the two BMP layouts. Each writer creates
// (or replaces) the file at `path` (UTF-8) and answers whether the whole file was written; a
// file that could not be completed is removed again, and none is larger than
// kMaxDeviceImageFileBytes. The BMP writers set *dataRead (when given)
// to whether they began reading the stream: when they fail without reading, an inline image's
// data still lies in the content stream.
#ifndef VELQUIN_ENGINE_DEVICES_DEVICE_IMAGE_WRITERS_H
#define VELQUIN_ENGINE_DEVICES_DEVICE_IMAGE_WRITERS_H

#include <cstdint>
#include <string>

#include "imaging/image.h"

class GfxImageColorMap;
class ImageStream;
class Stream;

namespace velquin {

// Largest file a writer makes, as for the page rasters of the image exports: a few bytes of a
// PDF can describe an image of gigabytes. A larger image gets no file.
constexpr uint64_t kMaxDeviceImageFileBytes = uint64_t(1) << 30;

// Copies the bytes beneath the DCT filter (the JPEG data, after any filter that comes before
// DCT) unchanged. False when the file cannot be opened; then nothing is read. False, and no
// file, when the data runs past maxBytes (filters before DCT can inflate a little data).
bool copyDctImage(Stream *str, const std::string &path, uint64_t maxBytes = kMaxDeviceImageFileBytes);

// 24 bits a pixel through the colour map, rows bottom-up. The stream is read through a pixel
// reader of width × components × bits.
bool writeImageBmp24(Stream *str, const std::string &path, int width, int height, GfxImageColorMap *colorMap, bool *dataRead = nullptr);

// 1 bit a pixel: the stream's packed rows copied as they are, under a palette of `paint` for
// sample 0 and white for 1 (the other way round with `invert`). Missing data reads as 0xFF.
bool writeImageBmp1(Stream *str, const std::string &path, int width, int height, bool invert, bool *dataRead = nullptr,
                    imaging::Rgb paint = {0, 0, 0});

// Reads the next `width` pixels into `bgr` (blue, green, red through the colour map). With
// `maskColors` (a minimum and a maximum a component, in sample values), `opacity` receives 0
// for each pixel inside every range and 255 for the others. False when the data ends first;
// the rest of the row is then left as it was.
bool readBgrRow(ImageStream *pixels, GfxImageColorMap *colorMap, int width, uint8_t *bgr, const int *maskColors = nullptr,
                uint8_t *opacity = nullptr);

// Row lengths in the file: ((width × bits + 31) / 32) × 4.
uint32_t bmpStride(int width, int bitsPerPixel);

// One colour component of poppler's 0..65536 fixed point as a byte: 65536 gives 255, 32768 128.
uint8_t bmpComponent(int component);

} // namespace velquin

#endif
