/*
 * Converts between UTF-16 and UTF-8 one code point at a time: each decoder rebuilds a code point
 * and hands it to the other form's append function. U+FFFD takes the place of surrogates, values
 * past U+10FFFF and malformed input.
 */
#include "platform/text_encoding.h"

namespace velquin::platform {

namespace {
constexpr char32_t kReplacement = 0xFFFD;

bool is_high_surrogate(char32_t u)
{
    return u >= 0xD800 && u <= 0xDBFF;
}
bool is_low_surrogate(char32_t u)
{
    return u >= 0xDC00 && u <= 0xDFFF;
}
} // namespace

void append_utf8(std::string &out, char32_t c)
{
    // Surrogates and values above U+10FFFF have no encoding of their own, so they are replaced
    // before the byte count is chosen.
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        c = kReplacement;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        // For example, U+00E9 gives 0xC0|0x03 and 0x80|0x29, the bytes C3 A9.
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

void append_utf16(std::u16string &out, char32_t c)
{
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        c = kReplacement;
    if (c < 0x10000) {
        out += static_cast<char16_t>(c);
    } else {
        // For example, U+1F600 is 0xF600 after the subtraction, which gives 0xD83D and 0xDE00.
        c -= 0x10000;
        out += static_cast<char16_t>(0xD800 + (c >> 10));
        out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    }
}

std::string utf16_to_utf8(std::u16string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t u = text[i];
        // A high surrogate combines only with a low one directly after it, and the pair consumes
        // both units.
        if (is_high_surrogate(u) && i + 1 < text.size() && is_low_surrogate(text[i + 1])) {
            u = 0x10000 + ((u - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (is_high_surrogate(u) || is_low_surrogate(u)) {
            u = kReplacement;
        }
        append_utf8(out, u);
    }
    return out;
}

std::u16string utf8_to_utf16(std::string_view text)
{
    std::u16string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const auto b = static_cast<unsigned char>(text[i]);
        // The lead byte gives the count of continuation bytes. A stray continuation byte, or a
        // byte of 0xF8 or above, gives -1.
        int extra = b < 0x80 ? 0 : (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
        char32_t c = extra == 0 ? b : extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
        // The whole sequence must fit in the text before any continuation byte is read.
        bool ok = extra >= 0 && i + extra < text.size();
        for (int k = 1; ok && k <= extra; ++k) {
            const auto t = static_cast<unsigned char>(text[i + k]);
            if ((t & 0xC0) != 0x80)
                ok = false;
            else
                c = (c << 6) | (t & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are invalid.
        static const char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
        // For example, C0 80 decodes to 0, which is below the two-byte minimum of 0x80, so it is
        // refused.
        if (ok && (c < kMin[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)))
            ok = false;
        // Only the lead byte is skipped, so each following byte is judged again as a possible
        // start.
        if (!ok) {
            out += static_cast<char16_t>(kReplacement);
            ++i;
            continue;
        }
        append_utf16(out, c);
        i += extra + 1;
    }
    return out;
}

} // namespace velquin::platform
