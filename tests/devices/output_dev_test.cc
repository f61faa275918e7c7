// The device base: isOk and the device coordinates every engine device works in.
#include <PDFDoc.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/settings/engine_settings.h"
#include "engine/api/document_handle.h"
#include "engine/devices/output_dev.h"
#include "pdf_builder.h"
#include "scoped_document.h"
#include "temp_dir.h"

namespace velquin {

namespace {

// What poppler requires of any device, and nothing more.
class BareDevice : public velquin::OutputDev {
public:
    // Returning true makes device y grow downward from the top of the page, which is why the shown
    // top-left corner is expected at y 0.
    bool upsideDown() override { return true; }
    bool useDrawChar() override { return true; }
    bool interpretType3Chars() override { return false; }
};

// BareDevice does not override isOk, so the base's own answer is seen both directly and through a
// base reference.
TEST(OutputDev, BaseAnswersNotOk)
{
    BareDevice device;
    EXPECT_FALSE(device.isOk());
    velquin::OutputDev &base = device;
    EXPECT_FALSE(base.isOk());
}

// Records where each drawn character lands in device space.
class OriginRecorder : public BareDevice {
public:
    // Overrides the base's false answer, which BaseAnswersNotOk shows BareDevice keeps.
    bool isOk() override { return true; }
    void drawChar(GfxState *state, double x, double y, double, double, double, double, CharCode, int, const Unicode *, int) override
    {
        origins.push_back(devicePoint(state, x, y));
        // Page width and height are read in device units, so at 96 dpi the plain Letter page gives
        // 612 * 96 / 72 = 816 by 1056.
        pageSize = {state->getPageWidth(), state->getPageHeight()};
    }
    std::vector<DevicePoint> origins;
    DevicePoint pageSize{};
};

// Each case picks the user-space point that the page's box and rotation carry to the device
// origin; for rotated_90 on media box 100 200 400 600 that is (100, 200), and the shown size swaps
// to 400 by 300.
struct CornerCase {
    const char *name;
    const char *mediaBox;
    const char *cropBox;
    int rotate;
    double cornerX, cornerY; // user-space point shown at the top-left of the page
    double widthPt, heightPt; // the page as shown
};

class DeviceCoordinates : public testing::TestWithParam<CornerCase> { };

TEST_P(DeviceCoordinates, TopLeftCharacterArrivesAtOrigin)
{
    const CornerCase &c = GetParam();
    testpdf::PdfBuilder pdf;
    const int font = pdf.standardFont("Helvetica");
    testpdf::PageContent page;
    page.mediaBox = c.mediaBox;
    page.cropBox = c.cropBox;
    page.rotate = c.rotate;
    page.resources = "/Font << /F1 " + std::to_string(font) + " 0 R >>";
    // An identity text matrix puts the glyph origin exactly at the corner point, with no scaling
    // or skew.
    page.content = "BT /F1 12 Tf 1 0 0 1 " + std::to_string(c.cornerX) + " " + std::to_string(c.cornerY) + " Tm (A) Tj ET\n";
    pdf.addPage(page);
    testpdf::TempDir dir;
    ASSERT_TRUE(pdf.write(dir.file("corner.pdf")));
    const testpdf::ScopedDocument handle(OpenPDF(dir.file("corner.pdf").c_str(), nullptr));
    velquin::initGlobalParams(); // poppler is driven directly here, with the engine's settings
    ASSERT_GT(handle, 0);

    // Two resolutions show that the origin stays at 0 while the page size scales by dpi / 72.
    for (double dpi : {72.0, 96.0}) {
        OriginRecorder device;
        // With useMediaBox false and crop true, a crop box present becomes the shown page, so
        // crop_box expects 540 by 720 from 36 36 576 756.
        documentFromHandle(handle)->displayPage(&device, 1, dpi, dpi, 0, false, true, false);
        ASSERT_EQ(device.origins.size(), 1u) << "dpi " << dpi;
        EXPECT_NEAR(device.origins[0].x, 0, 0.01) << "dpi " << dpi;
        EXPECT_NEAR(device.origins[0].y, 0, 0.01) << "dpi " << dpi;
        EXPECT_NEAR(device.pageSize.x, c.widthPt * dpi / 72, 0.01);
        EXPECT_NEAR(device.pageSize.y, c.heightPt * dpi / 72, 0.01);
    }
}

// The name lambda gives each case its readable name in test output, such as
// Pages/DeviceCoordinates.TopLeftCharacterArrivesAtOrigin/plain.
INSTANTIATE_TEST_SUITE_P(Pages, DeviceCoordinates,
                         testing::Values(CornerCase{"plain", "0 0 612 792", "", 0, 0, 792, 612, 792},
                                         CornerCase{"shifted_media_box", "100 200 400 600", "", 0, 100, 600, 300, 400},
                                         CornerCase{"negative_media_box", "-300 -400 0 0", "", 0, -300, 0, 300, 400},
                                         CornerCase{"rotated_90", "100 200 400 600", "", 90, 100, 200, 400, 300},
                                         CornerCase{"rotated_180", "100 200 400 600", "", 180, 400, 200, 300, 400},
                                         CornerCase{"rotated_270", "100 200 400 600", "", 270, 400, 600, 400, 300},
                                         CornerCase{"crop_box", "0 0 612 792", "36 36 576 756", 0, 36, 756, 540, 720},
                                         CornerCase{"crop_box_rotated_90", "0 0 612 792", "36 36 576 756", 90, 36, 36, 720, 540}),
                         [](const testing::TestParamInfo<CornerCase> &info) { return std::string(info.param.name); });

} // namespace

} // namespace velquin
