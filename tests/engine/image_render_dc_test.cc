// RenderDC: resolution rule, page range, widened rows, orientation, media box, and the
// pixels against pdftoppm.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "../imaging/peer_decoders.h"
#include "image_test_fixtures.h"
#include "velquin.h"

namespace {

// A caller's canvas: 24-bit, grey 0x80 where nothing was drawn.
struct Canvas {
    int width, height, rowSize;
    std::vector<uint8_t> pixels;
    VqDC *dc;
    Canvas(int w, int h) : width(w), height(h), rowSize(w * 3), pixels(static_cast<size_t>(w) * h * 3, 0x80)
    {
        dc = VqCreateDC(pixels.data(), w, h, rowSize, 24);
        VqSetStretchBltMode(dc, VQ_COLORONCOLOR);
    }
    ~Canvas() { VqDeleteDC(dc); }
    const uint8_t *at(int x, int y) const { return pixels.data() + static_cast<size_t>(y) * rowSize + 3 * x; }
    // Width of the drawn area in the top row (pixels no longer 0x80).
    int drawnWidth(int y = 0) const
    {
        int n = 0;
        while (n < width && at(n, y)[0] != 0x80)
            ++n;
        return n;
    }
    int drawnHeight() const
    {
        int n = 0;
        while (n < height && at(0, n)[0] != 0x80)
            ++n;
        return n;
    }
};

class RenderDCTest : public ::testing::Test {
protected:
    // Pages whose whole media box is black, of widths 72, 73, 74, 75 points; then one with a
    // black bar only along its top, and one whose crop box is smaller than its media box.
    void SetUp() override
    {
        testpdf::PdfBuilder b;
        for (int w = 72; w <= 75; ++w) {
            testpdf::PageContent p;
            p.mediaBox = "0 0 " + std::to_string(w) + " 36";
            p.content = "0 g 0 0 " + std::to_string(w) + " 36 re f\n";
            b.addPage(p);
        }
        testpdf::PageContent top;
        top.mediaBox = "0 0 72 72";
        top.content = "0 g 0 62 72 10 re f\n";
        b.addPage(top);
        testpdf::PageContent crop;
        crop.mediaBox = "0 0 72 72";
        crop.cropBox = "18 18 54 54";
        crop.content = "0 g 0 0 72 72 re f\n";
        b.addPage(crop);
        b.write(work / "dc.pdf");
        doc = OpenPDF((work / "dc.pdf").c_str(), nullptr);
        ASSERT_GT(doc, 0);
    }
    void TearDown() override { ClosePDF(doc); }

    imagefixtures::ScratchFolder work{"dc"};
    VqHandle doc = 0;
};

TEST_F(RenderDCTest, ResolutionOutsideFifteenToHundredMeansFifty)
{
    const struct {
        int dpi, width;
    } rows[] = {{14, 52}, {101, 52}, {0, 52}, {15, 16}, {100, 100}, {50, 52}};
    for (const auto &r : rows) {
        SCOPED_TRACE(r.dpi);
        Canvas c(200, 200);
        // One destination pixel per raster pixel: the drawn width (raster width widened to a
        // multiple of 4) is what the stretch covers when the rectangle has that width.
        ASSERT_EQ(RenderDC(c.dc, doc, 1, r.dpi, 0, 0, r.width, 1), 0);
        // 72 points at d dots per inch are d pixels; the page is black, widening is white.
        const int dpi = r.dpi < 15 || r.dpi > 100 ? 50 : r.dpi;
        for (int x = 0; x < r.width; ++x)
            ASSERT_EQ(c.at(x, 0)[0], x < dpi ? 0 : 255) << x;
    }
}

TEST_F(RenderDCTest, PagesOutOfRangeAndNullHandle)
{
    Canvas c(10, 10);
    for (int page : {0, -1, 7})
        EXPECT_EQ(RenderDC(c.dc, doc, page, 72, 0, 0, 10, 10), -1) << page;
    EXPECT_EQ(RenderDC(c.dc, 0, 1, 72, 0, 0, 10, 10), -1);
    EXPECT_EQ(c.drawnWidth(), 0);
    EXPECT_EQ(RenderDC(c.dc, doc, 6, 72, 0, 0, 10, 10), 0);
    EXPECT_GT(c.drawnWidth(), 0);
    EXPECT_EQ(RenderDC(nullptr, doc, 6, 72, 0, 0, 10, 10), 0); // nothing to draw on: not detected
}

// A media box whose raster would pass the int range or 1 GiB is refused, nothing drawn.
TEST(RenderDCSizes, PagesTooLargeToRasterAreRefused)
{
    imagefixtures::ScratchFolder work{"dc-huge"};
    testpdf::PdfBuilder b;
    for (const char *box : {"0 0 9200000000000000000 100", "0 0 3000000000 100", "0 0 1000000 1000000", "0 0 14400 14400", "0 0 72 72"}) {
        testpdf::PageContent p;
        p.mediaBox = box;
        b.addPage(p);
    }
    b.write(work / "huge.pdf");
    const VqHandle doc = OpenPDF((work / "huge.pdf").c_str(), nullptr);
    ASSERT_GT(doc, 0);
    Canvas c(10, 10);
    for (int page = 1; page <= 3; ++page)
        EXPECT_EQ(RenderDC(c.dc, doc, page, 50, 0, 0, 10, 10), -1) << page;
    EXPECT_EQ(RenderDC(c.dc, doc, 4, 100, 0, 0, 10, 10), -1) << "20000 pixels square is over 1 GiB";
    EXPECT_EQ(c.drawnWidth(), 0);
    EXPECT_EQ(RenderDC(c.dc, doc, 5, 50, 0, 0, 10, 10), 0);
    EXPECT_EQ(c.drawnWidth(), 10);
    ClosePDF(doc);
}

TEST_F(RenderDCTest, RowsAreWidenedWithWhiteToAMultipleOfFour)
{
    // At 72 dpi the pages are 72, 73, 74 and 75 pixels wide: 0, 3, 2 and 1 white columns.
    const int widths[] = {72, 73, 74, 75};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(widths[i]);
        const int drawn = (widths[i] + 3) / 4 * 4;
        Canvas c(100, 40);
        ASSERT_EQ(RenderDC(c.dc, doc, i + 1, 72, 0, 0, drawn, 36), 0);
        for (int y = 0; y < 36; ++y)
            for (int x = 0; x < drawn; ++x)
                ASSERT_EQ(c.at(x, y)[1], x < widths[i] ? 0 : 255) << x << "," << y;
        EXPECT_EQ(c.drawnWidth(), drawn);
        EXPECT_EQ(c.drawnHeight(), 36);
    }
}

TEST_F(RenderDCTest, TopRowLandsAtTheTopAndTheCropBoxIsNotApplied)
{
    Canvas top(72, 72);
    ASSERT_EQ(RenderDC(top.dc, doc, 5, 72, 0, 0, 72, 72), 0);
    EXPECT_EQ(top.at(10, 0)[0], 0);
    EXPECT_EQ(top.at(10, 71)[0], 255);
    // The crop box is 36 points square inside a 72-point media box: all 72 × 72 pixels black.
    Canvas crop(80, 80);
    ASSERT_EQ(RenderDC(crop.dc, doc, 6, 72, 0, 0, 72, 72), 0);
    EXPECT_EQ(crop.drawnWidth(), 72);
    EXPECT_EQ(crop.at(2, 2)[0], 0);
    EXPECT_EQ(crop.at(70, 70)[0], 0);
}

TEST_F(RenderDCTest, PixelsMatchPdftoppmOfTheMediaBox)
{
    const std::string sample = std::string(VELQUIN_SOURCE_DIR) + "/samples/sample.pdf";
    const VqHandle s = OpenPDF(sample.c_str(), nullptr);
    ASSERT_GT(s, 0);
    const std::string cmd = "pdftoppm -r 96 -f 1 -l 1 -singlefile '" + sample + "' '" + (work / "ref") + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    const peers::Picture ref = peers::pnmPicture(work / "ref.ppm");
    ASSERT_TRUE(ref.ok());
    const int drawn = (ref.width + 3) / 4 * 4;
    Canvas c(drawn, ref.height);
    ASSERT_EQ(RenderDC(c.dc, s, 1, 96, 0, 0, drawn, ref.height), 0);
    int differing = 0;
    for (int y = 0; y < ref.height; ++y)
        for (int x = 0; x < ref.width; ++x) {
            const uint8_t *p = c.at(x, y), *q = ref.at(x, y);
            differing += p[2] != q[0] || p[1] != q[1] || p[0] != q[2];
        }
    EXPECT_EQ(differing, 0);
    ClosePDF(s);
}

} // namespace
