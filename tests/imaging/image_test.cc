// The image object: orientation, resolutions, options, the palette reduction, and the BMP
// and JPEG loaders used to turn device images upright.
#include <gtest/gtest.h>

#include <random>

#include "imaging/image.h"
#include "imaging/palette.h"
#include "peer_decoders.h"
#include "temp_dir.h"
#include "test_images.h"

using namespace velquin::imaging;

namespace {

// The bytes are in blue, green, red order, so 0,0,255 is red. With the last argument false, the
// first array row becomes the bottom row, so pixel(0,0) reads the blue second row. Either flip()
// or passing true puts the red row on top.
TEST(Image, ArrayRowsStandUpsideDownUntilFlipped)
{
    // Two rows of one 24-bit pixel: the first row red, the second blue.
    const uint8_t rows[] = {0, 0, 255, 255, 0, 0};
    Image image;
    ASSERT_TRUE(image.create_from_array(rows, 1, 2, 24, 3, false));
    EXPECT_EQ(image.pixel(0, 0), (Rgb{0, 0, 255}));
    image.flip();
    EXPECT_EQ(image.pixel(0, 0), (Rgb{255, 0, 0}));
    Image flipped;
    ASSERT_TRUE(flipped.create_from_array(rows, 1, 2, 24, 3, true));
    EXPECT_EQ(flipped.pixel(0, 0), (Rgb{255, 0, 0}));
}

TEST(Image, RefusesWhatItCannotHold)
{
    const uint8_t rows[8] = {};
    Image image;
    // Each call breaks one rule: zero width, a 16-bit depth, a row size too small for two 24-bit
    // pixels, and a null array.
    EXPECT_FALSE(image.create_from_array(rows, 0, 1, 24, 3, false));
    EXPECT_FALSE(image.create_from_array(rows, 1, 1, 16, 2, false));
    EXPECT_FALSE(image.create_from_array(rows, 2, 1, 24, 5, false)); // row size below 6
    EXPECT_FALSE(image.create_from_array(nullptr, 1, 1, 8, 1, false));
    // No failed call leaves an image behind, so is_valid stays false after all four.
    EXPECT_FALSE(image.is_valid());
}

TEST(Image, MirrorAtEveryDepth)
{
    for (int bpp : {1, 8, 24}) {
        SCOPED_TRACE(bpp);
        // Mirroring maps x to width−1−x, here 12−x. The width of 13 is odd, so the middle column 6
        // maps to itself.
        Image image = testimages::upright(13, 3, bpp);
        const Image before = image;
        image.mirror();
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 13; ++x)
                ASSERT_EQ(image.pixel(x, y), before.pixel(12 - x, y));
    }
}

// Out-of-range setters keep the previous value: 0 and −5 leave 96 dpi, and jpeg quality 0 or 101
// leaves 90. Codec options are stored per type, so setting TIFF's leaves PNG at kNoCodecOption.
TEST(Image, ResolutionsAndOptions)
{
    Image image;
    EXPECT_EQ(image.xdpi(), 96);
    image.set_xdpi(0);
    image.set_ydpi(-5);
    EXPECT_EQ(image.xdpi(), 96);
    EXPECT_EQ(image.ydpi(), 96);
    image.set_xdpi(300);
    EXPECT_EQ(image.xdpi(), 300);
    EXPECT_EQ(image.jpeg_quality(), 90);
    image.set_jpeg_quality(0);
    image.set_jpeg_quality(101);
    EXPECT_EQ(image.jpeg_quality(), 90);
    image.set_jpeg_quality(55);
    EXPECT_EQ(image.jpeg_quality(), 55);
    EXPECT_EQ(image.codec_option(kTypeTiff), kNoCodecOption);
    image.set_codec_option(3, kTypeTiff);
    EXPECT_EQ(image.codec_option(kTypeTiff), 3);
    EXPECT_EQ(image.codec_option(kTypePng), kNoCodecOption);
}

// Compares nearest with a brute-force squared-distance search over 20000 random colours. Only the
// distance must match, because a tie may pick a different but equally near entry.
TEST(Palette, NearestEntryMatchesAFullSearch)
{
    const StandardPalette &pal = standard_palette();
    ASSERT_EQ(pal.entries().size(), 256u);
    // The fixed seed 7 makes every run try the same colours.
    std::mt19937 random(7);
    for (int i = 0; i < 20000; ++i) {
        const int r = random() % 256, g = random() % 256, b = random() % 256;
        // The start value 1 << 30 exceeds the largest possible squared distance, 3 × 255² =
        // 195075.
        int best = 1 << 30;
        for (const Rgb &c : pal.entries())
            best = std::min(best, (c.r - r) * (c.r - r) + (c.g - g) * (c.g - g) + (c.b - b) * (c.b - b));
        const Rgb got = pal.entries()[pal.nearest(r, g, b)];
        ASSERT_EQ((got.r - r) * (got.r - r) + (got.g - g) * (got.g - g) + (got.b - b) * (got.b - b), best) << r << " " << g << " " << b;
    }
    // Black, white and the greys of text edges are in the palette.
    for (int v : {0, 255, 50, 100, 205})
        EXPECT_EQ(pal.entries()[pal.nearest(v, v, v)], (Rgb{uint8_t(v), uint8_t(v), uint8_t(v)})) << v;
}

TEST(Image, DecreaseBppKeepsResolutionAndMapsEachPixel)
{
    Image image = testimages::upright(9, 4, 24);
    image.set_xdpi(150);
    const Image before = image;
    // Each 24-bit pixel must become its nearest palette entry, and the dpi must survive the
    // reduction.
    ASSERT_TRUE(image.decrease_bpp_8());
    EXPECT_EQ(image.bpp(), 8);
    EXPECT_EQ(image.xdpi(), 150);
    const StandardPalette &pal = standard_palette();
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 9; ++x) {
            const Rgb c = before.pixel(x, y);
            EXPECT_EQ(image.pixel(x, y), pal.entries()[pal.nearest(c.r, c.g, c.b)]);
        }
    // The image is now 8-bit, so a second reduction is refused.
    EXPECT_FALSE(image.decrease_bpp_8());
}

class Loading : public ::testing::Test {
protected:
    testpdf::TempDir scratch;
    const std::string dir = scratch.path();
};

// The round trip must keep depth, dpi and every pixel. Flip plus mirror then turns the image half
// a turn, so ImageMagick's top-left pixel must equal the original bottom-right, (10,4) of 11 by 5.
TEST_F(Loading, BmpRoundTripsAtEveryDepthAndTurnsOver)
{
    for (int bpp : {1, 8, 24}) {
        SCOPED_TRACE(bpp);
        Image image = testimages::upright(11, 5, bpp);
        image.set_xdpi(200);
        const std::string path = dir + "/a.bmp";
        ASSERT_TRUE(image.save(path, kTypeBmp));
        Image loaded;
        ASSERT_TRUE(loaded.load(path, kTypeBmp));
        EXPECT_EQ(loaded.bpp(), bpp);
        EXPECT_EQ(loaded.xdpi(), 200);
        EXPECT_EQ(peers::maxDifference(testimages::pictureOf(loaded), testimages::pictureOf(image)), 0);
        loaded.flip();
        loaded.mirror();
        ASSERT_TRUE(loaded.save(path, kTypeBmp));
        const peers::Picture turned = peers::magickPicture(path);
        ASSERT_TRUE(turned.ok());
        const Rgb corner = image.pixel(10, 4);
        // Red and blue are checked separately, so a writer that swapped channel order would fail
        // here.
        EXPECT_EQ(turned.at(0, 0)[0], corner.r);
        EXPECT_EQ(turned.at(0, 0)[2], corner.b);
    }
}

// JPEG is lossy, so only the mean difference is bounded. An 8-bit image must load back at 8 bits,
// and a 24-bit one at 24.
TEST_F(Loading, JpegLoadsGreyAndColour)
{
    for (int bpp : {8, 24}) {
        Image image = testimages::upright(16, 16, bpp);
        const std::string path = dir + "/a.jpg";
        ASSERT_TRUE(image.save(path, kTypeJpeg));
        Image loaded;
        ASSERT_TRUE(loaded.load(path, kTypeJpeg));
        EXPECT_EQ(loaded.bpp(), bpp);
        EXPECT_EQ(loaded.width(), 16);
        EXPECT_LT(peers::meanDifference(testimages::pictureOf(loaded), testimages::pictureOf(image)), 8.0);
    }
}

// load accepts BMP and JPEG only: a PNG is refused as PNG, as BMP and as JPEG. A missing file and
// a 3-byte file that ends inside the BMP header are refused too, and the image stays invalid
// afterwards.
TEST_F(Loading, RefusesOtherTypesAndDamagedFiles)
{
    Image image = testimages::upright(4, 4, 24);
    ASSERT_TRUE(image.save(dir + "/a.png", kTypePng));
    Image loaded;
    EXPECT_FALSE(loaded.load(dir + "/a.png", kTypePng));
    EXPECT_FALSE(loaded.load(dir + "/a.png", kTypeBmp));
    EXPECT_FALSE(loaded.load(dir + "/a.png", kTypeJpeg));
    EXPECT_FALSE(loaded.load(dir + "/none.bmp", kTypeBmp));
    FILE *f = std::fopen((dir + "/short.bmp").c_str(), "wb");
    std::fputs("BM\x10", f);
    std::fclose(f);
    EXPECT_FALSE(loaded.load(dir + "/short.bmp", kTypeBmp));
    EXPECT_FALSE(loaded.is_valid());
}

TEST_F(Loading, JpegAndGifHeaders)
{
    Image grey = testimages::upright(8, 8, 8);
    grey.set_xdpi(150);
    grey.set_ydpi(150);
    ASSERT_TRUE(grey.save(dir + "/g.jpg", kTypeJpeg));
    int components = 0, density = 0, unit = 0;
    // The peer decoder reports header fields through the optional pointers. Unit 1 is JFIF's dots
    // per inch, so the density must equal the 150 dpi set above.
    peers::jpegPicture(dir + "/g.jpg", &components, &density, &unit);
    EXPECT_EQ(components, 1);
    EXPECT_EQ(density, 150);
    EXPECT_EQ(unit, 1);
    Image colour = testimages::upright(8, 8, 24);
    ASSERT_TRUE(colour.save(dir + "/c.jpg", kTypeJpeg));
    peers::jpegPicture(dir + "/c.jpg", &components);
    EXPECT_EQ(components, 3);
    std::string version;
    // The GIF writer must use the GIF89a signature, as the version read back shows.
    ASSERT_TRUE(colour.save(dir + "/c.gif", kTypeGif));
    EXPECT_TRUE(peers::gifPicture(dir + "/c.gif", &version).ok());
    EXPECT_EQ(version, "GIF89a");
}

} // namespace
