// Every format the kit writes, at every depth, read back by the format's own library and by
// ImageMagick.
#include <gtest/gtest.h>

#include <filesystem>

#include "imaging/image.h"
#include "peer_decoders.h"
#include "temp_dir.h"
#include "test_images.h"

using namespace velquin::imaging;

namespace {

// One format under test: the type code passed to Image::save, the file extension, and a decoder
// from the format's own library.
struct Case {
    int type;
    const char *ext;
    peers::Picture (*library)(const std::string &); // null: ImageMagick is the only reader
};

// These wrappers give each peer decoder the one-argument signature of Case::library, so decoders
// with extra defaulted outputs, such as jpegPicture and gifPicture, still fit the pointer.
peers::Picture pngReader(const std::string &p)
{
    return peers::pngPicture(p);
}
peers::Picture jpegReader(const std::string &p)
{
    return peers::jpegPicture(p);
}
peers::Picture gifReader(const std::string &p)
{
    return peers::gifPicture(p);
}
peers::Picture tiffReader(const std::string &p)
{
    return peers::tiffPicture(p);
}

// BMP, PCX and TGA have no library reader here, so only ImageMagick reads them back.
const Case kCases[] = {
    {kTypeBmp, "bmp", nullptr},     {kTypePcx, "pcx", nullptr},   {kTypeTga, "tga", nullptr},     {kTypePng, "png", pngReader},
    {kTypeJpeg, "jpg", jpegReader}, {kTypeGif, "gif", gifReader}, {kTypeTiff, "tif", tiffReader},
};

// Each test gets a fresh scratch folder. dir is initialised from scratch, so it must stay declared
// after it, because members initialise in declaration order.
class Formats : public ::testing::Test {
protected:
    testpdf::TempDir scratch;
    const std::string dir = scratch.path();
};

TEST_F(Formats, EveryFormatAtEveryDepthDecodesWithItsLibraryAndImageMagick)
{
    // 7 formats times 3 depths make 21 saves. Each depth rewrites the same x.<ext> file for its
    // format.
    for (const Case &c : kCases)
        for (int bpp : {1, 8, 24}) {
            SCOPED_TRACE(std::string(c.ext) + " at " + std::to_string(bpp) + " bits");
            Image image = testimages::upright(37, 23, bpp);
            // Option 1 is set for TIFF only. Codec options are kept per type, so the other formats
            // ignore it.
            image.set_codec_option(1, kTypeTiff); // uncompressed: exact pixels
            const std::string path = dir + "/x." + c.ext;
            ASSERT_TRUE(image.save(path, c.type));
            Image expected = image;
            // GIF holds at most 256 colours. The 24-bit case is therefore compared with the same
            // image reduced to the standard palette, which the GIF writer must match pixel for
            // pixel.
            if (c.type == kTypeGif && bpp == 24) {
                ASSERT_TRUE(expected.decrease_bpp_8());
            }
            const peers::Picture want = testimages::pictureOf(expected);
            // JPEG's error on the sharp test pattern is large at single pixels: judge its mean.
            const int limit = c.type == kTypeJpeg ? 255 : 0;
            if (c.library) {
                const peers::Picture got = c.library(path);
                ASSERT_TRUE(got.ok());
                EXPECT_LE(peers::maxDifference(got, want), limit);
                if (c.type == kTypeJpeg) {
                    EXPECT_LT(peers::meanDifference(got, want), 8.0);
                }
            }
            // ImageMagick reads every format, so a file with a library reader is checked by two
            // decoders.
            const peers::Picture magick = peers::magickPicture(path);
            ASSERT_TRUE(magick.ok());
            EXPECT_LE(peers::maxDifference(magick, want), limit);
            EXPECT_LT(peers::meanDifference(magick, want), 8.0);
        }
}

TEST_F(Formats, TiffCompressionsDecodeLosslessly)
{
    struct Compression {
        int option, bpp;
    };
    // Each pair is a TIFF option and a depth. Options 2 to 4 are tried at 1 bit only, and options
    // 5 and 0 at several depths. Every one must decode to exactly the written pixels in both
    // readers.
    for (const Compression c : {Compression{2, 1}, {3, 1}, {4, 1}, {5, 1}, {5, 8}, {5, 24}, {0, 1}, {0, 8}}) {
        SCOPED_TRACE("option " + std::to_string(c.option) + " at " + std::to_string(c.bpp));
        Image image = testimages::upright(37, 23, c.bpp);
        image.set_codec_option(c.option, kTypeTiff);
        const std::string path = dir + "/c.tif";
        ASSERT_TRUE(image.save(path, kTypeTiff));
        EXPECT_EQ(peers::maxDifference(peers::tiffPicture(path), testimages::pictureOf(image)), 0);
        EXPECT_EQ(peers::maxDifference(peers::magickPicture(path), testimages::pictureOf(image)), 0);
    }
}

TEST_F(Formats, ReducedImageKeepsItsPaletteInPngBmpAndTiff)
{
    Image image = testimages::upright(19, 7, 24);
    ASSERT_TRUE(image.decrease_bpp_8());
    const peers::Picture want = testimages::pictureOf(image);
    // The reduced image is saved in each of the five formats, and ImageMagick must read back
    // exactly its palette colours.
    for (const auto &[type, ext] :
         {std::pair{kTypePng, "png"}, {kTypeBmp, "bmp"}, {kTypeTiff, "tif"}, {kTypePcx, "pcx"}, {kTypeTga, "tga"}}) {
        SCOPED_TRACE(ext);
        const std::string path = dir + "/p." + ext;
        ASSERT_TRUE(image.save(path, type));
        EXPECT_EQ(peers::maxDifference(peers::magickPicture(path), want), 0);
    }
}

TEST_F(Formats, SaveFailsCleanly)
{
    // A default-constructed Image has no pixels, so save refuses it.
    Image empty;
    EXPECT_FALSE(empty.save(dir + "/e.png", kTypePng));
    Image image = testimages::upright(5, 5, 24);
    EXPECT_FALSE(image.save(dir + "/missing/x.png", kTypePng));
    // An unsupported type number makes the save fail, and no file may be left behind.
    EXPECT_FALSE(image.save(dir + "/x.unknown", 5));
    EXPECT_FALSE(std::filesystem::exists(dir + "/x.unknown"));
    // CCITT takes 1-bit images only.
    image.set_codec_option(4, kTypeTiff);
    // The image is 24-bit, so the save under option 4 must fail without leaving a file.
    EXPECT_FALSE(image.save(dir + "/g4.tif", kTypeTiff));
    EXPECT_FALSE(std::filesystem::exists(dir + "/g4.tif"));
}

} // namespace
