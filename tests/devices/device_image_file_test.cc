// The pipeline's choices: file kinds and names, the small-image test, and the two write orders.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <GfxState.h>
#include <Object.h>
#include <Page.h>
#include <Stream.h>

#include "engine/devices/device_image_file.h"
#include "peer_decoders.h"
#include "platform/text_encoding.h"
#include "temp_dir.h"

namespace velquin {
namespace {

// Each test starts from a fresh state with an image counter of 0 and a folder in its own temporary
// directory. The trailing slash lets file names be appended directly. The two grey colour maps,
// 8-bit and 1-bit, have no decode arrays.
class DeviceImagePipeline : public ::testing::Test {
protected:
    DeviceImagePipeline() : page(0, 0, 612, 792), state(96, 96, &page, 0, true)
    {
        imageState.imageFolder = platform::utf8_to_utf16(dir.path() + "/");
        Object decode(objNull);
        grey = std::make_unique<GfxImageColorMap>(8, &decode, new GfxDeviceGrayColorSpace());
        Object decode1(objNull);
        oneBit = std::make_unique<GfxImageColorMap>(1, &decode1, new GfxDeviceGrayColorSpace());
    }

    // Every draw gets a new stream over the four samples, so each 2 by 2 image reads its data from
    // the start.
    bool draw(ImageWriteOrder order, GfxImageColorMap *map, DeviceImageFile *file, bool inlineImg = false)
    {
        MemStream str(samples.data(), 0, samples.size(), Object(objNull));
        return writeDeviceImage(imageState, &state, &str, 2, 2, map, nullptr, inlineImg, order, file);
    }

    testpdf::TempDir dir;
    PDFRectangle page;
    GfxState state;
    DeviceImageState imageState;
    std::unique_ptr<GfxImageColorMap> grey, oneBit;
    const std::string samples = std::string("\x10\x20\x30\x40", 4);
};

// Sixteen images alternate the 8-bit and 1-bit maps, and every one is a BMP. The number in the
// name is the counter in hex: 1, then A for 10, then 10 for 16.
TEST_F(DeviceImagePipeline, NamesCountInHexAcrossKinds)
{
    state.setCTM(40, 0, 0, -40, 0, 100);
    DeviceImageFile file;
    for (int i = 1; i <= 16; ++i) {
        ASSERT_TRUE(draw(ImageWriteOrder::RectFirst, i % 2 ? grey.get() : oneBit.get(), &file));
        EXPECT_FALSE(file.isJpeg);
        const std::string name = file.ansiPath.substr(dir.path().size() + 1);
        // Only these three numbers show the hex form; the other names are not checked.
        const char *want = i == 1 ? "$PDF1.BMP" : i == 10 ? "$PDFA.BMP" : i == 16 ? "$PDF10.BMP" : nullptr;
        if (want) {
            EXPECT_EQ(name, want);
        }
        // The wide path and the byte path must name the same file.
        EXPECT_EQ(platform::utf16_to_utf8(file.widePath), file.ansiPath);
        EXPECT_FALSE(testpdf::readFile(file.ansiPath).empty());
    }
    EXPECT_EQ(imageState.imageCounter, 16);
    // The matrix covers x 0 to 40 and y 60 to 100. The box records the last pixels covered, so it
    // ends at 39 and 99, one short of each far edge.
    EXPECT_EQ(file.rect.x0, 0);
    EXPECT_EQ(file.rect.y0, 60);
    EXPECT_EQ(file.rect.x1, 39);
    EXPECT_EQ(file.rect.y1, 99);
}

TEST_F(DeviceImagePipeline, SmallImagesOnlyInRectFirst)
{
    // Each case gives a box size and whether RectFirst writes it. An area of 8 and a 2 by 2 box
    // are skipped, while 3 by 3 (area 9) is written.
    const struct {
        double a, d;
        bool rectFirst; // whether RectFirst writes it
    } cases[] = {
        {3, -5, false}, // 2 by 4: area 8
        {4, -4, true}, // 3 by 3: area 9
        {3, -3, false}, // drawn over 3 by 3 pixels: 2 by 2
    };
    for (const auto &c : cases) {
        state.setCTM(c.a, 0, 0, c.d, 10, 10);
        const int before = imageState.imageCounter;
        DeviceImageFile file;
        EXPECT_EQ(draw(ImageWriteOrder::RectFirst, grey.get(), &file), c.rectFirst) << c.a;
        // A skipped image takes no number from the counter.
        EXPECT_EQ(imageState.imageCounter, before + (c.rectFirst ? 1 : 0)) << "no number for a skipped image";
        // FileFirst writes every case, whatever its size.
        EXPECT_TRUE(draw(ImageWriteOrder::FileFirst, grey.get(), &file)) << c.a;
    }
}

// The matrix covers far less than a pixel. RectFirst refuses before numbering, while FileFirst
// numbers and writes $PDF1.BMP and only then fails.
TEST_F(DeviceImagePipeline, DegenerateMatrixInEachOrder)
{
    state.setCTM(1e-4, 0, 0, 1e-3, 5, 5);
    DeviceImageFile file;
    EXPECT_FALSE(draw(ImageWriteOrder::RectFirst, grey.get(), &file));
    EXPECT_EQ(imageState.imageCounter, 0);
    // FileFirst has written the file before it sees the matrix; the file stays, unplaced.
    EXPECT_FALSE(draw(ImageWriteOrder::FileFirst, grey.get(), &file));
    EXPECT_EQ(imageState.imageCounter, 1);
    EXPECT_FALSE(testpdf::readFile(dir.path() + "/$PDF1.BMP").empty());
}

// The folder does not exist, so both orders fail. Each failure still consumes a number.
TEST_F(DeviceImagePipeline, UnwritableFolderUsesUpTheNumber)
{
    imageState.imageFolder = platform::utf8_to_utf16(dir.path() + "/missing/");
    state.setCTM(40, 0, 0, -40, 0, 100);
    DeviceImageFile file;
    EXPECT_FALSE(draw(ImageWriteOrder::RectFirst, grey.get(), &file));
    EXPECT_FALSE(draw(ImageWriteOrder::FileFirst, oneBit.get(), &file));
    EXPECT_EQ(imageState.imageCounter, 2);
}

// 18919 × 18919 pixels at 3 bytes gives 1,073,785,683 bytes. A 65536-pixel 1-bit row is 8192
// bytes, and 8192 × 131073 rows gives 1,073,750,016. Both exceed 2^30 = 1,073,741,824.
TEST_F(DeviceImagePipeline, ImagesWhoseFileWouldPassOneGibibyteAreNotWritten)
{
    // Sizes whose BMP is just over 1 GiB: no data is needed, they are refused before any is read.
    state.setCTM(400, 0, 0, -400, 0, 500);
    MemStream str(samples.data(), 0, samples.size(), Object(objNull));
    for (ImageWriteOrder order : {ImageWriteOrder::RectFirst, ImageWriteOrder::FileFirst}) {
        DeviceImageFile file;
        EXPECT_FALSE(writeDeviceImage(imageState, &state, &str, 18919, 18919, grey.get(), nullptr, false, order, &file)); // 24 bits
        EXPECT_FALSE(writeDeviceImage(imageState, &state, &str, 65536, 131073, oneBit.get(), nullptr, false, order, &file));
        EXPECT_FALSE(writeDeviceImageMask(imageState, &state, &str, 65536, 131073, false, false, order, &file));
        EXPECT_TRUE(draw(order, grey.get(), &file)); // the next image is written
    }
    // Each order takes four numbers, three refused and one written. So only $PDF4.BMP and
    // $PDF8.BMP exist.
    EXPECT_EQ(imageState.imageCounter, 8);
    std::string names;
    testpdf::runCommand("ls '" + dir.path() + "'", &names);
    EXPECT_EQ(names, "$PDF4.BMP\n$PDF8.BMP\n");
}

// The four pixels of a 2 by 2 file as ImageMagick reads them, red samples in reading order.
std::string fourPixels(const std::string &path)
{
    const peers::Picture p = peers::magickPicture(path);
    if (p.width != 2 || p.height != 2)
        return "unreadable";
    std::string out;
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            out += (out.empty() ? "" : " ") + std::to_string(p.at(x, y)[0]);
    return out;
}

// A positive d puts sample row 0 at the bottom, so the upside-down case reads 48 64 before 16 32.
TEST_F(DeviceImagePipeline, FilesStandAsTheMatrixShowsThem)
{
    // Samples 0x10 0x20 / 0x30 0x40 (16 32 / 48 64), drawn 40 pixels square.
    const struct {
        double ctm[6];
        const char *pixels;
    } cases[] = {
        {{40, 0, 0, -40, 0, 100}, "16 32 48 64"}, // upright
        {{40, 0, 0, 40, 0, 60}, "48 64 16 32"}, // upside down
        {{-40, 0, 0, -40, 40, 100}, "32 16 64 48"}, // left to right
        {{0, -40, -40, 0, 40, 100}, "32 64 16 48"}, // a quarter turn anticlockwise
        {{0, 40, 40, 0, 0, 60}, "48 16 64 32"}, // a quarter turn clockwise
    };
    // Both write orders must leave identical pixels for every matrix.
    for (ImageWriteOrder order : {ImageWriteOrder::RectFirst, ImageWriteOrder::FileFirst}) {
        for (const auto &c : cases) {
            state.setCTM(c.ctm[0], c.ctm[1], c.ctm[2], c.ctm[3], c.ctm[4], c.ctm[5]);
            DeviceImageFile file;
            ASSERT_TRUE(draw(order, grey.get(), &file));
            EXPECT_EQ(fourPixels(file.ansiPath), c.pixels) << c.ctm[0] << " " << c.ctm[1] << " " << c.ctm[2] << " " << c.ctm[3];
        }
    }
}

} // namespace
} // namespace velquin
