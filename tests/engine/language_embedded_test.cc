// Chinese, Japanese and Korean documents whose CID fonts are embedded but whose text uses a
// predefined CMap and carries no ToUnicode map: decoding needs the CMap, the text needs the
// collection's CID-to-Unicode table. The command-line tool finds both in the system's
// poppler-data by default, so its text and pages equal what pdftotext and pdftoppm make of the
// same files; --no-rc shows that the default is what does it.
#include <gtest/gtest.h>

#include <poppler-config.h>
#include <poppler_private_export.h>

#include <fofi/FoFiTrueType.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "pdf_builder.h"
#include "platform/text_encoding.h"
#include "temp_dir.h"

using testpdf::TempDir;

namespace {

struct EmbeddedCase {
    const char *ordering;
    const char *cmap;
    const char *codes; // hex codes of the shown text in the CMap's encoding
    const char *text; // UTF-8
    const char *font; // a Debian font (scripts/install-deps.sh) that has the glyphs
};

const EmbeddedCase kCases[] = {
    {"Japan1", "90ms-RKSJ-H", "93FA967B8CEA", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E",
     "/usr/share/fonts/opentype/ipafont-mincho/ipam.ttf"}, // 日本語
    {"GB1", "UniGB-UCS2-H", "4E2D6587", "\xE4\xB8\xAD\xE6\x96\x87", "/usr/share/fonts/truetype/arphic/uming.ttc"}, // 中文
    {"Korea1", "UniKS-UCS2-H", "D55CAD6DC5B4", "\xED\x95\x9C\xEA\xB5\xAD\xEC\x96\xB4",
     "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc"}, // 한국어
};

void PrintTo(const EmbeddedCase &c, std::ostream *os)
{
    *os << c.cmap;
}

std::string readAll(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// CIDToGIDMap of the collection for a TrueType font: each CID's Unicode value (from
// poppler-data's table, line n for CID n) through the font's Unicode cmap.
std::string cidToGidMap(const std::string &ordering, const std::string &fontFile)
{
    const auto font = FoFiTrueType::load(fontFile.c_str());
    if (!font)
        return {};
    const int cmap = font->findCmap(3, 1);
    std::ifstream table("/usr/share/poppler/cidToUnicode/Adobe-" + ordering);
    std::string map;
    for (std::string line; std::getline(table, line);) {
        const unsigned long u = line.empty() ? 0 : std::stoul(line, nullptr, 16);
        const int gid = u && cmap >= 0 ? font->mapCodeToGID(cmap, static_cast<unsigned>(u)) : 0;
        map.push_back(static_cast<char>(gid >> 8));
        map.push_back(static_cast<char>(gid & 0xFF));
    }
    return map;
}

std::string embeddedDocument(const EmbeddedCase &c, const std::string &path)
{
    testpdf::PdfBuilder pdf;
    const std::string fontBytes = readAll(c.font);
    const std::string gids = cidToGidMap(c.ordering, c.font);
    if (fontBytes.empty() || gids.empty())
        return {};
    const int file = pdf.addStream("/Length1 " + std::to_string(fontBytes.size()), fontBytes);
    const int gidMap = pdf.addStream("", gids);
    const int descriptor = pdf.add(
        "<< /Type /FontDescriptor /FontName /VqEmbedded /Flags 4 /FontBBox [0 -200 1000 900] /ItalicAngle 0 /Ascent 880 /Descent -120 "
        "/CapHeight 700 /StemV 80 /FontFile2 " +
        std::to_string(file) + " 0 R >>");
    const int cidFont =
        pdf.add("<< /Type /Font /Subtype /CIDFontType2 /BaseFont /VqEmbedded /CIDSystemInfo << /Registry (Adobe) /Ordering (" +
                std::string(c.ordering) + ") /Supplement 2 >> /FontDescriptor " + std::to_string(descriptor) +
                " 0 R /DW 1000 /CIDToGIDMap " + std::to_string(gidMap) + " 0 R >>");
    const int font = pdf.add("<< /Type /Font /Subtype /Type0 /BaseFont /VqEmbedded /Encoding /" + std::string(c.cmap) +
                             " /DescendantFonts [" + std::to_string(cidFont) + " 0 R] >>");
    testpdf::PageContent page;
    page.mediaBox = "0 0 400 200";
    page.resources = "/Font << /F1 " + std::to_string(font) + " 0 R >>";
    page.content = "BT /F1 48 Tf 40 80 Td <" + std::string(c.codes) + "> Tj ET\n";
    pdf.addPage(page);
    return pdf.write(path) ? path : std::string();
}

std::set<std::string> wordsOf(const std::string &text)
{
    std::istringstream in(text);
    std::set<std::string> words;
    for (std::string w; in >> w;)
        words.insert(w);
    return words;
}

// The words `velquin txt` writes (UTF-16LE) and the words of pdftotext.
std::set<std::string> velquinWords(const std::string &pdf, const std::string &options)
{
    const std::string out = pdf + std::to_string(options.size()) + ".txt";
    EXPECT_EQ(testpdf::runCommand(VELQUIN_CLI " txt " + options + " '" + pdf + "' '" + out + "'"), 0);
    const std::string bytes = readAll(out);
    std::u16string units;
    for (size_t i = 2; i + 1 < bytes.size(); i += 2) // after the byte-order mark
        units.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) | static_cast<unsigned char>(bytes[i + 1]) << 8));
    return wordsOf(velquin::platform::utf16_to_utf8(units));
}

std::set<std::string> pdftotextWords(const std::string &pdf)
{
    std::string text;
    EXPECT_EQ(testpdf::runCommand("pdftotext -enc UTF-8 '" + pdf + "' -", &text), 0);
    return wordsOf(text);
}

// RGB samples of a PNG file, as ImageMagick decodes it.
std::string rgbOf(const std::string &png)
{
    std::string rgb;
    EXPECT_EQ(testpdf::runCommand("convert '" + png + "' -depth 8 rgb:-", &rgb), 0) << png;
    return rgb;
}

std::string velquinPage(const std::string &pdf, const std::string &options)
{
    const TempDir out;
    EXPECT_EQ(testpdf::runCommand(VELQUIN_CLI " png --dpi 72 " + options + " '" + pdf + "' '" + out.path() + "' >/dev/null"), 0);
    return rgbOf(out.path() + "/0001.png");
}

std::string pdftoppmPage(const std::string &pdf)
{
    EXPECT_EQ(testpdf::runCommand("pdftoppm -png -r 72 -singlefile '" + pdf + "' '" + pdf + "-ref'"), 0);
    return rgbOf(pdf + "-ref.png");
}

bool inked(const std::string &rgb)
{
    return rgb.find_first_not_of('\xFF') != std::string::npos;
}

// One document per language (each embeds a large Debian font, so they run in parallel).
class EmbeddedCjkFonts : public testing::TestWithParam<EmbeddedCase> { };

TEST_P(EmbeddedCjkFonts, TextAndPagesEqualThePeersByDefault)
{
    const EmbeddedCase &c = GetParam();
    const TempDir work;
    const std::string pdf = embeddedDocument(c, work.path() + "/" + c.ordering + ".pdf");
    ASSERT_FALSE(pdf.empty());

    const std::set<std::string> words = pdftotextWords(pdf);
    EXPECT_EQ(words, std::set<std::string>{c.text});
    EXPECT_EQ(velquinWords(pdf, ""), words);
    EXPECT_EQ(velquinWords(pdf, "--no-rc").count(c.text), 0u);

    const std::string reference = pdftoppmPage(pdf);
    ASSERT_TRUE(inked(reference));
    EXPECT_TRUE(velquinPage(pdf, "") == reference);
    EXPECT_FALSE(inked(velquinPage(pdf, "--no-rc")));
}

INSTANTIATE_TEST_SUITE_P(Languages, EmbeddedCjkFonts, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<EmbeddedCase> &info) { return std::string(info.param.ordering); });

} // namespace
