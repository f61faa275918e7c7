/*
 * Escapes text for HTML and writes the fixed header and footer that frame each HTML file.
 * encodeHtmlText cuts UTF-16 at the first zero unit, converts it to UTF-8 and escapes the bytes.
 */
#include "engine/devices/html_document_frame.h"

#include "platform/text_encoding.h"

namespace velquin {

namespace {

constexpr char kXhtmlNamespace[] = "http://www.w3.org/1999/xhtml";

// Works byte by byte, so UTF-8 multi-byte sequences pass through unchanged; '"' is escaped only
// for attributes. For example, "a<b" gives "a&lt;b".
std::string escape(std::string_view text, bool quotes)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += quotes ? "&quot;" : "\""; break;
        default: out += c; break;
        }
    }
    return out;
}

} // namespace

std::string escapeHtmlBytes(std::string_view text)
{
    return escape(text, false);
}

std::string escapeHtmlAttribute(std::string_view text)
{
    return escape(text, true);
}

std::string encodeHtmlText(std::u16string_view units)
{
    // Everything from the first zero unit on is dropped: u"ab\0c" yields "ab".
    const size_t end = units.find(u'\0');
    if (end != std::u16string_view::npos)
        units = units.substr(0, end);
    // The narrow code page is UTF-8, so the round trip through it loses nothing.
    return escapeHtmlBytes(platform::utf16_to_utf8(units));
}

void writeHtmlHeader(FILE *file)
{
    std::fputs("<html xmlns=\"", file);
    std::fputs(kXhtmlNamespace, file);
    // Each line of the frame ends in CR LF.
    std::fputs("\" >\r\n<head>\r\n", file);
    std::fputs("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\"/>\r\n", file);
    std::fputs("</head>\r\n<body>\r\n", file);
}

void writeHtmlFooter(FILE *file)
{
    std::fputs("</body>\r\n</html>\r\n", file);
}

} // namespace velquin
