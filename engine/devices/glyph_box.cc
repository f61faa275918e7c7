#include "engine/devices/glyph_box.h"

#include <algorithm>

namespace velquin {

GlyphBox glyphBox(const GlyphExtent &g)
{
    const double nx = -g.direction.y * g.size, ny = g.direction.x * g.size;
    const DevicePoint corners[] = {
        {g.origin.x + nx, g.origin.y + ny}, {g.origin.x - nx, g.origin.y - ny}, {g.end.x + nx, g.end.y + ny}, {g.end.x - nx, g.end.y - ny}};
    GlyphBox b{corners[0].x, corners[0].y, corners[0].x, corners[0].y};
    for (const DevicePoint &c : corners) {
        b.x0 = std::min(b.x0, c.x);
        b.y0 = std::min(b.y0, c.y);
        b.x1 = std::max(b.x1, c.x);
        b.y1 = std::max(b.y1, c.y);
    }
    return b;
}

bool liesOffPage(const GfxState *state, const GlyphExtent &g)
{
    const GlyphBox b = glyphBox(g);
    // Written as negations so that a NaN position counts as off the page.
    const bool overlaps = b.x1 >= 0 && b.x0 <= state->getPageWidth() && b.y1 >= 0 && b.y0 <= state->getPageHeight();
    return !overlaps;
}

DevicePoint glyphMiddle(const GlyphExtent &g)
{
    // Device space runs downwards: "up" from an upright baseline is -y.
    const double up = g.size / 3;
    return {(g.origin.x + g.end.x) / 2 + g.direction.y * up, (g.origin.y + g.end.y) / 2 - g.direction.x * up};
}

} // namespace velquin
