/*
 * Draws the application icon once into a static pixel array on first request and returns a
 * PlugIcon pointing at it; any other resource number gets null.
 */
#include "platform/icon.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace velquin::platform {

namespace {

constexpr int kSize = 32;
constexpr uint32_t kTransparent = 0x00000000;
constexpr uint32_t kBackground = 0xFF2B5CABu;
constexpr uint32_t kLetter = 0xFFFFFFFFu;

double distance_to_segment(double px, double py, double ax, double ay, double bx, double by)
{
    const double dx = bx - ax, dy = by - ay;
    // t is the point's projection onto the segment, clamped to its ends; point (3,5) with segment
    // (0,0)-(0,10) gives t = 0.5, foot (0,5), distance 3.
    const double t = std::clamp(((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
    return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

// A rounded blue square with a white "V", drawn once.
std::array<uint32_t, kSize * kSize> draw_application_icon()
{
    std::array<uint32_t, kSize * kSize> pixels{};
    constexpr double radius = 6.0;
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const double cx = x + 0.5, cy = y + 0.5;
            // ox and oy measure how far the pixel centre lies outside the square inset by the
            // radius; within radius of it counts as inside the rounded corner.
            const double ox = std::max({radius - cx, cx - (kSize - radius), 0.0});
            const double oy = std::max({radius - cy, cy - (kSize - radius), 0.0});
            uint32_t colour = std::hypot(ox, oy) <= radius ? kBackground : kTransparent;
            if (colour != kTransparent &&
                (distance_to_segment(cx, cy, 8, 8, 16, 25) < 2.2 || distance_to_segment(cx, cy, 24, 8, 16, 25) < 2.2))
                colour = kLetter;
            pixels[y * kSize + x] = colour;
        }
    }
    return pixels;
}

} // namespace

const PlugIcon *load_icon(int resource)
{
    if (resource != kApplicationIcon)
        return nullptr;
    // Function-local statics are built on the first call only and stay valid until exit.
    static const std::array<uint32_t, kSize *kSize> pixels = draw_application_icon();
    static const PlugIcon icon{kSize, kSize, pixels.data()};
    return &icon;
}

} // namespace velquin::platform
