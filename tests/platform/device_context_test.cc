// Device contexts over a caller's pixels and StretchDIBits onto them.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "platform/device_context.h"

namespace {

using namespace velquin::platform;

// A top-down 24-bit DIB whose pixel (x, y) is (x, y, 7) as blue, green, red.
struct Dib {
    int width, height;
    bool topDown = true;
    std::vector<uint8_t> bits;
    BitmapInfo info{};
    Dib(int w, int h, bool top = true) : width(w), height(h), topDown(top)
    {
        const int stride = (w * 3 + 3) / 4 * 4;
        bits.assign(static_cast<size_t>(stride) * h, 0);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                uint8_t *p = bits.data() + static_cast<size_t>(top ? y : h - 1 - y) * stride + 3 * x;
                p[0] = static_cast<uint8_t>(x);
                p[1] = static_cast<uint8_t>(y);
                p[2] = 7;
            }
        info.bmiHeader = {40, w, top ? -h : h, 1, 24, kBiRgb, 0, 0, 0, 0, 0};
    }
};

struct Target {
    int width, height, bpp, rowSize;
    std::vector<uint8_t> pixels;
    DeviceContext *dc;
    Target(int w, int h, int b) : width(w), height(h), bpp(b), rowSize(w * b / 8 + 4), pixels(static_cast<size_t>(rowSize) * h, 0xEE)
    {
        dc = create_device_context(pixels.data(), w, h, rowSize, b);
    }
    ~Target() { delete_device_context(dc); }
    const uint8_t *at(int x, int y) const { return pixels.data() + static_cast<size_t>(y) * rowSize + x * bpp / 8; }
    int stretch(const Dib &d, int x, int y, int w, int h)
    {
        return stretch_dib_bits(dc, x, y, w, h, 0, 0, d.width, d.height, d.bits.data(), &d.info, kDibRgbColors, kSrcCopy);
    }
};

TEST(DeviceContext, CreationChecksTheBuffer)
{
    uint8_t pixels[64];
    EXPECT_EQ(create_device_context(nullptr, 2, 2, 8, 24), nullptr);
    EXPECT_EQ(create_device_context(pixels, 0, 2, 8, 24), nullptr);
    EXPECT_EQ(create_device_context(pixels, 2, 2, 5, 24), nullptr);
    EXPECT_EQ(create_device_context(pixels, 2, 2, 8, 16), nullptr);
    DeviceContext *dc = create_device_context(pixels, 2, 2, 8, 32);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(dc->stretchMode, kBlackOnWhite);
    EXPECT_EQ(set_stretch_mode(dc, kColorOnColor), kBlackOnWhite);
    EXPECT_EQ(set_stretch_mode(dc, 9), 0);
    EXPECT_EQ(dc->stretchMode, kColorOnColor);
    delete_device_context(dc);
}

TEST(DeviceContext, OneToOneCopiesTopRowToTopAtBothDepthsAndBothRowOrders)
{
    for (int bpp : {24, 32})
        for (bool topDown : {true, false}) {
            SCOPED_TRACE(std::to_string(bpp) + (topDown ? " top-down" : " bottom-up"));
            Target t(10, 8, bpp);
            const Dib d(5, 4, topDown);
            ASSERT_EQ(t.stretch(d, 2, 3, 5, 4), 4);
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 5; ++x) {
                    const uint8_t *p = t.at(2 + x, 3 + y);
                    ASSERT_EQ(p[0], x);
                    ASSERT_EQ(p[1], y);
                    ASSERT_EQ(p[2], 7);
                }
            EXPECT_EQ(t.at(1, 3)[0], 0xEE); // outside the rectangle untouched
            EXPECT_EQ(t.at(7, 3)[0], 0xEE);
        }
}

TEST(DeviceContext, NearestPixelEnlargesAndClips)
{
    Target t(6, 6, 24);
    set_stretch_mode(t.dc, kColorOnColor);
    const Dib d(2, 2);
    ASSERT_EQ(t.stretch(d, -2, 1, 8, 8), 2); // x -2..5, y 1..8: clipped on both sides
    EXPECT_EQ(t.at(0, 1)[0], 0); // destination x -2..1 shows source x 0
    EXPECT_EQ(t.at(1, 1)[0], 0);
    EXPECT_EQ(t.at(2, 1)[0], 1);
    EXPECT_EQ(t.at(2, 4)[1], 0);
    EXPECT_EQ(t.at(2, 5)[1], 1);
    EXPECT_EQ(t.at(0, 0)[0], 0xEE);
}

TEST(DeviceContext, ShrinkingFollowsTheMode)
{
    // Two pixels, dark (10) and light (200) in every channel, onto one.
    Dib d(2, 1);
    d.bits = {10, 10, 10, 200, 200, 200, 0, 0};
    const struct {
        int mode, want;
    } rows[] = {{kBlackOnWhite, 10 & 200}, {kWhiteOnBlack, 10 | 200}, {kColorOnColor, 200}, {kHalftone, 105}};
    for (const auto &r : rows) {
        Target t(1, 1, 24);
        set_stretch_mode(t.dc, r.mode);
        ASSERT_EQ(t.stretch(d, 0, 0, 1, 1), 1);
        EXPECT_EQ(t.at(0, 0)[0], r.want) << r.mode;
    }
}

TEST(DeviceContext, NegativeSizesMirror)
{
    Target t(4, 1, 24);
    const Dib d(4, 1);
    ASSERT_EQ(t.stretch(d, 4, 0, -4, 1), 1);
    EXPECT_EQ(t.at(0, 0)[0], 3);
    EXPECT_EQ(t.at(3, 0)[0], 0);
}

TEST(DeviceContext, RefusesWhatItCannotDraw)
{
    Target t(4, 4, 24);
    Dib d(2, 2);
    EXPECT_EQ(stretch_dib_bits(nullptr, 0, 0, 2, 2, 0, 0, 2, 2, d.bits.data(), &d.info, kDibRgbColors, kSrcCopy), 0);
    EXPECT_EQ(stretch_dib_bits(t.dc, 0, 0, 2, 2, 0, 0, 3, 2, d.bits.data(), &d.info, kDibRgbColors, kSrcCopy), 0);
    EXPECT_EQ(stretch_dib_bits(t.dc, 0, 0, 2, 2, 0, 0, 2, 2, d.bits.data(), &d.info, kDibRgbColors, 0x00EE0086), 0);
    d.info.bmiHeader.biBitCount = 8;
    EXPECT_EQ(t.stretch(d, 0, 0, 2, 2), 0);
    EXPECT_EQ(t.at(0, 0)[0], 0xEE);
}

// Rectangles whose edges or sizes lie at the ends of the int range: each edge is where the
// arithmetic says, and nothing wraps around.
TEST(DeviceContext, RectanglesAtTheEndsOfTheIntRange)
{
    const struct {
        int x, y, w, h;
        int want; // source column every target pixel shows; -1: nothing drawn; -2: its own column
    } cases[] = {
        {INT_MAX, 0, INT_MIN, 1, 3}, // mirrored, from INT_MAX back over the whole target
        {INT_MIN, 0, INT_MAX, 1, -1}, // ends left of the target
        {INT_MIN, 0, -1, 1, -1}, // mirrored further left still
        {INT_MIN, 0, INT_MIN, 1, -1},   {INT_MAX, 0, INT_MAX, 1, -1}, // starts right of the target
        {0, INT_MIN, 4, INT_MIN, -1},   {0, INT_MAX, 4, INT_MIN, -2}, // mirrored rows over the one target row
        {-(1 << 30), 0, INT_MAX, 1, 2}, // a half-way point of a huge rectangle
    };
    const Dib d(4, 1);
    for (const auto &c : cases) {
        Target t(4, 1, 24);
        set_stretch_mode(t.dc, kColorOnColor);
        EXPECT_EQ(t.stretch(d, c.x, c.y, c.w, c.h), 1);
        for (int x = 0; x < 4; ++x) {
            const int want = c.want == -1 ? 0xEE : c.want == -2 ? x : c.want;
            EXPECT_EQ(t.at(x, 0)[0], want) << c.x << " " << c.y << " " << c.w << " " << c.h << " at " << x;
        }
    }
}

} // namespace
