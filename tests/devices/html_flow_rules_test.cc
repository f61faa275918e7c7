// The paragraph rule of the flowing layout, its file names and folders, and the text chain
// both HTML layouts share.
#include <gtest/gtest.h>

#include <string>

#include "engine/devices/html_document_frame.h"
#include "engine/devices/html_paths.h"
#include "html_conversion.h"
#include "pdf_builder.h"
#include "temp_dir.h"
#include "velquin.h"

using namespace testpdf;

namespace velquin {
namespace {

TEST(HtmlText, EscapesInOrderAndStopsAtZero)
{
    EXPECT_EQ(encodeHtmlText(u"a<b & c>d \"'"), "a&lt;b &amp; c&gt;d \"'");
    EXPECT_EQ(encodeHtmlText(u"&lt;"), "&amp;lt;");
    EXPECT_EQ(encodeHtmlText(std::u16string(u"ab\0cd", 5)), "ab");
    EXPECT_EQ(encodeHtmlText(u"\u00e9\u4e2d"), "\xC3\xA9\xE4\xB8\xAD");
    // A lone surrogate (the first unit of a character beyond the BMP) has no character.
    EXPECT_EQ(encodeHtmlText(std::u16string(1, char16_t(0xD83D))), "\xEF\xBF\xBD");
    EXPECT_EQ(escapeHtmlAttribute("A\"B&<>"), "A&quot;B&amp;&lt;&gt;");
}

TEST(HtmlPaths, PageFilesAndImageFolder)
{
    const struct {
        std::u16string output;
        std::string page7, page12345;
        std::u16string images;
    } cases[] = {
        {u"/out/book.html", "/out/book0007.html", "/out/book12345.html", u"/out/Images/"},
        {u"/out/book", "/out/book0007.html", "/out/book12345.html", u"/out/Images/"},
        {u"/out.d/book", "/out.d/book0007.html", "/out.d/book12345.html", u"/out.d/Images/"},
        {u"/out/a.b.htm", "/out/a.b0007.html", "/out/a.b12345.html", u"/out/Images/"},
        {u"book.html", "book0007.html", "book12345.html", u"Images/"}, // beside it, not at the root
        {u"/book.html", "/book0007.html", "/book12345.html", u"/Images/"},
    };
    for (const auto &c : cases) {
        const HtmlPaths paths = htmlPathsFor(c.output);
        EXPECT_EQ(htmlPageFileName(paths.basePath, 7), c.page7);
        EXPECT_EQ(htmlPageFileName(paths.basePath, 12345), c.page12345);
        EXPECT_EQ(paths.imageFolder, c.images);
    }
}

// Converts one page with Helvetica as /F1 and an image /G into flowing HTML; the body lines.
std::string flowBody(const std::string &content)
{
    PdfBuilder pdf;
    const int font = pdf.standardFont("Helvetica");
    const int image = pdf.rawImage(2, 2, 1, std::string("\x00\x40\x80\xFF", 4));
    PageContent page;
    page.resources = "/Font << /F1 " + std::to_string(font) + " 0 R >> /XObject << /G " + std::to_string(image) + " 0 R >>";
    page.content = content;
    pdf.addPage(page);
    TempDir dir;
    EXPECT_EQ(convertToHtml(pdf, dir, "f.html", 1), 0);
    const std::string html = readFile(dir.file("f0001.html"));
    const size_t body = html.find("<body>\r\n") + 8;
    return html.substr(body, html.find("</body>") - body);
}

TEST(HtmlFlowRules, ParagraphBreaks)
{
    // 12 pt is 16 px. A step of 12 pt (16 px) is not more than the font size: no break, even
    // after a short line. A line joined to its paragraph is one word break.
    EXPECT_EQ(flowBody(textLine("F1", 12, 72, 700, "A long line that is the widest") + textLine("F1", 12, 72, 688, "short") +
                       textLine("F1", 12, 72, 676, "next")),
              "<p>A long line that is the widest short next</p>\r\n");
    // A step of 20 pt after a short line ends the paragraph; after a line that reaches the
    // rightmost character it does not.
    EXPECT_EQ(flowBody(textLine("F1", 12, 72, 700, "A long line that is the widest") +
                       textLine("F1", 12, 72, 680, "A long line that is the widest!") + textLine("F1", 12, 72, 660, "short") +
                       textLine("F1", 12, 72, 640, "after")),
              "<p>A long line that is the widest A long line that is the widest! short</p>\r\n<p>after</p>\r\n");
}

TEST(HtmlFlowRules, PathsEndParagraphsSkippedImagesDoNot)
{
    const std::string small = "q 2.25 0 0 2.25 300 300 cm /G Do Q\n"; // 3 by 3 px: no file
    const std::string flat = "q 30 0 0 0 300 300 cm /G Do Q\n"; // degenerate
    EXPECT_EQ(flowBody("BT /F1 12 Tf 72 700 Td (one) Tj ET\n" + small + flat + "BT /F1 12 Tf 72 700 Td (two) Tj ET\n"),
              "<p>one two</p>\r\n"); // drawn again from the left: a word break
    EXPECT_EQ(flowBody("BT /F1 12 Tf 72 700 Td (one) Tj ET\n0 0 10 10 re f\nBT /F1 12 Tf 72 700 Td (two) Tj ET\n"),
              "<p>one</p>\r\n<p>two</p>\r\n");
    EXPECT_EQ(flowBody("BT /F1 12 Tf 72 700 Td (one) Tj ET\nq 30 0 0 30 72 600 cm /G Do Q\n"),
              "<p>one</p>\r\n<p align=\"center\"><img src=\"Images/$PDF1.BMP\" width=\"39\" height=\"39\"/></p>\r\n");
}

} // namespace
} // namespace velquin
