// The text device: what each page writes, byte for byte, and how the device opens its file.
#include <PDFDoc.h>
#include <TextOutputDev.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/settings/engine_settings.h"
#include "engine/api/document_handle.h"
#include "engine/devices/text_output_dev.h"
#include "pdf_builder.h"
#include "platform/file_system.h"
#include "platform/text_encoding.h"
#include "scoped_document.h"
#include "temp_dir.h"
#include "text_fixtures.h"

namespace velquin {

namespace {

class TextDevice : public testing::Test {
protected:
    // Interprets every page of the PDF onto a text device writing to a fresh file; the file's bytes.
    std::string convert(const testpdf::PdfBuilder &pdf)
    {
        const std::string in = dir.file("in.pdf");
        EXPECT_TRUE(pdf.write(in));
        testpdf::ScopedDocument handle(OpenPDF(in.c_str(), nullptr));
        velquin::initGlobalParams(); // poppler is driven directly here, with the engine's settings
        EXPECT_GT(handle, 0);
        const std::string out = dir.file("out.txt");
        std::remove(out.c_str());
        {
            velquin::TextOutputDev device(out.c_str(), false, false, false);
            EXPECT_TRUE(device.isOk());
            PDFDoc *doc = documentFromHandle(handle);
            for (int page = 1; page <= doc->getNumPages(); ++page)
                doc->displayPage(&device, page, 72, 72, 0, false, true, false);
        }
        handle.reset();
        return testpdf::readFile(out);
    }

    std::string text(const testpdf::PdfBuilder &pdf) { return platform::utf16_to_utf8(testpdf::utf16LeUnits(convert(pdf))); }

    testpdf::TempDir dir;
};

// One page of Helvetica text; `lines` holds content-stream fragments.
testpdf::PdfBuilder helveticaPage(const std::string &content)
{
    testpdf::PdfBuilder pdf;
    const int font = pdf.standardFont("Helvetica");
    testpdf::PageContent page;
    page.resources = "/Font << /F1 " + std::to_string(font) + " 0 R >>";
    page.content = content;
    pdf.addPage(page);
    return pdf;
}

using testpdf::textLine;

// Per flow, the number of lines of each block, as poppler's own text model groups the page.
using Layout = std::vector<std::vector<int>>;

Layout popplerLayout(const std::string &pdfPath)
{
    testpdf::ScopedDocument handle(OpenPDF(pdfPath.c_str(), nullptr));
    velquin::initGlobalParams(); // poppler is driven directly here, with the engine's settings
    Layout layout;
    ::TextOutputDev device(nullptr, false, 0, false, false);
    documentFromHandle(handle)->displayPage(&device, 1, 72, 72, 0, false, true, false);
    for (const TextFlow *flow = device.getFlows(); flow; flow = flow->getNext()) {
        layout.emplace_back();
        for (const TextBlock *block = flow->getBlocks(); block; block = block->getNext())
            layout.back().push_back(block->getLineCount());
    }
    handle.reset();
    return layout;
}

TEST_F(TextDevice, UnitPictureOfTwoFlows)
{
    // A block of two lines, then a larger letter below it, which starts a flow of its own.
    const auto pdf =
        helveticaPage(textLine("F1", 12, 72, 700, "ab") + textLine("F1", 12, 72, 686, "cd") + textLine("F1", 24, 72, 600, "e"));
    const std::string bytes = convert(pdf);
    EXPECT_EQ(popplerLayout(dir.file("in.pdf")), (Layout{{2}, {1}}));
    const std::string expected("a\0b\0 \0c\0d\0\r\0\n\0\r\0\n\0e\0\r\0\n\0\r\0\n\0\r\0\n\0", 32);
    EXPECT_EQ(bytes, expected);
}

TEST_F(TextDevice, PageWithoutTextWritesOneLineEnd)
{
    testpdf::PdfBuilder pdf;
    pdf.addPage({});
    testpdf::PageContent drawing;
    drawing.content = "0 0 1 rg 72 72 200 200 re f\n";
    pdf.addPage(drawing);
    EXPECT_EQ(convert(pdf), std::string("\r\0\n\0\r\0\n\0", 8));
}

TEST_F(TextDevice, HyphenRule)
{
    // Two lines of one block, a paragraph gap, then a heading and a body paragraph.
    const auto pdf = helveticaPage(textLine("F1", 12, 72, 700, "a hyphen-") + textLine("F1", 12, 72, 686, "ated word con-") +
                                   textLine("F1", 12, 72, 650, "tinued here") + textLine("F1", 12, 72, 600, "the end-"));
    const std::string out = text(pdf);
    EXPECT_EQ(popplerLayout(dir.file("in.pdf")), (Layout{{2, 1}, {1}}));
    // Inside a block and across blocks the hyphen goes and the lines join; the last line of a
    // flow keeps it.
    EXPECT_EQ(out, "a hyphenated word continued here\r\n\r\nthe end-\r\n\r\n\r\n");
}

TEST_F(TextDevice, BlocksJoinBySpaceOnlyAtTheSameFontSize)
{
    const auto pdf = helveticaPage(textLine("F1", 18, 72, 700, "Heading") + textLine("F1", 12, 72, 680, "First paragraph") +
                                   textLine("F1", 12, 72, 640, "Second paragraph"));
    const std::string out = text(pdf);
    EXPECT_EQ(popplerLayout(dir.file("in.pdf")), (Layout{{1, 1, 1}}));
    EXPECT_EQ(out, "Heading\r\nFirst paragraph Second paragraph\r\n\r\n\r\n");
}

TEST_F(TextDevice, UnitsVerbatimAndSurrogatePairs)
{
    testpdf::PdfBuilder pdf;
    const testpdf::UnicodeFont font(pdf, U"\u03B1\u4E2D\U0001D400 x");
    testpdf::PageContent page;
    page.resources = font.resources();
    page.content = font.line(12, 72, 700, U"\u03B1\u4E2D\U0001D400 x") +
        // An actual text with a zero character: the zero is written, and what follows too.
        "/Span << /ActualText (A\\000B) >> BDC\n" + font.line(12, 72, 600, U"xx") + "EMC\n";
    pdf.addPage(page);
    const std::string bytes = convert(pdf);
    EXPECT_EQ(bytes,
              std::string("\xB1\x03\x2D\x4E\x35\xD8\x00\xDC \0x\0\r\0\n\0\r\0\n\0"
                          "A\0\0\0B\0\r\0\n\0\r\0\n\0\r\0\n\0",
                          38));
}

TEST(WriteUtf16LeUnits, LowByteFirst)
{
    testpdf::TempDir dir;
    std::FILE *file = std::fopen(dir.file("units").c_str(), "wb");
    ASSERT_TRUE(file);
    const char16_t units[] = {0x0041, 0x000D, 0x0000, 0x1234, 0xFFFE};
    writeUtf16LeUnits(file, units, 5);
    // Longer than the writer's buffer.
    const std::u16string many(5000, u'\u20AC');
    writeUtf16LeUnits(file, many.data(), static_cast<int>(many.size()));
    std::fclose(file);
    std::string expected("\x41\0\x0D\0\0\0\x34\x12\xFE\xFF", 10);
    for (int i = 0; i < 5000; ++i)
        expected += "\xAC\x20";
    EXPECT_EQ(testpdf::readFile(dir.file("units")), expected);
}

TEST(TextDeviceFile, OpensForAppending)
{
    testpdf::TempDir dir;
    const std::string path = dir.file("old.txt");
    ASSERT_TRUE(testpdf::writeFile(path, "old"));
    {
        velquin::TextOutputDev device(path.c_str(), false, false, false);
        EXPECT_TRUE(device.isOk());
    }
    EXPECT_EQ(testpdf::readFile(path), "old");

    // The wide name of a file that does not exist yet: created.
    const std::string utf8Name = dir.file("\xCE\xB1\xCF\x81\xF0\x9F\x93\x84.txt");
    {
        const std::u16string wide = platform::utf8_to_utf16(utf8Name);
        velquin::TextOutputDev device(wide.c_str(), false, false, false);
        EXPECT_TRUE(device.isOk());
    }
    EXPECT_TRUE(platform::path_exists(utf8Name));
}

TEST(TextDeviceFile, NotOkWhenTheFileCannotBeOpened)
{
    testpdf::TempDir dir;
    ASSERT_TRUE(testpdf::writeFile(dir.file("plain"), "x"));
    for (const std::string &path : {dir.path(), dir.file("missing/out.txt"), dir.file("plain/out.txt"), std::string()}) {
        velquin::TextOutputDev narrow(path.c_str(), false, false, false);
        EXPECT_FALSE(narrow.isOk()) << path;
        const std::u16string wide = platform::utf8_to_utf16(path);
        velquin::TextOutputDev wideDevice(wide.c_str(), false, false, false);
        EXPECT_FALSE(wideDevice.isOk()) << path;
    }
    EXPECT_EQ(testpdf::readFile(dir.file("plain")), "x");
}

TEST(TextDeviceFile, NoFileNameIsOkAndWritesNothing)
{
    velquin::TextOutputDev narrow(static_cast<const char *>(nullptr), false, false, false);
    EXPECT_TRUE(narrow.isOk());
    velquin::TextOutputDev wide(static_cast<const char16_t *>(nullptr), false, false, false);
    EXPECT_TRUE(wide.isOk());

    testpdf::TempDir dir;
    testpdf::PdfBuilder pdf;
    const int font = pdf.standardFont("Helvetica");
    testpdf::PageContent page;
    page.resources = "/Font << /F1 " + std::to_string(font) + " 0 R >>";
    page.content = textLine("F1", 12, 72, 700, "unseen");
    pdf.addPage(page);
    ASSERT_TRUE(pdf.write(dir.file("in.pdf")));
    const testpdf::ScopedDocument handle(OpenPDF(dir.file("in.pdf").c_str(), nullptr));
    velquin::initGlobalParams(); // poppler is driven directly here, with the engine's settings
    documentFromHandle(handle)->displayPage(&narrow, 1, 72, 72, 0, false, true, false);
}

TEST(TextDeviceFile, OnlyTheReadingOrderIsOffered)
{
    testpdf::TempDir dir;
    const std::string path = dir.file("never.txt");
    for (auto [physLayout, rawOrder] : {std::pair{true, false}, {false, true}, {true, true}}) {
        velquin::TextOutputDev device(path.c_str(), physLayout, rawOrder, false);
        EXPECT_FALSE(device.isOk());
    }
    EXPECT_FALSE(platform::path_exists(path));
}

} // namespace

} // namespace velquin
