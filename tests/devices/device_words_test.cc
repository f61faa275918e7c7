// The words of the document in the three devices that collect text character by character:
// the positioned HTML, the flowing HTML and the RTF model. Producers that place words apart
// by positioning draw no spaces; ligature glyphs map to several characters; mappings reach
// beyond the BMP or to U+0000; fake bold draws glyphs or words two or three times over.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pdf_builder.h"
#include "platform/text_encoding.h"
#include "rtf_converted.h"
#include "scoped_document.h"
#include "temp_dir.h"
#include "velquin.h"

using ::testing::HasSubstr;

using namespace testpdf;

namespace velquin {
namespace {

// A Type0 font (Identity-H, glyphs 600 units wide, not embedded) whose codes 1, 2, ... map to
// the given UTF-16BE hex strings through its ToUnicode map; the page names it /M.
std::string mappedFontResources(PdfBuilder &pdf, const std::vector<std::string> &mappings)
{
    std::string cmap = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                       "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                       "/CMapName /Mapped-UCS def\n/CMapType 2 def\n"
                       "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n" +
        std::to_string(mappings.size()) + " beginbfchar\n";
    char code[24];
    for (size_t i = 0; i < mappings.size(); ++i) {
        std::snprintf(code, sizeof code, "%04zX", i + 1);
        cmap += "<" + std::string(code) + "> <" + mappings[i] + ">\n";
    }
    cmap += "endbfchar\nendcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    const int toUnicode = pdf.addStream("", cmap);
    const int descriptor = pdf.add("<< /Type /FontDescriptor /FontName /Mapped /Flags 32 /FontBBox [0 -200 1000 800] "
                                   "/ItalicAngle 0 /Ascent 800 /Descent -200 /CapHeight 700 /StemV 80 >>");
    const int cid = pdf.add("<< /Type /Font /Subtype /CIDFontType2 /BaseFont /Mapped "
                            "/CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /FontDescriptor " +
                            std::to_string(descriptor) + " 0 R /DW 600 /CIDToGIDMap /Identity >>");
    const int font = pdf.add("<< /Type /Font /Subtype /Type0 /BaseFont /Mapped /Encoding /Identity-H /DescendantFonts [" +
                             std::to_string(cid) + " 0 R] /ToUnicode " + std::to_string(toUnicode) + " 0 R >>");
    return "/M " + std::to_string(font) + " 0 R";
}

// Codes of the mapped font: 1 the ligature "fi", 2 "n", 3 "d", 4 U+1D400 (mathematical bold
// A), 5 U+0000 then "b", 6 "a", 7 "b", 8 a space, 9 研, 10 究. (poppler takes a lone U+0000
// for no mapping.)
const std::vector<std::string> kMappings = {"00660069", "006E", "0064", "D835DC00", "00000062", "0061", "0062", "0020", "7814", "7A76"};

// One page with Helvetica as /F1 and the mapped font as /M.
std::string onePage(const TempDir &dir, const std::string &content)
{
    PdfBuilder pdf;
    const int helvetica = pdf.standardFont("Helvetica");
    PageContent page;
    page.resources = "/Font << /F1 " + std::to_string(helvetica) + " 0 R " + mappedFontResources(pdf, kMappings) + " >>";
    page.content = content;
    pdf.addPage(page);
    const std::string path = dir.file("in.pdf");
    EXPECT_TRUE(pdf.write(path));
    return path;
}

// The texts of the HTML lines (runs or paragraphs) between the given markers, joined by "|".
std::string htmlTexts(const std::string &html, const std::string &open, const std::string &close)
{
    std::string out;
    for (size_t at = html.find(open); at != std::string::npos; at = html.find(open, at)) {
        at = html.find('>', at) + 1;
        const size_t end = html.find(close, at);
        out += (out.empty() ? "" : "|") + html.substr(at, end - at);
        at = end;
    }
    return out;
}

struct DeviceTexts {
    std::string positioned, flowing, rtf; // UTF-8, runs or paragraphs joined by "|"
};

DeviceTexts deviceTexts(const std::string &pdfPath)
{
    const TempDir out;
    DeviceTexts texts;
    ScopedDocument doc(OpenPDF(pdfPath.c_str(), nullptr));
    EXPECT_GT(doc, 0);
    EXPECT_EQ(PDF2HTM(doc, "1", out.file("p.html").c_str(), 0, 0, nullptr), 0);
    EXPECT_EQ(PDF2HTM(doc, "1", out.file("f.html").c_str(), 1, 0, nullptr), 0);
    doc.reset();
    texts.positioned = htmlTexts(readFile(out.file("p.html")), "<font ", "</font>");
    texts.flowing = htmlTexts(readFile(out.file("f0001.html")), "<p>", "</p>");

    Converted c(pdfPath);
    for (const RtfElement *e : elements(c.page(1)))
        texts.rtf += (texts.rtf.empty() ? "" : "|") + platform::utf16_to_utf8(blockText(e));
    return texts;
}

// The texts one page of the given content gives in the three devices.
void expectTexts(const std::string &content, const DeviceTexts &expected, const char *what)
{
    const TempDir dir;
    const DeviceTexts texts = deviceTexts(onePage(dir, content));
    EXPECT_EQ(texts.positioned, expected.positioned) << what;
    EXPECT_EQ(texts.flowing, expected.flowing) << what;
    EXPECT_EQ(texts.rtf, expected.rtf) << what;
}

TEST(DeviceWords, WordsPlacedApartByPositioningAreSeparated)
{
    const struct {
        const char *what;
        std::string content;
        std::string positioned, flowing, rtf;
    } cases[] = {
        {"TJ offsets", "BT /F1 12 Tf 72 700 Td [(Lorem) -333 (ipsum) -333 (dolor)] TJ ET", "Lorem ipsum dolor", "Lorem ipsum dolor",
         "Lorem ipsum dolor"},
        {"Td move", "BT /F1 12 Tf 72 700 Td (Lorem) Tj 40 0 Td (ipsum) Tj ET", "Lorem ipsum", "Lorem ipsum", "Lorem ipsum"},
        // A kerned pair overlaps, and an offset of less than a tenth of the size is no gap.
        {"kerning", "BT /F1 12 Tf 72 700 Td [(W) 80 (ord) -50 (s)] TJ ET", "Words", "Words", "Words"},
        // Spaces the PDF draws get no second one, whatever the gap after them.
        {"drawn spaces", "BT /F1 12 Tf 72 700 Td [(Lorem ) -900 (ipsum)] TJ 6 Tw ( dolor sit) Tj ET", "Lorem ipsum dolor sit",
         "Lorem ipsum dolor sit", "Lorem ipsum dolor sit"},
        // Along a turned baseline: the gap is measured along it, not across.
        {"turned text", "BT 0 1 -1 0 300 300 Tm /F1 12 Tf [(ab) -500 (cd)] TJ ET", "ab cd", "ab cd", "ab|cd"},
        // A line that goes on at the left margin within the RTF's 10 pixels.
        {"line start", "BT /F1 6 Tf 72 700 Td (end) Tj 0 -7 Td (next) Tj ET", "end|next", "end next", "end next"},
        // Runs and paragraphs never begin with a space.
        {"run starts", "BT /F1 12 Tf 72 700 Td (left) Tj 300 0 Td (right) Tj 0 -100 Td (below) Tj ET", "left|right|below",
         "left right below", "left right|below"},
    };
    for (const auto &c : cases)
        expectTexts(c.content, {c.positioned, c.flowing, c.rtf}, c.what);
}

TEST(DeviceWords, EveryUnitOfAMappingIsKept)
{
    const struct {
        const char *what;
        std::string show; // codes of the mapped font
        std::string text;
    } cases[] = {
        {"ligature", "<0001000200030008000100020003>", "find find"},
        {"beyond the BMP", "<000400060004>",
         "\xF0\x9D\x90\x80"
         "a\xF0\x9D\x90\x80"},
        {"U+0000 skipped, the text goes on", "<00060005000800060007>", "ab ab"},
    };
    for (const auto &c : cases)
        expectTexts("BT /M 12 Tf 72 700 Td " + c.show + " Tj ET", {c.text, c.text, c.text}, c.what);
}

// Fake bold: what is drawn again at nearly the same place (less than a tenth of the font size
// along the baseline) is written once; overlapping text that differs, and text drawn again
// elsewhere, is kept.
TEST(DeviceWords, OverprintedTextIsWrittenOnce)
{
    // Each glyph of 研究 three times, 0.2 pt apart (7.2 pt advance).
    std::string cjk = "BT /M 12 Tf ";
    for (const double x : {72.0, 72.2, 72.4, 79.2, 79.4, 79.6})
        cjk += "1 0 0 1 " + std::to_string(x) + " 700 Tm <" + (x < 79 ? "0009" : "000A") + "> Tj ";
    cjk += "ET";
    const std::string word = "BT /F1 12 Tf 72 700 Td (Bold) Tj ET BT /F1 12 Tf 72.2 700 Td (Bold) Tj ET "
                             "BT /F1 12 Tf 72.4 700 Td (Bold) Tj ET BT /F1 12 Tf 110 700 Td (face) Tj ET";
    const struct {
        const char *what;
        std::string content;
        std::string text; // in all three devices
    } cases[] = {
        {"each glyph three times", cjk, "研究"},
        {"a word three times", word, "Bold face"},
        // Helvetica's B is 667 units wide, its o 556: each drawn again 17 units (0.2 pt) on.
        {"glyph by glyph in one string", "BT /F1 12 Tf 72 700 Td [(B) 650 (B) 650 (Bo) 539 (o)] TJ ET", "Bo"},
        // Labels that begin alike and overlap are other words, as for pdftotext.
        {"overlapping labels", "BT /F1 10 Tf 72 700 Td (0r) Tj ET BT /F1 10 Tf 72.5 700 Td (0l) Tj ET", "0r 0l"},
        {"the same word further on", "BT /F1 12 Tf 72 700 Td (no) Tj 20 0 Td (no) Tj ET", "no no"},
        {"a shadow below", "BT /F1 10 Tf 72 700 Td (lift) Tj ET BT /F1 10 Tf 72 697 Td (lift) Tj ET", "lift lift"},
    };
    for (const auto &c : cases)
        expectTexts(c.content, {c.text, c.text, c.text}, c.what);
}

// A page that draws what the page before ended with, at the same place, keeps it.
TEST(DeviceWords, OverprintingIsLookedForWithinAPage)
{
    PdfBuilder pdf;
    const int helvetica = pdf.standardFont("Helvetica");
    for (int i = 0; i < 2; ++i) {
        PageContent page;
        page.resources = "/Font << /F1 " + std::to_string(helvetica) + " 0 R >>";
        page.content = textLine("F1", 12, 72, 700, "Header");
        pdf.addPage(page);
    }
    const TempDir dir;
    ASSERT_TRUE(pdf.write(dir.file("in.pdf")));
    ScopedDocument doc(OpenPDF(dir.file("in.pdf").c_str(), nullptr));
    ASSERT_GT(doc, 0);
    ASSERT_EQ(PDF2HTM(doc, "1-2", dir.file("p.html").c_str(), 0, 0, nullptr), 0);
    ASSERT_EQ(PDF2HTM(doc, "1-2", dir.file("f.html").c_str(), 1, 0, nullptr), 0);
    doc.reset();
    EXPECT_EQ(htmlTexts(readFile(dir.file("p.html")), "<font ", "</font>"), "Header|Header");
    EXPECT_EQ(htmlTexts(readFile(dir.file("f0002.html")), "<p>", "</p>"), "Header");
    Converted c(dir.file("in.pdf"));
    ASSERT_EQ(elements(c.page(2)).size(), 1u);
    EXPECT_EQ(blockText(elements(c.page(2))[0]), u"Header");
}

// The RTF writes a character beyond the BMP as its surrogate pair of \u escapes, and a
// ligature as its characters.
TEST(DeviceWords, RtfEscapesEveryUnit)
{
    const TempDir dir;
    const std::string pdf = onePage(dir, "BT /M 12 Tf 72 700 Td <0004000100020003> Tj ET");
    ScopedDocument doc(OpenPDF(pdf.c_str(), nullptr));
    ASSERT_GT(doc, 0);
    ASSERT_EQ(PDF2RTF(doc, "1", dir.file("out.rtf").c_str(), nullptr), 0);
    doc.reset();
    EXPECT_THAT(readFile(dir.file("out.rtf")), HasSubstr(" \\u55349? \\u56320? \\u102? \\u105? \\u110? \\u100}"));
}

} // namespace
} // namespace velquin
