// Where images land on the device, and which placements flip or mirror them.
#include <gtest/gtest.h>

#include "engine/devices/device_image_orient.h"
#include "engine/devices/device_image_rect.h"

namespace velquin {
namespace {

struct RectCase {
    double ctm[6];
    bool placed;
    DeviceRect rect;
};

TEST(DeviceImageRect, BoxesOfTheMatrix)
{
    const RectCase cases[] = {
        {{100, 0, 0, -100, 10, 300}, true, {10, 200, 109, 299}}, // upright, y down
        {{100, 0, 0, -100, 10, 20}, true, {10, -79, 109, 20}}, // R(-80) truncates to -79
        {{0, -50, -80, 0, 200, 300}, true, {120, 251, 199, 300}}, // turned
        {{-100, 0, 0, -100, 110, 300}, true, {11, 200, 110, 299}}, // mirrored
        {{3, 0, 0, -3, 0, 3}, true, {0, 0, 2, 2}}, // 3 by 3 pixels: 2 by 2 box
        {{1e-4, 0, 0, 1e-3, 5, 5}, false, {}}, // |ad - bc| = 1e-7
        {{1, 2, 2, 4, 0, 0}, false, {}}, // singular
        {{1e30, 0, 0, -1e30, 0, 0}, false, {}}, // beyond any page
    };
    for (const RectCase &c : cases) {
        DeviceRect rect{-7, -7, -7, -7};
        EXPECT_EQ(imageRectFromMatrix(c.ctm, &rect), c.placed) << c.ctm[0] << " " << c.ctm[1];
        const DeviceRect want = c.placed ? c.rect : DeviceRect{-7, -7, -7, -7};
        EXPECT_EQ(rect.x0, want.x0) << c.ctm[0] << " " << c.ctm[5];
        EXPECT_EQ(rect.y0, want.y0) << c.ctm[0] << " " << c.ctm[5];
        EXPECT_EQ(rect.x1, want.x1) << c.ctm[0] << " " << c.ctm[5];
        EXPECT_EQ(rect.y1, want.y1) << c.ctm[0] << " " << c.ctm[5];
    }
}

TEST(DeviceImageRect, ShearedBoxHoldsAllFourCorners)
{
    const double ctm[6] = {100, 20, 30, -100, 0, 200};
    DeviceRect rect;
    ASSERT_TRUE(imageRectFromMatrix(ctm, &rect));
    // Corners of the unit square: (30, 100), (130, 120), (0, 200), (100, 220), give or take a pixel.
    EXPECT_NEAR(rect.x0, 0, 1);
    EXPECT_NEAR(rect.x1, 130, 1);
    EXPECT_NEAR(rect.y0, 100, 1);
    EXPECT_NEAR(rect.y1, 220, 1);
}

TEST(DeviceImageOrient, RuleOnTheWholeMatrix)
{
    // Device matrices (y downward): what turns the file as written into the picture on the page.
    const struct {
        double ctm[6];
        ImageOrientation want; // transpose, mirror, flip
    } cases[] = {
        {{100, 0, 0, -100, 10, 300}, {false, false, false}}, // upright, the usual case
        {{100, 0, 0, 100, 10, 200}, {false, false, true}}, // drawn upside down
        {{-100, 0, 0, -100, 110, 300}, {false, true, false}}, {{-100, 0, 0, 100, 110, 200}, {false, true, true}}, // turned half round
        {{100, 20, 30, -100, 0, 200}, {false, false, false}}, // sheared a little
        {{0, 50, -80, 0, 0, 0}, {true, false, false}}, // columns downward, rows to the right
        {{0, -50, -80, 0, 200, 300}, {true, false, true}}, // a quarter turn anticlockwise
        {{0, 50, 80, 0, 0, 0}, {true, true, false}}, // a quarter turn clockwise
        {{0, -50, 80, 0, 0, 0}, {true, true, true}},
    };
    for (const auto &c : cases) {
        const ImageOrientation o = imageOrientation(c.ctm);
        EXPECT_EQ(o, c.want) << c.ctm[0] << " " << c.ctm[1] << " " << c.ctm[2] << " " << c.ctm[3] << ": " << o.transpose << o.mirror
                             << o.flip;
    }
}

} // namespace
} // namespace velquin
