/*
 * Turns poppler's 32-bit code points into UTF-16 units; the header handles values below 0x10000
 * inline, and values above U+10FFFF become U+FFFD here.
 */
#include "engine/devices/unicode_units.h"

#include "platform/text_encoding.h"

namespace velquin {

namespace {
constexpr Unicode kLastCodePoint = 0x10FFFF;
constexpr char16_t kReplacement = 0xFFFD;
} // namespace

void appendUtf16UnitsAboveBmp(std::u16string &out, Unicode u)
{
    if (u <= kLastCodePoint)
        platform::append_utf16(out, u);
    else
        out.push_back(kReplacement);
}

void appendUtf16Units(std::u16string &out, const Unicode *u, int len)
{
    // A null u appends nothing, whatever len is, because the loop tests it first.
    for (int i = 0; u && i < len; ++i)
        if (u[i] != 0)
            appendUtf16Units(out, u[i]);
}

} // namespace velquin
