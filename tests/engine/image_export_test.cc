// The image exports: ranges, names, results, failures, the callback, the TIFF and JPEG
// argument tables, and the wide exports.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <tiffio.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "engine/api/pages_to_images.h"
#include "image_test_fixtures.h"
#include "peer_decoders.h"
#include "platform/text_encoding.h"
#include "scoped_document.h"
#include "temp_dir.h"
#include "velquin.h"

using imagefixtures::ScratchFolder;
using testpdf::listing;

namespace {

// Filled by recordCall because the callback gets no user data. SetUp clears it and stopAtCall for
// each test.
std::vector<std::vector<int>> calls;
int stopAtCall = 0; // 0: never stop

// Returns 0, which asks the export to stop, only on the stopAtCall-th call.
int VELQUIN_CALL recordCall(int first, int last, int page)
{
    calls.push_back({first, last, page});
    return static_cast<int>(calls.size()) == stopAtCall ? 0 : 1;
}

// Each test gets a fresh five-page document, and out() names a path in the test's scratch folder.
class ImageExport : public ::testing::Test {
protected:
    void SetUp() override
    {
        calls.clear();
        stopAtCall = 0;
        doc.reset(OpenPDF(imagefixtures::smallDocument(work / "five.pdf", 5).c_str(), nullptr));
        ASSERT_GT(doc, 0);
    }
    std::string out(const std::string &name = "out") { return work / name; }

    ScratchFolder work{"export"};
    testpdf::ScopedDocument doc;
};

TEST_F(ImageExport, RangeIsClampedAndReportedToTheCallback)
{
    struct Row {
        int first, last, result;
        const char *files;
        int cbFirst, cbLast;
    };
    // The range is clamped, and the callback gets the clamped bounds. A first page of 0 becomes 1,
    // and a last page of 99 becomes 5. A last page of 0, or one below the first as in 4..2,
    // exports the whole document.
    const Row rows[] = {
        {0, 2, 1, "0001.png 0002.png", 1, 2},
        {4, 2, 4, "0001.png 0002.png 0003.png 0004.png 0005.png", 1, 5},
        {1, 0, 4, "0001.png 0002.png 0003.png 0004.png 0005.png", 1, 5},
        {3, 99, 2, "0003.png 0004.png 0005.png", 3, 5},
        {5, 5, 0, "0005.png", 5, 5},
    };
    int n = 0;
    for (const Row &r : rows) {
        SCOPED_TRACE(std::to_string(r.first) + ".." + std::to_string(r.last));
        calls.clear();
        const std::string dir = out("r" + std::to_string(n++));
        // The result is the number of pages handled minus one. For 3..99, three files give 2; for
        // 5..5, one file gives 0.
        EXPECT_EQ(PDF2PNG(doc, dir.c_str(), nullptr, 72, 72, r.first, r.last, recordCall), r.result);
        EXPECT_EQ(listing(dir), r.files);
        // The callback is called once per page, with the page number counting up from the clamped
        // first page.
        ASSERT_EQ(static_cast<int>(calls.size()), r.result + 1);
        for (size_t i = 0; i < calls.size(); ++i)
            EXPECT_EQ(calls[i], (std::vector<int>{r.cbFirst, r.cbLast, r.cbFirst + static_cast<int>(i)}));
    }
}

TEST_F(ImageExport, FileNamesWithAndWithoutPrefixOrTrailingSeparator)
{
    // The prefix goes before the four-digit page number, and the folder is created if it is
    // missing.
    EXPECT_EQ(PDF2PNG(doc, out("a").c_str(), "p", 72, 72, 2, 3, nullptr), 1);
    EXPECT_EQ(listing(out("a")), "p0002.png p0003.png");
    // A trailing separator and an empty prefix both give a bare "0001.bmp".
    EXPECT_EQ(PDF2BMP(doc, (out("b") + "/").c_str(), "", 72, 72, 1, 1, nullptr), 0);
    EXPECT_EQ(listing(out("b")), "0001.bmp");
    const struct {
        int (*fn)(VqHandle, const char *, const char *, int, int, int, int, ProgressCallback);
        const char *ext;
    } plain[] = {{PDF2BMP, "bmp"}, {PDF2PNG, "png"}, {PDF2GIF, "gif"}, {PDF2PCX, "pcx"}, {PDF2TGA, "tga"}};
    for (const auto &p : plain) {
        // Every one of the five formats writes page 4 under the same naming, with its own
        // extension.
        EXPECT_EQ(p.fn(doc, out("c").c_str(), "x", 72, 72, 4, 4, nullptr), 0);
        EXPECT_TRUE(std::filesystem::exists(out("c") + "/x0004." + p.ext)) << p.ext;
    }
}

TEST_F(ImageExport, PageNumbersBeyondFourDigitsKeepAllDigits)
{
    testpdf::PdfBuilder b;
    testpdf::PageContent p;
    p.mediaBox = "0 0 10 10";
    // 12345 blank 10-point pages, so the page number needs five digits.
    for (int i = 0; i < 12345; ++i)
        b.addPage(p);
    b.write(work / "many.pdf");
    const testpdf::ScopedDocument many(OpenPDF((work / "many.pdf").c_str(), nullptr));
    ASSERT_GT(many, 0);
    EXPECT_EQ(PDF2PNG(many, out().c_str(), "p", 72, 72, 12345, 12345, nullptr), 0);
    EXPECT_EQ(listing(out()), "p12345.png");
}

TEST_F(ImageExport, ExistingFilesAreReplaced)
{
    std::filesystem::create_directory(out());
    {
        std::ofstream(out() + "/0001.png") << "old";
    }
    EXPECT_EQ(PDF2PNG(doc, out().c_str(), nullptr, 72, 72, 1, 1, nullptr), 0);
    // The old three-byte file is replaced, since it now decodes as a PNG.
    EXPECT_TRUE(peers::pngPicture(out() + "/0001.png").ok());
}

TEST_F(ImageExport, NothingAttemptedGivesMinusOneAndWritesNothing)
{
    {
        std::ofstream(work / "file") << "x";
    }
    const std::string longName(300, 'n');
    struct Row {
        const char *what;
        VqHandle doc;
        std::string folder;
        int dpi;
    };
    // Each row alone makes the export give up before the first page. The rows cover a zero handle,
    // an empty folder, a missing parent, a regular file as the folder, a folder that cannot be
    // made, a 300-byte folder name, and a zero or negative resolution.
    const Row rows[] = {
        {"null handle", 0, out("n1"), 72},
        {"empty folder", doc, "", 72},
        {"missing parent", doc, out("no/such"), 72},
        {"a file in the way", doc, work / "file", 72},
        {"unmakeable", doc, "/proc/velquin-no", 72},
        {"folder too long", doc, out(longName), 72},
        {"zero dpi", doc, out("z"), 0},
        {"negative dpi", doc, out("z"), -5},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(PDF2PNG(r.doc, r.folder.c_str(), nullptr, r.dpi, r.dpi, 1, 5, recordCall), -1);
        // Only the horizontal resolution is bad here, and that is enough for the TIFF export to
        // refuse.
        EXPECT_EQ(PDF2TIF(r.doc, r.folder.c_str(), nullptr, r.dpi, 72, 1, 5, recordCall, 0, 24, 1), -1);
    }
    EXPECT_EQ(PDF2PNG(doc, nullptr, nullptr, 72, 72, 1, 5, recordCall), -1);
    // No row ever reaches the callback, and neither the folder z nor n1 is created.
    EXPECT_TRUE(calls.empty());
    EXPECT_FALSE(std::filesystem::exists(out("z")));
    EXPECT_FALSE(std::filesystem::exists(out("n1")));
}

TEST_F(ImageExport, OverLongFileNamesAndHugePagesAreNotWrittenButTheRunGoesOn)
{
    // The folder fits, the file names do not: pages count, no file appears.
    const std::string prefix(259 - out().size() - 8, 'p'); // one byte too many
    // Both pages still count toward the result of 1, although neither file is written.
    EXPECT_EQ(PDF2PNG(doc, out().c_str(), prefix.c_str(), 72, 72, 1, 2, nullptr), 1);
    EXPECT_EQ(listing(out()), "");
    // A raster beyond the limit is refused, not rendered: no page, no crash.
    EXPECT_EQ(PDF2PNG(doc, out().c_str(), nullptr, 3000000, 3000000, 1, 2, recordCall), -1);
    EXPECT_EQ(calls.size(), 2u);
    EXPECT_EQ(listing(out()), "");
}

TEST_F(ImageExport, PagesThePageTreeDoesNotYieldAreRefused)
{
    // The second kid is no page: poppler yields the third kid as page 2 and nothing as page 3,
    // where the raster device would still hold page 2.
    testpdf::PdfBuilder b;
    // The green page, the only colour string with '1' at index 2, has its page object replaced by
    // the number 42.
    for (const char *colour : {"1 0 0", "0 1 0", "0 0 1"}) {
        testpdf::PageContent p;
        p.mediaBox = "0 0 10 10";
        p.content = std::string(colour) + " rg 0 0 10 10 re f";
        const int page = b.addPage(p);
        if (colour[2] == '1')
            b.set(page, "42");
    }
    b.write(work / "broken.pdf");
    const testpdf::ScopedDocument broken(OpenPDF((work / "broken.pdf").c_str(), nullptr));
    ASSERT_GT(broken, 0);
    ASSERT_EQ(GetPageCount(broken), 3);
    // Only two pages come out, and the second one is the blue page. Page 3 is not written at all,
    // rather than repeating the raster of page 2.
    EXPECT_EQ(PDF2PNG(broken, out().c_str(), nullptr, 72, 72, 1, 3, nullptr), 1);
    EXPECT_EQ(listing(out()), "0001.png 0002.png");
    const peers::Picture second = peers::pngPicture(out() + "/0002.png");
    ASSERT_TRUE(second.ok());
    EXPECT_EQ(std::vector<uint8_t>(second.rgb.begin(), second.rgb.begin() + 3), (std::vector<uint8_t>{0, 0, 255}));
    // Asking for page 3 alone gives -1.
    EXPECT_EQ(PDF2TIF(broken, out().c_str(), "m", 72, 72, 3, 3, nullptr, 0, 24, 1), -1);
}

TEST_F(ImageExport, UnwritableFileCountsItsPageAndTheRunGoesOn)
{
    std::filesystem::create_directories(out() + "/0002.png"); // a folder in the way of page 2
    // Page 2 fails and page 3 is still written. The result of 2 counts all three pages.
    EXPECT_EQ(PDF2PNG(doc, out().c_str(), nullptr, 72, 72, 1, 3, nullptr), 2);
    EXPECT_TRUE(std::filesystem::is_directory(out() + "/0002.png"));
    EXPECT_TRUE(peers::pngPicture(out() + "/0001.png").ok());
    EXPECT_TRUE(peers::pngPicture(out() + "/0003.png").ok());
    // A multi-page file that cannot be made fails the run, before its first page.
    std::filesystem::create_directories(out() + "/m.tif");
    // The last argument 1 asks for one multi-page file, which cannot be made here.
    EXPECT_EQ(PDF2TIF(doc, out().c_str(), "m", 72, 72, 1, 3, recordCall, 0, 24, 1), -1);
    EXPECT_TRUE(calls.empty());
}

TEST_F(ImageExport, DocumentWithoutPages)
{
    testpdf::PdfBuilder b;
    b.write(work / "empty.pdf");
    const testpdf::ScopedDocument empty(OpenPDF((work / "empty.pdf").c_str(), nullptr));
    if (empty <= 0)
        GTEST_SKIP() << "poppler does not open a document without pages";
    // With no pages, the callback is never called and both exports return -1.
    EXPECT_EQ(PDF2PNG(empty, out().c_str(), nullptr, 72, 72, 1, 5, recordCall), -1);
    EXPECT_EQ(PDF2TIF(empty, out().c_str(), "m", 72, 72, 1, 5, recordCall, 0, 24, 1), -1);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(listing(out()), "m.tif");
    // Even so, the multi-page TIFF export leaves an empty m.tif behind.
    EXPECT_EQ(std::filesystem::file_size(out() + "/m.tif"), 0u);
}

TEST_F(ImageExport, CallbackStopsBeforeThePage)
{
    stopAtCall = 1;
    EXPECT_EQ(PDF2PNG(doc, out("a").c_str(), nullptr, 72, 72, 1, 5, recordCall), -1);
    EXPECT_EQ(listing(out("a")), "");
    calls.clear();
    EXPECT_EQ(PDF2TIF(doc, out("a").c_str(), nullptr, 72, 72, 1, 5, recordCall, 0, 24, 1), -1);
    // Without a prefix the multi-page file is named ".tif". It is created before the first
    // callback, which stops it, so it stays empty.
    EXPECT_EQ(listing(out("a")), ".tif");
    EXPECT_EQ(std::filesystem::file_size(out("a") + "/.tif"), 0u);
    calls.clear();
    stopAtCall = 3;
    // The third call stops the run before page 3, so two JPEGs are written and the result is 1.
    EXPECT_EQ(PDF2JPG(doc, out("b").c_str(), nullptr, 72, 72, 1, 5, recordCall, 80, 0), 1);
    EXPECT_EQ(listing(out("b")), "0001.jpg 0002.jpg");
    calls.clear();
    EXPECT_EQ(PDF2TIF(doc, out("b").c_str(), "m", 72, 72, 1, 5, recordCall, 5, 8, 1), 1);
    TIFF *tif = TIFFOpen((out("b") + "/m.tif").c_str(), "r");
    ASSERT_TRUE(tif);
    // The same stop leaves two pages in the multi-page TIFF.
    EXPECT_EQ(TIFFNumberOfDirectories(tif), 2);
    TIFFClose(tif);
}

struct TiffPage {
    uint16_t compression = 0, bits = 0, samples = 0;
    uint32_t width = 0;
};

// Reads the compression, bit depth, samples per pixel and width of each directory in the file. The
// result is empty if the file cannot be opened.
std::vector<TiffPage> tiffPages(const std::string &path)
{
    std::vector<TiffPage> pages;
    TIFF *tif = TIFFOpen(path.c_str(), "r");
    if (!tif)
        return pages;
    do {
        TiffPage p;
        TIFFGetField(tif, TIFFTAG_COMPRESSION, &p.compression);
        TIFFGetField(tif, TIFFTAG_BITSPERSAMPLE, &p.bits);
        TIFFGetField(tif, TIFFTAG_SAMPLESPERPIXEL, &p.samples);
        TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &p.width);
        pages.push_back(p);
    } while (TIFFReadDirectory(tif));
    TIFFClose(tif);
    return pages;
}

TEST_F(ImageExport, TiffCompressionTable)
{
    struct Row {
        unsigned compression;
        int bpp;
        uint16_t wantCompression, wantBits, wantSamples;
    };
    // The rows map a compression code and a depth to what is written. Code 0 picks JPEG, LZW or G4
    // by depth. Codes 2 to 4 always give a one-bit image, even when 24 bits are asked for. An
    // unknown code such as 9, or an unknown depth such as 7, falls back to 24-bit JPEG.
    const Row rows[] = {
        {0, 24, COMPRESSION_JPEG, 8, 3},      {0, 8, COMPRESSION_LZW, 8, 1},       {0, 1, COMPRESSION_CCITTFAX4, 1, 1},
        {1, 24, COMPRESSION_NONE, 8, 3},      {1, 8, COMPRESSION_NONE, 8, 1},      {2, 24, COMPRESSION_CCITTRLE, 1, 1},
        {3, 24, COMPRESSION_CCITTFAX3, 1, 1}, {4, 8, COMPRESSION_CCITTFAX4, 1, 1}, {5, 24, COMPRESSION_LZW, 8, 3},
        {5, 1, COMPRESSION_LZW, 1, 1},        {9, 1, COMPRESSION_JPEG, 8, 3},      {0, 7, COMPRESSION_JPEG, 8, 3},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE("compression " + std::to_string(r.compression) + " bpp " + std::to_string(r.bpp));
        std::filesystem::remove_all(out());
        // The last argument 0 writes one file per page, so page 2 goes to 0002.tif.
        ASSERT_EQ(PDF2TIF(doc, out().c_str(), nullptr, 72, 72, 2, 2, nullptr, r.compression, r.bpp, 0), 0);
        const std::vector<TiffPage> pages = tiffPages(out() + "/0002.tif");
        ASSERT_EQ(pages.size(), 1u);
        EXPECT_EQ(pages[0].compression, r.wantCompression);
        EXPECT_EQ(pages[0].bits, r.wantBits);
        EXPECT_EQ(pages[0].samples, r.wantSamples);
    }
}

TEST_F(ImageExport, MultiPageTiffWithoutPrefixHoldsEveryPage)
{
    // Five pages go into one file, so the result is 4.
    EXPECT_EQ(PDF2TIF(doc, out().c_str(), nullptr, 72, 72, 1, 5, nullptr, 4, 1, 1), 4);
    EXPECT_EQ(listing(out()), ".tif");
    const std::vector<TiffPage> pages = tiffPages(out() + "/.tif");
    ASSERT_EQ(pages.size(), 5u);
    for (const TiffPage &p : pages)
        EXPECT_EQ(p.compression, COMPRESSION_CCITTFAX4);
    // Page n of the file is page n of the document: its bar is 4 points wider each page.
    std::vector<int> dark;
    for (int i = 0; i < 5; ++i) {
        const peers::Picture page = peers::tiffPicture(out() + "/.tif", i);
        ASSERT_TRUE(page.ok());
        dark.push_back(0);
        for (int x = 0; x < page.width; ++x)
            dark.back() += page.at(x, 20)[0] < 128;
    }
    for (int i = 1; i < 5; ++i)
        EXPECT_NEAR(dark[i], dark[i - 1] + 4, 1);
}

TEST_F(ImageExport, JpegGreyAndQuality)
{
    // The last argument 1 asks for grey, which gives a single-component JPEG.
    ASSERT_EQ(PDF2JPG(doc, out("g").c_str(), nullptr, 72, 72, 1, 1, nullptr, 90, 1), 0);
    int components = 0;
    EXPECT_TRUE(peers::jpegPicture(out("g") + "/0001.jpg", &components).ok());
    EXPECT_EQ(components, 1);
    // Qualities outside 1..100 mean the default 90: the same bytes as 90 itself.
    ASSERT_EQ(PDF2JPG(doc, out("q90").c_str(), nullptr, 72, 72, 1, 1, nullptr, 90, 0), 0);
    ASSERT_EQ(PDF2JPG(doc, out("q0").c_str(), nullptr, 72, 72, 1, 1, nullptr, 0, 0), 0);
    ASSERT_EQ(PDF2JPG(doc, out("q101").c_str(), nullptr, 72, 72, 1, 1, nullptr, 101, 0), 0);
    ASSERT_EQ(PDF2JPG(doc, out("q20").c_str(), nullptr, 72, 72, 1, 1, nullptr, 20, 0), 0);
    const std::string q90 = imagefixtures::readFile(out("q90") + "/0001.jpg");
    EXPECT_EQ(imagefixtures::readFile(out("q0") + "/0001.jpg"), q90);
    EXPECT_EQ(imagefixtures::readFile(out("q101") + "/0001.jpg"), q90);
    EXPECT_NE(imagefixtures::readFile(out("q20") + "/0001.jpg"), q90);
    peers::jpegPicture(out("q90") + "/0001.jpg", &components);
    // Without the grey flag, the JPEG has three components.
    EXPECT_EQ(components, 3);
}

TEST_F(ImageExport, GifIsEightBitPalette)
{
    ASSERT_EQ(PDF2GIF(doc, out().c_str(), nullptr, 72, 72, 1, 1, nullptr), 0);
    std::string version;
    const peers::Picture gif = peers::gifPicture(out() + "/0001.gif", &version);
    ASSERT_TRUE(gif.ok());
    EXPECT_EQ(version, "GIF89a");
    // At 72 dpi a pixel is a point, so the page is 72 pixels wide.
    EXPECT_EQ(gif.width, 72);
    // Pure blue and white are palette entries.
    EXPECT_EQ(std::vector<uint8_t>(gif.at(4, 20), gif.at(4, 20) + 3), (std::vector<uint8_t>{0, 0, 255}));
    EXPECT_EQ(std::vector<uint8_t>(gif.at(60, 5), gif.at(60, 5) + 3), (std::vector<uint8_t>{255, 255, 255}));
}

TEST_F(ImageExport, WideExportsWriteTheSameNamesInUtf8)
{
    // The folder name holds non-ASCII characters up to four UTF-8 bytes long.
    const std::string folder = out("Bilder-\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
    const std::u16string wideFolder = velquin::platform::utf8_to_utf16(folder);
    const std::u16string prefix = u"s\u00e9";
    EXPECT_EQ(PDF2PNGW(doc, wideFolder.c_str(), prefix.c_str(), 72, 72, 1, 2, nullptr), 1);
    EXPECT_EQ(listing(folder),
              "s\xC3\xA9"
              "0001.png s\xC3\xA9"
              "0002.png");
    EXPECT_EQ(PDF2TIFW(doc, wideFolder.c_str(), nullptr, 72, 72, 1, 3, nullptr, 1, 24, 1), 2);
    // Three pages in one file give a result of 2 and three directories.
    EXPECT_EQ(tiffPages(folder + "/.tif").size(), 3u);
    EXPECT_EQ(PDF2JPGW(doc, wideFolder.c_str(), nullptr, 72, 72, 1, 1, nullptr, 50, 1), 0);
    EXPECT_TRUE(std::filesystem::exists(folder + "/0001.jpg"));
    const struct {
        int (*fn)(VqHandle, const VqWChar *, const VqWChar *, int, int, int, int, ProgressCallback);
        const char *ext;
    } plain[] = {{PDF2BMPW, "bmp"}, {PDF2GIFW, "gif"}, {PDF2PCXW, "pcx"}, {PDF2TGAW, "tga"}};
    for (const auto &p : plain) {
        EXPECT_EQ(p.fn(doc, wideFolder.c_str(), nullptr, 72, 72, 5, 5, nullptr), 0);
        EXPECT_TRUE(std::filesystem::exists(folder + "/0005." + p.ext)) << p.ext;
    }
    // The limit counts UTF-16 units: 80 euro signs are 240 bytes but 80 units.
    std::u16string longWide = velquin::platform::utf8_to_utf16(out("w")) + u"/" + std::u16string(80, u'\u20ac');
    ASSERT_GT(velquin::platform::utf16_to_utf8(longWide).size(), 259u);
    // The parent folder w does not exist yet, so this call fails. Once w is made, the same path
    // succeeds.
    EXPECT_EQ(PDF2PNGW(doc, longWide.c_str(), nullptr, 72, 72, 1, 1, nullptr), -1) << "only the last component is created";
    std::filesystem::create_directory(out("w"));
    EXPECT_EQ(PDF2PNGW(doc, longWide.c_str(), nullptr, 72, 72, 1, 1, nullptr), 0);
    // A null wide folder gives -1, like the narrow export.
    EXPECT_EQ(PDF2PNGW(doc, nullptr, nullptr, 72, 72, 1, 1, nullptr), -1);
}

TEST(ImageFormatInfo, GivesEachFormatsExtensionAndKitTypeAndJpegForAnyOther)
{
    const struct {
        int format;
        const char *ext;
        int type;
    } cases[] = {{1, ".bmp", 1}, {2, ".jpg", 3}, {3, ".tif", 6}, {4, ".png", 4}, {5, ".gif", 2},
                 {6, ".pcx", 8}, {7, ".tga", 7}, {0, ".jpg", 3}, {8, ".jpg", 3}, {-1, ".jpg", 3}};
    for (const auto &c : cases) {
        int type = -1;
        char ext[velquin::kImageExtensionSize];
        char16_t wide[velquin::kImageExtensionSize];
        ASSERT_TRUE(velquin::imageFormatInfo(c.format, &type, ext));
        EXPECT_STREQ(ext, c.ext) << c.format;
        EXPECT_EQ(type, c.type) << c.format;
        type = -1;
        ASSERT_TRUE(velquin::imageFormatInfoW(c.format, &type, wide));
        // Every extension is four ASCII characters, so widening each byte gives the expected
        // UTF-16 text.
        EXPECT_EQ(std::u16string(wide), std::u16string(c.ext, c.ext + 4)) << c.format;
        EXPECT_EQ(type, c.type) << c.format;
    }
}

} // namespace
