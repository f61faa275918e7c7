// The image exports hold exactly the pixels that pdftoppm renders with the same rasteriser
// and settings (crop box, anti-aliasing, white paper), for fixture pages of text, vectors,
// images, a rotated page and a cropped page, at two resolutions.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "image_test_fixtures.h"
#include "imaging/palette.h"
#include "peer_decoders.h"
#include "scoped_document.h"
#include "scoped_env.h"
#include "velquin.h"

namespace {

// Six matches the six addPage calls in fixturePdf. pageFile only builds correct names while the
// page number is a single digit, so this must stay below ten.
constexpr int kPages = 6;
// Every page is checked at both resolutions. At 150 dpi a 288 x 360 point page is 288/72*150 = 600
// by 360/72*150 = 750 pixels.
constexpr int kResolutions[] = {72, 150};

// Writes the six fixture pages to `path` and returns the same path, so the result can be passed
// straight to OpenPDF.
std::string fixturePdf(const std::string &path)
{
    testpdf::PdfBuilder b;
    const int helv = b.standardFont("Helvetica"), times = b.standardFont("Times-Roman"), courier = b.standardFont("Courier-Bold");
    // F4: an embedded TrueType font.
    const int embedded = b.embeddedFont("DejaVuSans", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    // Every page gets one font dictionary in which F1 to F4 refer to the object numbers that the
    // builder handed out above.
    const std::string res = "/Font << /F1 " + std::to_string(helv) + " 0 R /F2 " + std::to_string(times) + " 0 R /F3 " +
        std::to_string(courier) + " 0 R /F4 " + std::to_string(embedded) + " 0 R >>";

    // Each page shares the 288 x 360 point media box and the font resources. extraRes is appended
    // after a space, so page 4 can add its XObjects to the same resource string.
    auto page = [&](const std::string &content, const std::string &extraRes = "") {
        testpdf::PageContent p;
        p.mediaBox = "0 0 288 360";
        p.resources = res + " " + extraRes;
        p.content = content;
        return p;
    };
    // 1: base-14 text at several sizes.
    b.addPage(
        page(testpdf::textLine("F1", 24, 20, 320, "Helvetica Ag") + testpdf::textLine("F2", 11, 20, 290, "Times Roman, small and fine.") +
             testpdf::textLine("F3", 7.5, 20, 270, "Courier bold 7.5 pt") + "1 0 0 rg " + testpdf::textLine("F1", 40, 30, 180, "Red")));
    // 2: embedded TrueType text.
    b.addPage(
        page(testpdf::textLine("F4", 18, 20, 320, "Embedded DejaVu") + testpdf::textLine("F4", 9, 20, 300, "small text, hinting off")));
    // 3: vector paths: strokes, curves, fills, a dash, transparency-free colours.
    b.addPage(page("0.2 0.4 0.8 rg 20 20 100 60 re f 0 0 0 RG 0.5 w 20 100 m 260 140 l S 3 w 1 0 0 RG 20 160 m 100 300 180 40 260 200 c S "
                   "[6 3] 0 d 0.3 w 0 0.6 0 RG 30 330 m 250 330 l S 0.9 0.8 0.1 rg 200 260 m 260 260 l 230 310 l h f"));
    // 4: images: raw RGB and JPEG, scaled up and down.
    const int raw = b.rawImage(16, 12, 3, testpdf::gradientSamples(16, 12, 3));
    // The 40 x 30 JPEG is drawn twice on page 4, at 90 x 70 and at 30 x 20 points, so it is both
    // enlarged and reduced. The 16 x 12 raw image is only enlarged, to 120 x 90.
    const int jpeg = b.jpegImage(40, 30, 3, testpdf::encodeJpeg(40, 30, 3, testpdf::gradientSamples(40, 30, 3)));
    b.addPage(page("q 120 0 0 90 20 240 cm /I1 Do Q q 90 0 0 70 150 40 cm /I2 Do Q q 30 0 0 20 200 300 cm /I2 Do Q",
                   "/XObject << /I1 " + std::to_string(raw) + " 0 R /I2 " + std::to_string(jpeg) + " 0 R >>"));
    // 5: a page turned by 90 degrees.
    testpdf::PageContent rotated = page(testpdf::textLine("F1", 20, 20, 320, "Rotated page") + "0 0 1 rg 20 20 60 120 re f");
    // pdftoppm applies the page's rotation, so the export must too. At 72 dpi the output is 360
    // wide by 288 high.
    rotated.rotate = 90;
    b.addPage(rotated);
    // 6: a crop box smaller than the media box.
    testpdf::PageContent cropped =
        page("0 0 0 rg 0 0 288 360 re f 1 1 1 rg 40 40 208 280 re f 0 g " + testpdf::textLine("F1", 14, 50, 300, "Cropped"));
    // With -cropbox the reference shows only 216 x 288 points (450 x 600 pixels at 150 dpi). The
    // white rectangle starts at 40, so a 4 point black border stays inside the crop.
    cropped.cropBox = "36 36 252 324";
    b.addPage(cropped);
    b.write(path);
    return path;
}

class ImagePixels : public ::testing::Test {
protected:
    // Renders pdftoppm's references once for the whole suite: two resolutions times three modes
    // gives six runs. The "" mode puts an empty argument on the command line, which yields colour
    // PPM output.
    static void SetUpTestSuite()
    {
        work = new imagefixtures::ScratchFolder("pixels");
        pdf = fixturePdf(*work / "fixture.pdf");
        doc = OpenPDF(pdf.c_str(), nullptr);
        for (int dpi : kResolutions)
            for (const char *mode : {"", "-gray", "-mono"}) {
                const std::string cmd =
                    "pdftoppm -cropbox -r " + std::to_string(dpi) + " " + mode + " '" + pdf + "' '" + reference(dpi, mode) + "'";
                // A failed rendering stops the suite's setup, and the failure message shows the
                // command that was run.
                ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
            }
    }
    static void TearDownTestSuite()
    {
        // Runs after every test, so the document handle and the scratch folder outlive each
        // individual test.
        ClosePDF(doc);
        delete work;
    }
    // This is the output root given to pdftoppm. pdftoppm appends "-<page>.<ext>" itself, which
    // referencePage rebuilds.
    static std::string reference(int dpi, const std::string &mode) { return *work / ("ref" + mode + "-" + std::to_string(dpi)); }
    static peers::Picture referencePage(int dpi, const std::string &mode, int page)
    {
        // The extension follows pdftoppm's output type: PPM for colour, PGM for -gray, PBM for
        // -mono.
        const char *ext = mode.empty() ? "ppm" : mode == "-gray" ? "pgm" : "pbm";
        return peers::pnmPicture(reference(dpi, mode) + "-" + std::to_string(page) + "." + ext);
    }
    // Each format and resolution gets its own folder, for example "png150", so no export
    // overwrites another.
    static std::string folder(const std::string &name, int dpi) { return *work / (name + std::to_string(dpi)); }
    static std::string pageFile(const std::string &name, int dpi, int page, const std::string &ext)
    {
        // The result is "0001" to "0006" for pages 1 to 6. A two-digit page would produce "00010".
        return folder(name, dpi) + "/000" + std::to_string(page) + "." + ext;
    }

    static imagefixtures::ScratchFolder *work;
    static std::string pdf;
    static VqHandle doc;
};

// Zero here means the document was never opened. Each test asserts a handle above zero before
// using it.
imagefixtures::ScratchFolder *ImagePixels::work = nullptr;
std::string ImagePixels::pdf;
VqHandle ImagePixels::doc = 0;

TEST_F(ImagePixels, TwentyFourBitFilesEqualPdftoppm)
{
    ASSERT_GT(doc, 0);
    for (int dpi : kResolutions) {
        // Each export returns one less than the number of pages it wrote, so kPages - 1 means all
        // six were written.
        ASSERT_EQ(PDF2PNG(doc, folder("png", dpi).c_str(), nullptr, dpi, dpi, 1, kPages, nullptr), kPages - 1);
        ASSERT_EQ(PDF2BMP(doc, folder("bmp", dpi).c_str(), nullptr, dpi, dpi, 1, kPages, nullptr), kPages - 1);
        ASSERT_EQ(PDF2PCX(doc, folder("pcx", dpi).c_str(), nullptr, dpi, dpi, 1, kPages, nullptr), kPages - 1);
        ASSERT_EQ(PDF2TGA(doc, folder("tga", dpi).c_str(), nullptr, dpi, dpi, 1, kPages, nullptr), kPages - 1);
        ASSERT_EQ(PDF2TIF(doc, folder("tif", dpi).c_str(), nullptr, dpi, dpi, 1, kPages, nullptr, 1, 24, 0), kPages - 1);
        for (int page = 1; page <= kPages; ++page) {
            SCOPED_TRACE("page " + std::to_string(page) + " at " + std::to_string(dpi));
            const peers::Picture ref = referencePage(dpi, "", page);
            ASSERT_TRUE(ref.ok());
            // A maximum difference of 0 requires every channel of every pixel to equal the
            // reference exactly.
            EXPECT_EQ(peers::maxDifference(peers::pngPicture(pageFile("png", dpi, page, "png")), ref), 0);
            EXPECT_EQ(peers::maxDifference(peers::tiffPicture(pageFile("tif", dpi, page, "tif")), ref), 0);
            // BMP, PCX and TGA are read through one general decoder. The extension is streamed
            // into the message so a failure names its format.
            for (const char *ext : {"bmp", "pcx", "tga"})
                EXPECT_EQ(peers::maxDifference(peers::magickPicture(pageFile(ext, dpi, page, ext)), ref), 0) << ext;
        }
    }
}

TEST_F(ImagePixels, GreyAndMonoTiffEqualPdftoppmGrayAndMono)
{
    ASSERT_GT(doc, 0);
    for (int dpi : kResolutions) {
        // These two calls differ only in their last three arguments. Each file is compared against
        // pdftoppm's gray or mono rendering, respectively.
        ASSERT_EQ(PDF2TIF(doc, folder("grey", dpi).c_str(), nullptr, dpi, dpi, 1, kPages, nullptr, 1, 8, 0), kPages - 1);
        ASSERT_EQ(PDF2TIF(doc, folder("mono", dpi).c_str(), nullptr, dpi, dpi, 1, kPages, nullptr, 4, 24, 0), kPages - 1);
        for (int page = 1; page <= kPages; ++page) {
            SCOPED_TRACE("page " + std::to_string(page) + " at " + std::to_string(dpi));
            EXPECT_EQ(peers::maxDifference(peers::tiffPicture(pageFile("grey", dpi, page, "tif")), referencePage(dpi, "-gray", page)), 0);
            EXPECT_EQ(peers::maxDifference(peers::tiffPicture(pageFile("mono", dpi, page, "tif")), referencePage(dpi, "-mono", page)), 0);
        }
    }
}

// JPEG is lossy, so it is held to a mean difference below 1.5 rather than to exact pixels. GIF
// must match exactly after palette reduction.
TEST_F(ImagePixels, JpegWithinToleranceAndGifIsThePaletteReduction)
{
    ASSERT_GT(doc, 0);
    const velquin::imaging::StandardPalette &palette = velquin::imaging::standard_palette();
    for (int dpi : kResolutions) {
        ASSERT_EQ(PDF2JPG(doc, folder("jpg", dpi).c_str(), nullptr, dpi, dpi, 1, kPages, nullptr, 95, 0), kPages - 1);
        ASSERT_EQ(PDF2GIF(doc, folder("gif", dpi).c_str(), nullptr, dpi, dpi, 1, kPages, nullptr), kPages - 1);
        for (int page = 1; page <= kPages; ++page) {
            SCOPED_TRACE("page " + std::to_string(page) + " at " + std::to_string(dpi));
            const peers::Picture ref = referencePage(dpi, "", page);
            EXPECT_LT(peers::meanDifference(peers::jpegPicture(pageFile("jpg", dpi, page, "jpg")), ref), 1.5);
            // rgb holds three interleaved bytes per pixel. Each pixel is replaced by its nearest
            // palette entry on its own, so any error diffusion between pixels in the GIF writer
            // would fail the comparison.
            peers::Picture reduced = ref;
            for (size_t i = 0; i < reduced.rgb.size(); i += 3) {
                const velquin::imaging::Rgb c = palette.entries()[palette.nearest(ref.rgb[i], ref.rgb[i + 1], ref.rgb[i + 2])];
                reduced.rgb[i] = c.r;
                reduced.rgb[i + 1] = c.g;
                reduced.rgb[i + 2] = c.b;
            }
            EXPECT_EQ(peers::maxDifference(peers::gifPicture(pageFile("gif", dpi, page, "gif")), reduced), 0);
        }
    }
}

TEST(ImagePixelsTiny, PagesBelowOnePixelRenderAsPdftoppmDoes)
{
    imagefixtures::ScratchFolder work("tiny");
    testpdf::PdfBuilder b;
    // The first entry is the media box and the second the crop box. The third page, 20 x 30
    // points, is about 0.28 x 0.42 pixels at 1 dpi but 20 x 30 pixels at 72 dpi.
    const char *boxes[][2] = {
        {"0 0 0.3 0.4", ""}, // smaller than a point
        {"0 0 72 72", "10 10 10 10"}, // a crop box without area
        {"0 0 20 30", ""}, // below a pixel at 1 dpi only
    };
    for (const auto &box : boxes) {
        testpdf::PageContent p;
        p.mediaBox = box[0];
        p.cropBox = box[1];
        // The fill covers more than every box, so every pixel that is rendered at all is blue.
        p.content = "0 0 1 rg -10 -10 100 100 re f";
        b.addPage(p);
    }
    ASSERT_TRUE(b.write(work / "tiny.pdf"));
    const testpdf::ScopedDocument doc(OpenPDF((work / "tiny.pdf").c_str(), nullptr));
    ASSERT_GT(doc, 0);
    for (int dpi : {1, 72}) {
        const std::string dir = work / ("png" + std::to_string(dpi)), ref = work / ("ref" + std::to_string(dpi));
        // The PNG and TIFF exports share a folder. The "m" prefix keeps the TIFF names apart from
        // the PNG names.
        EXPECT_EQ(PDF2PNG(doc, dir.c_str(), nullptr, dpi, dpi, 1, 3, nullptr), 2);
        EXPECT_EQ(PDF2TIF(doc, dir.c_str(), "m", dpi, dpi, 1, 3, nullptr, 4, 1, 0), 2);
        for (const char *mode : {"", "-mono"}) {
            // The references are rendered per resolution, producing ref<dpi>-N.ppm and
            // ref<dpi>-mono-N.pbm.
            const std::string cmd =
                "pdftoppm -cropbox -r " + std::to_string(dpi) + " " + mode + " '" + work / "tiny.pdf" + "' '" + ref + mode + "'";
            ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
        }
        for (int page = 1; page <= 3; ++page) {
            SCOPED_TRACE("page " + std::to_string(page) + " at " + std::to_string(dpi));
            const std::string n = "000" + std::to_string(page);
            const peers::Picture colour = peers::pnmPicture(ref + "-" + std::to_string(page) + ".ppm");
            const peers::Picture mono = peers::pnmPicture(ref + "-mono-" + std::to_string(page) + ".pbm");
            ASSERT_TRUE(colour.ok() && mono.ok());
            EXPECT_EQ(peers::maxDifference(peers::pngPicture(dir + "/" + n + ".png"), colour), 0);
            EXPECT_EQ(peers::maxDifference(peers::tiffPicture(dir + "/m" + n + ".tif"), mono), 0);
        }
    }
}

// Pages that draw Type 3 glyphs (a triangle, so that edges are anti-aliased, at a different
// fraction of a pixel on each page) equal pdftoppm's rendering of each page alone, whatever the
// range and the number of workers: the device forgets the Type 3 glyph rasters it kept after
// such a page. (poppler sizes those rasters by where a font was first drawn; with the tiny
// glyph boxes of Ghostscript's bitmap fonts a page then came out a few pixels apart after
// another page, or on another worker; bench/pipeline_identity.sh shows it on real manuals.)
TEST(ImagePixelsType3, APageIsTheSameWhateverWasDrawnBeforeIt)
{
    imagefixtures::ScratchFolder work("type3");
    testpdf::PdfBuilder b;
    // A single glyph: a filled right triangle over the full 1000-unit box, with d1 declaring its
    // width and box. Its diagonal edge produces anti-aliased pixels.
    const int glyph = b.addStream("", "1000 0 0 0 1000 1000 d1 0 0 m 1000 0 l 0 1000 l f");
    // With FontMatrix 0.001, the 1000-unit glyph spans one text unit, so at 17 Tf it is 17 points.
    // Code 65 ("A") maps to /g.
    const int font = b.add("<< /Type /Font /Subtype /Type3 /FontBBox [0 0 1000 1000] /FontMatrix [0.001 0 0 0.001 0 0] /CharProcs << "
                           "/g " +
                           std::to_string(glyph) +
                           " 0 R >> /Encoding << /Type /Encoding /Differences [65 /g] >> /FirstChar 65 /LastChar 65 /Widths [1000] >>");
    constexpr int kType3Pages = 4;
    for (int i = 0; i < kType3Pages; ++i) {
        testpdf::PageContent p;
        p.mediaBox = "0 0 120 60";
        p.resources = "/Font << /T " + std::to_string(font) + " 0 R >>";
        // The start point moves 0.23 and 0.37 points per page; for example, page 2 starts at
        // 10.23, 20.37. This places the edges at a different fraction of a pixel on each page.
        p.content = "BT /T 17 Tf " + std::to_string(10 + 0.23 * i) + " " + std::to_string(20 + 0.37 * i) + " Td (AAA) Tj ET";
        b.addPage(p);
    }
    const std::string pdf = work / "type3.pdf";
    ASSERT_TRUE(b.write(pdf));
    const testpdf::ScopedDocument doc(OpenPDF(pdf.c_str(), nullptr));
    ASSERT_GT(doc, 0);
    // One worker renders pages in order on a single device. Three workers spread the pages over
    // devices that have drawn other pages before.
    for (const char *workers : {"1", "3"}) {
        const testpdf::ScopedEnv workerCount("VELQUIN_WORKERS", workers);
        const std::string all = work / (std::string("all") + workers);
        EXPECT_EQ(PDF2PNG(doc, all.c_str(), nullptr, 72, 72, 1, kType3Pages, nullptr), kType3Pages - 1);
        for (int page = 1; page <= kType3Pages; ++page) {
            SCOPED_TRACE("page " + std::to_string(page) + " with " + workers + " workers");
            const std::string n = std::to_string(page), alone = work / ("alone" + n);
            // The page range is this page alone, so the export returns 0 for its one page.
            EXPECT_EQ(PDF2PNG(doc, alone.c_str(), nullptr, 72, 72, page, page, nullptr), 0);
            const std::string ref = work / ("ref" + n);
            // -f and -l render only page n. pdftoppm names the output ref<n>-<n>.ppm, which the
            // next line reads.
            const std::string cmd = "pdftoppm -q -cropbox -r 72 -f " + n + " -l " + n + " '" + pdf + "' '" + ref + "'";
            ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
            const peers::Picture expected = peers::pnmPicture(ref + "-" + n + ".ppm");
            ASSERT_TRUE(expected.ok());
            // Both the page taken from the full run and the page rendered alone must equal the
            // same reference, so no pixel may depend on the pages drawn before it.
            EXPECT_EQ(peers::maxDifference(peers::pngPicture(all + "/000" + n + ".png"), expected), 0);
            EXPECT_EQ(peers::maxDifference(peers::pngPicture(alone + "/000" + n + ".png"), expected), 0);
        }
    }
}

} // namespace
