#include "engine/devices/word_gap.h"

#include <cmath>

namespace velquin {

GlyphExtent glyphExtent(GfxState *state, double x, double y, double dx, double dy, CharCode code, int nBytes)
{
    GlyphExtent g;
    g.origin = devicePoint(state, x, y);
    g.size = state->getTransformedFontSize();

    // The advance poppler hands over includes the character spacing, and the word spacing for
    // a one-byte code 32; the glyph ends before them.
    double spacing = state->getCharSpace();
    if (nBytes == 1 && code == 0x20)
        spacing += state->getWordSpace();
    double sx, sy;
    state->textTransformDelta(spacing * state->getHorizScaling(), 0, &sx, &sy);
    double ex, ey;
    state->transformDelta(dx - sx, dy - sy, &ex, &ey);
    g.end = {g.origin.x + ex, g.origin.y + ey};

    // The baseline's direction from the text and current matrices, so that a glyph without
    // width still has one.
    double bx, by, ux, uy;
    state->textTransformDelta(1, 0, &bx, &by);
    state->transformDelta(bx, by, &ux, &uy);
    const double length = std::hypot(ux, uy);
    if (length > 0 && std::isfinite(length))
        g.direction = {ux / length, uy / length};
    else
        g.direction = {1, 0};
    return g;
}

double WordGap::gapBefore(const GlyphExtent &g) const
{
    if (!hasLast)
        return 0;
    const DevicePoint &d = lastGlyph.direction;
    return (g.origin.x - lastGlyph.end.x) * d.x + (g.origin.y - lastGlyph.end.y) * d.y;
}

bool WordGap::separates(const GlyphExtent &g) const
{
    if (!hasLast)
        return false;
    const DevicePoint &d = lastGlyph.direction;
    const double dx = g.origin.x - lastGlyph.origin.x, dy = g.origin.y - lastGlyph.origin.y;
    const double back = dx * d.x + dy * d.y; // from the last glyph's origin
    const double across = dx * -d.y + dy * d.x;
    const double size = std::fabs(lastGlyph.size);
    // NaN compares false everywhere: such a glyph follows on.
    return gapBefore(g) > kWordGap * size || back < -kBackGap * size || std::fabs(across) > size;
}

bool isDrawnSpace(char32_t u)
{
    switch (u) {
    case 0x09:
    case 0x0A:
    case 0x0D:
    case 0x20:
    case 0xA0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000: return true;
    default: return u >= 0x2000 && u <= 0x200A;
    }
}

bool continuesWord(const WordGap &gap, const GlyphExtent &g, char32_t lastUnit, const Unicode *u, int uLen)
{
    return gap.last() && !gap.separates(g) && !isDrawnSpace(lastUnit) && uLen > 0 && !isDrawnSpace(u[0]);
}

} // namespace velquin
