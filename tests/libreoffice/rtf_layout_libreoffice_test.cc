// LibreOffice places what our RTF holds where the PDF has it: a page converted to RTF, laid out
// by LibreOffice as PDF and rendered by pdftoppm, shows its picture and its text line at the
// places pdftoppm shows them in the original (the RTF page is 4/3 of the PDF page, so the
// original is rendered at 96 dpi and LibreOffice's page at 72).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "pdf_builder.h"
#include "platform/text_encoding.h"
#include "scoped_document.h"
#include "temp_dir.h"
#include "velquin.h"

using namespace testpdf;

namespace {

struct Raster {
    int width = 0, height = 0;
    std::string rgb;
    const unsigned char *at(int x, int y) const
    {
        return reinterpret_cast<const unsigned char *>(rgb.data()) + (size_t(y) * width + x) * 3;
    }
};

// pdftoppm's first page as raw RGB (a binary PPM).
Raster render(const std::string &pdf, int dpi, const std::string &outBase)
{
    Raster r;
    if (runCommand("pdftoppm -r " + std::to_string(dpi) + " -f 1 -l 1 -singlefile '" + pdf + "' '" + outBase + "'") != 0)
        return r;
    const std::string ppm = readFile(outBase + ".ppm");
    int maxval = 0, consumed = 0;
    if (std::sscanf(ppm.c_str(), "P6 %d %d %d%n", &r.width, &r.height, &maxval, &consumed) != 3)
        return r;
    r.rgb = ppm.substr(consumed + 1);
    return r;
}

struct Box {
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
    bool empty() const { return x1 < 0; }
};

// The bounding box of the pixels a predicate picks.
template<typename Pick>
Box boxOf(const Raster &r, Pick pick)
{
    Box b;
    for (int y = 0; y < r.height; ++y)
        for (int x = 0; x < r.width; ++x)
            if (pick(r.at(x, y))) {
                b.x0 = std::min(b.x0, x);
                b.y0 = std::min(b.y0, y);
                b.x1 = std::max(b.x1, x);
                b.y1 = std::max(b.y1, y);
            }
    return b;
}

bool isRed(const unsigned char *p)
{
    return p[0] > 200 && p[1] < 60 && p[2] < 60;
}

bool isDark(const unsigned char *p)
{
    return p[0] < 100 && p[1] < 100 && p[2] < 100;
}

} // namespace

TEST(RtfLayoutLibreOffice, PictureAndTextLandWhereThePdfHasThem)
{
    TempDir dir;
    PdfBuilder b;
    const int font = b.standardFont("Helvetica");
    std::string red;
    for (int i = 0; i < 32 * 16; ++i)
        red += std::string("\xFF\x00\x00", 3);
    const int image = b.jpegImage(32, 16, 3, encodeJpeg(32, 16, 3, red));
    PageContent p;
    p.resources = "/Font << /F1 " + std::to_string(font) + " 0 R >> /XObject << /Im " + std::to_string(image) + " 0 R >>";
    p.content = textLine("F1", 18, 72, 700, "Text above the red picture") + "q 216 0 0 108 144 400 cm /Im Do Q\n";
    b.addPage(p);
    const std::string pdf = dir.file("layout.pdf");
    b.write(pdf);

    ScopedDocument doc(OpenPDF(pdf.c_str(), nullptr));
    ASSERT_GT(doc, 0);
    const std::string rtf = dir.file("layout.rtf");
    ASSERT_EQ(PDF2RTFW(doc, "1", velquin::platform::utf8_to_utf16(rtf).c_str(), nullptr), 0);
    doc.reset();
    ASSERT_EQ(runCommand("cd '" + dir.path() + "' && HOME='" + dir.path() + "' soffice --headless -env:UserInstallation=file://" +
                         dir.path() + "/lo-profile --convert-to pdf --outdir '" + dir.path() + "/lo' '" + rtf + "' >/dev/null 2>&1"),
              0);

    const Raster original = render(pdf, 96, dir.file("original"));
    const Raster laidOut = render(dir.file("lo/layout.pdf"), 72, dir.file("laidout"));
    ASSERT_GT(original.width, 0);
    ASSERT_NEAR(laidOut.width, original.width, 1) << "the RTF page is 4/3 of the PDF page";
    ASSERT_NEAR(laidOut.height, original.height, 1);

    const Box want = boxOf(original, isRed), got = boxOf(laidOut, isRed);
    ASSERT_FALSE(got.empty()) << "the picture is missing";
    EXPECT_NEAR(got.x0, want.x0, 3);
    EXPECT_NEAR(got.y0, want.y0, 3);
    EXPECT_NEAR(got.x1, want.x1, 3);
    EXPECT_NEAR(got.y1, want.y1, 3);

    // The text line: LibreOffice draws it with a font of its own, so only its band is compared.
    const Box textWant = boxOf(original, isDark), textGot = boxOf(laidOut, isDark);
    ASSERT_FALSE(textGot.empty()) << "the text is missing";
    EXPECT_NEAR(textGot.x0, textWant.x0, 6);
    EXPECT_NEAR((textGot.y0 + textGot.y1) / 2, (textWant.y0 + textWant.y1) / 2, 12);
}
