// Images with a mask or a colour key, as the devices can show them: the files the devices
// write have no transparency (the RTF writer embeds only JPEG and BMP), so the image is laid
// over white paper, which shows wherever the mask hides the image.
#ifndef VELQUIN_ENGINE_DEVICES_DEVICE_IMAGE_MASKED_H
#define VELQUIN_ENGINE_DEVICES_DEVICE_IMAGE_MASKED_H

#include <cstdint>
#include <string>
#include <vector>

#include "engine/devices/device_image_file.h"

class GfxImageColorMap;
class Stream;

namespace velquin {

// Opacities from 0 (hidden) to 255, one byte a mask sample, rows top first.
struct AlphaPlane {
    int width = 0, height = 0;
    std::vector<uint8_t> alpha;
    bool opaque() const;
};

// Reads a mask whole. False when it is empty, cannot be held in memory or is too large for a
// 24-bit file of its size to stay within the pipeline's limit.
bool readAlphaPlane(const DeviceImageMask &mask, AlphaPlane *plane);

// A 24-bit BMP of the image over white paper. With `mask`, the file takes the larger of the
// image's and the mask's sizes in each direction (a logo may be a single colour under a fine
// mask) and each pixel the nearest sample of both; with `maskColors` (a minimum and a maximum
// a component, in sample values) the pixels inside every range are paper. *dataRead as for
// the other writers.
bool writeImageOnPaper(Stream *str, const std::string &path, int width, int height, GfxImageColorMap *colorMap, const AlphaPlane *mask,
                       const int *maskColors, bool *dataRead = nullptr);

} // namespace velquin

#endif
