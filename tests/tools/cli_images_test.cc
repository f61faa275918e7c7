// `velquin png|jpg|tif|...` as a user runs them: files, options, failures, Ctrl-C.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "pdf_builder.h"
#include "peer_decoders.h"
#include "temp_dir.h"

using ::testing::HasSubstr;

using namespace testpdf;

namespace {

const std::string kCli = VELQUIN_CLI;
const std::string kSample = std::string(VELQUIN_SOURCE_DIR) + "/samples/sample.pdf";

TEST(CliImages, WritesOneFileAPageWithTheOptions)
{
    TempDir dir;
    std::string out;
    // The second argument is a folder; each page becomes a file named by its four-digit page
    // number and the format's extension.
    ASSERT_EQ(runCommand(kCli + " png '" + kSample + "' '" + dir.file("all") + "' --dpi 36", &out), 0);
    EXPECT_EQ(out, "4 pages written to " + dir.file("all") + "\n");
    EXPECT_EQ(listing(dir.file("all")), "0001.png 0002.png 0003.png 0004.png");
    EXPECT_EQ(peers::pngPicture(dir.file("all") + "/0001.png").width, 306); // 612 points at 36 dpi

    // At 36 x 18 dpi, a 612 x 792 point page gives 306 x 198 pixels; --prefix p goes before each
    // page number.
    ASSERT_EQ(
        runCommand(kCli + " bmp '" + kSample + "' '" + dir.file("some") + "' --xdpi 36 --ydpi 18 --first 2 --last 3 --prefix p", &out), 0);
    EXPECT_EQ(listing(dir.file("some")), "p0002.bmp p0003.bmp");
    const peers::Picture bmp = peers::magickPicture(dir.file("some") + "/p0002.bmp");
    EXPECT_EQ(bmp.width, 306);
    EXPECT_EQ(bmp.height, 198);

    // --grey must yield a single-component JPEG, which jpegPicture reports through `components`.
    ASSERT_EQ(runCommand(kCli + " jpg '" + kSample + "' '" + dir.file("j") + "' --dpi 20 --grey --quality 40 --last 1", &out), 0);
    int components = 0;
    EXPECT_TRUE(peers::jpegPicture(dir.file("j") + "/0001.jpg", &components).ok());
    EXPECT_EQ(components, 1);

    // --multipage writes one TIFF named by the prefix instead of one file a page.
    ASSERT_EQ(runCommand(kCli + " tif '" + kSample + "' '" + dir.file("t") + "' --dpi 20 --multipage --compression 4 --prefix doc", &out),
              0);
    EXPECT_EQ(listing(dir.file("t")), "doc.tif");
    EXPECT_TRUE(peers::tiffPicture(dir.file("t") + "/doc.tif", 3).ok());
    // --first 4 without --last writes only the last of the four pages.
    for (const char *cmd : {"gif", "pcx", "tga"}) {
        ASSERT_EQ(runCommand(kCli + " " + cmd + " '" + kSample + "' '" + dir.file(cmd) + "' --dpi 10 --first 4", &out), 0) << cmd;
        EXPECT_EQ(listing(dir.file(cmd)), std::string("0004.") + cmd);
    }
}

TEST(CliImages, FailuresExitWithOneLine)
{
    TempDir dir;
    // A text file that is no PDF, and a plain file where an output folder would have to be
    // created.
    writeFile(dir.file("not.pdf"), "plain text");
    writeFile(dir.file("file"), "x");
    // Each row gives the arguments, the expected exit status (2 for usage errors, 1 for failed
    // runs here) and part of the single-line message.
    const struct {
        std::string args;
        int status;
        const char *message;
    } rows[] = {
        {"png '" + kSample + "' '" + dir.file("o") + "' --dpi 0", 2, "resolutions must be"},
        {"png '" + kSample + "' '" + dir.file("o") + "' --dpi many", 2, "--dpi needs a whole number"},
        {"png '" + kSample + "'", 2, "usage: velquin png"},
        {"png '" + dir.file("not.pdf") + "' '" + dir.file("o") + "'", 1, "is not a readable PDF"},
        {"png '" + kSample + "' '" + dir.file("no/such") + "'", 1, "cannot create the folder"},
        {"png '" + kSample + "' '" + dir.file("file") + "'", 1, "cannot create the folder"},
        {"tif '" + kSample + "' '" + dir.file("o") + "' --compression -1", 2, "--compression takes"},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.args);
        std::string err;
        EXPECT_EQ(runCommand(kCli + " " + r.args + " 2>&1 >/dev/null", &err), r.status);
        EXPECT_THAT(err, HasSubstr(r.message));
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    }
    // No failing row creates the shared output folder o.
    EXPECT_FALSE(std::filesystem::exists(dir.file("o")));
}

TEST(CliImages, EachRefusedPageHasItsOwnReasonAndWrittenPagesCount)
{
    TempDir dir;
    // Pages as poppler yields them: 1 small, 2 far too large at 300 dpi, 3 small, 4 missing
    // (the third kid is no page).
    PdfBuilder b;
    for (const char *box : {"0 0 72 36", "0 0 14400 14400", "", "0 0 72 36"}) {
        PageContent p;
        p.mediaBox = *box ? box : "0 0 72 36";
        p.content = "0 0 1 rg 2 2 30 20 re f\n";
        const int page = b.addPage(p);
        if (!*box)
            b.set(page, "42");
    }
    b.write(dir.file("mixed.pdf"));
    // 14400 points at 300 dpi is 60000 pixels a side, whose raster passes 1 GiB.
    const std::string tooLarge = "velquin: page 2 is too large at 300 x 300 dpi (its raster would pass 1 GiB)\n";
    const std::string unreadable = "velquin: page 4 cannot be read; 2 of 4 pages written\n";
    const struct {
        std::string args, blocked, files, err;
    } rows[] = {
        {"png", "", "0001.png 0003.png", tooLarge + unreadable},
        {"tif --multipage --prefix m", "", "m.tif", tooLarge + unreadable},
        // A folder in the way of page 3's file: written files are counted, not processed ones.
        {"png", "0003.png", "0001.png 0003.png",
         tooLarge + "velquin: page 4 cannot be read; 1 of 4 pages written\nvelquin: could not write 1 of 2 pages in OUT\n"},
    };
    int n = 0;
    for (const auto &r : rows) {
        SCOPED_TRACE(r.args);
        const std::string out = dir.file("o" + std::to_string(n++));
        // A directory at the path of page 3's file makes that write fail.
        if (!r.blocked.empty())
            std::filesystem::create_directories(out + "/" + r.blocked);
        std::string text, err;
        EXPECT_EQ(
            runCommand(kCli + " " + r.args + " '" + dir.file("mixed.pdf") + "' '" + out + "' --dpi 300 2>'" + dir.file("err") + "'", &text),
            1);
        runCommand("cat '" + dir.file("err") + "'", &err);
        std::string want = r.err;
        // The expected text says OUT for the row's output folder, which is known only inside the
        // loop.
        if (want.find("OUT") != std::string::npos)
            want.replace(want.find("OUT"), 3, out);
        EXPECT_EQ(err, want);
        // The stdout summary counts files actually written: 2, or 1 when page 3 was blocked.
        EXPECT_EQ(text, (r.blocked.empty() ? "2 pages" : "1 page") + std::string(" written to ") + out + "\n");
        EXPECT_EQ(listing(out), r.files);
    }
}

// A page whose raster the address-space limit leaves no room for is named, not written blank.
TEST(CliImages, APageWithoutMemoryForItsRasterIsNamed)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer's shadow memory takes more address space than the limit";
#endif
    TempDir dir;
    PdfBuilder b;
    for (const char *box : {"0 0 72 36", "0 0 4800 4800", "0 0 72 36"}) { // page 2: 300 MB at 150 dpi
        PageContent p;
        p.mediaBox = box;
        p.content = "0 0 1 rg 2 2 30 20 re f\n";
        b.addPage(p);
    }
    b.write(dir.file("big.pdf"));
    const struct {
        std::string args, files, message;
    } rows[] = {
        {"jpg", "0001.jpg 0003.jpg", "velquin: page 2: not enough memory at 150 dpi\n"},
        {"tif --multipage --prefix m", "", "velquin: 1 page not rendered: not enough memory at 150 dpi; nothing written\n"},
    };
    int n = 0;
    for (const auto &r : rows) {
        SCOPED_TRACE(r.args);
        const std::string out = dir.file("o" + std::to_string(n++));
        std::string err;
        // ulimit -v 250000 caps the shell's virtual memory at 250000 KiB, less than page 2 needs,
        // so only that page's raster cannot be allocated.
        EXPECT_EQ(
            runCommand("ulimit -v 250000; " + kCli + " " + r.args + " '" + dir.file("big.pdf") + "' '" + out + "' 2>&1 >/dev/null", &err),
            1);
        EXPECT_THAT(err, HasSubstr(r.message));
        // When the multipage TIFF cannot render a page it writes nothing, so its listing is empty.
        EXPECT_EQ(listing(out), r.files);
    }
}

TEST(CliImages, CtrlCStopsWithStatus130AndKeepsWrittenPages)
{
    TempDir dir;
    PdfBuilder b;
    // 400 pages at 600 dpi keep the run going long enough for the interrupt to land mid-run.
    for (int i = 0; i < 400; ++i) {
        PageContent p;
        p.mediaBox = "0 0 72 36";
        p.content = "0 0 1 rg 2 2 30 20 re f\n";
        b.addPage(p);
    }
    b.write(dir.file("long.pdf"));
    const std::string out = dir.file("out");
    // Interrupt once the second page file exists.
    const std::string script = kCli + " png '" + dir.file("long.pdf") + "' '" + out + "' --dpi 600 2>'" + dir.file("err") + "' & pid=$!; " +
        "while [ ! -e '" + out + "/0002.png' ]; do sleep 0.01; done; kill -INT $pid; wait $pid; echo $?";
    // The script runs the tool in the background, waits for 0002.png, sends SIGINT, then prints
    // the status that wait reports.
    writeFile(dir.file("run.sh"), script + "\n");
    std::string status;
    ASSERT_EQ(runCommand("sh '" + dir.file("run.sh") + "'", &status), 0);
    // 130 is 128 plus SIGINT's signal number 2.
    EXPECT_EQ(status, "130\n");
    std::string err;
    runCommand("cat '" + dir.file("err") + "'", &err);
    EXPECT_THAT(err, HasSubstr("stopped; ")) << err;
    int files = 0;
    for (const auto &e : std::filesystem::directory_iterator(out)) {
        ++files;
        // Each file left in the folder must decode as a whole PNG, so an interrupted page leaves
        // no partial file.
        EXPECT_TRUE(peers::pngPicture(e.path().string()).ok()) << e.path();
    }
    // At least the two pages seen before the signal, and fewer than all 400, so the run did stop
    // early.
    EXPECT_GE(files, 2);
    EXPECT_LT(files, 400);
}

} // namespace
