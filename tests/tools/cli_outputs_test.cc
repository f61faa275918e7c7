// What a run leaves behind: refused options and page lists create nothing, a failed or killed
// run leaves the earlier output as it was, and a multi-page TIFF counts only its pages.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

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

std::string q(const std::string &s)
{
    return "'" + s + "'";
}

bool isEmptyFolder(const std::string &path)
{
    return std::filesystem::is_directory(path) && std::filesystem::is_empty(path);
}

// Runs the tool with files limited to `blocks` of 512 bytes: a full disk when SIGXFSZ is
// ignored, an abrupt death (as kill -9) at the first write past the limit when it is not.
int runLimited(const std::string &args, int blocks, bool dies, std::string *err = nullptr)
{
    const std::string trap = dies ? "" : "trap \"\" XFSZ; ";
    return runCommand("sh -c " + q(trap + "ulimit -f " + std::to_string(blocks) + "; exec " + kCli + " " + args + " 2>&1 >/dev/null"), err);
}

TEST(CliOutputs, ValuesOutOfRangeAndListsWithoutPagesAreUsageErrors)
{
    TempDir dir;
    const std::string out = dir.file("out");
    const struct {
        std::string args, message;
    } cases[] = {
        {"jpg " + q(kSample) + " " + q(out) + " --quality 0", "--quality takes 1 to 100, not 0"},
        {"jpg " + q(kSample) + " " + q(out) + " --quality 101", "--quality takes 1 to 100, not 101"},
        {"tif " + q(kSample) + " " + q(out) + " --bpp 7", "--bpp takes 1, 8 or 24, not 7"},
        {"tif " + q(kSample) + " " + q(out) + " --compression 7", "--compression takes 0 to 6, not 7"},
        {"tif " + q(kSample) + " " + q(out) + " --compression -1", "--compression takes 0 to 6, not -1"},
        {"png " + q(kSample) + " " + q(out) + " --first 5",
         "wrong page range given: the first page (5) is beyond the last page of " + kSample + " (4)"},
        {"txt " + q(kSample) + " " + q(out + "/x.txt") + " --pages 5-9", "the page list names no page of " + kSample + " (it has 4 pages)"},
        {"txt " + q(kSample) + " " + q(out + "/x.txt") + " --pages 0,-1,9-5,2-", ""}, // "2-" is page 2
        {"txt " + q(kSample) + " " + q(out + "/x.txt") + " --pages 9,9999999999999999",
         "the page list names no page of " + kSample + " (it has 4 pages)"},
        {"htm " + q(kSample) + " " + q(out + "/x.html") + " --pages 5", "the page list names no page of " + kSample + " (it has 4 pages)"},
        {"htm --flow " + q(kSample) + " " + q(out + "/x.html") + " --pages ,",
         "the page list names no page of " + kSample + " (it has 4 pages)"},
        {"rtf " + q(kSample) + " " + q(out + "/x.rtf") + " --pages 5", "the page list names no page of " + kSample + " (it has 4 pages)"},
    };
    std::filesystem::create_directory(out);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args);
        std::string err;
        const int status = runCommand(kCli + " " + c.args + " 2>&1 >/dev/null", &err);
        if (c.message.empty()) {
            EXPECT_EQ(status, 0);
            std::filesystem::remove_all(out);
            std::filesystem::create_directory(out);
            continue;
        }
        EXPECT_EQ(status, 2);
        EXPECT_EQ(err, "velquin: " + c.message + "\n");
        EXPECT_TRUE(isEmptyFolder(out)) << "no byte-order mark, no HTML header, no Images folder";
    }
    // The help says what the messages say.
    std::string help;
    runCommand(kCli + " help tif", &help);
    EXPECT_THAT(help, HasSubstr("6 JPEG"));
    EXPECT_THAT(help, HasSubstr("1, 8 or 24"));
}

// A run that fails on a full disk, or dies while writing, leaves the earlier output whole.
TEST(CliOutputs, FailedAndKilledRunsKeepTheEarlierOutput)
{
    TempDir dir;
    const std::string earlier = "earlier output";
    const struct {
        const char *command, *file, *extra;
    } outputs[] = {
        {"txt", "out.txt", ""},  {"txt", "out.txt", " --append"},
        {"htm", "out.html", ""}, {"htm", "out.html", " --append"},
        {"rtf", "out.rtf", ""},  {"tif", "out/scan.tif", " --multipage --prefix scan --compression 1"},
    };
    std::filesystem::create_directory(dir.file("out"));
    for (const auto &o : outputs) {
        for (const bool dies : {false, true}) {
            SCOPED_TRACE(std::string(o.command) + o.extra + (dies ? " killed" : " full disk"));
            const std::string file = dir.file(o.file);
            ASSERT_TRUE(writeFile(file, earlier));
            const bool multi = std::string(o.command) == "tif";
            const std::string target = multi ? dir.file("out") : file;
            std::string err;
            const int status = runLimited(std::string(o.command) + o.extra + " " + q(kSample) + " " + q(target), 1, dies, &err);
            EXPECT_EQ(readFile(file), earlier);
            if (dies) {
                EXPECT_NE(status, 0);
                continue;
            }
            EXPECT_EQ(status, 1);
            EXPECT_EQ(err.find('\n'), err.size() - 1) << err;
            if (multi) {
                EXPECT_EQ(err,
                          "velquin: could not write " + file +
                              " (a full disk, or more than the 4 GiB a TIFF file holds); nothing written\n");
            }
        }
    }
    // What the runs staged is gone but for the killed runs' files, which never took a name.
    for (const auto &e : std::filesystem::directory_iterator(dir.path()))
        EXPECT_THAT(e.path().filename().string(),
                    ::testing::AnyOf("out.txt", "out.html", "out.rtf", "out", "Images", ::testing::StartsWith(".velquin-")));
}

// A run that succeeds replaces the file, keeping its mode; with --append the earlier bytes lead.
TEST(CliOutputs, ARunReplacesOrAppendsToTheFileInPlace)
{
    TempDir dir;
    const std::string out = dir.file("out.txt");
    ASSERT_TRUE(writeFile(out, "\xFF\xFE"));
    ASSERT_EQ(chmod(out.c_str(), 0640), 0);
    ASSERT_EQ(runCommand(kCli + " txt --pages 1 " + q(kSample) + " " + q(out)), 0);
    const std::string one = readFile(out);
    EXPECT_EQ((std::filesystem::status(out).permissions() & std::filesystem::perms::all), std::filesystem::perms(0640));
    ASSERT_EQ(runCommand(kCli + " txt --append --pages 1 " + q(kSample) + " " + q(out)), 0);
    EXPECT_EQ(readFile(out), one + one.substr(2));
    // Through a link: the file it names is replaced, the link stays.
    ASSERT_EQ(symlink(out.c_str(), dir.file("link.txt").c_str()), 0);
    ASSERT_EQ(runCommand(kCli + " txt --pages 1 " + q(kSample) + " " + q(dir.file("link.txt"))), 0);
    EXPECT_TRUE(std::filesystem::is_symlink(dir.file("link.txt")));
    EXPECT_EQ(readFile(out), one);
    // A new file: not the staging file's private mode.
    ASSERT_EQ(runCommand("umask 022 && " + kCli + " rtf --pages 1 " + q(kSample) + " " + q(dir.file("new.rtf"))), 0);
    EXPECT_EQ((std::filesystem::status(dir.file("new.rtf")).permissions() & std::filesystem::perms::all), std::filesystem::perms(0644));
}

TEST(CliOutputs, MultiPageTiffCountsOnlyItsPages)
{
    TempDir dir;
    PdfBuilder b;
    for (const char *box : {"0 0 72 36", "0 0 72 24000", "0 0 72 36"}) { // page 2: 100,000 pixels tall at 300 dpi
        PageContent p;
        p.mediaBox = box;
        p.content = "0 0 1 rg 2 2 30 20 re f\n";
        b.addPage(p);
    }
    ASSERT_TRUE(b.write(dir.file("tall.pdf")));
    std::string out, err;
    EXPECT_EQ(
        runCommand(kCli + " tif --multipage " + q(dir.file("tall.pdf")) + " " + q(dir.file("o")) + " --dpi 300 2>" + q(dir.file("err")),
                   &out),
        1);
    EXPECT_EQ(readFile(dir.file("err")), "velquin: page 2 is too large for JPEG at 300 x 300 dpi (a side would pass 65500 pixels)\n");
    EXPECT_EQ(out, "2 pages written to " + dir.file("o") + "\n");
    const std::string file = dir.file("o/tall.tif");
    EXPECT_EQ(peers::tiffPicture(file, 1).height, 150); // page 3
    EXPECT_EQ(peers::tiffPicture(file, 2).width, 0) << "no third page";
}

TEST(CliOutputs, InputsAndEntriesSaidAsTheyAre)
{
    TempDir dir;
    std::string err;
    EXPECT_EQ(runCommand(kCli + " pages " + q(dir.path()) + " 2>&1", &err), 1);
    EXPECT_EQ(err, "velquin: " + dir.path() + " is a folder, not a PDF\n");

    // Entries of only a byte-order mark are empty, as pdfinfo shows them.
    PdfBuilder b;
    b.addPage({});
    b.setInfo("/Title <FEFF> /Author <FFFE> /Subject (S)");
    ASSERT_TRUE(b.write(dir.file("marks.pdf")));
    std::string out;
    ASSERT_EQ(runCommand(kCli + " info " + q(dir.file("marks.pdf")), &out), 0);
    EXPECT_EQ(out, "Author: \nTitle: \nKeywords: \nSubject: S\n");

    // A file named Images beside the output: the positioned layout writes its pages too.
    ASSERT_TRUE(writeFile(dir.file("Images"), "x"));
    for (const char *mode : {"", " --per-page", " --flow"}) {
        EXPECT_EQ(runCommand(kCli + " htm" + mode + " --pages 2 " + q(kSample) + " " + q(dir.file("h.html")) + " 2>&1", &err), 0)
            << mode << err;
    }
    EXPECT_THAT(readFile(dir.file("h.html")), HasSubstr("</html>"));
    EXPECT_THAT(readFile(dir.file("h0002.html")), HasSubstr("</html>"));
    EXPECT_EQ(readFile(dir.file("Images")), "x");
}

} // namespace
