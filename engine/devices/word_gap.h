// Word gaps for the devices that collect text character by character (HTML, RTF). Many
// producers draw no space glyphs: they place words apart by text positioning (TJ offsets,
// Td/Tm moves), so a device that appends only what is drawn runs the words together. These
// helpers tell where the glyph of a character ends and whether the next one follows on.
#ifndef VELQUIN_ENGINE_DEVICES_WORD_GAP_H
#define VELQUIN_ENGINE_DEVICES_WORD_GAP_H

#include <CharTypes.h>

#include "engine/devices/output_dev.h"

namespace velquin {

// A character's glyph in device space: its origin, the end of its advance without the
// character and word spacing (the glyph's own width, as poppler's text grouping takes it),
// the unit direction of the baseline and the device font size.
struct GlyphExtent {
    DevicePoint origin;
    DevicePoint end;
    DevicePoint direction;
    double size;
};

// The extent of the character drawChar receives (x, y, dx, dy in user space).
GlyphExtent glyphExtent(GfxState *state, double x, double y, double dx, double dy, CharCode code, int nBytes);

// Remembers the last glyph drawn and tells whether the next one does not follow on from it:
// it starts farther along the baseline than the last one's end by more than a word gap, it
// moves back before the last one (a line that goes on at its left margin, text drawn again
// from the left), or it stands on another line (more than a font size across the baseline).
class WordGap {
public:
    // Fraction of the font size: a gap wider than this separates words. Measured against
    // pdftotext's word breaks on real documents (TeX, Ghostscript, Distiller, ReportLab and
    // other producers), agreement is best between 0.08 and 0.15 and falls off steeply from
    // 0.2; 0.1 is also where poppler's text grouping breaks words.
    static constexpr double kWordGap = 0.1;
    // Fraction of the font size by which a glyph may start before the last one's origin and
    // still follow on: kerned pairs overlap, and an accent drawn over a letter is followed by
    // the letter at about the accent's own origin.
    static constexpr double kBackGap = 0.2;

    // Whether a space belongs between the last glyph and g (false when there is none).
    bool separates(const GlyphExtent &g) const;
    // The gap before g along the baseline, in device pixels (negative when g starts before the
    // last glyph's end); 0 when there is no last glyph.
    double gapBefore(const GlyphExtent &g) const;
    const GlyphExtent *last() const { return hasLast ? &lastGlyph : nullptr; }

    void drew(const GlyphExtent &g)
    {
        lastGlyph = g;
        hasLast = true;
    }
    void forget() { hasLast = false; }

private:
    GlyphExtent lastGlyph{};
    bool hasLast = false;
};

// Whether a unit is white space that a PDF draws (a space the document already has).
bool isDrawnSpace(char32_t u);

// Whether glyph g, of the Unicode mapping u, goes on with the word whose last unit is lastUnit:
// it follows on from the last glyph drawn and neither it nor that unit is a space. A change of
// style or colour there does not split the word (a bold "ls" and its "(1)", a link's "[12]").
bool continuesWord(const WordGap &gap, const GlyphExtent &g, char32_t lastUnit, const Unicode *u, int uLen);

} // namespace velquin

#endif
