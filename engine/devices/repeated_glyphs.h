// Overprinted text for the devices that collect text character by character (HTML, RTF).
// Producers fake bold by drawing each glyph, or each string, two or three times a fraction of
// a point apart; a reader sees it once, and so does poppler's text extraction. Drawn once:
// - a glyph that repeats the glyph drawn just before it: the same text at nearly the same place;
// - every glyph of a string that repeats one of the last strings drawn on the page: the same
//   codes in the same font, its first glyph at nearly the same place as that string's first.
// "Nearly the same place" is poppler's measure for duplicated text: less than a tenth of the
// font size apart along the baseline (at both ends of the glyph), a fifth across it, at the
// same size and along the same baseline.
#ifndef VELQUIN_ENGINE_DEVICES_REPEATED_GLYPHS_H
#define VELQUIN_ENGINE_DEVICES_REPEATED_GLYPHS_H

#include <CharTypes.h>

#include <array>
#include <cstddef>
#include <string>

#include "engine/devices/word_gap.h"

class GfxFont;
class GooString;

namespace velquin {

class RepeatedGlyphs {
public:
    static constexpr double kAlong = 0.1;
    static constexpr double kAcross = 0.2;
    // Strings looked back on: a word drawn three times over is two strings back.
    static constexpr size_t kStrings = 8;

    // The device's beginString: the string whose glyphs follow, in the current font.
    void beginString(const GfxFont *font, const GooString *s);
    // Whether the glyph is drawn already (see above); otherwise it is the glyph drawn last.
    // Its text is its Unicode mapping, or its code when it has none.
    bool repeats(const GlyphExtent &g, CharCode code, const Unicode *u, int uLen);
    // A new page: nothing drawn before it is repeated on it.
    void forget();

private:
    static constexpr int kUnits = 4; // a longer mapping is compared by its length and these
    struct Glyph {
        GlyphExtent extent{};
        CharCode code = 0;
        int uLen = 0;
        std::array<Unicode, kUnits> u{};
    };
    struct String {
        const GfxFont *font = nullptr;
        std::string codes;
        GlyphExtent first{}; // where its first glyph was drawn
    };
    static bool samePlace(const GlyphExtent &a, const GlyphExtent &b);

    bool hasLast = false;
    Glyph last;
    std::array<String, kStrings> strings{};
    size_t stringCount = 0; // strings remembered on this page (the latest at stringCount - 1)
    String current; // the string being drawn
    bool currentStarted = true; // its first glyph came (true while no string is begun)
    bool currentRepeats = false; // it repeats a string drawn before
};

} // namespace velquin

#endif
