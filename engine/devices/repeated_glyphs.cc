/*
 * Decides for each glyph whether it overprints text already drawn, using two tests: a string's
 * first glyph is matched against a ring of the last kStrings strings, and every glyph against the
 * one glyph before it. beginString must come before a string's glyphs, because it resets the state
 * that repeats fills in on the string's first glyph. forget clears both memories at each page.
 */
#include "engine/devices/repeated_glyphs.h"

#include <goo/GooString.h>

#include <algorithm>
#include <cmath>

namespace velquin {

bool RepeatedGlyphs::samePlace(const GlyphExtent &a, const GlyphExtent &b)
{
    const double size = std::fabs(a.size);
    // Sizes may differ by at most a tenth of a's size; a NaN size fails here.
    if (!(std::fabs(a.size - b.size) <= kAlong * size))
        return false;
    // The same baseline direction (within about a degree).
    const double turn = a.direction.x * b.direction.y - a.direction.y * b.direction.x;
    const double facing = a.direction.x * b.direction.x + a.direction.y * b.direction.y;
    if (!(facing > 0 && std::fabs(turn) < 0.02))
        return false;
    const DevicePoint &d = a.direction;
    const auto along = [&](const DevicePoint &p, const DevicePoint &q) { return (q.x - p.x) * d.x + (q.y - p.y) * d.y; };
    const double across = (b.origin.x - a.origin.x) * -d.y + (b.origin.y - a.origin.y) * d.x;
    // NaN compares false: such a glyph is never taken for a repeat.
    return std::fabs(along(a.origin, b.origin)) < kAlong * size && std::fabs(along(a.end, b.end)) < kAlong * size &&
        std::fabs(across) < kAcross * size;
}

void RepeatedGlyphs::beginString(const GfxFont *font, const GooString *s)
{
    current.font = font;
    current.codes = s ? s->toStr() : std::string();
    currentStarted = false;
    currentRepeats = false;
}

bool RepeatedGlyphs::repeats(const GlyphExtent &g, CharCode code, const Unicode *u, int uLen)
{
    if (!currentStarted) {
        currentStarted = true;
        current.first = g;
        const size_t n = std::min(stringCount, kStrings);
        // Looks back from the newest string: with stringCount 10 the slots read are 9 % 8 = 1,
        // then 0, then 7.
        for (size_t i = 1; i <= n && !currentRepeats; ++i) {
            const String &s = strings[(stringCount - i) % kStrings];
            currentRepeats = s.font == current.font && s.codes == current.codes && samePlace(s.first, g);
        }
        // Repeats and strings without codes are not stored, so the ring holds only first drawings
        // of non-empty strings.
        if (!currentRepeats && !current.codes.empty())
            strings[stringCount++ % kStrings] = current;
    }
    if (currentRepeats)
        return true;

    const int len = std::max(0, uLen);
    const int kept = std::min(len, kUnits);
    // A glyph without a mapping compares by code; a mapping longer than kUnits compares by its
    // length and its first four units.
    if (hasLast && last.uLen == len && (len ? std::equal(u, u + kept, last.u.begin()) : last.code == code) && samePlace(last.extent, g))
        return true;
    hasLast = true;
    last.extent = g;
    last.code = code;
    last.uLen = len;
    last.u.fill(0);
    std::copy(u, u + kept, last.u.begin());
    return false;
}

void RepeatedGlyphs::forget()
{
    hasLast = false;
    stringCount = 0;
    currentStarted = true; // no string is begun on the new page yet
    currentRepeats = false;
}

} // namespace velquin
