/*
 * Builds text fixtures for PDF tests. UnicodeFont gives each distinct character a two-byte code
 * and writes a Type0 font whose ToUnicode CMap maps the codes back, so text extraction recovers
 * the characters. The remaining helpers convert between ASCII and UTF-16LE bytes, split extracted
 * text into words, run pdftotext over a page range, and write a multi-page document of numbered
 * text lines.
 */
#include "text_fixtures.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "temp_dir.h"

namespace testpdf {

namespace {

std::string hex4(unsigned value)
{
    char buf[8];
    // Only the low 16 bits are printed, as 4 uppercase hex digits.
    std::snprintf(buf, sizeof buf, "%04X", value & 0xFFFF);
    return buf;
}

std::string utf16BeHex(char32_t c)
{
    if (c < 0x10000)
        return hex4(c);
    c -= 0x10000;
    // This forms a surrogate pair: U+1F600 becomes 0xF600, then D800+3D and DC00+200, which gives
    // "D83DDE00".
    return hex4(0xD800 + (c >> 10)) + hex4(0xDC00 + (c & 0x3FF));
}

} // namespace

UnicodeFont::UnicodeFont(PdfBuilder &pdf, const std::u32string &characters)
{
    // Duplicates are dropped and first-seen order is kept, so a character's code is its first
    // position plus 1.
    for (char32_t c : characters)
        if (alphabet_.find(c) == std::u32string::npos)
            alphabet_ += c;
    const std::u32string &alphabet = alphabet_;
    std::string cmap = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                       "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                       "/CMapName /Velquin-UCS def\n/CMapType 2 def\n"
                       "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    // CMap bfchar blocks may hold at most 100 entries, so 250 characters are written as 100, 100
    // and 50.
    for (size_t i = 0; i < alphabet.size(); i += 100) {
        const size_t n = std::min<size_t>(100, alphabet.size() - i);
        cmap += std::to_string(n) + " beginbfchar\n";
        for (size_t j = i; j < i + n; ++j)
            cmap += "<" + hex4(static_cast<unsigned>(j + 1)) + "> <" + utf16BeHex(alphabet[j]) + ">\n";
        cmap += "endbfchar\n";
    }
    cmap += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    const int toUnicode = pdf.addStream("", cmap);
    // The descriptor names no font file, so the font has no embedded program; /DW 600 gives every
    // code the same width.
    const int descriptor = pdf.add("<< /Type /FontDescriptor /FontName /VelquinSans /Flags 32 /FontBBox [0 -200 1000 800] "
                                   "/ItalicAngle 0 /Ascent 800 /Descent -200 /CapHeight 700 /StemV 80 >>");
    const int cidFont = pdf.add("<< /Type /Font /Subtype /CIDFontType2 /BaseFont /VelquinSans "
                                "/CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> "
                                "/FontDescriptor " +
                                std::to_string(descriptor) + " 0 R /DW 600 /CIDToGIDMap /Identity >>");
    object_ = pdf.add("<< /Type /Font /Subtype /Type0 /BaseFont /VelquinSans /Encoding /Identity-H /DescendantFonts [" +
                      std::to_string(cidFont) + " 0 R] /ToUnicode " + std::to_string(toUnicode) + " 0 R >>");
}

std::string UnicodeFont::show(const std::u32string &text) const
{
    std::string out = "<";
    for (char32_t c : text) {
        const size_t at = alphabet_.find(c);
        // A character outside the alphabet has no code, so it is rejected instead of being shown
        // as a wrong glyph.
        if (at == std::u32string::npos)
            throw std::invalid_argument("character outside the font's alphabet");
        out += hex4(static_cast<unsigned>(at + 1));
    }
    return out + ">";
}

std::string UnicodeFont::resources() const
{
    return "/Font << /U " + std::to_string(object_) + " 0 R >>";
}

std::string UnicodeFont::line(double size, double x, double y, const std::u32string &text) const
{
    // std::to_string prints six decimals, for example "12.000000", which content streams accept.
    return "BT /U " + std::to_string(size) + " Tf " + std::to_string(x) + " " + std::to_string(y) + " Td " + show(text) + " Tj ET\n";
}

std::string utf16LeBytes(const std::string &ascii)
{
    std::string bytes;
    for (char c : ascii) {
        bytes += c;
        // This is only correct for ASCII input: each byte becomes one little-endian unit with a
        // zero high byte.
        bytes += '\0';
    }
    return bytes;
}

std::u16string utf16LeUnits(const std::string &bytes)
{
    std::u16string units;
    // The low byte comes first, and a trailing odd byte is ignored.
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
        units.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) | static_cast<unsigned char>(bytes[i + 1]) << 8));
    return units;
}

std::vector<std::string> splitWords(const std::string &utf8)
{
    std::vector<std::string> words;
    std::string word;
    for (char c : utf8) {
        // Runs of whitespace give no empty words, and bytes above 127 never match, so UTF-8
        // sequences stay whole.
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f') {
            if (!word.empty())
                words.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty())
        words.push_back(word);
    return words;
}

std::vector<std::string> pdftotextWords(const std::string &pdfPath, int first, int last)
{
    std::string text;
    // first and last are 1-based page numbers; -cropbox limits extraction to each page's crop box.
    const std::string command =
        "pdftotext -cropbox -enc UTF-8 -f " + std::to_string(first) + " -l " + std::to_string(last) + " '" + pdfPath + "' -";
    if (runCommand(command, &text) != 0)
        throw std::runtime_error("pdftotext failed: " + command);
    return splitWords(text);
}

bool writeLinesDocument(const std::string &path, int pages, int lines)
{
    PdfBuilder b;
    const int font = b.standardFont("Helvetica");
    // Each ' operator moves down by TL (6) before showing, so the first line lands at y 774.
    std::string content = "BT /F1 5 Tf 20 780 Td 6 TL\n";
    for (int line = 0; line < lines; ++line)
        content += "(Alpha beta gamma delta epsilon zeta eta theta iota kappa " + std::to_string(line) + ") '\n";
    content += "ET\n";
    for (int page = 0; page < pages; ++page) {
        PageContent p;
        // Every page shares the same text and font object, each with its own content stream.
        p.content = content;
        p.resources = "/Font << /F1 " + std::to_string(font) + " 0 R >>";
        b.addPage(p);
    }
    return b.write(path);
}

} // namespace testpdf
