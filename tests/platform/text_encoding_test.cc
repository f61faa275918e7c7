#include "platform/text_encoding.h"

#include <gtest/gtest.h>

using namespace velquin::platform;

TEST(TextEncoding, RoundTripsEveryPlane)
{
    // ASCII, Latin-1, CJK, and a character beyond the Basic Multilingual Plane.
    const std::string utf8 = "A\xC3\xA9\xE9\xBB\x91\xF0\x9F\x98\x80";
    const std::u16string utf16 = u"A\u00E9\u9ED1\U0001F600";
    EXPECT_EQ(utf8_to_utf16(utf8), utf16);
    EXPECT_EQ(utf16_to_utf8(utf16), utf8);
    EXPECT_EQ(utf16.size(), 5u); // the emoji is a surrogate pair
}

TEST(TextEncoding, InvalidInputBecomesReplacementCharacters)
{
    struct Case {
        std::string utf8;
        std::u16string utf16;
    } cases[] = {
        {"\xFF", u"\uFFFD"},
        {"a\xC3", u"a\uFFFD"}, // truncated sequence at the end
        {"\xC0\xAF", u"\uFFFD\uFFFD"}, // overlong slash
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"}, // an encoded surrogate
        {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"}, // past U+10FFFF
    };
    for (const Case &c : cases)
        EXPECT_EQ(utf8_to_utf16(c.utf8), c.utf16) << c.utf8;

    const char16_t lone_high[] = {u'x', 0xD800, u'y', 0};
    const char16_t lone_low[] = {0xDC00, 0};
    EXPECT_EQ(utf16_to_utf8(lone_high), "x\xEF\xBF\xBDy");
    EXPECT_EQ(utf16_to_utf8(lone_low), "\xEF\xBF\xBD");
}
