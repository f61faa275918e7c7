// Text as a reader of the PDF sees it, in the RTF model and both HTML layouts: light text that
// stood on a fill, each character in its own colour, nothing from outside the page, bold and
// italic by the font's weight and name.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "html_conversion.h"
#include "pdf_builder.h"
#include "rtf_converted.h"
#include "temp_dir.h"

using ::testing::HasSubstr;
using ::testing::Not;

namespace velquin {
using namespace testpdf;

namespace {

// The positioned page's run lines that hold a given text.
std::string runWith(const std::string &html, const std::string &text)
{
    const size_t at = html.find(">" + text + "</font>");
    if (at == std::string::npos)
        return "";
    const size_t start = html.rfind("<div", at);
    return html.substr(start, html.find("\r\n", at) - start);
}

std::string hexColor(const uint8_t c[3])
{
    char s[8];
    std::snprintf(s, sizeof s, "%02X%02X%02X", c[0], c[1], c[2]);
    return s;
}

// The colour of the RTF model's character that begins `text` on the page.
std::string rtfColorOf(const RtfPage *page, const std::u16string &text)
{
    for (const RtfElement *e : elements(page))
        for (const RtfRun *r = e->kind == 1 ? e->runs : nullptr; r; r = r->next) {
            const size_t at = runText(r).find(text);
            if (at == std::u16string::npos)
                continue;
            const RtfChar *c = r->chars;
            for (size_t i = 0; i < at; ++i)
                c = c->next;
            return hexColor(c->color);
        }
    return "missing";
}

struct Written {
    std::string pdf, html; // the fixture's path and its positioned page
};

Written convertBoth(const TempDir &dir, PdfBuilder &pdf)
{
    EXPECT_EQ(convertToHtml(pdf, dir, "out.html", 0), 0);
    return {dir.file("in.pdf"), readFile(dir.file("out.html"))};
}

} // namespace

// White text on a blue banner takes the banner's colour; light text on bare paper or on a pale
// fill is written black; a light grey that shows on white keeps its colour; on a dark picture
// the positioned page keeps white (the browser shows the picture behind it), while the RTF,
// whose frames the reader paints white, writes black.
TEST(TextShown, LightTextTakesAColourThatShows)
{
    PdfBuilder pdf;
    const int font = pdf.standardFont("Helvetica");
    const int photo = pdf.jpegImage(8, 8, 3, encodeJpeg(8, 8, 3, std::string(8 * 8 * 3, '\x20')));
    const int mask = pdf.addStream("/Type /XObject /Subtype /Form /BBox [0 0 612 792] /Group << /S /Transparency /CS /DeviceGray >>",
                                   "0.5 g 0 0 612 792 re f\n");
    PageContent page;
    page.resources = "/Font << /F1 " + std::to_string(font) + " 0 R >> /XObject << /P " + std::to_string(photo) +
        " 0 R >> /ExtGState << /M << /Type /ExtGState /SMask << /S /Luminosity /G " + std::to_string(mask) + " 0 R >> >> >>";
    page.content = "1 1 1 rg 0 0 612 792 re f\n" // a white page background
                   "0.1216 0.3059 0.4745 rg 72 600 300 40 re f\n" // #1F4E79
                   "1 1 1 rg " +
        textLine("F1", 14, 80, 612, "Header") + "1 0.949 0.8 rg 72 520 300 40 re f\n" + // #FFF2CC, too pale to show
        "1 1 1 rg " + textLine("F1", 14, 80, 532, "Pale") + textLine("F1", 14, 72, 480, "Bare") + "0.75 g " +
        textLine("F1", 14, 72, 450, "Watermark") + "q 200 0 0 80 72 300 cm /P Do Q\n" + "1 1 1 rg " + textLine("F1", 14, 80, 330, "Photo") +
        // a soft mask's group paints no backdrop
        "0 0 1 rg " + textLine("F1", 14, 300, 450, "Blue") + "q /M gs 1 1 1 rg " + textLine("F1", 14, 400, 450, "Ghost") + "Q\n";
    pdf.addPage(page);
    TempDir dir;
    const Written w = convertBoth(dir, pdf);

    const struct {
        std::string text, html, rtf;
    } cases[] = {
        {"Header", "1F4E79", "1F4E79"}, {"Pale", "", "000000"},       {"Bare", "", "000000"},  {"Watermark", "BFBFBF", "BFBFBF"},
        {"Photo", "FFFFFF", "000000"},  {"Blue", "0000FF", "0000FF"}, {"Ghost", "", "000000"},
    };
    const Converted c(w.pdf);
    for (const auto &k : cases) {
        const std::string run = runWith(w.html, k.text);
        ASSERT_FALSE(run.empty()) << k.text << "\n" << w.html;
        if (k.html.empty())
            EXPECT_THAT(run, Not(HasSubstr("color="))) << k.text;
        else
            EXPECT_THAT(run, HasSubstr("color=\"#" + k.html + "\"")) << k.text;
        EXPECT_EQ(rtfColorOf(c.page(1), std::u16string(k.text.begin(), k.text.end())), k.rtf) << k.text;
    }
}

// A white number on a dark box at the start of a dark-blue contents line, and red and blue words
// in a black line: every character keeps its own colour. The RTF keeps one block per line with
// the colours on its characters; the positioned page begins a run at each change of colour.
TEST(TextShown, EachCharacterKeepsItsColour)
{
    PdfBuilder pdf;
    const int font = pdf.standardFont("Helvetica"), bold = pdf.standardFont("Helvetica-Bold");
    PageContent page;
    page.resources = "/Font << /F1 " + std::to_string(font) + " 0 R /F2 " + std::to_string(bold) + " 0 R >>";
    page.content = "0.8 0 0 rg 70 596 14 18 re f\n"
                   "BT /F1 14 Tf 72 600 Td 1 1 1 rg (1) Tj 0 0 0.5 rg ( Introduction) Tj ET\n"
                   "BT /F1 14 Tf 72 560 Td 0 g (Black ) Tj 1 0 0 rg (red) Tj 0 g ( and ) Tj 0 0 1 rg (blue) Tj 0 g ( words) Tj ET\n"
                   // a change of colour or style inside a word keeps the word whole
                   "BT /F1 14 Tf 72 520 Td 0 g (see [) Tj 0 0.5 0 rg (12) Tj 0 g (]) Tj ET\n"
                   "BT /F2 14 Tf 72 480 Td (ls) Tj /F1 14 Tf (\\(1\\) lists) Tj ET\n";
    pdf.addPage(page);
    TempDir dir;
    const Written w = convertBoth(dir, pdf);

    EXPECT_THAT(runWith(w.html, "1"), HasSubstr("color=\"#CC0000\"")); // the box's colour
    // A run that a change of colour begins does not begin with the space: a browser would drop it.
    EXPECT_THAT(runWith(w.html, "Introduction"), HasSubstr("color=\"#000080\""));
    EXPECT_THAT(runWith(w.html, "red"), HasSubstr("color=\"#FF0000\""));
    EXPECT_THAT(runWith(w.html, "blue"), HasSubstr("color=\"#0000FF\""));
    EXPECT_THAT(runWith(w.html, "Black "), Not(HasSubstr("color=")));
    EXPECT_THAT(runWith(w.html, "words"), Not(HasSubstr("color=")));
    EXPECT_THAT(runWith(w.html, "and "), Not(HasSubstr("color=")));
    EXPECT_THAT(w.html, HasSubstr(">see [12]</font>"));

    const Converted c(w.pdf);
    EXPECT_EQ(blockTexts(c.page(1)),
              (std::vector<std::u16string>{u"1 Introduction", u"Black red and blue words", u"see [12]", u"ls(1)", u" lists"}));
    EXPECT_EQ(rtfColorOf(c.page(1), u"1"), "CC0000");
    EXPECT_EQ(rtfColorOf(c.page(1), u"Introduction"), "000080");
    EXPECT_EQ(rtfColorOf(c.page(1), u"red"), "FF0000");
    EXPECT_EQ(rtfColorOf(c.page(1), u"blue"), "0000FF");
    EXPECT_EQ(rtfColorOf(c.page(1), u"words"), "000000");
}

// Overlays kept far outside the page, text cut off by the crop box and text left of the page are
// written in no layout; of a word that reaches over the edge, the characters on the page are.
TEST(TextShown, TextOutsideThePageIsWrittenInNoLayout)
{
    PdfBuilder pdf;
    const int font = pdf.standardFont("Helvetica");
    PageContent page;
    page.resources = "/Font << /F1 " + std::to_string(font) + " 0 R >>";
    page.cropBox = "0 0 612 792";
    page.mediaBox = "0 0 3000 3000";
    page.content = textLine("F1", 12, 72, 700, "Inside") + textLine("F1", 12, 2350, 2400, "Overlay") +
        textLine("F1", 12, -300, 400, "Leftward") + textLine("F1", 12, 72, 900, "Above") + textLine("F1", 12, 590, 600, "Edgeword");
    pdf.addPage(page);
    TempDir dir;
    ASSERT_EQ(convertToHtml(pdf, dir, "pos.html", 0), 0);
    ASSERT_EQ(convertToHtml(pdf, dir, "flow.html", 1), 0);
    const Converted c(dir.file("in.pdf"));
    std::string rtf;
    for (const std::u16string &t : blockTexts(c.page(1)))
        rtf += std::string(t.begin(), t.end()) + "\n";

    const std::string layouts[] = {readFile(dir.file("pos.html")), readFile(dir.file("flow0001.html")), rtf};
    for (const std::string &out : layouts) {
        EXPECT_THAT(out, HasSubstr("Inside"));
        EXPECT_THAT(out, HasSubstr("Edge"));
        EXPECT_THAT(out, Not(HasSubstr("Edgew")));
        for (const char *gone : {"Overlay", "Leftward", "Above"})
            EXPECT_THAT(out, Not(HasSubstr(gone))) << out;
    }
}

// Bold and italic by the descriptor's flags, its weight, or the font's name (subset tag aside),
// in the positioned page's B and I and the RTF's style flags.
TEST(TextShown, BoldAndItalicByFlagsWeightAndName)
{
    const struct {
        const char *name;
        const char *descriptor; // further descriptor entries, or none
        bool bold, italic;
    } fonts[] = {
        {"ABCDEF+Calibri-Bold", nullptr, true, false},  {"NimbusSans-Black", nullptr, true, false},
        {"Avenir-Heavy", nullptr, true, false},         {"SourceSans-Semibold", nullptr, true, false},
        {"Futura-Demi", nullptr, true, false},          {"NotoSansCJK-DemiLight", nullptr, false, false},
        {"Plain", "/FontWeight 700", true, false},      {"Plainer", "/FontWeight 400", false, false},
        {"Flagged", "/Flags 262176", true, false},      {"DejaVuSerif-Italic", nullptr, false, true},
        {"Helvetica-BoldOblique", nullptr, true, true}, {"Regular", nullptr, false, false},
    };
    PdfBuilder pdf;
    PageContent page;
    page.resources = "/Font <<";
    int y = 740;
    for (size_t i = 0; i < std::size(fonts); ++i) {
        std::string dict = "<< /Type /Font /Subtype /Type1 /BaseFont /" + std::string(fonts[i].name);
        if (fonts[i].descriptor)
            dict += " /FontDescriptor " +
                std::to_string(
                        pdf.add("<< /Type /FontDescriptor /FontName /" + std::string(fonts[i].name) + " " + fonts[i].descriptor +
                                " /FontBBox [0 -200 1000 900] /ItalicAngle 0 /Ascent 900 /Descent -200 /CapHeight 700 /StemV 80 >>")) +
                " 0 R";
        const std::string tag = "F" + std::to_string(i);
        page.resources += " /" + tag + " " + std::to_string(pdf.add(dict + " >>")) + " 0 R";
        page.content += textLine(tag, 12, 72, y, "Line" + std::to_string(i));
        y -= 30;
    }
    page.resources += " >>";
    pdf.addPage(page);
    TempDir dir;
    const Written w = convertBoth(dir, pdf);
    const Converted c(w.pdf);
    const std::vector<RtfElement *> blocks = elements(c.page(1));
    ASSERT_EQ(blocks.size(), std::size(fonts));
    for (size_t i = 0; i < std::size(fonts); ++i) {
        const std::string run = runWith(w.html, "Line" + std::to_string(i));
        ASSERT_FALSE(run.empty()) << fonts[i].name;
        EXPECT_EQ(run.find("<B>") != std::string::npos, fonts[i].bold) << fonts[i].name;
        EXPECT_EQ(run.find("<I>") != std::string::npos, fonts[i].italic) << fonts[i].name;
        const uint32_t flags = blocks[i]->runs->flags;
        EXPECT_EQ((flags & RTF_BOLD) != 0, fonts[i].bold) << fonts[i].name;
        EXPECT_EQ((flags & RTF_ITALIC) != 0, fonts[i].italic) << fonts[i].name;
    }
    // The browser is asked for the face without its subset tag, then a generic family.
    EXPECT_THAT(runWith(w.html, "Line0"), HasSubstr("face=\"Calibri-Bold,serif\""));
    EXPECT_THAT(runWith(w.html, "Line1"), HasSubstr("face=\"NimbusSans-Black,sans-serif\""));
}

} // namespace velquin
