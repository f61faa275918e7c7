// Chinese, Japanese and Korean documents whose CID fonts are not embedded and use predefined
// CMaps: with the language-support folder their text comes out right and their glyphs are
// drawn; without it, the same documents give no such text and no glyphs. So the engine's
// registration, not some default of poppler's, does the work.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "language_fixture.h"
#include "temp_dir.h"
#include "pdf_builder.h"
#include "platform/text_encoding.h"
#include "velquin.h"

using ::testing::HasSubstr;
using ::testing::Not;

using testpdf::TempDir;

namespace {

struct CjkCase {
    const char *ordering; // of the Adobe collection
    const char *cmap;
    const char *codes; // hex codes of the shown text in that CMap's encoding
    const char *text; // the text in UTF-8
};

const CjkCase kCases[] = {
    {"GB1", "UniGB-UCS2-H", "4E2D6587", "\xE4\xB8\xAD\xE6\x96\x87"}, // 中文
    {"GB1", "GBK-EUC-H", "D6D0CEC4", "\xE4\xB8\xAD\xE6\x96\x87"}, // 中文 in GBK
    {"CNS1", "ETen-B5-H", "A4A4A4E5", "\xE4\xB8\xAD\xE6\x96\x87"}, // 中文 in Big5
    {"Japan1", "90ms-RKSJ-H", "93FA967B8CEA", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E"}, // 日本語 in Shift-JIS
    {"Korea1", "UniKS-UCS2-H", "D55CAD6DC5B4", "\xED\x95\x9C\xEA\xB5\xAD\xEC\x96\xB4"}, // 한국어
};

// One page showing the codes at 48 points in a Type 0 font whose CID font is not embedded.
// `toUnicode`, when given, is the body of a ToUnicode CMap stream.
testpdf::PdfBuilder cjkDocument(const std::string &ordering, const std::string &cmap, const std::string &codes,
                                const std::string &toUnicode = {})
{
    testpdf::PdfBuilder pdf;
    const int descriptor = pdf.add("<< /Type /FontDescriptor /FontName /VqCjk-Regular /Flags 6 /FontBBox [0 -200 1000 900] /ItalicAngle 0 "
                                   "/Ascent 880 /Descent -120 /CapHeight 700 /StemV 80 >>");
    const int cidFont =
        pdf.add("<< /Type /Font /Subtype /CIDFontType0 /BaseFont /VqCjk-Regular /CIDSystemInfo << /Registry (Adobe) /Ordering (" +
                ordering + ") /Supplement 2 >> /FontDescriptor " + std::to_string(descriptor) + " 0 R /DW 1000 >>");
    std::string type0 = "<< /Type /Font /Subtype /Type0 /BaseFont /VqCjk-Regular /Encoding /" + cmap + " /DescendantFonts [" +
        std::to_string(cidFont) + " 0 R]";
    if (!toUnicode.empty())
        type0 += " /ToUnicode " + std::to_string(pdf.addStream("", toUnicode)) + " 0 R";
    const int font = pdf.add(type0 + " >>");
    testpdf::PageContent page;
    page.mediaBox = "0 0 400 200";
    page.resources = "/Font << /F1 " + std::to_string(font) + " 0 R >>";
    page.content = "BT /F1 48 Tf 40 80 Td <" + codes + "> Tj ET\n";
    pdf.addPage(page);
    return pdf;
}

// The language-support folder and the fonts folder, made once for the suite.
class CjkDocuments : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        data = new TempDir;
        ASSERT_TRUE(languagefix::makeRcFolder(data->path()));
        ASSERT_TRUE(languagefix::makeFontsFolder(data->path() + "/fonts"));
    }
    static void TearDownTestSuite()
    {
        delete data;
        data = nullptr;
    }
    static std::string fonts() { return data->path() + "/fonts"; }

    std::string write(const testpdf::PdfBuilder &pdf, const std::string &name)
    {
        const std::string path = work.path() + "/" + name;
        EXPECT_TRUE(pdf.write(path));
        return path;
    }

    // The text `velquin txt` writes for the document, in UTF-8; with rc, through --rc.
    std::string exportedText(const std::string &pdf, bool rc)
    {
        const std::string out = pdf + ".txt";
        const std::string command = "VELQUIN_FONTS_DIR='" + fonts() + "' " VELQUIN_CLI " txt " +
            (rc ? "--rc '" + data->path() + "' " : std::string("--no-rc ")) + "'" + pdf + "' '" + out + "'";
        EXPECT_TRUE(testpdf::runCommand(command) == 0) << command;
        const std::string bytes = testpdf::readFile(out);
        std::u16string units;
        for (size_t i = 0; i + 1 < bytes.size(); i += 2)
            units.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) | static_cast<unsigned char>(bytes[i + 1]) << 8));
        return velquin::platform::utf16_to_utf8(units);
    }

    // Page 1 as `velquin png` draws it at 72 dpi, as 8-bit grey samples that ImageMagick
    // decodes from the PNG file.
    std::string renderedPage(const std::string &pdf, const std::string &fontsFolder, bool rc)
    {
        const TempDir out;
        const std::string command = "VELQUIN_FONTS_DIR='" + fontsFolder + "' " VELQUIN_CLI " png --dpi 72 " +
            (rc ? "--rc '" + data->path() + "' " : std::string("--no-rc ")) + "'" + pdf + "' '" + out.path() + "' >/dev/null";
        EXPECT_EQ(testpdf::runCommand(command), 0) << command;
        std::string grey;
        EXPECT_EQ(testpdf::runCommand("convert '" + out.path() + "/0001.png' -colorspace gray -depth 8 gray:-", &grey), 0);
        return grey;
    }

    static int inkedPixels(const std::string &grey)
    {
        return static_cast<int>(std::count_if(grey.begin(), grey.end(), [](char v) { return static_cast<unsigned char>(v) < 128; }));
    }

    static TempDir *data;
    TempDir work;
};

TempDir *CjkDocuments::data = nullptr;

TEST_F(CjkDocuments, TextComesOutWithTheLanguageSupportFolderOnly)
{
    for (const CjkCase &c : kCases) {
        const std::string pdf = write(cjkDocument(c.ordering, c.cmap, c.codes), std::string(c.cmap) + ".pdf");
        EXPECT_THAT(exportedText(pdf, true), HasSubstr(c.text)) << c.cmap;
        EXPECT_THAT(exportedText(pdf, false), Not(HasSubstr(c.text))) << c.cmap;
    }
}

// The CIDs of a text in a collection, from poppler-data's table (line n holds CID n's code).
std::string cidsOf(const std::string &collection, const std::u32string &text)
{
    std::ifstream table("/usr/share/poppler/cidToUnicode/" + collection);
    std::vector<unsigned long> codes;
    for (std::string line; std::getline(table, line);)
        codes.push_back(std::stoul(line, nullptr, 16));
    std::string hex;
    for (const char32_t u : text) {
        for (size_t cid = 0; cid < codes.size(); ++cid) {
            if (codes[cid] == u) {
                char four[24];
                std::snprintf(four, sizeof four, "%04zX", cid);
                hex += four;
                break;
            }
        }
    }
    return hex;
}

TEST_F(CjkDocuments, AToUnicodeCMapFindsTheOneItUsesInTheToUnicodeFolders)
{
    const std::string cids = cidsOf("Adobe-Japan1", U"\u65E5\u672C\u8A9E");
    ASSERT_EQ(cids.size(), 12u);
    const std::string toUnicode =
        "/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n/Adobe-Japan1-UCS2 usecmap\n"
        "/CMapName /VqProbe-UCS2 def /CMapType 2 def\nendcmap CMapName currentdict /CMap defineresource pop end end\n";
    // Identity-H needs no CMap file: only the ToUnicode CMap's usecmap needs the folder.
    const std::string pdf = write(cjkDocument("Japan1", "Identity-H", cids, toUnicode), "tounicode.pdf");
    const std::string text = "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E";
    EXPECT_THAT(exportedText(pdf, true), HasSubstr(text));
    EXPECT_THAT(exportedText(pdf, false), Not(HasSubstr(text)));
}

TEST_F(CjkDocuments, GlyphsAreDrawnWithTheLanguageSupportFolderOnly)
{
    for (const CjkCase &c : kCases) {
        const std::string pdf = write(cjkDocument(c.ordering, c.cmap, c.codes), std::string(c.cmap) + ".pdf");
        EXPECT_GT(inkedPixels(renderedPage(pdf, fonts(), true)), 200) << c.cmap; // two or three 48-point characters
        EXPECT_EQ(inkedPixels(renderedPage(pdf, fonts(), false)), 0) << c.cmap;
    }
}

TEST_F(CjkDocuments, TheCollectionsRegisteredFontIsTheOneThatDraws)
{
    // Another file under simsun.ttc draws the Adobe-GB1 document differently: the registered
    // file is the one used, not a font that fontconfig would pick.
    const std::string pdf = write(cjkDocument("GB1", "UniGB-UCS2-H", "4E2D6587"), "gb.pdf");
    TempDir other;
    ASSERT_EQ(testpdf::runCommand("ln -s /usr/share/fonts/truetype/wqy/wqy-zenhei.ttc '" + other.path() + "/simsun.ttc'"), 0);
    const std::string ming = renderedPage(pdf, fonts(), true);
    const std::string hei = renderedPage(pdf, other.path(), true);
    EXPECT_GT(inkedPixels(ming), 200);
    EXPECT_GT(inkedPixels(hei), 200);
    EXPECT_NE(ming, hei);

    // With no file under the registered name, the fonts the system finds (fontconfig, which has
    // the CJK fonts that scripts/install-deps.sh installs) draw the text.
    const TempDir empty;
    EXPECT_GT(inkedPixels(renderedPage(pdf, empty.path(), true)), 200);
}

} // namespace
