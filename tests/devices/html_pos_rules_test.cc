// The run rule of the positioned layout, the stacking of pages in one file, and appending.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "html_conversion.h"
#include "pdf_builder.h"
#include "scoped_document.h"
#include "temp_dir.h"
#include "velquin.h"

using ::testing::HasSubstr;
using ::testing::Not;

using namespace testpdf;

namespace {

// The run divs of an HTML file, in order (lines that start with a positioned div and hold a font).
std::vector<std::string> runLines(const std::string &html)
{
    std::vector<std::string> runs;
    size_t at = 0;
    while ((at = html.find("<div style=", at)) != std::string::npos) {
        const size_t end = html.find("\r\n", at);
        const std::string line = html.substr(at, end - at);
        if (line.find("<font") != std::string::npos)
            runs.push_back(line);
        at = end;
    }
    return runs;
}

// Converts a one-page document with the given fonts (base-14 names separated by ';', /F1 first) and content into one positioned file.
std::string convertPage(TempDir &dir, const std::string &fontEntries, const std::string &content,
                        const std::string &mediaBox = "0 0 612 792")
{
    PdfBuilder pdf;
    std::string fonts = "/Font <<";
    size_t start = 0;
    int n = 1;
    while (start < fontEntries.size()) {
        const size_t next = fontEntries.find(';', start);
        const size_t comma = next == std::string::npos ? fontEntries.size() : next;
        fonts += " /F" + std::to_string(n++) + " " + std::to_string(pdf.standardFont(fontEntries.substr(start, comma - start))) + " 0 R";
        start = comma + 1;
    }
    fonts += " >>";
    PageContent page;
    page.resources = fonts;
    page.content = content;
    page.mediaBox = mediaBox;
    pdf.addPage(page);
    EXPECT_EQ(convertToHtml(pdf, dir, "out.html", 0), 0);
    return readFile(dir.file("out.html"));
}

TEST(HtmlPosRules, RunBreaksAndContinuations)
{
    TempDir dir;
    // 12 pt is 16 px: a gap over 32 px or a rise over 8 px starts a run.
    const std::string html = convertPage(dir, "Helvetica;Helvetica,Narrow;Times-Roman",
                                         "BT /F1 12 Tf 72 700 Td (ab) Tj 60 0 Td (c) Tj ET\n" // gap: 2 runs
                                         "BT /F1 12 Tf 72 650 Td (x) Tj 7 Ts (2) Tj 0 Ts ET\n" // superscript
                                         "BT /F1 12 Tf 72 600 Td (one) Tj /F2 12 Tf (two) Tj ET\n" // prefix name
                                         "BT /F1 12 Tf 72 550 Td (gr) Tj /F3 12 Tf (ow) Tj ET\n" // other face
                                         "BT /F1 12 Tf 72 500 Td (Size ) Tj /F1 15 Tf (up) Tj 1 0 0 rg ( red) Tj ET\n");
    const std::vector<std::string> runs = runLines(html);
    ASSERT_EQ(runs.size(), 9u) << html;
    EXPECT_THAT(runs[0],
                HasSubstr("left:96px;white-space:nowrap;\"><font face=\"Helvetica,sans-serif\" style=\"font-size:16px\">ab</font>"));
    EXPECT_THAT(runs[1], HasSubstr(">c</font>"));
    EXPECT_THAT(runs[1], Not(HasSubstr("left:96px")));
    EXPECT_THAT(runs[2], HasSubstr(">x</font>"));
    EXPECT_THAT(runs[3], HasSubstr(">2</font>"));
    EXPECT_THAT(runs[3], HasSubstr("top:180px;")); // raised by 7 pt, 9.33 px
    // "Helvetica" begins "Helvetica,Narrow": the run goes on with its first character's face.
    EXPECT_THAT(runs[4], HasSubstr("face=\"Helvetica,sans-serif\" style=\"font-size:16px\">onetwo</font>"));
    EXPECT_THAT(runs[5], HasSubstr(">gr</font>"));
    EXPECT_THAT(runs[6], HasSubstr("face=\"Times-Roman,serif\" style=\"font-size:16px\">ow</font>"));
    // Size alone does not start a run, which has its last character's; a colour does.
    EXPECT_THAT(runs[7], HasSubstr("<font face=\"Helvetica,sans-serif\" style=\"font-size:20px\">Size up</font>"));
    // The run's top is its last character's baseline: (792 - 500) × 4/3 = 389.33.
    EXPECT_THAT(runs[7], HasSubstr("top:389px;left:96px;"));
    EXPECT_THAT(runs[8], HasSubstr("color=\"#FF0000\"  style=\"font-size:20px\">red</font>"));
}

// Text turned by the matrices is one run per line along its baseline, placed at its first
// character, turned there and raised by its size onto the baseline, kept on one line; upright
// and mirrored text keep the upright rule.
TEST(HtmlPosRules, TurnedTextRunsAlongItsBaseline)
{
    TempDir dir;
    const std::string html = convertPage(dir, "Helvetica",
                                         "BT /F1 12 Tf 72 700 Td (Upright line) Tj ET\n"
                                         "BT 0 1 -1 0 500 100 Tm /F1 12 Tf (Turned up the page) Tj ET\n"
                                         "BT 0.866 0.5 -0.5 0.866 150 300 Tm /F1 12 Tf (Tilted line) Tj ET\n"
                                         "BT 1 0 0 1 72 500 Tm /F1 12 Tf (X) Tj -1 0 0 1 88 500 Tm (E) Tj 1 0 0 1 89 500 Tm (TeX) Tj ET\n");
    const std::vector<std::string> runs = runLines(html);
    ASSERT_EQ(runs.size(), 4u) << html;
    EXPECT_EQ(runs[0],
              "<div style=\"position:absolute;top:122px;left:96px;white-space:nowrap;\"><font face=\"Helvetica,sans-serif\" "
              "style=\"font-size:16px\">Upright line</font></div>");
    // (500, 100) is (666.67, 922.67) px; the line goes up the page.
    EXPECT_EQ(runs[1],
              "<div style=\"position:absolute;top:922px;left:666px;white-space:nowrap;transform-origin:0 0;transform:rotate(-90.0deg) "
              "translateY(-16px);\">"
              "<font face=\"Helvetica,sans-serif\" style=\"font-size:16px\">Turned up the page</font></div>");
    EXPECT_THAT(runs[2],
                HasSubstr("top:656px;left:200px;white-space:nowrap;transform-origin:0 0;transform:rotate(-30.0deg) translateY(-15px);"));
    EXPECT_THAT(runs[2], HasSubstr(">Tilted line</font>"));
    // The mirrored E (a text matrix that flips x) cannot be turned: the line stays one run.
    EXPECT_THAT(runs[3],
                HasSubstr("left:96px;white-space:nowrap;\"><font face=\"Helvetica,sans-serif\" style=\"font-size:16px\">X ETeX</font>"));
}

// A page turned by its /Rotate: its lines are runs that stay within the page's own band of the
// single file.
TEST(HtmlPosRules, LinesOfARotatedPageStayOnTheirPage)
{
    PdfBuilder pdf;
    const int font = pdf.standardFont("Helvetica");
    PageContent upright, rotated;
    upright.resources = rotated.resources = "/Font << /F1 " + std::to_string(font) + " 0 R >>";
    upright.content = textLine("F1", 12, 72, 700, "First page");
    for (int i = 0; i < 3; ++i)
        rotated.content += textLine("F1", 12, 72, 700 - 20 * i, "Line " + std::to_string(i) + " of a page turned by its Rotate entry");
    rotated.rotate = 90;
    pdf.addPage(upright);
    pdf.addPage(rotated);
    TempDir dir;
    ASSERT_EQ(convertToHtml(pdf, dir, "out.html", 0, "1-2"), 0);
    const std::vector<std::string> runs = runLines(readFile(dir.file("out.html")));
    ASSERT_EQ(runs.size(), 4u);
    for (int i = 1; i <= 3; ++i) {
        EXPECT_THAT(runs[i], HasSubstr("transform:rotate(90.0deg) translateY(-16px);")) << i;
        EXPECT_THAT(runs[i], HasSubstr(">Line " + std::to_string(i - 1) + " of a page turned by its Rotate entry</font>")) << i;
        // The page's band in the file is 1056 to 1056 + 816 px; the lines start 72 pt from its top.
        EXPECT_THAT(runs[i], HasSubstr("top:1152px;")) << i;
    }
}

TEST(HtmlPosRules, PagesStackInOneFileAndAppendingAddsADocument)
{
    PdfBuilder pdf;
    const int font = pdf.standardFont("Helvetica");
    PageContent a, b;
    a.resources = b.resources = "/Font << /F1 " + std::to_string(font) + " 0 R >>";
    a.content = b.content = textLine("F1", 12, 0, 780, "top");
    a.mediaBox = "0 0 612 792"; // 1056 px
    b.mediaBox = "0 0 612 841.875"; // 1122.5 px
    b.content = textLine("F1", 12, 0, 829.875, "top");
    pdf.addPage(a);
    pdf.addPage(b);
    TempDir dir;
    ASSERT_TRUE(pdf.write(dir.file("in.pdf")));
    const ScopedDocument doc(OpenPDF(dir.file("in.pdf").c_str(), nullptr));
    ASSERT_GT(doc, 0);
    ASSERT_EQ(PDF2HTM(doc, "1-2", dir.file("out.html").c_str(), 0, 0, nullptr), 0);
    const std::string once = readFile(dir.file("out.html"));
    EXPECT_THAT(once, HasSubstr("top:16px;left:0px;white-space:nowrap;\">"));
    EXPECT_THAT(once, HasSubstr("top:1072px;left:0px;white-space:nowrap;\">")); // shifted by 1056
    EXPECT_THAT(once, HasSubstr("top:1056px;left:0px;\"><hr width=\"100%\"/>"));
    EXPECT_THAT(once, HasSubstr("top:2178px;left:0px;\"><hr width=\"100%\"/>"));

    // Per-page files start every page from 0 and have no rule.
    ASSERT_EQ(PDF2HTM(doc, "2", dir.file("pp.html").c_str(), 0, 1, nullptr), 0);
    const std::string page2 = readFile(dir.file("pp0002.html"));
    EXPECT_THAT(page2, HasSubstr("top:16px;left:0px;white-space:nowrap;\">"));
    EXPECT_THAT(page2, Not(HasSubstr("<hr")));

    // A second conversion appends a complete second document and reuses the Images folder.
    ASSERT_EQ(PDF2HTM(doc, "1-2", dir.file("out.html").c_str(), 0, 0, nullptr), 0);
    EXPECT_EQ(readFile(dir.file("out.html")), once + once);
}

TEST(HtmlPosRules, ImageBeforeAnyTextSitsOnePixelAbove)
{
    PdfBuilder pdf;
    const int image = pdf.rawImage(2, 2, 1, std::string("\x00\x40\x80\xFF", 4));
    PageContent page;
    page.resources = "/XObject << /G " + std::to_string(image) + " 0 R >>";
    page.content = "q 30 0 0 30 72 600 cm /G Do Q\n";
    pdf.addPage(page);
    TempDir dir;
    ASSERT_EQ(convertToHtml(pdf, dir, "out.html", 0), 0);
    // The box's top is (792 - 630) × 4/3 = 216; fontSize is still -1.
    EXPECT_THAT(
        readFile(dir.file("out.html")),
        HasSubstr(
            "<div style=\"position:absolute;top:215px;left:96px;\"><img src=\"Images/$PDF1.BMP\" width=\"39\" height=\"39\"/></div>\r\n"));
}

// Lowered by the last font size as every picture is, a full-page picture still ends at the
// page's bottom, so that it prints on its page with the text on it.
TEST(HtmlPosRules, APictureStaysOnItsPage)
{
    PdfBuilder pdf;
    const int font = pdf.standardFont("Helvetica");
    const int image = pdf.rawImage(2, 2, 1, std::string("\x00\x40\x80\xFF", 4));
    PageContent page;
    page.mediaBox = "0 0 360 270"; // 480 × 360 px
    page.resources = "/Font << /F1 " + std::to_string(font) + " 0 R >> /XObject << /G " + std::to_string(image) + " 0 R >>";
    page.content = textLine("F1", 12, 72, 200, "before") + "q 360 0 0 270 0 0 cm /G Do Q\n";
    pdf.addPage(page);
    TempDir dir;
    ASSERT_EQ(convertToHtml(pdf, dir, "out.html", 0), 0);
    EXPECT_THAT(
        readFile(dir.file("out.html")),
        HasSubstr("<div style=\"position:absolute;top:1px;left:0px;\"><img src=\"Images/$PDF1.BMP\" width=\"479\" height=\"359\"/>"));
}

TEST(HtmlPosRules, FaceNamesCannotBreakOutOfTheirAttribute)
{
    TempDir dir;
    const std::string html = convertPage(dir, "Evil#22#3E#3Cscript#3E", "BT /F1 12 Tf 72 700 Td (x) Tj ET\n");
    EXPECT_THAT(html, Not(HasSubstr("<script>")));
    EXPECT_THAT(html, HasSubstr("face=\"Evil&quot;&gt;&lt;script&gt;,serif\"")) << html;
}

TEST(HtmlPosRules, LongFaceNamesAreComparedWhole)
{
    TempDir dir;
    const std::string base(70, 'F'), longer = base + ",Narrow", other = base.substr(0, 66) + "G";
    // A name that begins with the run's continues it; one that differs only after byte 63 does not.
    const std::string html =
        convertPage(dir, base + ";" + longer + ";" + other, "BT /F1 12 Tf 72 700 Td (a) Tj /F2 12 Tf (b) Tj /F3 12 Tf (c) Tj ET\n");
    const std::vector<std::string> runs = runLines(html);
    ASSERT_EQ(runs.size(), 2u) << html;
    EXPECT_THAT(runs[0], HasSubstr("face=\"" + base + ",serif\" style=\"font-size:16px\">ab</font>"));
    EXPECT_THAT(runs[1], HasSubstr("face=\"" + other + ",serif\" style=\"font-size:16px\">c</font>"));
}

} // namespace
