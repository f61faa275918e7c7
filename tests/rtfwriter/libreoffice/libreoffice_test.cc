// LibreOffice Writer reads back what the writer wrote: the text of Unicode and byte runs,
// frames, a table with merged cells, and the pictures (JPEG and BMP as a metafile).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "../rtf_test_support.h"
#include "pdf_builder.h"
#include "temp_dir.h"

using ::testing::HasSubstr;

namespace {

// Builds a 4 x 2 BMP of 24 bits per pixel in memory. The 14-byte file header and the 40-byte
// information header put the pixels at offset 54, and the file is 54 + 24 bytes. Each row holds 4
// pixels of 3 bytes, which is 12 bytes and a multiple of 4, so the rows need no padding.
std::string bmp_4x2()
{
    // Writes the lowest n bytes of v, lowest byte first; for example le(78, 4) gives the bytes
    // 0x4E, 0, 0, 0.
    auto le = [](unsigned v, int n) {
        std::string s;
        for (int i = 0; i < n; ++i)
            s += static_cast<char>((v >> (8 * i)) & 0xFF);
        return s;
    };
    std::string pixels;
    // The rows follow each other, and each pixel has three bytes whose first two change with the
    // column and the row, so the picture is not one flat colour.
    for (int row = 0; row < 2; ++row)
        for (int x = 0; x < 4; ++x)
            pixels += std::string{static_cast<char>(x * 60), static_cast<char>(row * 200), '\x80'};
    std::string file = "BM" + le(54 + 24, 4) + le(0, 4) + le(54, 4);
    // The information header gives a width of 4, a height of 2, one plane, 24 bits per pixel and
    // an image size of 24 bytes, matching the pixel string that follows.
    file += le(40, 4) + le(4, 4) + le(2, 4) + le(1, 2) + le(24, 2) + le(0, 4) + le(24, 4) + le(2835, 4) + le(2835, 4) + le(0, 4) + le(0, 4);
    return file + pixels;
}

// A Unicode run of the UTF-8 text's code points (all in the basic plane).
RtfRun *unicode_run(const std::string &utf8)
{
    // Decodes UTF-8 by its lead byte: below 0x80 is one byte, below 0xE0 is two, and anything else
    // is three. For "ü" (C3 BC) the code starts at 0x03 and becomes 0x03 << 6 | 0x3C = 0xFC; for
    // "文" (E6 96 87) it becomes 0x6, then 0x196, then 0x6587.
    std::vector<int> codes;
    for (size_t i = 0; i < utf8.size();) {
        unsigned char b = static_cast<unsigned char>(utf8[i]);
        int length = b < 0x80 ? 1 : b < 0xE0 ? 2 : 3;
        int code = length == 1 ? b : length == 2 ? b & 0x1F : b & 0x0F;
        for (int k = 1; k < length; ++k)
            code = code << 6 | (utf8[i + k] & 0x3F);
        codes.push_back(code);
        i += length;
    }
    return rtftest::run_of(codes);
}

// Gives each cell a distinct provisional row and column from the static counter, so the table's
// duplicate check accepts it; normalisation later works out the real row and column from the
// coordinates.
RtfCell *cell(RtfElement *table, unsigned x, unsigned y, unsigned w, unsigned h, const std::string &text)
{
    RtfCell *c = rtf_cell_new();
    static uint16_t serial = 1;
    c->row = c->column = serial++;
    c->x = static_cast<uint16_t>(x);
    c->y = static_cast<uint16_t>(y);
    c->width = static_cast<uint16_t>(w);
    c->height = static_cast<uint16_t>(h);
    rtf_cell_add_run(c, rtftest::text_run(text));
    rtf_table_add_cell(table, c);
    return c;
}

// The picture's data points into the caller's path string, and releasing an element leaves its
// data alone, so the string must outlive the document. The JPEG (format 1) sits at y 400 and the
// other picture at y 500, so the two do not overlap.
RtfElement *picture(int format, std::string &path)
{
    RtfElement *p = rtf_element_new(RTF_PICTURE);
    p->format = format;
    p->x = 300;
    p->y = format == 1 ? 400 : 500;
    p->width = 60;
    p->height = 40;
    p->data = reinterpret_cast<uint8_t *>(path.data());
    return p;
}

class LibreOfficeReadsOurRtf : public ::testing::Test {
protected:
    // The directory is declared before the two paths because members are initialised in
    // declaration order, and both paths are built with dir.file.
    testpdf::TempDir dir;
    std::string jpegPath = dir.file("p.jpg");
    std::string bmpPath = dir.file("p.bmp");

    // Writes a model like the engine's (frames on an absolute-frames page) plus a table page.
    std::string write()
    {
        // The picture files are written before the document, since a picture held by path is read
        // from its file when the RTF is written.
        EXPECT_TRUE(testpdf::writeFile(jpegPath, testpdf::encodeJpeg(16, 8, 3, testpdf::gradientSamples(16, 8, 3))));
        EXPECT_TRUE(testpdf::writeFile(bmpPath, bmp_4x2()));
        // Frames (as the engine writes them) with the pictures on page 1; the same kinds of runs as
        // one-cell tables on page 2, which plain-text export includes (it leaves frames out).
        RtfElement *frame = rtftest::block_at(72, 72, 300, 40, {unicode_run("Fr\u00fche \u6587\u5b57"), unicode_run("FrameLine")});
        RtfElement *bytesFrame = rtftest::block_at(72, 150, 300, 20, {rtftest::text_run("Frame {bytes} C:\\x", 0)});
        RtfPage *first =
            rtftest::page_of(612, 792, rtftest::kDevicePageFlags, {frame, bytesFrame, picture(1, jpegPath), picture(4, bmpPath)});
        RtfElement *cellBlock =
            rtftest::block_at(72, 72, 300, 40, {unicode_run("Gr\u00fc\u00dfe \u4e2d\u6587"), unicode_run("SecondLine")});
        RtfElement *bytesBlock = rtftest::block_at(72, 150, 300, 20, {rtftest::text_run("Braces {kept} and C:\\path", 0)});
        RtfPage *cells = rtftest::page_of(612, 792, 2, {cellBlock, bytesBlock});

        // The cells give row lines at 300, 320, 340 and 360 and column lines at 72, 172 and 272.
        // "MergedAcross" runs from 72 to 272, which is two columns, and "TallCell" runs from 320
        // to 360, which is two rows.
        RtfElement *table = rtf_element_new(RTF_TABLE);
        cell(table, 72, 300, 200, 20, "MergedAcross"); // spans both columns below
        cell(table, 72, 320, 100, 40, "TallCell"); // spans two rows
        cell(table, 172, 320, 100, 20, "RightTop");
        cell(table, 172, 340, 100, 20, "RightBottom");
        RtfPage *tablePage = rtftest::page_of(612, 792, rtftest::kDevicePageFlags, {table});
        RtfDocument *document = rtftest::document_of({first, cells, tablePage});
        std::string rtf = rtftest::write_document(document);
        rtf_document_free(document);
        EXPECT_TRUE(rtftest::balanced(rtf));
        // The returned path is named doc.rtf because convert() looks for its output as "doc." plus
        // the extension, and soffice names its output after the input's base name.
        EXPECT_TRUE(testpdf::writeFile(dir.file("doc.rtf"), rtf));
        return dir.file("doc.rtf");
    }

    std::string convert(const std::string &rtf, const std::string &format)
    {
        // HOME and the user installation both point into the temporary directory, so LibreOffice
        // starts with a fresh profile there. Every path is wrapped in single quotes, so no path
        // may contain a single quote.
        std::string command = "cd '" + dir.path() + "' && HOME='" + dir.path() +
            "' soffice --headless --norestore -env:UserInstallation=file://" + dir.path() + "/profile --convert-to '" + format +
            "' --outdir '" + dir.path() + "' '" + rtf + "' >/dev/null 2>&1";
        EXPECT_EQ(testpdf::runCommand(command), 0) << command;
        // Keeps only the part before the first colon: "txt:Text (encoded):UTF8" gives "txt". For
        // "odt", find returns npos and substr keeps the whole string.
        std::string extension = format.substr(0, format.find(':'));
        return dir.file("doc." + extension);
    }
};

TEST_F(LibreOfficeReadsOurRtf, Text)
{
    // Only the page-2 texts and the table texts are checked here.
    std::string text = testpdf::readFile(convert(write(), "txt:Text (encoded):UTF8"));
    for (const char *expected :
         {"Grüße 中文", "SecondLine", "Braces {kept} and C:\\path", "MergedAcross", "TallCell", "RightTop", "RightBottom"})
        EXPECT_THAT(text, HasSubstr(expected)) << expected << "\n" << text;
}

TEST_F(LibreOfficeReadsOurRtf, PicturesAndMergedCells)
{
    std::string odt = convert(write(), "odt");
    std::string listing;
    // The script prints the archive's entry names and then content.xml, so the counts below see
    // both the embedded picture entries and the document's XML.
    ASSERT_EQ(testpdf::runCommand("python3 -c \"import sys,zipfile; z=zipfile.ZipFile(sys.argv[1]); "
                                  "print('\\n'.join(z.namelist())); print(z.read('content.xml').decode())\" '" +
                                      odt + "'",
                                  &listing),
              0);
    // Exactly one picture of each kind is expected; the BMP arrives as a Windows metafile.
    EXPECT_EQ(rtftest::count(listing, "draw:mime-type=\"image/jpeg\""), 1) << listing;
    EXPECT_EQ(rtftest::count(listing, "draw:mime-type=\"image/x-wmf\""), 1) << listing;
    for (const char *text : {"Frühe 文字", "FrameLine", "Frame {bytes} C:\\x"})
        EXPECT_THAT(listing, HasSubstr(text)) << text;
    // The two text boxes are the two frames of page 1.
    EXPECT_EQ(rtftest::count(listing, "<draw:text-box"), 2);
    // The two span attributes come from "MergedAcross" and "TallCell".
    EXPECT_THAT(listing, HasSubstr("table:number-columns-spanned=\"2\""));
    EXPECT_THAT(listing, HasSubstr("table:number-rows-spanned=\"2\""));
}

} // namespace
