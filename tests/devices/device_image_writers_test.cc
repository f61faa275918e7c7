// The JPEG copy and the two BMP layouts, byte for byte.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include <GfxState.h>
#include <Object.h>
#include <PDFDoc.h>
#include <Stream.h>

#include "engine/devices/device_image_writers.h"
#include "pdf_builder.h"
#include "temp_dir.h"

namespace velquin {
namespace {

// Joins four bytes, least significant first. Each byte goes through uint8_t so that a char above
// 0x7F is not sign-extended. For example, the bytes 36 00 00 00 give 54.
uint32_t le32(const std::string &b, size_t at)
{
    return uint8_t(b[at]) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16 | uint32_t(uint8_t(b[at + 3])) << 24;
}

// Does the same for a two-byte field. It returns uint32_t so it compares directly with the
// unsigned expectations.
uint32_t le16(const std::string &b, size_t at)
{
    return uint8_t(b[at]) | uint32_t(uint8_t(b[at + 1])) << 8;
}

// A stream over bytes kept alive by the test.
std::unique_ptr<MemStream> memStream(const std::string &data)
{
    return std::make_unique<MemStream>(data.data(), 0, data.size(), Object(objNull));
}

std::unique_ptr<GfxImageColorMap> colorMap(int bits, GfxColorSpace *space)
{
    Object decode(objNull);
    // A null decode object leaves the map on its default decode for the given bit depth.
    return std::make_unique<GfxImageColorMap>(bits, &decode, space);
}

// Checks the 14-byte file header and the 40-byte info header. It expects a positive height, which
// means rows are stored bottom-up, and no compression. For a 1×2 24-bit image, offset 54 and
// stride 4 give a file of 54 + 4 × 2 = 62 bytes.
void expectHeaders(const std::string &b, uint32_t offset, int width, int height, int bpp, uint32_t stride)
{
    ASSERT_GE(b.size(), offset);
    EXPECT_EQ(b.substr(0, 2), "BM");
    EXPECT_EQ(le32(b, 2), offset + stride * height);
    EXPECT_EQ(le32(b, 6), 0u);
    EXPECT_EQ(le32(b, 10), offset);
    EXPECT_EQ(le32(b, 14), 40u);
    EXPECT_EQ(le32(b, 18), uint32_t(width));
    EXPECT_EQ(le32(b, 22), uint32_t(height));
    EXPECT_EQ(le16(b, 26), 1u);
    EXPECT_EQ(le16(b, 28), uint32_t(bpp));
    EXPECT_EQ(le32(b, 30), 0u);
    EXPECT_EQ(le32(b, 34), stride * height);
    // These four fields (the two resolutions and the two colour counts) must all be zero.
    for (size_t at = 38; at < 54; at += 4)
        EXPECT_EQ(le32(b, at), 0u) << at;
    EXPECT_EQ(b.size(), offset + stride * height);
}

TEST(DeviceImageBmp, ComponentsToBytes)
{
    // Components are fixed point, with 65536 as full intensity. Half intensity is expected to give
    // 128, not 127.
    EXPECT_EQ(bmpComponent(65536), 255);
    EXPECT_EQ(bmpComponent(32768), 128);
    EXPECT_EQ(bmpComponent(0), 0);
    // Row bytes are rounded up to a multiple of four. One 24-bit pixel is 3 bytes, stored as 4. 33
    // one-bit pixels need 5 bytes, stored as 8. 32 one-bit pixels fill exactly 4.
    EXPECT_EQ(bmpStride(1, 24), 4u);
    EXPECT_EQ(bmpStride(33, 1), 8u);
    EXPECT_EQ(bmpStride(32, 1), 4u);
}

TEST(DeviceImageBmp, TwentyFourBitRowsBottomUpInBlueGreenRed)
{
    testpdf::TempDir dir;
    const std::string path = dir.file("a.bmp");
    // Width 1, two rows: red on top, then (0x10, 0x20, 0x30).
    const std::string samples("\xFF\x00\x00\x10\x20\x30", 6);
    auto str = memStream(samples);
    auto map = colorMap(8, new GfxDeviceRGBColorSpace());
    bool dataRead = false;
    ASSERT_TRUE(writeImageBmp24(str.get(), path, 1, 2, map.get(), &dataRead));
    EXPECT_TRUE(dataRead);
    const std::string b = testpdf::readFile(path);
    expectHeaders(b, 54, 1, 2, 24, 4);
    // The bottom row comes first, in blue-green-red order, padded to four bytes. The pixel (0x10,
    // 0x20, 0x30) becomes 30 20 10 00, and red becomes 00 00 FF 00.
    EXPECT_EQ(b.substr(54), std::string("\x30\x20\x10\x00\x00\x00\xFF\x00", 8));
}

TEST(DeviceImageBmp, GreyGoesThroughTheColourMap)
{
    testpdf::TempDir dir;
    const std::string path = dir.file("g.bmp");
    const std::string samples("\x00\x80\xFF", 3);
    auto str = memStream(samples);
    auto map = colorMap(8, new GfxDeviceGrayColorSpace());
    ASSERT_TRUE(writeImageBmp24(str.get(), path, 3, 1, map.get()));
    const std::string b = testpdf::readFile(path);
    expectHeaders(b, 54, 3, 1, 24, 12);
    // The grey sample 0x80 becomes 128 in each channel. Three pixels make 9 bytes, padded to 12.
    EXPECT_EQ(b.substr(54), std::string("\x00\x00\x00\x80\x80\x80\xFF\xFF\xFF\x00\x00\x00", 12));
}

TEST(DeviceImageBmp, OneBitRowsWithPaletteAndEarlyEnd)
{
    testpdf::TempDir dir;
    const std::string path = dir.file("m.bmp");
    // Width 33: 5 bytes a row, stride 8. The second row has only two bytes.
    const std::string samples("\x81\x42\x24\x18\x80\xAA\x55", 7);
    // Both passes write to the same path, so the second file replaces the first.
    for (bool invert : {false, true}) {
        auto str = memStream(samples);
        ASSERT_TRUE(writeImageBmp1(str.get(), path, 33, 2, invert));
        const std::string b = testpdf::readFile(path);
        // The pixel data starts at 62: the 54 header bytes plus a two-entry palette of 4 bytes
        // each.
        expectHeaders(b, 62, 33, 2, 1, 8);
        const std::string black("\0\0\0\0", 4), white("\xFF\xFF\xFF\0", 4);
        // Inverting swaps the palette entries and leaves the row bits as read.
        EXPECT_EQ(b.substr(54, 8), invert ? white + black : black + white);
        // The short second row gets 0xFF for its three missing data bytes, and the padding stays
        // zero.
        EXPECT_EQ(b.substr(62, 8), std::string("\xAA\x55\xFF\xFF\xFF\0\0\0", 8)); // bottom row first
        EXPECT_EQ(b.substr(70, 8), std::string("\x81\x42\x24\x18\x80\0\0\0", 8));
    }
}

TEST(DeviceImageBmp, RefusesWithoutReadingWhenTheFileCannotBeMade)
{
    testpdf::TempDir dir;
    const std::string samples(16, '\x01');
    auto str = memStream(samples);
    auto map = colorMap(8, new GfxDeviceGrayColorSpace());
    // Starting from true shows that the writer clears the flag itself.
    bool dataRead = true;
    EXPECT_FALSE(writeImageBmp24(str.get(), dir.file("no/such/folder.bmp"), 4, 4, map.get(), &dataRead));
    EXPECT_FALSE(dataRead);
    dataRead = true;
    EXPECT_FALSE(writeImageBmp1(str.get(), dir.file("no/such/folder.bmp"), 4, 4, false, &dataRead));
    EXPECT_FALSE(dataRead);
    EXPECT_FALSE(writeImageBmp1(nullptr, dir.file("x.bmp"), 4, 4, false));
    EXPECT_FALSE(writeImageBmp1(str.get(), "", 4, 4, false));
    // A file larger than the format's 32-bit size fields can say (and than the writers' limit).
    EXPECT_FALSE(writeImageBmp24(str.get(), dir.file("huge.bmp"), 1 << 20, 1 << 12, map.get(), &dataRead));
    EXPECT_FALSE(dataRead);
    EXPECT_FALSE(testpdf::readFile(dir.file("huge.bmp")).size());
}

TEST(DeviceImageJpeg, CopiesTheDataBeneathUpToTheLimit)
{
    testpdf::TempDir dir;
    const std::string jpeg = testpdf::encodeJpeg(4, 4, 3, testpdf::gradientSamples(4, 4, 3));
    testpdf::PdfBuilder pdf;
    const int image = pdf.jpegImage(4, 4, 3, jpeg);
    pdf.addPage({});
    ASSERT_TRUE(pdf.write(dir.file("in.pdf")));
    PDFDoc doc(std::make_unique<GooString>(dir.file("in.pdf")));
    ASSERT_TRUE(doc.isOk());
    const struct {
        uint64_t maxBytes;
        bool written;
    } cases[] = {{kMaxDeviceImageFileBytes, true}, {jpeg.size(), true}, {jpeg.size() - 1, false}};
    for (const auto &c : cases) {
        const std::string path = dir.file("c.jpg");
        // Each case gets a freshly fetched stream object.
        Object str = doc.getXRef()->fetch(image, 0);
        ASSERT_TRUE(str.isStream());
        ASSERT_EQ(str.getStream()->getKind(), strDCT);
        EXPECT_EQ(copyDctImage(str.getStream(), path, c.maxBytes), c.written) << c.maxBytes;
        EXPECT_EQ(testpdf::readFile(path), c.written ? jpeg : "") << c.maxBytes;
        // Removing the file keeps one case's output from meeting the next case's expectation of an
        // empty file.
        std::remove(path.c_str());
    }
}

} // namespace
} // namespace velquin
