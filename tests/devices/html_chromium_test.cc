// The positioned layout as a browser shows it: a fixture page converted to one HTML file and
// screenshotted by headless Chromium, its words and picture found where the PDF has them
// (pdftoppm's rendering of the same page at 96 dpi is the reference).
//
// Runs as the CTest test html_chromium_screenshot (label chromium), which sets
// VELQUIN_CHROMIUM_TEST; inside the plain devices suite it is skipped.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "pdf_builder.h"
#include "scoped_document.h"
#include "temp_dir.h"
#include "velquin.h"

using namespace testpdf;

namespace {

constexpr int kWidth = 816, kHeight = 1056; // a Letter page at 96 dpi

struct Raster {
    std::string rgb; // kWidth × kHeight × 3, top row first
    bool dark(int x, int y) const
    {
        const size_t at = (static_cast<size_t>(y) * kWidth + x) * 3;
        return uint8_t(rgb[at]) + uint8_t(rgb[at + 1]) + uint8_t(rgb[at + 2]) < 3 * 96;
    }
};

// An image file as raw RGB of the page's size (ImageMagick), cropped or padded with white.
Raster readRaster(const std::string &path)
{
    Raster r;
    runCommand("convert '" + path + "' -background white -extent " + std::to_string(kWidth) + "x" + std::to_string(kHeight) +
                   " -depth 8 rgb:-",
               &r.rgb);
    return r;
}

struct Box {
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
    bool empty() const { return x1 < 0; }
};

// Bounding box of the dark pixels inside a window.
Box darkBox(const Raster &r, int wx0, int wy0, int wx1, int wy1)
{
    Box b;
    for (int y = std::max(0, wy0); y < std::min(kHeight, wy1); ++y)
        for (int x = std::max(0, wx0); x < std::min(kWidth, wx1); ++x)
            if (r.dark(x, y)) {
                b.x0 = std::min(b.x0, x);
                b.y0 = std::min(b.y0, y);
                b.x1 = std::max(b.x1, x);
                b.y1 = std::max(b.y1, y);
            }
    return b;
}

// Pixels of a window that a predicate picks.
template<typename Pick>
int countIn(const Raster &r, int wx0, int wy0, int wx1, int wy1, Pick pick)
{
    int n = 0;
    for (int y = std::max(0, wy0); y < std::min(kHeight, wy1); ++y)
        for (int x = std::max(0, wx0); x < std::min(kWidth, wx1); ++x) {
            const size_t at = (static_cast<size_t>(y) * kWidth + x) * 3;
            n += pick(uint8_t(r.rgb[at]), uint8_t(r.rgb[at + 1]), uint8_t(r.rgb[at + 2])) ? 1 : 0;
        }
    return n;
}

bool isLight(int r, int g, int b)
{
    return r > 200 && g > 200 && b > 200;
}

// Ink that shows on white paper: 48 grey levels or more below it.
bool isInk(int r, int g, int b)
{
    return (r * 30 + g * 59 + b * 11) / 100 <= 207;
}

bool isRed(int r, int g, int b)
{
    return r > 150 && g < 80 && b < 80;
}

bool isBlue(int r, int g, int b)
{
    return r < 80 && g < 80 && b > 150;
}

// Chromium's screenshot of an HTML file of the folder, at the page's size.
Raster screenshot(const TempDir &dir, const std::string &html)
{
    const std::string shot = dir.file("shot.png");
    EXPECT_EQ(runCommand("timeout 120 chromium --headless --no-sandbox --disable-gpu --disable-quic --no-first-run"
                         " --disable-background-networking --disable-component-update --disable-sync"
                         " --user-data-dir='" +
                         dir.file("profile") + "' --hide-scrollbars --window-size=" + std::to_string(kWidth) + "," +
                         std::to_string(kHeight) + " --screenshot='" + shot + "' 'file://" + dir.file(html) + "' >/dev/null 2>&1"),
              0);
    return readRaster(shot);
}

// pdftoppm's rendering of the first page of a PDF of the folder at 96 dpi.
Raster pdfPage(const TempDir &dir, const std::string &pdf)
{
    EXPECT_EQ(runCommand("pdftoppm -r 96 -png -singlefile '" + dir.file(pdf) + "' '" + dir.file("ref") + "'"), 0);
    return readRaster(dir.file("ref.png"));
}

// A one-page document converted to a positioned page file, as Chromium shows it and as
// pdftoppm renders the PDF.
struct Shots {
    Raster html, ref;
    bool ok() const { return html.rgb.size() == size_t(kWidth) * kHeight * 3 && ref.rgb.size() == html.rgb.size(); }
};

Shots convertAndShoot(const PdfBuilder &pdf, const TempDir &dir)
{
    if (!pdf.write(dir.file("in.pdf")))
        return {};
    ScopedDocument doc(OpenPDF(dir.file("in.pdf").c_str(), nullptr));
    if (doc <= 0 || PDF2HTM(doc, "1", dir.file("page.html").c_str(), 0, 1, nullptr) != 0)
        return {};
    doc.reset();
    return {screenshot(dir, "page0001.html"), pdfPage(dir, "in.pdf")};
}

TEST(HtmlChromium, PositionedPageShowsTextAndPictureInPlace)
{
    if (!std::getenv("VELQUIN_CHROMIUM_TEST"))
        GTEST_SKIP() << "run by the chromium-labelled CTest test";
    PdfBuilder pdf;
    const int font = pdf.standardFont("Helvetica");
    const int jpeg = pdf.jpegImage(8, 8, 3, encodeJpeg(8, 8, 3, std::string(8 * 8 * 3, '\x20')));
    PageContent page;
    page.resources = "/Font << /F1 " + std::to_string(font) + " 0 R >> /XObject << /J " + std::to_string(jpeg) + " 0 R >>";
    // Words of 30 pt (40 px) at three places, and a dark picture 120 pt square.
    page.content = textLine("F1", 30, 72, 700, "HIH") + textLine("F1", 30, 400, 450, "HIH") + textLine("F1", 30, 150, 150, "HIH") +
        "q 120 0 0 120 360 100 cm /J Do Q\n";
    pdf.addPage(page);
    TempDir dir;
    const Shots shots = convertAndShoot(pdf, dir);
    ASSERT_TRUE(shots.ok());
    const Raster &html = shots.html, &ref = shots.ref;

    // Each word: the PDF's glyphs stand on the baseline, the browser's hang below the run's top,
    // which is that baseline. Left edges agree; the browser's word starts at most a line lower.
    const struct {
        double x, y;
    } words[] = {{72, 700}, {400, 450}, {150, 150}};
    for (const auto &w : words) {
        const int left = int(w.x * 4 / 3), baseline = int((792 - w.y) * 4 / 3);
        const Box inPdf = darkBox(ref, left - 20, baseline - 60, left + 120, baseline + 5);
        const Box inHtml = darkBox(html, left - 20, baseline - 60, left + 120, baseline + 60);
        ASSERT_FALSE(inPdf.empty()) << w.x;
        ASSERT_FALSE(inHtml.empty()) << w.x;
        EXPECT_NEAR(inHtml.x0, inPdf.x0, 6) << w.x;
        EXPECT_NEAR(inHtml.x1 - inHtml.x0, inPdf.x1 - inPdf.x0, 12) << w.x; // same face, same size
        EXPECT_NEAR(inHtml.y1 - inHtml.y0, inPdf.y1 - inPdf.y0, 6) << w.x;
        EXPECT_GE(inHtml.y0, baseline - 2) << w.x;
        EXPECT_LE(inHtml.y0, baseline + 40) << w.x;
    }
    // The picture: 160 px square; the div sits fontSize (40 px) below the box's top.
    const int pictureLeft = 480, pictureTop = int((792 - 220) * 4 / 3);
    const Box picture = darkBox(html, pictureLeft - 10, pictureTop + 30, pictureLeft + 170, pictureTop + 210);
    EXPECT_NEAR(picture.x0, pictureLeft, 2);
    EXPECT_NEAR(picture.x1 - picture.x0, 159, 3);
    EXPECT_NEAR(picture.y0, pictureTop + 40, 2);
}

// Text turned by the page's matrix: a word tilted by 30 degrees and one going up the page show
// along their baselines where the PDF draws them, each within a few pixels of pdftoppm's ink.
TEST(HtmlChromium, TurnedTextShowsAlongItsBaseline)
{
    if (!std::getenv("VELQUIN_CHROMIUM_TEST"))
        GTEST_SKIP() << "run by the chromium-labelled CTest test";
    PdfBuilder pdf;
    const int font = pdf.standardFont("Helvetica");
    PageContent page;
    page.resources = "/Font << /F1 " + std::to_string(font) + " 0 R >>";
    page.content = "BT 0.866 0.5 -0.5 0.866 100 500 Tm /F1 30 Tf (HIH) Tj ET\n"
                   "BT 0 1 -1 0 450 150 Tm /F1 30 Tf (HIH) Tj ET\n";
    pdf.addPage(page);
    TempDir dir;
    const Shots shots = convertAndShoot(pdf, dir);
    ASSERT_TRUE(shots.ok());
    const Raster &html = shots.html, &ref = shots.ref;

    // Windows around each word (px): the tilted one from (133, 389) up to the right, the turned
    // one from (600, 856) upwards.
    const struct {
        const char *what;
        int x0, y0, x1, y1;
    } words[] = {{"tilted", 100, 250, 300, 420}, {"turned", 540, 700, 640, 880}};
    for (const auto &w : words) {
        const Box inPdf = darkBox(ref, w.x0, w.y0, w.x1, w.y1);
        const Box inHtml = darkBox(html, w.x0, w.y0, w.x1, w.y1);
        ASSERT_FALSE(inPdf.empty()) << w.what;
        ASSERT_FALSE(inHtml.empty()) << w.what;
        // The browser's face is not the PDF's: its words are a little longer or shorter.
        EXPECT_NEAR(inHtml.x0, inPdf.x0, 8) << w.what;
        EXPECT_NEAR(inHtml.y1, inPdf.y1, 8) << w.what;
        EXPECT_NEAR(inHtml.x1 - inHtml.x0, inPdf.x1 - inPdf.x0, 12) << w.what;
        EXPECT_NEAR(inHtml.y1 - inHtml.y0, inPdf.y1 - inPdf.y0, 12) << w.what;
    }
}

// White text on a dark-blue banner shows on the browser's white page; white text on a dark
// picture stays white, the picture showing behind it.
TEST(HtmlChromium, LightTextOnAFillShowsAndOnAPictureStaysLight)
{
    if (!std::getenv("VELQUIN_CHROMIUM_TEST"))
        GTEST_SKIP() << "run by the chromium-labelled CTest test";
    PdfBuilder pdf;
    const int font = pdf.standardFont("Helvetica");
    const int dark = pdf.jpegImage(8, 8, 3, encodeJpeg(8, 8, 3, std::string(8 * 8 * 3, '\x20')));
    PageContent page;
    page.resources = "/Font << /F1 " + std::to_string(font) + " 0 R >> /XObject << /J " + std::to_string(dark) + " 0 R >>";
    page.content = "0.1216 0.3059 0.4745 rg 72 590 300 50 re f 1 1 1 rg " + textLine("F1", 24, 80, 605, "HEADER ROW") +
        "q 300 0 0 120 72 280 cm /J Do Q 1 1 1 rg " + textLine("F1", 24, 80, 330, "ON THE PHOTO");
    pdf.addPage(page);
    TempDir dir;
    const Shots shots = convertAndShoot(pdf, dir);
    ASSERT_TRUE(shots.ok());
    // The banner's text: its glyphs hang below the run's top, the baseline at (792 - 605) × 4/3.
    const int header = int((792 - 605) * 4 / 3);
    EXPECT_GT(countIn(shots.html, 96, header, 500, header + 40, isInk), 200) << "the header row is white on white";
    // The picture (shown a line lower, as placed) is dark; the text on it stays light.
    const int photo = int((792 - 330) * 4 / 3);
    EXPECT_GT(countIn(shots.html, 96, photo + 2, 500, photo + 34, isLight), 200) << "the text on the picture lost its colour";
    EXPECT_GT(countIn(shots.html, 96, photo + 2, 500, photo + 34, [](int r, int, int) { return r < 60; }), 2000);
}

// A white number on a red box starting a dark-blue line, and red and blue words in a black line:
// each shows in its own colour where the PDF has it.
TEST(HtmlChromium, EachCharacterShowsInItsColour)
{
    if (!std::getenv("VELQUIN_CHROMIUM_TEST"))
        GTEST_SKIP() << "run by the chromium-labelled CTest test";
    PdfBuilder pdf;
    const int font = pdf.standardFont("Helvetica");
    PageContent page;
    page.resources = "/Font << /F1 " + std::to_string(font) + " 0 R >>";
    page.content = "0.8 0 0 rg 70 592 20 30 re f\n"
                   "BT /F1 24 Tf 72 600 Td 1 1 1 rg (1) Tj 0 0 0.7 rg (  Introduction) Tj ET\n"
                   "BT /F1 24 Tf 72 500 Td 0 g (Black ) Tj 1 0 0 rg (red) Tj 0 g ( and ) Tj 0 0 1 rg (blue) Tj 0 g ( words) Tj ET\n";
    pdf.addPage(page);
    TempDir dir;
    const Shots shots = convertAndShoot(pdf, dir);
    ASSERT_TRUE(shots.ok());
    const Raster &html = shots.html, &ref = shots.ref;
    const int contents = int((792 - 600) * 4 / 3), words = int((792 - 500) * 4 / 3);
    // The number takes its box's red; the title stays blue.
    EXPECT_GT(countIn(html, 90, contents, 120, contents + 34, isRed), 20) << "the number is not red";
    EXPECT_GT(countIn(html, 130, contents, 500, contents + 34, isBlue), 300) << "the title lost its blue";
    // The red and the blue word start where the PDF's do (the browser's face is about as wide).
    const auto firstColumn = [](const Raster &r, int y0, int y1, bool (*pick)(int, int, int)) {
        for (int x = 0; x < kWidth; ++x)
            if (countIn(r, x, y0, x + 1, y1, pick) > 0)
                return x;
        return -1;
    };
    for (bool (*pick)(int, int, int) : {isRed, isBlue}) {
        const int inHtml = firstColumn(html, words, words + 34, pick), inPdf = firstColumn(ref, words - 34, words + 4, pick);
        ASSERT_GE(inPdf, 0);
        ASSERT_GE(inHtml, 0) << "a coloured word came out black";
        EXPECT_NEAR(inHtml, inPdf, 16);
    }
}

// A contents line that ends near the page's right edge, in a face the browser sets wider than
// the PDF's: it stays one line, its page number not wrapped onto the line below.
TEST(HtmlChromium, ALineEndingAtTheRightEdgeStaysOneLine)
{
    if (!std::getenv("VELQUIN_CHROMIUM_TEST"))
        GTEST_SKIP() << "run by the chromium-labelled CTest test";
    PdfBuilder pdf;
    std::string widths;
    for (int c = 32; c <= 126; ++c)
        widths += " 450";
    const int font = pdf.add("<< /Type /Font /Subtype /Type1 /BaseFont /ABCDEF+Quillmark-Regular /FirstChar 32 /LastChar 126 /Widths [" +
                             widths + "] /Encoding /WinAnsiEncoding >>");
    PageContent page;
    page.resources = "/Font << /F1 " + std::to_string(font) + " 0 R >>";
    // 96 characters of 5.4 pt from 72 pt: the line ends at 590 pt, 786 of the page's 816 px.
    std::string line = "Chapter 3 Rivers and their banks across the lowland plain ";
    while (line.size() < 93)
        line += ".";
    page.content = textLine("F1", 12, 72, 700, line + "117");
    pdf.addPage(page);
    TempDir dir;
    const Shots shots = convertAndShoot(pdf, dir);
    ASSERT_TRUE(shots.ok());
    const int top = int((792 - 700) * 4 / 3);
    EXPECT_GT(countIn(shots.html, 96, top, kWidth, top + 22, isInk), 100);
    EXPECT_EQ(countIn(shots.html, 0, top + 24, kWidth, top + 80, isInk), 0) << "the line wrapped";
}

} // namespace
