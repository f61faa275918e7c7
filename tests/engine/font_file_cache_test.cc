// Embedded font programs are read, and fonts' kinds told, once per document and thread while a
// cache lives; the pages come out exactly as when every page reads them again, and without a
// cache poppler's own reading runs untouched.
#include <PDFDoc.h>
#include <SplashOutputDev.h>
#include <goo/GooString.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <splash/SplashBitmap.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/devices/text_output_dev.h"
#include "engine/poppler_replacements/encryption_dispatch.h"
#include "engine/settings/engine_settings.h"
#include "engine/poppler_replacements/font_file_cache.h"
#include "engine/poppler_replacements/redirection.h"
#include "letter_font_fixture.h"
#include "platform/text_encoding.h"
#include "pdf_builder.h"
#include "scoped_env.h"
#include "temp_dir.h"
#include "text_fixtures.h"
#include "velquin.h"

namespace {

using velquin::FontFileCache;
using velquin::fontFileReadsForTesting;

constexpr int kPages = 5;
const char *const kType1 = "/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1";
const char *const kTrueType = "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf";

// Five pages, each showing text in two embedded fonts: a Type 1 program, whose encoding poppler
// reads from the program each time it makes the font, and a TrueType one, which only the
// rasterizer reads.
std::string twoFontDocument(const std::string &path)
{
    testpdf::PdfBuilder b;
    const int sans = b.embeddedFont("NimbusSans-Regular", kType1), serif = b.embeddedFont("DejaVuSerif", kTrueType);
    for (int i = 1; i <= kPages; ++i) {
        testpdf::PageContent p;
        p.mediaBox = "0 0 240 120";
        p.resources = "/Font << /S " + std::to_string(sans) + " 0 R /R " + std::to_string(serif) + " 0 R >>";
        p.content = testpdf::textLine("S", 14, 10, 90, "Sans on page " + std::to_string(i)) +
            testpdf::textLine("R", 11, 10, 50, "Serif, words " + std::string(static_cast<size_t>(i), 'w'));
        b.addPage(p);
    }
    b.write(path);
    return path;
}

void appendUnits(void *text, const char16_t *units, int count)
{
    static_cast<std::u16string *>(text)->append(units, static_cast<size_t>(count));
}

struct Pages {
    std::vector<std::u16string> text;
    std::vector<std::string> pixels;
    long reads = 0; // of poppler's own readEmbFontFile
    long kindChecks = 0; // of poppler's own getFontType
};

// Every page's text and its raster at 72 dpi, read on this thread with or without a cache.
Pages interpret(const std::string &pdf, bool cached)
{
    velquin::initGlobalParams();
    const velquin::EngineOpening engines;
    PDFDoc doc(std::make_unique<GooString>(pdf));
    std::unique_ptr<FontFileCache> cache(cached ? new FontFileCache : nullptr);
    const long before = fontFileReadsForTesting(), checksBefore = velquin::fontKindChecksForTesting();
    Pages out;
    std::u16string text;
    velquin::TextOutputDev textDevice(appendUnits, &text, false, false);
    SplashColor white = {255, 255, 255};
    SplashOutputDev raster(splashModeRGB8, 4, false, white);
    raster.startDoc(&doc);
    for (int page = 1; page <= doc.getNumPages(); ++page) {
        text.clear();
        doc.displayPage(&textDevice, page, 72, 72, 0, false, true, false);
        out.text.push_back(text);
        doc.displayPage(&raster, page, 72, 72, 0, false, true, false);
        SplashBitmap *bitmap = raster.getBitmap();
        out.pixels.emplace_back(reinterpret_cast<const char *>(bitmap->getDataPtr()),
                                static_cast<size_t>(bitmap->getRowSize()) * static_cast<size_t>(bitmap->getHeight()));
    }
    out.reads = fontFileReadsForTesting() - before;
    out.kindChecks = velquin::fontKindChecksForTesting() - checksBefore;
    return out;
}

TEST(FontFileCache, ReadsEachProgramOncePerDocumentAndGivesTheSamePages)
{
    for (const auto which : {velquin::Replaced::ReadEmbFontFile, velquin::Replaced::MakeFont, velquin::Replaced::GetFontType})
        ASSERT_TRUE(velquin::replacementInEffect(which));
    testpdf::TempDir dir;
    const std::string pdf = twoFontDocument(dir.file("fonts.pdf"));
    const Pages plain = interpret(pdf, false);
    const Pages cached = interpret(pdf, true);
    // Without a cache poppler reads the Type 1 program for every page it interprets (text and
    // raster), and the rasterizer each program once.
    EXPECT_EQ(plain.reads, 2 * kPages + 2);
    EXPECT_EQ(cached.reads, 2);
    // poppler tells each font's kind from its program every time it makes the font.
    EXPECT_EQ(plain.kindChecks, 2 * 2 * kPages);
    EXPECT_EQ(cached.kindChecks, 2);
    ASSERT_EQ(plain.text.size(), static_cast<size_t>(kPages));
    EXPECT_EQ(cached.text, plain.text);
    EXPECT_EQ(cached.pixels, plain.pixels);
    EXPECT_THAT(velquin::platform::utf16_to_utf8(plain.text[1]), ::testing::HasSubstr("Serif, words ww"));
}

TEST(FontFileCache, EveryExportKeepsItsOwnForTheCall)
{
    testpdf::TempDir dir;
    const std::string pdf = twoFontDocument(dir.file("fonts.pdf"));
    const VqHandle doc = OpenPDF(pdf.c_str(), nullptr);
    ASSERT_GT(doc, 0);
    const testpdf::ScopedEnv oneWorker("VELQUIN_WORKERS", "1");
    long before = fontFileReadsForTesting();
    EXPECT_EQ(PDF2TXT(doc, "1-5", dir.file("a.txt").c_str(), 0, nullptr), 0);
    EXPECT_EQ(fontFileReadsForTesting() - before, 1); // the Type 1 program, not once a page
    before = fontFileReadsForTesting();
    EXPECT_EQ(PDF2PNG(doc, dir.path().c_str(), "p", 72, 72, 1, 5, nullptr), kPages - 1);
    EXPECT_EQ(fontFileReadsForTesting() - before, 2); // a new call reads it again, and the TrueType one
    EXPECT_EQ(FontFileCache::current(), nullptr);
    ClosePDF(doc);
}

// Page 1's text, read with the engine's text device on a document opened by the engine or not.
std::u16string firstPageText(const std::string &pdf, bool byTheEngine)
{
    std::unique_ptr<PDFDoc> doc;
    {
        std::optional<velquin::EngineOpening> engines;
        if (byTheEngine)
            engines.emplace();
        doc = std::make_unique<PDFDoc>(std::make_unique<GooString>(pdf));
    }
    std::u16string text;
    velquin::TextOutputDev device(appendUnits, &text, false, false);
    doc->displayPage(&device, 1, 72, 72, 0, false, true, false);
    return text;
}

TEST(FontFileCache, KnowsTheEnginesDocumentsByTheirOpeningAndNoHostDocument)
{
    testpdf::TempDir dir;
    const std::string a = dir.file("a.pdf"), z = dir.file("z.pdf");
    ASSERT_TRUE(testpdf::writeLetterDocument(a, 'A'));
    ASSERT_TRUE(testpdf::writeLetterDocument(z, 'Z'));
    velquin::initGlobalParams();
    const FontFileCache cache;
    // Each document is deleted before the next is opened, so the next may well lie at its address.
    for (const bool byTheEngine : {true, false}) {
        for (const auto &[pdf, letters] : {std::pair{a, u"AAA"}, std::pair{z, u"ZZZ"}, std::pair{a, u"AAA"}})
            EXPECT_THAT(velquin::platform::utf16_to_utf8(firstPageText(pdf, byTheEngine)),
                        ::testing::HasSubstr(velquin::platform::utf16_to_utf8(letters)))
                << pdf << (byTheEngine ? ", the engine's" : ", a host's");
    }
    // A host's document is read afresh each time, inside a cache too.
    const long before = fontFileReadsForTesting();
    firstPageText(z, false);
    firstPageText(z, false);
    EXPECT_EQ(fontFileReadsForTesting() - before, 2);
    EXPECT_EQ(cache.entries(), 3u); // one program for each of the engine's three documents
}

std::vector<unsigned char> bytes(size_t n, unsigned char v)
{
    return std::vector<unsigned char>(n, v);
}

FontFileCache::Key key(int num, long long offset = 100)
{
    return FontFileCache::Key{1, num, 0, 1, 0, offset};
}

TEST(FontFileCache, KeepsTheMostRecentlyReadWithinItsBudget)
{
    FontFileCache cache(300);
    cache.keep(key(1), bytes(100, 1));
    cache.keep(key(2), bytes(100, 2));
    cache.keep(key(3), bytes(100, 3));
    ASSERT_NE(cache.find(key(1)), nullptr); // 1 is now the most recent; 2 the least
    cache.keep(key(4), bytes(150, 4));
    EXPECT_EQ(cache.find(key(2)), nullptr);
    EXPECT_EQ(cache.find(key(3)), nullptr);
    ASSERT_NE(cache.find(key(1)), nullptr);
    EXPECT_EQ(*cache.find(key(4)), bytes(150, 4));
    EXPECT_EQ(cache.bytesKept(), 250u);
    cache.keep(key(5), bytes(301, 5)); // alone past the budget: not kept, nothing dropped
    EXPECT_EQ(cache.find(key(5)), nullptr);
    EXPECT_EQ(cache.entries(), 2u);
    // The same object at another place in the file (a rebuilt table) is another program.
    EXPECT_EQ(cache.find(key(1, 200)), nullptr);
}

TEST(FontFileCache, TheInnermostCacheOfTheThreadIsCurrent)
{
    EXPECT_EQ(FontFileCache::current(), nullptr);
    {
        FontFileCache outer;
        EXPECT_EQ(FontFileCache::current(), &outer);
        {
            FontFileCache inner;
            EXPECT_EQ(FontFileCache::current(), &inner);
        }
        EXPECT_EQ(FontFileCache::current(), &outer);
    }
    EXPECT_EQ(FontFileCache::current(), nullptr);
}

} // namespace
