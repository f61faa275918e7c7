// A device-dependent bitmap as a window system holds it: pixels the caller can read back.
#ifndef VELQUIN_PLATFORM_BITMAP_H
#define VELQUIN_PLATFORM_BITMAP_H

#include <cstdint>
#include <vector>

namespace velquin::platform {

struct Bitmap {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels; // 0x00RRGGBB, top row first, width * height entries
};

// Colour depth of the display, bits per pixel times planes (GetDeviceCaps of "DISPLAY").
// This platform's displays are true-colour.
int display_bits_per_pixel();

} // namespace velquin::platform

#endif
