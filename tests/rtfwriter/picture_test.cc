// Pictures: shapes with embedded bytes, the page-description frame, BMPs as metafiles, linked
// pictures as fields, and picture files that are missing or not what they claim.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>

#include "rtf_test_support.h"
#include "temp_dir.h"

using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// Writes two lowercase hex digits per byte with no separator; for example, the byte 0x0a gives
// "0a".
std::string hex(const std::string &bytes)
{
    std::string out;
    char two[3];
    for (unsigned char b : bytes) {
        snprintf(two, sizeof two, "%02x", b);
        out += two;
    }
    return out;
}

std::string le16(unsigned v)
{
    return std::string{static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)};
}

// The low half comes first: le32(0x00CC0020) gives the bytes 20 00 CC 00.
std::string le32(unsigned v)
{
    return le16(v & 0xFFFF) + le16(v >> 16);
}

// A 24-bit BMP of 2 x 2 pixels: file header, 40-byte information header, 16 bytes of pixels.
std::string bmp_2x2(unsigned declared_size = 70)
{
    std::string file = "BM" + le32(declared_size) + le32(0) + le32(54);
    file += le32(40) + le32(2) + le32(2) + le16(1) + le16(24) + le32(0) + le32(16) + le32(2835) + le32(2835) + le32(0) + le32(0);
    file += std::string("\x01\x02\x03\x04\x05\x06\0\0\x07\x08\x09\x0a\x0b\x0c\0\0", 16);
    return file;
}

struct Picture {
    // The element's data points at this object's own path, so the file name it reads is the one
    // held here.
    RtfElement *element = rtf_element_new(RTF_PICTURE);
    std::string path;
    Picture(int format, const std::string &file, unsigned x = 10, unsigned y = 20, unsigned w = 30, unsigned h = 40) : path(file)
    {
        element->format = format;
        element->x = x;
        element->y = y;
        element->width = w;
        element->height = h;
        element->data = reinterpret_cast<uint8_t *>(path.data());
    }
    ~Picture() { rtf_element_free(element); }
    std::string write(uint32_t flags, uint16_t *code = nullptr)
    {
        uint16_t result = 0;
        std::string rtf = rtftest::capture([&](FILE *f) { result = rtf_write_picture(f, element, flags); });
        if (code)
            *code = result;
        return rtf;
    }
};

// Shared prefix for a picture at x 10, y 20 with width 30 and height 40, in twips (20 per point):
// left is 10 * 20 = 200, top is 400, right is (10 + 30) * 20 = 800 and bottom is (20 + 40) * 20 =
// 1200.
const char kShape[] = "{\\shp{\\*\\shpinst\\shpleft200\\shptop400\\shpright800\\shpbottom1200\\shpbxpage\\shpbypage\\shpwr3\\shpfblwtxt1"
                      "{\\sp{\\sn shapeType}{\\sv 75}}{\\sp{\\sn fBehindDocument}{\\sv 1}}{\\sp{\\sn pib}{\\sv"
                      "{\\pict\\picscalex133\\picscaley133";

TEST(RtfPicture, JpegFromAFileAndFromMemory)
{
    testpdf::TempDir dir;
    std::string bytes;
    for (int i = 0; i < 130; ++i)
        bytes += static_cast<char>(i * 7);
    std::string path = dir.file("p.jpg");
    ASSERT_TRUE(testpdf::writeFile(path, bytes));
    // The hex is written 64 bytes per line, so 130 bytes make lines of 64, 64 and 2 bytes.
    std::string lines = hex(bytes.substr(0, 64)) + "\n" + hex(bytes.substr(64, 64)) + "\n" + hex(bytes.substr(128));

    Picture file(1, path);
    EXPECT_EQ(file.write(0), std::string(kShape) + "\\jpegblip\n" + lines + "\n}}}}\\sl-1\\slmult0\\par}\n");

    Picture memory(1, "");
    memory.element->source = 0;
    memory.element->data = reinterpret_cast<uint8_t *>(bytes.data());
    memory.element->data_length = 130;
    // From memory, the last hex line has no newline after it before the closing braces, which
    // differs from the file form.
    EXPECT_EQ(memory.write(0), std::string(kShape) + "\\jpegblip\n" + lines + "}}}}\\sl-1\\slmult0\\par}\n");

    Picture front(2, path);
    front.element->wrap = 1;
    std::string rtf = front.write(0);
    EXPECT_THAT(rtf, HasSubstr("{\\sp{\\sn fBehindDocument}{\\sv 0}}"));
    EXPECT_THAT(rtf, HasSubstr("\\pngblip\n"));
    EXPECT_THAT(rtf, HasSubstr("\\shpbxpage\\shpbypage\\shpwr3\\shpfblwtxt0{")) << "in front of the text";
    front.element->wrap = 2;
    rtf = front.write(0);
    EXPECT_THAT(rtf, Not(HasSubstr("fBehindDocument")));
    EXPECT_THAT(rtf, Not(HasSubstr("shpfblwtxt")));
    EXPECT_THAT(rtf, HasSubstr("\\shpbxpage\\shpbypage{")) << "placed by the page, wrapped by the reader's default";

    Picture untyped(0, path);
    // Format 0 writes no blip keyword, and the hex starts on the line right after the scale.
    EXPECT_THAT(untyped.write(0), HasSubstr("\\picscaley133\n" + hex(bytes.substr(0, 64))));

    Picture framed(3, path);
    // Flags 0x100 give the frame form: absw600 and absh800 are 30 and 40 points in twips, and
    // posx200 and posy400 are the position.
    EXPECT_EQ(framed.write(0x100),
              "\\pard\\plain\n\\absw600\\absh800\\posx200\\posy400\n{\\*\\flyopaque\\flymaincnt2}\n"
              "{\\pict\\macpict\n" +
                  lines + "\n}\\par\\pard\n");
    for (int16_t wrap : {1, 2}) {
        framed.element->wrap = wrap;
        EXPECT_TRUE(rtftest::balanced(framed.write(0x100))) << wrap;
    }
}

TEST(RtfPicture, BmpBecomesAMetafile)
{
    testpdf::TempDir dir;
    std::string path = dir.file("p.bmp");
    std::string bmp = bmp_2x2();
    ASSERT_TRUE(testpdf::writeFile(path, bmp));
    Picture picture(4, path);
    std::string records = le16(1) + le16(9) + le16(0x0300) + le32(78) + le16(0) + le32(42) + le16(0);
    records += le32(4) + le16(0x0103) + le16(8);
    records += le32(5) + le16(0x020B) + le16(0) + le16(0);
    records += le32(5) + le16(0x020C) + le16(2) + le16(2);
    std::string stretchMode = le32(5) + le16(0x0107) + le16(4) + le16(0);
    records += stretchMode;
    records += le32(42) + le16(0x0F43) + le32(0x00CC0020) + le16(0) + le16(2) + le16(2) + le16(0) + le16(0) + le16(2) + le16(2) + le16(0) +
        le16(0);
    // Expected output: the literal records, then the BMP without its 14-byte file header, then the
    // stretch-mode record again followed by one last short record.
    std::string expected = std::string(kShape) + "\n\\wmetafile8\n" + hex(records) + "\n" + hex(bmp.substr(14)) + "\n" +
        hex(stretchMode + le32(3) + le16(0)) + "}}}}\\sl-1\\slmult0\\par}\n";
    EXPECT_EQ(picture.write(0), expected);

    // A size field that lies: the records follow the bytes really there.
    ASSERT_TRUE(testpdf::writeFile(path, bmp_2x2(5000)));
    std::string rtf = picture.write(0);
    // With a declared size of 5000, the output still carries the same value as for the honest
    // file, so the record sizes come from the bytes actually read.
    EXPECT_THAT(rtf, HasSubstr(hex(le32(78))));
    EXPECT_TRUE(rtftest::balanced(rtf));
}

TEST(RtfPicture, WhatCannotBeWrittenIsACodeOrASkippedElement)
{
    testpdf::TempDir dir;
    ASSERT_TRUE(testpdf::writeFile(dir.file("empty.bmp"), ""));
    ASSERT_TRUE(testpdf::writeFile(dir.file("text.bmp"), std::string(100, 'x')));
    ASSERT_TRUE(testpdf::writeFile(dir.file("short.bmp"), bmp_2x2().substr(0, 30)));
    std::string lying = bmp_2x2();
    lying[14] = '\x7f'; // information header larger than the file
    ASSERT_TRUE(testpdf::writeFile(dir.file("lying.bmp"), lying));
    struct Case {
        const char *name;
        int format;
        std::string path;
        uint16_t code;
    } cases[] = {
        {"missing file", 1, dir.file("none.jpg"), RTF_ERR_FILE},
        {"a folder", 1, dir.path(), RTF_ERR_FILE},
        {"empty bmp", 4, dir.file("empty.bmp"), 0},
        {"not a bmp", 4, dir.file("text.bmp"), 0},
        {"truncated bmp", 4, dir.file("short.bmp"), 0},
        {"header larger than the file", 4, dir.file("lying.bmp"), 0},
    };
    for (const Case &k : cases) {
        Picture picture(k.format, k.path);
        // The code starts at 1 so that a result of 0 shows up as written. A missing file or a
        // folder gives RTF_ERR_FILE, while BMPs that cannot be read are dropped with 0.
        uint16_t code = 1;
        EXPECT_EQ(picture.write(0, &code), "") << k.name;
        EXPECT_EQ(code, k.code) << k.name;
    }
    Picture nothing(1, "");
    nothing.element->data = nullptr;
    uint16_t code = 1;
    EXPECT_EQ(nothing.write(0, &code), "");
    EXPECT_EQ(code, 0);

    // A BMP held in memory has no file for the metafile form: left out.
    std::string bmp = bmp_2x2();
    Picture memory(4, "");
    memory.element->source = 0;
    memory.element->data = reinterpret_cast<uint8_t *>(bmp.data());
    memory.element->data_length = static_cast<int32_t>(bmp.size());
    EXPECT_EQ(memory.write(0, &code), "");
    EXPECT_EQ(code, 0);
}

TEST(RtfPicture, LinkedPicturesAreFields)
{
    testpdf::TempDir dir;
    std::string path = dir.file("C:\\a\\b.png");
    ASSERT_TRUE(testpdf::writeFile(path, "png"));
    Picture linked(2, path);
    linked.element->source = 0x11;
    // In the field instruction, each backslash of the path appears four times.
    std::string quadrupled = dir.path() + "/C:\\\\\\\\a\\\\\\\\b.png";
    EXPECT_EQ(linked.write(0),
              "{\\pard\\posx200\\posy400{\\field\\fldedit{\\*\\fldinst {INCLUDEPICTURE  \\\\d \"" + quadrupled +
                  "\" \\\\* MERGEFORMATINET}}{\\fldrslt {}}}\\par}\n");
    EXPECT_TRUE(rtftest::balanced(linked.write(0)));

    uint16_t code = 0;
    // Linked BMPs and linked pictures held in memory are both refused with RTF_ERR_FILE and write
    // nothing.
    linked.element->format = 4;
    EXPECT_EQ(linked.write(0, &code), "");
    EXPECT_EQ(code, RTF_ERR_FILE);
    linked.element->format = 2;
    linked.element->source = 0x10; // linked but held in memory
    EXPECT_EQ(linked.write(0, &code), "");
    EXPECT_EQ(code, RTF_ERR_FILE);
}

} // namespace
