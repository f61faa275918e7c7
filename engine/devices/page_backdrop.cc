/*
 * Keeps the boxes of a page's fills and placed pictures in painting order and picks a text colour
 * that shows from them. Fills are taken only outside soft-mask groups, which beginGroup and
 * endGroup track as a stack. forget empties both lists for a new page. visibleTextColor walks the
 * boxes from the topmost down and stops at the first that holds the glyph's middle.
 */
#include "engine/devices/page_backdrop.h"

#include <algorithm>
#include <limits>

namespace velquin {

namespace {

// Ink within this many grey levels of white does not show on paper.
constexpr int kLeastContrast = 48;

} // namespace

bool showsOnWhite(uint32_t rgb)
{
    const int r = static_cast<int>(rgb >> 16 & 0xFF), g = static_cast<int>(rgb >> 8 & 0xFF), b = static_cast<int>(rgb & 0xFF);
    // Pure white gives 255 and fails the 48-level test; C0C0C0 gives 192, 63 levels below white,
    // and shows.
    const int grey = (r * 30 + g * 59 + b * 11) / 100;
    return 255 - grey >= kLeastContrast;
}

uint32_t fillColor(GfxState *state)
{
    GfxRGB rgb;
    state->getFillRGB(&rgb);
    const auto byte = [](GfxColorComp c) { return static_cast<uint32_t>(static_cast<int>(colToDbl(c) * 255 + 0.5)) & 0xFF; };
    return byte(rgb.r) << 16 | byte(rgb.g) << 8 | byte(rgb.b);
}

void PageBackdrop::forget()
{
    layers_.clear();
    groups_.clear();
}

void PageBackdrop::endGroup()
{
    // An endGroup without a matching beginGroup is ignored.
    if (!groups_.empty())
        groups_.pop_back();
}

bool PageBackdrop::inSoftMask() const
{
    return std::find(groups_.begin(), groups_.end(), true) != groups_.end();
}

void PageBackdrop::addFill(GfxState *state)
{
    const GfxPath *path = state->getPath();
    if (!path || inSoftMask())
        return;
    // The box starts inverted, so the first point sets all four edges; a path without points stays
    // inverted and the emptiness test below drops it.
    constexpr double kFar = std::numeric_limits<double>::max();
    Layer layer{kFar, kFar, -kFar, -kFar, false, fillColor(state)};
    for (int i = 0; i < path->getNumSubpaths(); ++i) {
        const GfxSubpath *sub = path->getSubpath(i);
        for (int j = 0; j < sub->getNumPoints(); ++j) {
            const DevicePoint p = devicePoint(state, sub->getX(j), sub->getY(j));
            layer.x0 = std::min(layer.x0, p.x);
            layer.y0 = std::min(layer.y0, p.y);
            layer.x1 = std::max(layer.x1, p.x);
            layer.y1 = std::max(layer.y1, p.y);
        }
    }
    // A page-wide rectangle clipped to a box paints that box only.
    double cx0, cy0, cx1, cy1;
    state->getClipBBox(&cx0, &cy0, &cx1, &cy1);
    layer.x0 = std::max(layer.x0, cx0);
    layer.y0 = std::max(layer.y0, cy0);
    layer.x1 = std::min(layer.x1, cx1);
    layer.y1 = std::min(layer.y1, cy1);
    if (layer.x0 < layer.x1 && layer.y0 < layer.y1)
        layers_.push_back(layer);
}

void PageBackdrop::addPicture(const DeviceRect &r)
{
    layers_.push_back(
        {static_cast<double>(r.x0), static_cast<double>(r.y0), static_cast<double>(r.x1), static_cast<double>(r.y1), true, 0});
}

uint32_t PageBackdrop::visibleTextColor(uint32_t rgb, DevicePoint p) const
{
    if (showsOnWhite(rgb))
        return rgb;
    // The last layer added was painted last, so it lies on top.
    for (auto layer = layers_.rbegin(); layer != layers_.rend(); ++layer) {
        if (p.x < layer->x0 || p.x > layer->x1 || p.y < layer->y0 || p.y > layer->y1)
            continue;
        if (layer->picture)
            return pictures_ == Pictures::ShowThrough ? rgb : 0;
        return showsOnWhite(layer->rgb) ? layer->rgb : 0;
    }
    return 0;
}

} // namespace velquin
