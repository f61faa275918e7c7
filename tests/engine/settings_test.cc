// The settings object, first-use set-up and the named CJK fonts.
#include <gtest/gtest.h>

#include <iconv.h>

#include <GlobalParams.h>
#include <PDFDoc.h>
#include <SplashOutputDev.h>
#include <goo/GooString.h>
#include <splash/SplashBitmap.h>

#include <iterator>
#include <memory>
#include <string>

#include "engine/settings/engine_settings.h"
#include "pdf_builder.h"
#include "temp_dir.h"

namespace velquin {
using namespace testpdf;

namespace {

const char *kFontsSource = "/usr/share/fonts/truetype/dejavu/";

// A page that shows glyphs 36..43 of a non-embedded TrueType CID font named `name`.
std::string cidFontPdf(const TempDir &dir, const std::string &pdfName)
{
    PdfBuilder b;
    const int descriptor =
        b.add("<< /Type /FontDescriptor /FontName /" + pdfName +
              " /Flags 4 /FontBBox [0 -200 1000 900] /ItalicAngle 0 /Ascent 900 /Descent -200 /CapHeight 700 /StemV 80 >>");
    const int cid = b.add("<< /Type /Font /Subtype /CIDFontType2 /BaseFont /" + pdfName +
                          " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /FontDescriptor " +
                          std::to_string(descriptor) + " 0 R /DW 1000 >>");
    const int font = b.add("<< /Type /Font /Subtype /Type0 /BaseFont /" + pdfName + " /Encoding /Identity-H /DescendantFonts [" +
                           std::to_string(cid) + " 0 R] >>");
    PageContent page;
    page.mediaBox = "0 0 300 100";
    page.resources = "/Font << /F1 " + std::to_string(font) + " 0 R >>";
    page.content = "BT /F1 40 Tf 10 30 Td <00240025002600270028002900300031> Tj ET";
    b.addPage(page);
    const std::string path = dir.file("cid.pdf");
    b.write(path);
    return path;
}

// Renders page 1 at 72 dpi into RGB bytes.
std::string render(const std::string &path)
{
    initGlobalParams();
    PDFDoc doc(std::make_unique<GooString>(path));
    if (!doc.isOk())
        return {};
    SplashColor paper = {255, 255, 255};
    SplashOutputDev out(splashModeRGB8, 4, false, paper);
    out.startDoc(&doc);
    doc.displayPage(&out, 1, 72, 72, 0, false, true, false);
    SplashBitmap *bm = out.getBitmap();
    std::string pixels;
    for (int y = 0; y < bm->getHeight(); ++y)
        pixels.append(reinterpret_cast<const char *>(bm->getDataPtr()) + size_t(y) * bm->getRowSize(), size_t(bm->getWidth()) * 3);
    return pixels;
}

bool hasInk(const std::string &rgb)
{
    for (char c : rgb)
        if (static_cast<unsigned char>(c) < 128)
            return true;
    return false;
}

class NamedFonts : public ::testing::Test {
protected:
    void SetUp() override { engineSettings().namedCIDFontsTT.clear(); }
    void TearDown() override { engineSettings().namedCIDFontsTT.clear(); }
};

} // namespace

TEST(Settings, BuiltWithoutPopplerDataAndActivatedOnce)
{
    EngineSettings &s = engineSettings();
    ASSERT_NE(s.params, nullptr);
    EXPECT_EQ(s.params->getTextEncodingName(), "Latin1");
    EXPECT_TRUE(s.antialias && s.enableFreeType);
    EXPECT_TRUE(s.textPageBreaks);
    // No language-support data of poppler's own is registered.
    const GooString gb1("Adobe-GB1");
    EXPECT_EQ(s.params->getCIDToUnicode(&gb1), nullptr);

    EXPECT_EQ(initGlobalParams(), 1);
    EXPECT_EQ(globalParams.get(), s.params);
    EXPECT_EQ(initGlobalParams(), 1);
    EXPECT_EQ(globalParams.get(), s.params);
}

namespace {

// GBK bytes of UTF-8 text, by the C library's converter; empty when it has no GBK.
std::string gbk(const std::string &utf8)
{
    iconv_t cd = iconv_open("GBK", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1))
        return "";
    std::string in = utf8, out(4 * utf8.size(), '\0');
    char *from = in.data(), *to = out.data();
    size_t fromLeft = in.size(), toLeft = out.size();
    const bool ok = iconv(cd, &from, &fromLeft, &to, &toLeft) != static_cast<size_t>(-1);
    iconv_close(cd);
    return ok ? out.substr(0, out.size() - toLeft) : "";
}

} // namespace

// Documents name their non-embedded Chinese fonts in English or in GBK by the Chinese name;
// each name finds the TrueType file of its face in the fonts folder.
TEST_F(NamedFonts, EnglishAndChineseNamesFindTheirFiles)
{
    const struct {
        std::string name;
        const char *file;
    } expected[] = {
        {"SimHei", "SimHei.ttf"},    {gbk("黑体"), "SimHei.ttf"},  {"SimSun", "SimSun.ttc"},
        {gbk("宋体"), "SimSun.ttc"}, {"SimLi", "SimLi.ttf"},       {gbk("隶书"), "SimLi.ttf"},
        {"SimFang", "SimFang.ttf"},  {gbk("仿宋"), "SimFang.ttf"}, {gbk("仿宋_GB2312"), "SimFang.ttf"},
        {"SimKai", "SimKai.ttf"},    {gbk("楷体"), "SimKai.ttf"},  {gbk("楷体_GB2312"), "SimKai.ttf"},
    };
    TempDir fonts;
    for (const auto &e : expected) {
        ASSERT_FALSE(e.name.empty()) << e.file << ": no GBK converter";
        ASSERT_TRUE(writeFile(fonts.file(e.file), ""));
    }
    registerCjkNamedFonts(fonts.path());
    for (const auto &e : expected) {
        const std::string *path = findNamedCIDFontTT(e.name);
        ASSERT_NE(path, nullptr) << e.file;
        EXPECT_EQ(*path, fonts.file(e.file));
    }
    EXPECT_EQ(engineSettings().namedCIDFontsTT.size(), std::size(expected)) << "no other name is registered";
    EXPECT_EQ(findNamedCIDFontTT(gbk("宋体_GB2312")), nullptr); // names match whole
}

TEST_F(NamedFonts, OnlyFilesThatExistAreRegistered)
{
    TempDir fonts;
    ASSERT_TRUE(writeFile(fonts.file("SimSun.ttc"), readFile(std::string(kFontsSource) + "DejaVuSans.ttf")));
    registerCjkNamedFonts(fonts.path());
    const auto &table = engineSettings().namedCIDFontsTT;
    ASSERT_EQ(table.size(), 2u) << "SimSun and its GBK name, nothing for empty slots";
    ASSERT_NE(findNamedCIDFontTT("SimSun"), nullptr);
    EXPECT_EQ(*findNamedCIDFontTT("SimSun"), fonts.file("SimSun.ttc"));
    EXPECT_EQ(*findNamedCIDFontTT("\xCB\xCE\xCC\xE5"), fonts.file("SimSun.ttc"));
    EXPECT_EQ(findNamedCIDFontTT("SimHei"), nullptr);

    registerCjkNamedFonts("");
    EXPECT_EQ(table.size(), 2u);
    // A folder whose composed paths do not fit the path buffer registers nothing.
    engineSettings().namedCIDFontsTT.clear();
    registerCjkNamedFonts(std::string(300, 'f'));
    EXPECT_TRUE(table.empty());
}

TEST_F(NamedFonts, LatestRegistrationWins)
{
    addNamedCIDFontTT("SimHei", "/a.ttf");
    addNamedCIDFontTT("SimHei", "/b.ttf");
    addNamedCIDFontTT(nullptr, "/c.ttf");
    EXPECT_EQ(engineSettings().namedCIDFontsTT.size(), 1u);
    EXPECT_EQ(*findNamedCIDFontTT("SimHei"), "/b.ttf");
}

// A document whose non-embedded CID font is named with the GBK bytes of the SimHei font's
// Chinese name is drawn with the registered file; without it poppler falls back to a system font.
TEST_F(NamedFonts, PopplerDrawsWithTheRegisteredFile)
{
    TempDir dir, fonts;
    const std::string pdf = cidFontPdf(dir, "#BA#DA#CC#E5");
    const std::string fallback = render(pdf);
    ASSERT_TRUE(hasInk(fallback)) << "poppler's own fallback draws something";

    ASSERT_TRUE(writeFile(fonts.file("SimHei.ttf"), readFile(std::string(kFontsSource) + "DejaVuSerif-Bold.ttf")));
    registerCjkNamedFonts(fonts.path());
    const std::string registered = render(pdf);
    ASSERT_TRUE(hasInk(registered));
    EXPECT_NE(registered, fallback) << "the registered file must draw the glyphs";

    // The registered file draws exactly what that font draws under a name of its own.
    engineSettings().namedCIDFontsTT.clear();
    addNamedCIDFontTT("Probe", fonts.file("SimHei.ttf").c_str());
    EXPECT_EQ(render(cidFontPdf(dir, "Probe")), registered);
}

} // namespace velquin
