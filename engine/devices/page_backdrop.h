// What a page painted under its text. The text devices draw no vector graphics, yet they write
// the text's own colour: white text that stood on a coloured rectangle would come out white on
// white paper. The backdrop remembers, in painting order, the box of each fill the page paints
// (its path's box within the clip) with its colour, and the box of each picture the device
// placed, so that text that showed against them in the PDF can be given a colour that shows.
#ifndef VELQUIN_ENGINE_DEVICES_PAGE_BACKDROP_H
#define VELQUIN_ENGINE_DEVICES_PAGE_BACKDROP_H

#include <cstdint>
#include <vector>

#include "engine/devices/device_image_file.h"
#include "engine/devices/output_dev.h"

namespace velquin {

class PageBackdrop {
public:
    // What pictures do to light text in a layout: a browser shows the picture behind the text
    // (the text keeps its colour); a reader that paints each text frame white hides it.
    enum class Pictures { ShowThrough, Hidden };

    explicit PageBackdrop(Pictures pictures) : pictures_(pictures) { }

    // A new page: nothing of the page before lies under its text.
    void forget();
    // The device's fill and eoFill: the current path in the fill colour.
    void addFill(GfxState *state);
    // A picture the device placed, in device pixels.
    void addPicture(const DeviceRect &rect);
    // The device's begin/endTransparencyGroup: what a soft mask's group paints is no backdrop.
    void beginGroup(bool forSoftMask) { groups_.push_back(forSoftMask); }
    void endGroup();

    // The colour (0xRRGGBB) to write for text of colour rgb whose glyph's middle is at p.
    // A colour that shows on white paper is kept. Otherwise, on a picture that shows through,
    // it is kept too; else it becomes the colour of the topmost fill under p when that fill
    // shows on white, and black when it does not or when nothing lies under p.
    uint32_t visibleTextColor(uint32_t rgb, DevicePoint p) const;

private:
    struct Layer {
        double x0, y0, x1, y1;
        bool picture;
        uint32_t rgb;
    };
    bool inSoftMask() const;

    Pictures pictures_;
    std::vector<Layer> layers_;
    std::vector<bool> groups_; // open transparency groups, true for a soft mask's
};

// Whether text of colour 0xRRGGBB shows on white paper: its grey level (as a renderer converts
// it) lies at least 48 levels below white, as a reader (and the measure of words seen) tells
// ink from paper. A light grey such as C0C0C0 shows; F0F0F0 does not.
bool showsOnWhite(uint32_t rgb);

// The state's fill colour as 0xRRGGBB, each component (c × 255 + 0.5) truncated.
uint32_t fillColor(GfxState *state);

} // namespace velquin

#endif
