// Bold and italic as a reader of the PDF sees them. poppler's GfxFont::isBold and isItalic read
// only the descriptor's flags, which most producers leave unset: their fonts say it by the
// descriptor's weight or by their names ("Calibri-Bold", "Helvetica-Oblique").
#ifndef VELQUIN_ENGINE_DEVICES_FONT_STYLE_H
#define VELQUIN_ENGINE_DEVICES_FONT_STYLE_H

class GfxFont;

namespace velquin {

// Bold by the flags, a weight of 600 or more, or a name (subset tag aside) that holds Bold,
// Black, Heavy, Semibold or Demi (not DemiLight). False for no font.
bool fontIsBold(const GfxFont *font);
// Italic by the flags or a name that holds Italic or Oblique. False for no font.
bool fontIsItalic(const GfxFont *font);

} // namespace velquin

#endif
