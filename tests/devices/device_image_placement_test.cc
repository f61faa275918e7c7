// The picture files of all three layouts against pdftoppm's rendering of the same page: each
// file, read back by the format's decoder, shows in its box what pdftoppm shows there (the
// right way up, masks in their colours, hidden parts as white paper), and the RTF device's box
// is pdftoppm's.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "imaging/image.h"
#include "pdf_builder.h"
#include "peer_decoders.h"
#include "rtf_converted.h"
#include "scoped_document.h"
#include "temp_dir.h"
#include "velquin.h"

using namespace testpdf;
using ::testing::HasSubstr;

namespace velquin {
namespace {

constexpr int kBlock = 4; // samples a side of each quadrant of the test picture

// Four quadrants of distinct colours, so that a flip, a mirror and a turn each show:
// red | green over blue | yellow.
std::string quadrantSamples(int side)
{
    std::string s;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const bool left = x < side / 2, top = y < side / 2;
            const char *rgb = top ? (left ? "\xFF\x00\x00" : "\x00\xA0\x00") : (left ? "\x00\x00\xFF" : "\xFA\xC8\x00");
            s.append(rgb, 3);
        }
    return s;
}

struct Box {
    int x = 0, y = 0, width = 0, height = 0;
};

// One picture as a layout placed it.
struct Placed {
    std::string file;
    Box box;
};

peers::Picture decoded(const std::string &path)
{
    return path.size() > 4 && path.compare(path.size() - 4, 4, ".JPG") == 0 ? peers::jpegPicture(path) : peers::magickPicture(path);
}

peers::Picture renderedPage(const std::string &pdf, int page)
{
    const std::string out = pdf + ".p" + std::to_string(page);
    if (runCommand("pdftoppm -r 96 -f " + std::to_string(page) + " -l " + std::to_string(page) + " -singlefile '" + pdf + "' '" + out +
                   "'") != 0)
        return {};
    return peers::pnmPicture(out + ".ppm");
}

// At the centres of an 8 by 8 grid over the picture (the cells of the finest fixture), the
// file has the page's colours.
void expectShownAsRendered(const Placed &p, const peers::Picture &page, const std::string &what)
{
    const peers::Picture file = decoded(p.file);
    ASSERT_TRUE(file.ok()) << what << ": " << p.file;
    ASSERT_TRUE(page.ok());
    for (int j = 0; j < 8; ++j)
        for (int i = 0; i < 8; ++i) {
            const double fx = (2 * i + 1) / 16.0, fy = (2 * j + 1) / 16.0;
            const uint8_t *mine = file.at(int(fx * file.width), int(fy * file.height));
            const uint8_t *ref = page.at(p.box.x + int(fx * p.box.width), p.box.y + int(fy * p.box.height));
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(mine[k], ref[k], 48) << what << " at (" << fx << ", " << fy << ") channel " << k;
        }
}

// The box of what pdftoppm inked around a placed box, against the box itself. pdftoppm inks
// one pixel past the far edges and the devices' boxes end one short of them (their size is
// x1 - x0 of the last pixels covered): two pixels apart at most.
void expectBoxAsRendered(const Box &box, const peers::Picture &page, const std::string &what)
{
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
    for (int y = std::max(0, box.y - 8); y < std::min(page.height, box.y + box.height + 8); ++y)
        for (int x = std::max(0, box.x - 8); x < std::min(page.width, box.x + box.width + 8); ++x) {
            const uint8_t *px = page.at(x, y);
            if (px[0] < 235 || px[1] < 235 || px[2] < 235) {
                x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
            }
        }
    ASSERT_GE(x1, 0) << what;
    EXPECT_NEAR(box.x, x0, 2) << what;
    EXPECT_NEAR(box.y, y0, 2) << what;
    EXPECT_NEAR(box.x + box.width, x1 + 1, 2) << what;
    EXPECT_NEAR(box.y + box.height, y1 + 1, 2) << what;
}

std::vector<Placed> rtfPictures(const Converted &c)
{
    std::vector<Placed> out;
    for (RtfPage *p = c.doc ? c.doc->first_page : nullptr; p; p = p->next)
        for (const RtfElement *e : elements(p))
            if (e->kind == 2)
                out.push_back({reinterpret_cast<const char *>(e->data), {int(e->x), int(e->y), int(e->width), int(e->height)}});
    return out;
}

struct HtmlImage {
    std::string file;
    int width, height;
};

// The img elements of an HTML file, in order, with their files in `imagesDir`.
std::vector<HtmlImage> htmlImages(const std::string &html, const std::string &imagesDir)
{
    std::vector<HtmlImage> out;
    const std::regex img("<img src=\"Images/([^\"]+)\" width=\"([0-9]+)\" height=\"([0-9]+)\"");
    for (std::sregex_iterator m(html.begin(), html.end(), img), end; m != end; ++m)
        out.push_back({imagesDir + (*m)[1].str(), std::stoi((*m)[2].str()), std::stoi((*m)[3].str())});
    return out;
}

// Every picture of the one-page `pdf`, in the RTF device and both HTML layouts, as pdftoppm
// shows it. The HTML devices share the RTF device's boxes (one pipeline; no picture here is
// small enough to be skipped). `pictures` is the number the page draws.
void expectEveryLayoutAsRendered(const std::string &pdf, size_t pictures)
{
    const peers::Picture page = renderedPage(pdf, 1);
    ASSERT_TRUE(page.ok());
    const Converted rtf(pdf);
    const std::vector<Placed> placed = rtfPictures(rtf);
    ASSERT_EQ(placed.size(), pictures);
    for (size_t i = 0; i < placed.size(); ++i) {
        expectShownAsRendered(placed[i], page, "rtf picture " + std::to_string(i + 1));
        expectBoxAsRendered(placed[i].box, page, "rtf picture " + std::to_string(i + 1));
    }
    const ScopedDocument doc(OpenPDF(pdf.c_str(), nullptr));
    ASSERT_GT(doc, 0);
    for (int flow : {0, 1}) {
        TempDir out;
        ASSERT_EQ(PDF2HTM(doc, "1", out.file("p.html").c_str(), flow, 1, nullptr), 0);
        const std::vector<HtmlImage> images = htmlImages(readFile(out.file("p0001.html")), out.file("Images/"));
        ASSERT_EQ(images.size(), placed.size()) << "flow " << flow;
        for (size_t i = 0; i < images.size(); ++i) {
            const std::string what = (flow ? "flowing picture " : "positioned picture ") + std::to_string(i + 1);
            EXPECT_EQ(images[i].width, placed[i].box.width) << what;
            EXPECT_EQ(images[i].height, placed[i].box.height) << what;
            expectShownAsRendered({images[i].file, placed[i].box}, page, what);
        }
    }
}

std::string xobjects(const std::vector<std::pair<std::string, int>> &named)
{
    std::string s = "/XObject <<";
    for (const auto &[name, number] : named)
        s += " /" + name + " " + std::to_string(number) + " 0 R";
    return s + " >>";
}

TEST(DeviceImagePlacement, NestedFlipsTurnsAndCopiesStandAsOnThePage)
{
    const int side = 2 * kBlock;
    PdfBuilder pdf;
    const int raw = pdf.rawImage(side, side, 3, quadrantSamples(side));
    // Large enough that the JPEG's colours bleed (chroma subsampling) short of the grid's points.
    const std::string jpeg = encodeJpeg(8 * side, 8 * side, 3, quadrantSamples(8 * side), 95);
    const int dct = pdf.jpegImage(8 * side, 8 * side, 3, jpeg);
    // A form that flips its content back: page flip, form flip and an upright image matrix.
    const int form = pdf.addStream("/Type /XObject /Subtype /Form /BBox [0 0 200 100] /Matrix [1 0 0 -1 0 100] /Resources << " +
                                       xobjects({{"R", raw}}) + " >>",
                                   "q 120 0 0 80 0 10 cm /R Do Q");
    PageContent page;
    page.resources = xobjects({{"R", raw}, {"J", dct}, {"F", form}});
    page.content = "1 0 0 -1 0 792 cm\n" // the page's y axis downward, as printers of HTML do
                   "q 120 0 0 -80 72 200 cm /R Do Q\n" // the image matrix flips back: upright
                   "q 120 0 0 -80 72 400 cm /J Do Q\n" // the same with DCT data: a copy
                   "q 1 0 0 1 300 100 cm /F Do Q\n" // flipped twice inside: upright
                   "q 120 0 0 80 300 320 cm /R Do Q\n" // flipped once: upside down on the page
                   "q 0 120 -80 0 400 450 cm /J Do Q\n" // a quarter turn
                   "q -120 0 0 80 500 620 cm /R Do Q\n"; // turned half round
    pdf.addPage(page);
    TempDir dir;
    ASSERT_TRUE(pdf.write(dir.file("flips.pdf")));
    expectEveryLayoutAsRendered(dir.file("flips.pdf"), 6);

    // The upright DCT image is the PDF's JPEG byte for byte; the turned one is re-encoded.
    const Converted rtf(dir.file("flips.pdf"));
    const std::vector<Placed> placed = rtfPictures(rtf);
    ASSERT_EQ(placed.size(), 6u);
    EXPECT_THAT(placed[1].file, HasSubstr(".JPG"));
    EXPECT_EQ(readFile(placed[1].file), jpeg);
    EXPECT_THAT(placed[4].file, HasSubstr(".JPG"));
    EXPECT_NE(readFile(placed[4].file), jpeg);
}

TEST(DeviceImagePlacement, MasksInTheirColoursOverWhitePaper)
{
    const int side = 2 * kBlock;
    PdfBuilder pdf;
    // A stencil with a hole in its second row: bit 0 paints, the 1 bits leave the paper.
    const int stencil = pdf.addStream("/Type /XObject /Subtype /Image /Width 8 /Height 4 /ImageMask true /BitsPerComponent 1",
                                      std::string("\x00\x3C\x00\x00", 4));
    // A soft mask: the top-left quadrant transparent, the bottom-right half covered.
    std::string alpha;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            alpha += x < kBlock && y < kBlock ? '\x00' : x >= kBlock && y >= kBlock ? '\x80' : '\xFF';
    const int softMask =
        pdf.addStream("/Type /XObject /Subtype /Image /Width 8 /Height 8 /ColorSpace /DeviceGray /BitsPerComponent 8", alpha);
    const int softMasked = pdf.addStream("/Type /XObject /Subtype /Image /Width 8 /Height 8 /ColorSpace /DeviceRGB /BitsPerComponent 8"
                                         " /SMask " +
                                             std::to_string(softMask) + " 0 R",
                                         quadrantSamples(side));
    // A stencil finer than its image (a 2 by 2 picture): its bottom-right quarter hides.
    std::string fine;
    for (int y = 0; y < 16; ++y)
        fine += y < 8 ? std::string("\x00\x00", 2) : std::string("\x00\xFF", 2);
    const int fineMask = pdf.addStream("/Type /XObject /Subtype /Image /Width 16 /Height 16 /ImageMask true /BitsPerComponent 1", fine);
    const int masked = pdf.addStream("/Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceRGB /BitsPerComponent 8"
                                     " /Mask " +
                                         std::to_string(fineMask) + " 0 R",
                                     quadrantSamples(2));
    // A colour key: the blue quadrant is paper.
    const int keyed = pdf.addStream("/Type /XObject /Subtype /Image /Width 8 /Height 8 /ColorSpace /DeviceRGB /BitsPerComponent 8"
                                    " /Mask [0 0 0 0 250 255]",
                                    quadrantSamples(side));
    PageContent page;
    page.resources = xobjects({{"S", stencil}, {"Q", softMasked}, {"M", masked}, {"K", keyed}});
    page.content = "1 0.8 0 rg q 160 0 0 80 72 600 cm /S Do Q\n"
                   "q 120 0 0 120 300 560 cm /Q Do Q\n"
                   "q 120 0 0 120 72 360 cm /M Do Q\n"
                   "q 120 0 0 120 300 360 cm /K Do Q\n"
                   "0 0 1 rg q 160 0 0 -80 72 300 cm /S Do Q\n"; // upside down, in blue
    pdf.addPage(page);
    TempDir dir;
    ASSERT_TRUE(pdf.write(dir.file("masks.pdf")));
    expectEveryLayoutAsRendered(dir.file("masks.pdf"), 5);
}

TEST(DeviceImagePlacement, AMaskThatHidesNothingKeepsTheJpegCopy)
{
    const std::string jpeg = encodeJpeg(16, 16, 3, quadrantSamples(16), 95);
    PdfBuilder pdf;
    const int opaque = pdf.addStream("/Type /XObject /Subtype /Image /Width 4 /Height 4 /ColorSpace /DeviceGray /BitsPerComponent 8",
                                     std::string(16, '\xFF'));
    const int image = pdf.addStream("/Type /XObject /Subtype /Image /Width 16 /Height 16 /ColorSpace /DeviceRGB /BitsPerComponent 8"
                                    " /Filter /DCTDecode /SMask " +
                                        std::to_string(opaque) + " 0 R",
                                    jpeg);
    PageContent page;
    page.resources = xobjects({{"J", image}});
    page.content = "q 120 0 0 120 72 560 cm /J Do Q\n";
    pdf.addPage(page);
    TempDir dir;
    ASSERT_TRUE(pdf.write(dir.file("opaque.pdf")));
    const Converted rtf(dir.file("opaque.pdf"));
    const std::vector<Placed> placed = rtfPictures(rtf);
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_EQ(readFile(placed[0].file), jpeg);
}

// Runs as the CTest test device_image_chromium (label chromium), which sets
// VELQUIN_CHROMIUM_TEST; inside the plain devices suite it is skipped.
TEST(DeviceImageChromium, PrintedPicturesStandAsOnThePage)
{
    if (!std::getenv("VELQUIN_CHROMIUM_TEST"))
        GTEST_SKIP() << "run by the chromium-labelled CTest test";
    TempDir dir;
    // The browser's PDF flips the page's y axis and every image matrix back.
    constexpr int side = 16 * kBlock;
    const std::string rgb = quadrantSamples(side);
    std::string bgr = rgb;
    for (size_t i = 0; i < bgr.size(); i += 3)
        std::swap(bgr[i], bgr[i + 2]);
    imaging::Image png;
    ASSERT_TRUE(png.create_from_array(reinterpret_cast<const uint8_t *>(bgr.data()), side, side, 24, 3 * side, true));
    ASSERT_TRUE(png.save(dir.file("pic.png"), imaging::kTypePng));
    const std::string jpeg = encodeJpeg(side, side, 3, rgb, 95);
    ASSERT_TRUE(writeFile(dir.file("pic.jpg"), jpeg));
    ASSERT_TRUE(writeFile(dir.file("page.html"),
                          "<html><body style=\"margin:0\">"
                          "<img src=\"pic.png\" style=\"position:absolute;left:100px;top:150px;width:200px;height:120px\">"
                          "<img src=\"pic.jpg\" style=\"position:absolute;left:100px;top:400px;width:240px;height:144px\">"
                          "</body></html>"));
    ASSERT_EQ(runCommand("timeout 120 chromium --headless --no-sandbox --disable-gpu --disable-quic --no-first-run"
                         " --disable-background-networking --disable-component-update --disable-sync --no-pdf-header-footer"
                         " --user-data-dir='" +
                         dir.file("profile") + "' --print-to-pdf='" + dir.file("printed.pdf") + "' 'file://" + dir.file("page.html") +
                         "' >/dev/null 2>&1"),
              0);
    expectEveryLayoutAsRendered(dir.file("printed.pdf"), 2);

    // The browser passes the JPEG through; upright, the file is the very same bytes.
    const Converted rtf(dir.file("printed.pdf"));
    const std::vector<Placed> placed = rtfPictures(rtf);
    ASSERT_EQ(placed.size(), 2u);
    EXPECT_EQ(readFile(placed[1].file), jpeg);
}

} // namespace
} // namespace velquin
