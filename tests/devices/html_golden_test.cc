// Both HTML devices on one small document, byte for byte against the golden files beside this
// test, and the image files they write checked with the image peers (ImageMagick, pdfimages).
//
// To review a deliberate change: VELQUIN_UPDATE_GOLDEN=1 build/bin/test_devices rewrites the
// golden files; look at `git diff tests/devices/golden` before committing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "pdf_builder.h"
#include "scoped_document.h"
#include "temp_dir.h"
#include "velquin.h"

using namespace testpdf;

namespace {

const std::string kGoldenDir = std::string(VELQUIN_SOURCE_DIR) + "/tests/devices/golden/html/";

constexpr int kJpegWidth = 24, kJpegHeight = 16;

// The JPEG data of the fixture's DCT image.
const std::string &fixtureJpeg()
{
    static const std::string jpeg = encodeJpeg(kJpegWidth, kJpegHeight, 3, gradientSamples(kJpegWidth, kJpegHeight, 3));
    return jpeg;
}

// Page 1: text in three styles and colours, two lines of one paragraph, a short last line.
// Page 2: one DCT image upright, flipped and sheared; an inline RGB image whose data holds
// "EI"; a degenerate inline image; an image mask drawn in green; a 1-bit grey image with Decode [1 0];
// a grey image; an image too small to keep; text after all of them.
// Page 3: nothing.
std::string fixturePdf()
{
    PdfBuilder pdf;
    const int helvetica = pdf.standardFont("Helvetica");
    // Bold and italic come from the font descriptor's flags.
    const auto described = [&](const std::string &name, int flags) {
        const int descriptor = pdf.add("<< /Type /FontDescriptor /FontName /" + name + " /Flags " + std::to_string(flags) +
                                       " /FontBBox [0 -200 1000 900] /ItalicAngle 0 /Ascent 718 /Descent -207"
                                       " /CapHeight 718 /StemV 80 >>");
        return pdf.add("<< /Type /Font /Subtype /Type1 /BaseFont /" + name + " /FontDescriptor " + std::to_string(descriptor) +
                       " 0 R /Encoding /WinAnsiEncoding >>");
    };
    const int bold = described("Helvetica-Bold", 32 + (1 << 18));
    const int italic = described("Times-Italic", 32 + 64);
    const int boldItalic = described("Helvetica-BoldOblique", 32 + 64 + (1 << 18));
    const std::string fonts = "/Font << /F1 " + std::to_string(helvetica) + " 0 R /F2 " + std::to_string(bold) + " 0 R /F3 " +
        std::to_string(italic) + " 0 R /F4 " + std::to_string(boldItalic) + " 0 R >>";
    PageContent text;
    text.resources = fonts;
    text.content = "BT /F1 12 Tf 72 720 Td (Plain a<b & c>d, \"quoted\") Tj ET\n"
                   "BT /F2 12 Tf 0 0 1 rg 72 700 Td (Bold blue) Tj ET\n"
                   "BT /F3 12 Tf 0.0392 0 0 rg 300 700 Td (Italic dark red) Tj ET\n"
                   "BT /F4 12 Tf 0 0 0 rg 72 680 Td (Bold italic) Tj ET\n"
                   "BT /F1 10 Tf 72 660 Td (A full line of the paragraph that runs on) Tj ET\n"
                   "BT /F1 10 Tf 72 645 Td (and a short end.) Tj ET\n"
                   "BT /F1 10 Tf 72 600 Td (Next paragraph.) Tj ET\n";
    pdf.addPage(text);

    const int jpeg = pdf.jpegImage(kJpegWidth, kJpegHeight, 3, fixtureJpeg());
    const int mask = pdf.addStream("/Type /XObject /Subtype /Image /Width 16 /Height 4 /ImageMask true /BitsPerComponent 1",
                                   std::string("\xF0\x0F\x0F\xF0\xAA\x55\x00\xFF", 8));
    const int oneBit =
        pdf.addStream("/Type /XObject /Subtype /Image /Width 8 /Height 2 /ColorSpace /DeviceGray /BitsPerComponent 1 /Decode [1 0]",
                      std::string("\x0F\xF0", 2));
    const int grey = pdf.rawImage(2, 2, 1, std::string("\x00\x40\x80\xFF", 4));
    std::string inlineRgb = "EI EI EI EI ";
    inlineRgb += std::string(48 - inlineRgb.size(), '\x7F');
    PageContent images;
    images.resources = fonts + " /XObject << /Im1 " + std::to_string(jpeg) + " 0 R /Mk " + std::to_string(mask) + " 0 R /Ob " +
        std::to_string(oneBit) + " 0 R /Gr " + std::to_string(grey) + " 0 R >>";
    images.content = "BT /F1 12 Tf 72 740 Td (Images) Tj ET\n"
                     "q 90 0 0 60 72 600 cm /Im1 Do Q\n"
                     "q 90 0 0 -60 200 660 cm /Im1 Do Q\n"
                     "q 90 30 30 60 320 600 cm /Im1 Do Q\n"
                     "q 30 0 0 30 72 500 cm BI /W 4 /H 4 /CS /RGB /BPC 8 ID " +
        inlineRgb +
        " EI Q\n"
        "q 0.0001 0 0 0.001 10 10 cm BI /W 4 /H 4 /CS /RGB /BPC 8 ID " +
        inlineRgb +
        " EI Q\n"
        "0 0.5 0 rg q 48 0 0 12 150 500 cm /Mk Do Q\n"
        "q 24 0 0 6 250 500 cm /Ob Do Q\n"
        "q 15 0 0 15 300 500 cm /Gr Do Q\n"
        "q 2.25 0 0 2.25 350 500 cm /Gr Do Q\n"
        "BT /F1 12 Tf 0 0 0 rg 72 400 Td (After the images) Tj ET\n";
    pdf.addPage(images);

    pdf.addPage(PageContent());
    return pdf.build();
}

class HtmlGolden : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(writeFile(dir.file("in.pdf"), fixturePdf()));
        doc.reset(OpenPDF(dir.file("in.pdf").c_str(), nullptr));
        ASSERT_GT(doc, 0);
    }

    // Compares a written file with its golden file (or rewrites the golden on request).
    void expectGolden(const std::string &written, const std::string &golden)
    {
        const std::string bytes = readFile(written);
        ASSERT_FALSE(bytes.empty()) << written;
        if (std::getenv("VELQUIN_UPDATE_GOLDEN")) {
            writeFile(kGoldenDir + golden, bytes);
            return;
        }
        EXPECT_EQ(bytes, readFile(kGoldenDir + golden)) << golden;
    }

    TempDir dir;
    ScopedDocument doc;
};

TEST_F(HtmlGolden, FlowingPages)
{
    ASSERT_EQ(PDF2HTM(doc, "1-3", dir.file("out/book.html").c_str(), 1, 0, nullptr), -1); // no folder "out"
    ASSERT_EQ(PDF2HTM(doc, "1-3", dir.file("book.html").c_str(), 1, 0, nullptr), 0);
    for (const char *page : {"0001", "0002", "0003"})
        expectGolden(dir.file(std::string("book") + page + ".html"), std::string("flow") + page + ".html");
    EXPECT_FALSE(readFile(dir.file("book.html")).size()); // the flowing layout never writes the named file
}

TEST_F(HtmlGolden, PositionedSingleFile)
{
    ASSERT_EQ(PDF2HTM(doc, "1-3", dir.file("book.html").c_str(), 0, 0, nullptr), 0);
    expectGolden(dir.file("book.html"), "positioned.html");
    EXPECT_FALSE(readFile(dir.file("book0001.html")).size());
}

TEST_F(HtmlGolden, PositionedPerPage)
{
    ASSERT_EQ(PDF2HTM(doc, "3,1", dir.file("book.html").c_str(), 0, 1, nullptr), 0);
    expectGolden(dir.file("book0001.html"), "positioned0001.html");
    expectGolden(dir.file("book0003.html"), "flow0003.html"); // an empty page: header and footer only
    EXPECT_FALSE(readFile(dir.file("book.html")).size());
}

// What ImageMagick reads: "width height" and the colour of one pixel.
std::string identify(const std::string &path)
{
    std::string out;
    if (runCommand("identify -format '%w %h' '" + path + "' 2>/dev/null", &out) != 0)
        return "unreadable";
    return out;
}

std::string pixel(const std::string &path, int x, int y)
{
    std::string out;
    runCommand("convert '" + path + "' -crop 1x1+" + std::to_string(x) + "+" + std::to_string(y) +
                   " -depth 8 -format '%[fx:int(255*r)] %[fx:int(255*g)] %[fx:int(255*b)]' info: 2>/dev/null",
               &out);
    return out;
}

int channel(const std::string &rgb, int index)
{
    int v[3] = {-1, -1, -1};
    std::sscanf(rgb.c_str(), "%d %d %d", &v[0], &v[1], &v[2]);
    return v[index];
}

TEST_F(HtmlGolden, ImageFilesDecodeAndKeepThePdfsJpegBytes)
{
    ASSERT_EQ(PDF2HTM(doc, "2", dir.file("book.html").c_str(), 1, 0, nullptr), 0);
    const std::string images = dir.file("Images/");
    // Upright: the PDF's own bytes, the same as pdfimages -j extracts.
    EXPECT_EQ(readFile(images + "$PDF1.JPG"), fixtureJpeg());
    ASSERT_EQ(runCommand("pdfimages -f 2 -l 2 -j '" + dir.file("in.pdf") + "' '" + dir.file("pi") + "'"), 0);
    EXPECT_EQ(readFile(images + "$PDF1.JPG"), readFile(dir.file("pi-000.jpg")));

    // Flipped: a re-encoded JPEG of the same size, the picture upside down as on the page.
    const std::string flipped = images + "$PDF2.JPG";
    EXPECT_NE(readFile(flipped), fixtureJpeg());
    EXPECT_EQ(identify(flipped), "24 16");
    const std::string upright = images + "$PDF1.JPG";
    // Green grows downward in the picture: flipped, the top row is the greenest.
    EXPECT_GT(channel(pixel(flipped, 0, 0), 1), channel(pixel(upright, 0, 0), 1) + 100);
    // Sheared but neither turned nor mirrored on the page: the PDF's bytes.
    EXPECT_EQ(readFile(images + "$PDF3.JPG"), fixtureJpeg());

    // The inline image, the mask, the 1-bit and the grey image as BMPs ImageMagick reads.
    EXPECT_EQ(identify(images + "$PDF4.BMP"), "4 4");
    EXPECT_EQ(pixel(images + "$PDF4.BMP", 3, 3), "127 127 127");
    EXPECT_EQ(identify(images + "$PDF5.BMP"), "16 4");
    EXPECT_EQ(pixel(images + "$PDF5.BMP", 0, 0), "255 255 255"); // mask bit 1 with Decode [0 1]: paper
    EXPECT_EQ(pixel(images + "$PDF5.BMP", 4, 0), "0 128 0"); // bit 0: the fill colour
    EXPECT_EQ(identify(images + "$PDF6.BMP"), "8 2");
    EXPECT_EQ(pixel(images + "$PDF6.BMP", 0, 0), "0 0 0"); // the Decode array is not applied
    EXPECT_EQ(identify(images + "$PDF7.BMP"), "2 2");
    EXPECT_EQ(pixel(images + "$PDF7.BMP", 1, 0), "64 64 64");
    EXPECT_EQ(identify(images + "$PDF8.BMP"), "unreadable"); // the small image got no file
}

} // namespace
