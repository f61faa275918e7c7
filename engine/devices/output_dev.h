// The engine's device base: poppler's OutputDev with one operation more, isOk, that the list
// conversions ask of every engine device right after creating it, and the answers and the
// image pipeline's state that all the engine's devices share.
//
// Device coordinates. Every engine device answers true to upsideDown, so poppler maps the page
// with the origin at the top-left corner of the (cropped) page, x growing to the right and y
// downward, in pixels at the resolution the page is interpreted at (72 dpi for text, 96 for
// HTML and RTF). drawChar receives the glyph origin (x, y) in user space: devicePoint maps it
// into device space. The advance (dx, dy) stays in user space. GfxState::getTransformedFontSize
// is the font size in device pixels; GfxState::getPageWidth/getPageHeight the page size.
//
// drawChar's Unicode mapping is poppler's: 32-bit code points. The engine's devices and files
// work in UTF-16 units; engine/devices/unicode_units.h converts.
#ifndef VELQUIN_ENGINE_DEVICES_OUTPUT_DEV_H
#define VELQUIN_ENGINE_DEVICES_OUTPUT_DEV_H

#include <GfxState.h>
#include <OutputDev.h>

#include "engine/devices/device_image_file.h"

namespace velquin {

class OutputDev : public ::OutputDev {
public:
    ~OutputDev() override;

    // Whether the device is ready to receive pages. poppler never asks; the exports interpret no
    // page onto a device that answers false. The base answers false: a device must say it is ok.
    virtual bool isOk() { return false; }

    // What every engine device asks of poppler: device coordinates (below), one call per glyph,
    // type 3 glyphs not interpreted, and images and paths as well as text.
    bool upsideDown() override { return true; }
    bool useDrawChar() override { return true; }
    bool interpretType3Chars() override { return false; }
    bool needNonText() override { return true; }

protected:
    // The image pipeline's state, for the devices that write images.
    DeviceImageState imageState;
};

struct DevicePoint {
    double x;
    double y;
};

// A document's position or size in device pixels, held within ±1e8 pixels (no page is that
// large; images placed beyond are dropped); NaN gives 0. A sum of a few such values still
// fits an int.
double deviceCoordinate(double v);
// The same truncated toward zero to whole pixels.
int devicePixels(double v);

// A user-space point of the current page (drawChar's x, y) in device pixels.
inline DevicePoint devicePoint(const GfxState *state, double x, double y)
{
    DevicePoint p;
    state->transform(x, y, &p.x, &p.y);
    return p;
}

} // namespace velquin

#endif
