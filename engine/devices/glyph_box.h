// Where a glyph lies on its page: the box it may ink and the point that stands for it.
#ifndef VELQUIN_ENGINE_DEVICES_GLYPH_BOX_H
#define VELQUIN_ENGINE_DEVICES_GLYPH_BOX_H

#include "engine/devices/word_gap.h"

namespace velquin {

// The box, in device pixels, from the glyph's origin to the end of its advance and a font size
// to either side of its baseline: wider than its ink, never narrower.
struct GlyphBox {
    double x0, y0, x1, y1;
};
GlyphBox glyphBox(const GlyphExtent &g);

// Whether the glyph lies wholly outside the (cropped) page, as producers keep the overlays of
// slides or text cut off by the crop box: no reader of the PDF sees it, so no layout writes it.
bool liesOffPage(const GfxState *state, const GlyphExtent &g);

// The middle of the glyph's body: halfway along its advance, a third of its size above the
// baseline.
DevicePoint glyphMiddle(const GlyphExtent &g);

} // namespace velquin

#endif
