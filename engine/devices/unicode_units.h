// poppler's Unicode is a 32-bit code point; the engine's devices keep and write UTF-16 units.
#ifndef VELQUIN_ENGINE_DEVICES_UNICODE_UNITS_H
#define VELQUIN_ENGINE_DEVICES_UNICODE_UNITS_H

#include <CharTypes.h>

#include <string>

namespace velquin {

// Appends the UTF-16 units of one code point: one unit for a value below 0x10000 (passed as it
// is, a lone surrogate value included), a surrogate pair up to U+10FFFF, U+FFFD beyond.
inline void appendUtf16Units(std::u16string &out, Unicode u);

// Appends the units of every code point of a character's mapping, in order (a ligature maps to
// several). A code point 0 is no text and is skipped; len may be 0 and u then null.
void appendUtf16Units(std::u16string &out, const Unicode *u, int len);

// The units of a code point above U+FFFF.
void appendUtf16UnitsAboveBmp(std::u16string &out, Unicode u);

inline void appendUtf16Units(std::u16string &out, Unicode u)
{
    if (u < 0x10000)
        out.push_back(static_cast<char16_t>(u));
    else
        appendUtf16UnitsAboveBmp(out, u);
}

} // namespace velquin

#endif
