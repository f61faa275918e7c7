// The fields the kit writes into TIFF files: compression, predictor, strips, resolution and
// the page fields of single- and multi-page files.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <tiffio.h>

#include <csignal>

#include <filesystem>

#include "imaging/image.h"
#include "imaging/tiff_writer.h"
#include "peer_decoders.h"
#include "temp_dir.h"
#include "test_images.h"

using namespace velquin::imaging;

namespace {

// Each field keeps its starting value when its tag is absent, so subfile starts at 99, a value no
// test expects, and a file without SUBFILETYPE fails both the check for 0 and the check for
// FILETYPE_PAGE.
struct Fields {
    uint16_t compression = 0, predictor = 1, subfile = 99, unit = 0, page = 0, pages = 0;
    uint32_t rowsPerStrip = 0;
    float xres = 0, yres = 0;
    std::string pageName;
    bool hasPageName = false;
};

// Opens the file read-only, moves to the zero-based directory (page) asked for, and reads each tag
// into a Fields. A tag that TIFFGetField cannot find leaves its default, and a file that cannot be
// opened returns all defaults, which the tests then reject.
Fields readFields(const std::string &path, int directory = 0)
{
    Fields f;
    TIFF *tif = TIFFOpen(path.c_str(), "r");
    if (!tif)
        return f;
    TIFFSetDirectory(tif, static_cast<tdir_t>(directory));
    TIFFGetField(tif, TIFFTAG_COMPRESSION, &f.compression);
    TIFFGetField(tif, TIFFTAG_PREDICTOR, &f.predictor);
    // libtiff hands SUBFILETYPE back as a 32-bit value, so it is read into a uint32 and narrowed
    // only when the tag is present.
    uint32_t subfile = 99;
    if (TIFFGetField(tif, TIFFTAG_SUBFILETYPE, &subfile))
        f.subfile = static_cast<uint16_t>(subfile);
    TIFFGetField(tif, TIFFTAG_RESOLUTIONUNIT, &f.unit);
    TIFFGetField(tif, TIFFTAG_XRESOLUTION, &f.xres);
    TIFFGetField(tif, TIFFTAG_YRESOLUTION, &f.yres);
    TIFFGetField(tif, TIFFTAG_ROWSPERSTRIP, &f.rowsPerStrip);
    // PAGENUMBER fills two uint16 values, the page number and the page count, in that order.
    TIFFGetField(tif, TIFFTAG_PAGENUMBER, &f.page, &f.pages);
    const char *name = nullptr;
    // The string belongs to the open TIFF, so it is copied into pageName before TIFFClose.
    if (TIFFGetField(tif, TIFFTAG_PAGENAME, &name) && name) {
        f.hasPageName = true;
        f.pageName = name;
    }
    TIFFClose(tif);
    return f;
}

// Returns -1 for a file libtiff cannot open, so that case cannot pass for a file that has no
// pages.
int directoryCount(const std::string &path)
{
    TIFF *tif = TIFFOpen(path.c_str(), "r");
    if (!tif)
        return -1;
    const int n = TIFFNumberOfDirectories(tif);
    TIFFClose(tif);
    return n;
}

// Each test gets its own scratch folder. dir is declared after scratch, and members are built in
// that order, so scratch exists when its path is read.
class TiffFields : public ::testing::Test {
protected:
    testpdf::TempDir scratch;
    const std::string dir = scratch.path();
};

TEST_F(TiffFields, CompressionFollowsTheOptionOrTheDepth)
{
    struct Row {
        int option, bpp;
        uint16_t compression, predictor;
    };
    // Options -1 and 0 choose by depth: G4 for 1 bit, LZW with the horizontal predictor for 8
    // bits, JPEG for 24 bits. Options 1 to 5 force a scheme, and option 5 adds the predictor only
    // above 1 bit.
    const Row rows[] = {
        {-1, 1, COMPRESSION_CCITTFAX4, 1},
        {0, 1, COMPRESSION_CCITTFAX4, 1},
        {0, 8, COMPRESSION_LZW, PREDICTOR_HORIZONTAL},
        {0, 24, COMPRESSION_JPEG, 1},
        {1, 24, COMPRESSION_NONE, 1},
        {2, 1, COMPRESSION_CCITTRLE, 1},
        {3, 1, COMPRESSION_CCITTFAX3, 1},
        {4, 1, COMPRESSION_CCITTFAX4, 1},
        {5, 24, COMPRESSION_LZW, PREDICTOR_HORIZONTAL},
        {5, 8, COMPRESSION_LZW, PREDICTOR_HORIZONTAL},
        {5, 1, COMPRESSION_LZW, 1},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE("option " + std::to_string(r.option) + " at " + std::to_string(r.bpp));
        Image image = testimages::upright(40, 30, r.bpp);
        image.set_codec_option(r.option, kTypeTiff);
        image.set_xdpi(150);
        image.set_ydpi(0);
        // Every row reuses one path, so each save overwrites the file of the row before.
        const std::string path = dir + "/f.tif";
        ASSERT_TRUE(image.save(path, kTypeTiff));
        const Fields f = readFields(path);
        EXPECT_EQ(f.compression, r.compression);
        EXPECT_EQ(f.predictor, r.predictor);
        EXPECT_EQ(f.unit, RESUNIT_INCH);
        EXPECT_FLOAT_EQ(f.xres, 150);
        EXPECT_FLOAT_EQ(f.yres, 96); // below 1 is stored as 96
        EXPECT_EQ(f.subfile, 0);
        EXPECT_FALSE(f.hasPageName);
        // libtiff's JPEG codec works in 8-row blocks, so a JPEG strip must hold a whole number of
        // them.
        if (r.compression == COMPRESSION_JPEG) {
            EXPECT_EQ(f.rowsPerStrip % 8, 0u);
        }
    }
}

// A 24-bit image with no codec option set is written as JPEG. The lower quality must give a
// smaller file, and the highest quality must decode, through a separate decoder, to a mean
// difference below 2 from the image's own pixels.
TEST_F(TiffFields, JpegCompressionUsesTheImageQuality)
{
    Image image = testimages::upright(64, 64, 24);
    const std::string low = dir + "/low.tif", high = dir + "/high.tif";
    image.set_jpeg_quality(10);
    ASSERT_TRUE(image.save(low, kTypeTiff));
    image.set_jpeg_quality(100);
    ASSERT_TRUE(image.save(high, kTypeTiff));
    EXPECT_LT(std::filesystem::file_size(low), std::filesystem::file_size(high));
    EXPECT_LT(peers::meanDifference(peers::tiffPicture(high), testimages::pictureOf(image)), 2.0);
}

TEST_F(TiffFields, MultiPageFileNamesAndNumbersEachPage)
{
    const std::string path = dir + "/m.tif";
    FILE *out = std::fopen(path.c_str(), "w+b");
    ASSERT_TRUE(out);
    {
        // The writer lives in its own block, so it is destroyed before fclose releases the stream
        // it writes to.
        MultiPageTiff file(out);
        for (int i = 0; i < 3; ++i) {
            // Widths 20, 21 and 22, with the middle page at 1 bit, so each page can be told apart
            // and one file mixes depths.
            Image image = testimages::upright(20 + i, 10, i == 1 ? 1 : 24);
            ASSERT_EQ(file.append(image), MultiPageTiff::Appended::Yes);
        }
        EXPECT_TRUE(file.finish());
    }
    std::fclose(out);
    ASSERT_EQ(directoryCount(path), 3);
    for (int i = 0; i < 3; ++i) {
        const Fields f = readFields(path, i);
        EXPECT_EQ(f.subfile, FILETYPE_PAGE);
        EXPECT_EQ(f.pageName, "Page " + std::to_string(i + 1));
        EXPECT_EQ(f.page, i + 1);
        EXPECT_EQ(f.pages, i + 1);
        EXPECT_EQ(peers::tiffPicture(path, i).width, 20 + i);
    }
    // ImageMagick's "[2]" suffix picks the third frame, counting from zero, which must be the
    // 22-pixel-wide page.
    EXPECT_EQ(peers::magickPicture(path + "[2]").width, 22);
}

// A page that the file cannot hold is left out whole, and a failed write ends the file with
// the pages complete before it, readable by libtiff.
TEST_F(TiffFields, MultiPageFileKeepsItsCompletePages)
{
    const std::string path = dir + "/f.tif";
    FILE *out = std::fopen(path.c_str(), "w+b");
    ASSERT_TRUE(out);
    {
        MultiPageTiff file(out);
        ASSERT_EQ(file.append(testimages::upright(30, 20, 24)), MultiPageTiff::Appended::Yes);
        // A page wider than JPEG allows is refused before any byte is written, so the next page
        // still becomes page 2.
        EXPECT_EQ(file.append(testimages::upright(kMaxJpegSide + 1, 1, 24)), MultiPageTiff::Appended::Refused);
        ASSERT_EQ(file.append(testimages::upright(31, 20, 8)), MultiPageTiff::Appended::Yes);
        // The flush is needed so that file_size sees every byte written so far and not a smaller
        // figure.
        std::fflush(out);
        const auto size = std::filesystem::file_size(path);
        // The file may grow by a little, not by a whole page: as on a full disk.
        rlimit old{};
        getrlimit(RLIMIT_FSIZE, &old);
        // Only the soft limit shrinks, and 300 bytes of room cannot hold the 400×400 uncompressed
        // page. The hard limit stays, so the old limit can be restored afterwards.
        const rlimit small{static_cast<rlim_t>(size + 300), old.rlim_max};
        // By default a write past RLIMIT_FSIZE raises SIGXFSZ and kills the process; while the
        // signal is ignored, the write fails with an error instead.
        const auto previous = std::signal(SIGXFSZ, SIG_IGN);
        setrlimit(RLIMIT_FSIZE, &small);
        Image big = testimages::upright(400, 400, 24);
        big.set_codec_option(1, kTypeTiff); // uncompressed: far past the limit
        const MultiPageTiff::Appended third = file.append(big);
        const MultiPageTiff::Appended fourth = file.append(testimages::upright(5, 5, 24));
        // Limit and handler are restored before finish() or anything else writes.
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, previous);
        EXPECT_EQ(third, MultiPageTiff::Appended::Failed);
        EXPECT_EQ(fourth, MultiPageTiff::Appended::Failed) << "a failed file takes no more pages";
        EXPECT_FALSE(file.finish());
        EXPECT_EQ(file.pages(), 2);
        // The failed page leaves no bytes behind: the file is exactly as long as it was after page
        // 2.
        EXPECT_EQ(std::filesystem::file_size(path), size);
    }
    std::fclose(out);
    // Page numbers and names skip the refused and failed pages, so the second directory is "Page
    // 2" and holds the 31-pixel-wide image.
    ASSERT_EQ(directoryCount(path), 2);
    EXPECT_EQ(readFields(path, 1).pageName, "Page 2");
    EXPECT_EQ(peers::tiffPicture(path, 1).width, 31);
}

// With no page appended and no finish(), destroying the writer writes nothing, not even a header.
TEST_F(TiffFields, MultiPageFileWithoutPagesStaysEmpty)
{
    const std::string path = dir + "/e.tif";
    FILE *out = std::fopen(path.c_str(), "w+b");
    ASSERT_TRUE(out);
    {
        MultiPageTiff file(out);
    }
    std::fclose(out);
    EXPECT_EQ(std::filesystem::file_size(path), 0u);
}

} // namespace
