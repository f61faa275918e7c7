/*
 * Checks appendUtf16Units in both forms: a single code point appended to a string, and an array of
 * code points appended in order. Values above U+10FFFF become U+FFFD, and lone surrogate values
 * pass through unchanged. A lone zero code point gives a NUL unit, while zeros inside an array are
 * skipped.
 */
#include <gtest/gtest.h>

#include "engine/devices/unicode_units.h"

namespace velquin {

TEST(UnicodeUnits, CodePointsBecomeUtf16Units)
{
    const struct {
        Unicode in;
        std::u16string out;
    } cases[] = {
        {0x41, u"A"},
        {0x00, std::u16string(1, u'\0')},
        {0x3B1, u"\u03B1"},
        {0xFFFF, std::u16string(1, char16_t(0xFFFF))},
        {0x1D400, u"\U0001D400"},
        {0x10FFFF, u"\U0010FFFF"},
        {0xD83D, std::u16string(1, char16_t(0xD83D))}, // a lone surrogate value passes as it is
        {0x110000, u"\uFFFD"},
        {0xFFFFFFFF, u"\uFFFD"},
    };
    for (const auto &c : cases) {
        std::u16string out = u"x";
        appendUtf16Units(out, c.in);
        EXPECT_EQ(out, u"x" + c.out) << std::hex << c.in;
    }
}

TEST(UnicodeUnits, EveryUnitOfAMappingInOrderWithoutZeros)
{
    // 0x1F600 is above 0xFFFF and takes two units, and the zero is dropped, so the result is f, a
    // surrogate pair and i: four units.
    const Unicode ligature[] = {0x66, 0x1F600, 0x0, 0x69};
    std::u16string out;
    appendUtf16Units(out, ligature, 4);
    EXPECT_EQ(out, u"f\U0001F600i");
    // A null array adds nothing, whether its count is zero or three.
    appendUtf16Units(out, nullptr, 0);
    appendUtf16Units(out, nullptr, 3);
    EXPECT_EQ(out.size(), 4u);
}

} // namespace velquin
