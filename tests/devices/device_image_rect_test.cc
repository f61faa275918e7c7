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

TEST(DeviceImageOrient, RuleOnTheLatestMatrix)
{
    const struct {
        CtmUpdate ctm;
        ImageOrientation want;
    } cases[] = {
        {{0, 1, 1, 0}, ImageOrientation::Flip},
        {{1, 0, 0, -1}, ImageOrientation::Flip},
        {{1, 0.5f, 0.5f, 1}, ImageOrientation::Mirror},
        {{1, 0, 0, 1}, ImageOrientation::AsWritten},
        {{0, 1, -1, 0}, ImageOrientation::AsWritten},
        {{-1, 0, 0, 1}, ImageOrientation::AsWritten},
        {{0, 0, 0, 0}, ImageOrientation::AsWritten},
        // 0.01 as a float lies just below 0.01: near zero, not above it.
        {{0.01f, 1, 1, 0.01f}, ImageOrientation::Flip},
        {{1, 0.01f, 0.01f, 1}, ImageOrientation::AsWritten},
        {{1, 0, 0, -0.01f}, ImageOrientation::AsWritten},
    };
    for (const auto &c : cases)
        EXPECT_EQ(imageOrientation(c.ctm), c.want) << c.ctm.m11 << " " << c.ctm.m12 << " " << c.ctm.m21 << " " << c.ctm.m22;
}

} // namespace
} // namespace velquin
