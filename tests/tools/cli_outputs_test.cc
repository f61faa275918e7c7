// What a run leaves behind: refused options and page lists create nothing, a failed or killed
// run leaves the earlier output as it was, and a multi-page TIFF counts only its pages.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "pdf_builder.h"
#include "peer_decoders.h"
#include "temp_dir.h"
#include "text_fixtures.h"

using ::testing::HasSubstr;

using namespace testpdf;

namespace {

const std::string kCli = VELQUIN_CLI;
const std::string kSample = std::string(VELQUIN_SOURCE_DIR) + "/samples/sample.pdf";

// Whether a staged file was left anywhere below the folder.
bool temporaryLeft(const std::string &folder)
{
    return nameBelow(folder, ".velquin-");
}

// More text than a pipe holds, and long enough for runs to overlap.
bool longTextDocument(const std::string &path)
{
    return writeLinesDocument(path, 300, 60);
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
    return runCommand("sh -c " + quoted(trap + "ulimit -f " + std::to_string(blocks) + "; exec " + kCli + " " + args + " 2>&1 >/dev/null"),
                      err);
}

TEST(CliOutputs, BadArgumentsAreUsageErrorsThatMakeNothing)
{
    TempDir dir;
    const std::string out = dir.file("out"), locked = dir.file("locked.pdf");
    ASSERT_EQ(runCommand("qpdf --encrypt user owner 256 -- " + quoted(kSample) + " " + quoted(locked)), 0);
    const struct {
        std::string args, message;
    } cases[] = {
        {"jpg " + quoted(kSample) + " " + quoted(out) + " --quality 0", "--quality takes 1 to 100, not 0"},
        {"jpg " + quoted(kSample) + " " + quoted(out) + " --quality 101", "--quality takes 1 to 100, not 101"},
        {"tif " + quoted(kSample) + " " + quoted(out) + " --bpp 7", "--bpp takes 1, 8 or 24, not 7"},
        {"tif " + quoted(kSample) + " " + quoted(out) + " --compression 7", "--compression takes 0 to 6, not 7"},
        {"tif " + quoted(kSample) + " " + quoted(out) + " --compression -1", "--compression takes 0 to 6, not -1"},
        {"png " + quoted(kSample) + " " + quoted(out) + " --first 5",
         "wrong page range given: the first page (5) is beyond the last page of " + kSample + " (4)"},
        {"txt " + quoted(kSample) + " " + quoted(out + "/x.txt") + " --pages 5-9",
         "the page list names no page of " + kSample + " (it has 4 pages)"},
        {"txt " + quoted(kSample) + " " + quoted(out + "/x.txt") + " --pages 0,-1,9-5,2-", ""}, // "2-" is page 2
        {"txt " + quoted(kSample) + " " + quoted(out + "/x.txt") + " --pages 9,9999999999999999",
         "the page list names no page of " + kSample + " (it has 4 pages)"},
        {"htm " + quoted(kSample) + " " + quoted(out + "/x.html") + " --pages 5",
         "the page list names no page of " + kSample + " (it has 4 pages)"},
        {"htm --flow " + quoted(kSample) + " " + quoted(out + "/x.html") + " --pages ,",
         "the page list names no page of " + kSample + " (it has 4 pages)"},
        {"rtf " + quoted(kSample) + " " + quoted(out + "/x.rtf") + " --pages 5",
         "the page list names no page of " + kSample + " (it has 4 pages)"},
        {"png " + quoted(kSample) + " -", "- (standard output) is no folder: image files need a folder"},
        {"tif " + quoted(kSample) + " " + quoted(out) + " --multipage --prefix ''",
         "--prefix names the multi-page file: an empty one names none"},
        {"txt " + quoted(kSample) + " " + quoted(out + "/x.txt") + " --rc " + quoted(out + "/cjk"),
         "--rc names no folder: '" + out + "/cjk'"},
        {"txt " + quoted(locked) + " " + quoted(out + "/x.txt") + " --password wrong",
         "the password given is not the document's owner password"},
    };
    std::filesystem::create_directory(out);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args);
        std::string err;
        // Run in the output folder, where a relative name such as "-" would be made.
        const int status = runCommand("cd " + quoted(out) + " && " + kCli + " " + c.args + " 2>&1 >/dev/null", &err);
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
            const int status = runLimited(std::string(o.command) + o.extra + " " + quoted(kSample) + " " + quoted(target), 1, dies, &err);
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
    ASSERT_EQ(runCommand(kCli + " txt --pages 1 " + quoted(kSample) + " " + quoted(out)), 0);
    const std::string one = readFile(out);
    EXPECT_EQ((std::filesystem::status(out).permissions() & std::filesystem::perms::all), std::filesystem::perms(0640));
    ASSERT_EQ(runCommand(kCli + " txt --append --pages 1 " + quoted(kSample) + " " + quoted(out)), 0);
    EXPECT_EQ(readFile(out), one + one.substr(2));
    // Through a link: the file it names is replaced, the link stays.
    ASSERT_EQ(symlink(out.c_str(), dir.file("link.txt").c_str()), 0);
    ASSERT_EQ(runCommand(kCli + " txt --pages 1 " + quoted(kSample) + " " + quoted(dir.file("link.txt"))), 0);
    EXPECT_TRUE(std::filesystem::is_symlink(dir.file("link.txt")));
    EXPECT_EQ(readFile(out), one);
    // A new file: not the staging file's private mode.
    ASSERT_EQ(runCommand("umask 022 && " + kCli + " rtf --pages 1 " + quoted(kSample) + " " + quoted(dir.file("new.rtf"))), 0);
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
    EXPECT_EQ(runCommand(kCli + " tif --multipage " + quoted(dir.file("tall.pdf")) + " " + quoted(dir.file("o")) + " --dpi 300 2>" +
                             quoted(dir.file("err")),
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
    EXPECT_EQ(runCommand(kCli + " pages " + quoted(dir.path()) + " 2>&1", &err), 1);
    EXPECT_EQ(err, "velquin: " + dir.path() + " is a folder, not a PDF\n");

    // Entries of only a byte-order mark are empty, as pdfinfo shows them.
    PdfBuilder b;
    b.addPage({});
    b.setInfo("/Title <FEFF> /Author <FFFE> /Subject (S)");
    ASSERT_TRUE(b.write(dir.file("marks.pdf")));
    std::string out;
    ASSERT_EQ(runCommand(kCli + " info " + quoted(dir.file("marks.pdf")), &out), 0);
    EXPECT_EQ(out, "Author: \nTitle: \nKeywords: \nSubject: S\n");

    // A file named Images beside the output: the positioned layout writes its pages too.
    ASSERT_TRUE(writeFile(dir.file("Images"), "x"));
    for (const char *mode : {"", " --per-page", " --flow"}) {
        EXPECT_EQ(runCommand(kCli + " htm" + mode + " --pages 2 " + quoted(kSample) + " " + quoted(dir.file("h.html")) + " 2>&1", &err), 0)
            << mode << err;
    }
    EXPECT_THAT(readFile(dir.file("h.html")), HasSubstr("</html>"));
    EXPECT_THAT(readFile(dir.file("h0002.html")), HasSubstr("</html>"));
    EXPECT_EQ(readFile(dir.file("Images")), "x");
}

} // namespace

namespace {

// A page that cannot be written leaves the earlier file of its name, and is not counted.
TEST(CliOutputs, AFullDiskKeepsTheEarlierPageImages)
{
    TempDir dir;
    const std::string out = dir.file("pages");
    ASSERT_EQ(runCommand(kCli + " png " + quoted(kSample) + " " + quoted(out) + " --dpi 30 >/dev/null"), 0);
    const auto earlier = filesBelow(out);
    ASSERT_EQ(earlier.size(), 4u);
    const int width30 = peers::pngPicture(out + "/0004.png").width;
    // 20 KiB a file: at 150 dpi only the fourth page fits.
    std::string err;
    EXPECT_EQ(runLimited("png " + quoted(kSample) + " " + quoted(out) + " --dpi 150", 40, false, &err), 1);
    EXPECT_EQ(err, "velquin: could not write 3 of 4 pages in " + out + "\n");
    const auto after = filesBelow(out);
    for (const char *page : {"0001.png", "0002.png", "0003.png"})
        EXPECT_TRUE(after.at(page) == earlier.at(page)) << page;
    EXPECT_NEAR(peers::pngPicture(out + "/0004.png").width, width30 * 5, 5) << "the one page that fits is the new one";
    EXPECT_EQ(after.size(), 4u) << "no temporary file left";
}

// Five pages of one line each but the third, whose HTML passes 4 KiB.
void writeBulkyThirdPage(const std::string &path)
{
    PdfBuilder pdf;
    const int font = pdf.standardFont("Helvetica");
    for (int n = 1; n <= 5; ++n) {
        PageContent page;
        page.resources = "/Font << /F1 " + std::to_string(font) + " 0 R >>";
        for (int line = 0; line < (n == 3 ? 60 : 1); ++line)
            page.content += textLine("F1", 8, 36, 750 - 12 * line,
                                     "page " + std::to_string(n) + " line " + std::to_string(line) + " " + std::string(90, 'x'));
        pdf.addPage(page);
    }
    ASSERT_TRUE(pdf.write(path));
}

// A page file that cannot be written whole (files of 4 KiB at most) ends the run: the pages
// before it are as a whole run writes them, it keeps its earlier content whether it is
// replaced or written in place (another link), and no later page file is made.
TEST(CliOutputs, AFullDiskLeavesNoPartOfAPageFile)
{
    TempDir dir;
    const std::string in = dir.file("in.pdf");
    writeBulkyThirdPage(in);
    for (const std::string mode : {"--flow", "--per-page"})
        for (const bool linked : {false, true}) {
            SCOPED_TRACE(mode + (linked ? " linked" : ""));
            const std::string out = dir.file("out.html");
            ASSERT_EQ(runCommand(kCli + " htm " + mode + " " + quoted(in) + " " + quoted(out)), 0);
            const std::string page1 = readFile(dir.file("out0001.html")), page2 = readFile(dir.file("out0002.html"));
            ASSERT_GT(readFile(dir.file("out0003.html")).size(), 4096u);
            for (const char *page : {"out0001.html", "out0002.html", "out0004.html", "out0005.html"})
                std::filesystem::remove(dir.file(page));
            writeFile(dir.file("out0003.html"), "earlier");
            std::filesystem::remove(dir.file("link"));
            if (linked)
                std::filesystem::create_hard_link(dir.file("out0003.html"), dir.file("link"));
            std::string err;
            EXPECT_EQ(runLimited("htm " + mode + " " + quoted(in) + " " + quoted(out), 8, false, &err), 1);
            EXPECT_EQ(err, "velquin: cannot write " + dir.file("out0003.html") + "; 2 of 5 pages written\n");
            EXPECT_EQ(readFile(dir.file("out0001.html")), page1);
            EXPECT_EQ(readFile(dir.file("out0002.html")), page2);
            EXPECT_EQ(readFile(dir.file("out0003.html")), "earlier");
            EXPECT_FALSE(std::filesystem::exists(dir.file("out0004.html")));
            EXPECT_FALSE(std::filesystem::exists(dir.file("out0005.html")));
            EXPECT_FALSE(temporaryLeft(dir.path()));
        }
}

// Runs as the user nobody: where the output cannot be replaced by a file of the user's (its
// folder takes no new file, a sticky folder or another owner), the new content is copied into
// it and it keeps its owner; a file with other links is copied into for a user too.
TEST(CliOutputs, OutputsThatCannotBeReplacedAreCopiedInto)
{
    if (!nobodyCanRun(kCli))
        GTEST_SKIP() << "needs root, and a build the user nobody may run";
    TempDir dir;
    ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
    const struct {
        const char *folder;
        mode_t folderMode;
        std::string args, file; // the file, made by root with mode 0666 before the run
    } cases[] = {
        {"closed", 0755, "txt --pages 1", "out.txt"},  {"closed", 0755, "txt --pages 1 --append", "more.txt"},
        {"sticky", 01777, "rtf --pages 1", "out.rtf"}, {"sticky", 01777, "htm --pages 1", "out.html"},
        {"open", 0777, "txt --pages 1", "out.txt"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.folder) + " " + c.args);
        const std::string folder = dir.file(c.folder), file = folder + "/" + c.file;
        std::filesystem::create_directory(folder);
        ASSERT_EQ(chmod(folder.c_str(), c.folderMode), 0);
        std::filesystem::create_directory(folder + "/Images"); // the htm run's pictures
        ASSERT_EQ(chmod((folder + "/Images").c_str(), 0777), 0);
        ASSERT_TRUE(writeFile(file, "earlier"));
        ASSERT_EQ(chmod(file.c_str(), 0666), 0);
        std::string err;
        EXPECT_EQ(runCommand(kAsNobody + kCli + " " + c.args + " " + quoted(kSample) + " " + quoted(file) + " 2>&1 >/dev/null", &err), 0)
            << err;
        const std::string now = readFile(file);
        EXPECT_NE(now, "earlier");
        EXPECT_EQ(now.rfind("earlier", 0) == 0, c.args.find("--append") != std::string::npos) << "appended, or replaced";
        struct stat st;
        ASSERT_EQ(stat(file.c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, 0u) << "the owner stays";
        EXPECT_FALSE(temporaryLeft(folder));
    }
    // Another link to the file sees the new text.
    const std::string file = dir.file("open/linked.txt"), link = dir.file("open/link.txt");
    ASSERT_TRUE(writeFile(file, "earlier"));
    ASSERT_EQ(::link(file.c_str(), link.c_str()), 0);
    ASSERT_EQ(runCommand(kCli + " txt --pages 1 " + quoted(kSample) + " " + quoted(file)), 0);
    EXPECT_EQ(readFile(link), readFile(file));
    EXPECT_NE(readFile(link), "earlier");
}

// Runs on one file take turns: two appending at once both get their text in, also when the
// file does not exist yet; a failed append to a new name leaves no file.
TEST(CliOutputs, AppendRunsOnOneFileTakeTurns)
{
    TempDir dir;
    const std::string pdf = dir.file("long.pdf");
    ASSERT_TRUE(longTextDocument(pdf));
    for (const char *command : {"txt", "htm"}) {
        SCOPED_TRACE(command);
        const std::string one = dir.file(std::string("one.") + command), out = dir.file(std::string("out.") + command);
        ASSERT_EQ(runCommand(kCli + " " + command + " " + quoted(pdf) + " " + quoted(one)), 0);
        const std::string once = readFile(one), twice = command == std::string("txt") ? once + once.substr(2) : once + once;
        const std::string run = kCli + " " + command + " --append " + quoted(pdf) + " " + quoted(out);
        for (const bool exists : {true, false}) {
            std::filesystem::remove(out);
            if (exists && command == std::string("txt")) {
                ASSERT_TRUE(writeFile(out, "\xFF\xFE"));
            }
            ASSERT_EQ(runCommand("sh -c " + quoted(run + " & " + run + " & wait")), 0);
            EXPECT_TRUE(readFile(out) == twice) << "both runs' text, one after the other" << (exists ? "" : ", to a new name");
        }
    }
    EXPECT_EQ(runLimited("txt --append " + quoted(kSample) + " " + quoted(dir.file("new.txt")), 1, false), 1);
    EXPECT_FALSE(std::filesystem::exists(dir.file("new.txt")));
    EXPECT_FALSE(temporaryLeft(dir.path()));
}

// A run that waits for another one's lock says so, once, after about a second.
TEST(CliOutputs, AWaitForTheLockIsSaid)
{
    TempDir dir;
    const std::string out = dir.file("out.txt");
    ASSERT_TRUE(writeFile(out, "earlier"));
    std::string err;
    EXPECT_EQ(runCommand("cd " + quoted(dir.path()) + " && { flock out.txt sleep 3 & until ! flock -n out.txt true; do sleep 0.05; done; " +
                             kCli + " txt --pages 1 " + quoted(kSample) + " out.txt 2>&1; wait; }",
                         &err),
              0);
    EXPECT_EQ(err, "velquin: waiting for another run writing out.txt\n");
    EXPECT_NE(readFile(out), "earlier");
}

// A link that another user planted in a sticky world-writable folder is not followed, by the
// one-file outputs nor by page files; the caller's own link is.
TEST(CliOutputs, LinksPlantedInStickyFoldersAreRefused)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to plant another user's link";
    TempDir dir;
    const std::string st = dir.file("st"), victim = dir.file("victim");
    ASSERT_TRUE(std::filesystem::create_directory(st));
    ASSERT_EQ(chmod(st.c_str(), 01777), 0);
    const struct {
        std::string command, link, message;
    } cases[] = {
        {"txt --pages 1", "plant.txt",
         "cannot write " + st + "/plant.txt: it is a symbolic link that another user made in the sticky folder " + st},
        {"rtf --pages 1", "plant.rtf",
         "cannot write " + st + "/plant.rtf: it is a symbolic link that another user made in the sticky folder " + st},
        {"png --last 1 --dpi 10", "0001.png", "could not write 1 of 1 pages in " + st},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.command);
        ASSERT_TRUE(writeFile(victim, "root's"));
        const std::string link = st + "/" + c.link;
        ASSERT_EQ(symlink(victim.c_str(), link.c_str()), 0);
        ASSERT_EQ(lchown(link.c_str(), 65534, 65534), 0);
        const std::string output = c.link == "0001.png" ? st : link;
        std::string err;
        EXPECT_EQ(runCommand(kCli + " " + c.command + " " + quoted(kSample) + " " + quoted(output) + " 2>&1 >/dev/null", &err), 1);
        EXPECT_EQ(err, "velquin: " + c.message + "\n");
        EXPECT_EQ(readFile(victim), "root's");
        ASSERT_EQ(lchown(link.c_str(), 0, 0), 0);
        EXPECT_EQ(runCommand(kCli + " " + c.command + " " + quoted(kSample) + " " + quoted(output) + " >/dev/null"), 0);
        EXPECT_NE(readFile(victim), "root's") << "the caller's own link is followed";
        std::filesystem::remove(link);
    }
}

// Outputs are opened for writing only, so a reader that goes away ends the run; "-" is standard
// output, as a pipe and as a file the shell opened.
TEST(CliOutputs, StandardOutputAndPipes)
{
    TempDir dir;
    const std::string pdf = dir.file("long.pdf");
    ASSERT_TRUE(longTextDocument(pdf));
    for (const char *output : {"/dev/stdout", "-"}) {
        SCOPED_TRACE(output);
        std::string status;
        const std::string run = "timeout 60 " + kCli + " txt " + quoted(pdf) + " " + output + "; echo $? >" + quoted(dir.file("status"));
        ASSERT_EQ(runCommand("sh -c " + quoted("(" + run + ") | head -c 100 >/dev/null")), 0);
        // Ended by the closed pipe (SIGPIPE, or a failed write where the signal is ignored);
        // 124 when it hung.
        EXPECT_THAT(readFile(dir.file("status")), ::testing::AnyOf("141\n", "1\n"));
    }
    for (const char *command : {"txt", "rtf", "htm"}) {
        SCOPED_TRACE(command);
        const std::string file = dir.file(std::string("file.") + command);
        ASSERT_EQ(runCommand("cd " + quoted(dir.path()) + " && " + kCli + " " + command + " " + quoted(kSample) + " " + quoted(file)), 0);
        std::string piped;
        ASSERT_EQ(runCommand("cd " + quoted(dir.path()) + " && " + kCli + " " + command + " " + quoted(kSample) + " - | cat", &piped), 0);
        EXPECT_TRUE(piped == readFile(file));
        ASSERT_EQ(runCommand("cd " + quoted(dir.path()) + " && " + kCli + " " + command + " " + quoted(kSample) + " - >out"), 0);
        EXPECT_TRUE(readFile(dir.file("out")) == readFile(file));
    }
    // A named pipe's reader gets the whole text as one stream.
    ASSERT_EQ(mkfifo(dir.file("fifo").c_str(), 0600), 0);
    std::string fromFifo;
    ASSERT_EQ(runCommand("timeout 60 " + kCli + " txt " + quoted(kSample) + " " + quoted(dir.file("fifo")) + " & timeout 60 cat " +
                             quoted(dir.file("fifo")),
                         &fromFifo),
              0);
    EXPECT_TRUE(fromFifo == readFile(dir.file("file.txt")));
    // Appended to what the shell's file holds: no second byte-order mark.
    ASSERT_TRUE(writeFile(dir.file("out"), "XX"));
    ASSERT_EQ(runCommand(kCli + " txt --append " + quoted(kSample) + " - >>" + quoted(dir.file("out"))), 0);
    EXPECT_TRUE(readFile(dir.file("out")) == "XX" + readFile(dir.file("file.txt")).substr(2));
    EXPECT_FALSE(temporaryLeft(dir.path()));
    std::string err;
    EXPECT_EQ(runCommand(kCli + " htm --flow " + quoted(kSample) + " - 2>&1 >/dev/null", &err), 2);
    EXPECT_EQ(err, "velquin: - (standard output) takes one file: not with --flow or --per-page\n");
}

// Refused before anything is made: nothing is written, no folder made.
TEST(CliOutputs, RefusedBeforeAnythingIsMade)
{
    TempDir dir;
    const std::string out = dir.file("out");
    ASSERT_EQ(mkfifo(dir.file("fifo.pdf").c_str(), 0600), 0);
    const struct {
        std::string args;
        int status;
        std::string message;
    } cases[] = {
        {"png " + quoted(kSample) + " " + quoted(out) + " --dpi 100000 --last 1", 1,
         "page 1 is too large at 100000 x 100000 dpi (its raster would pass 1 GiB)"},
        {"png " + quoted(kSample) + " " + quoted(out) + " --prefix ../x", 2,
         "--prefix takes the start of a file name, not a folder: '../x'"},
        {"tif --multipage " + quoted(kSample) + " " + quoted(out) + " --prefix x/y", 2,
         "--prefix takes the start of a file name, not a folder: 'x/y'"},
        {"txt " + quoted(kSample) + " ''", 2,
         "an empty name names no file: usage: velquin txt INPUT.pdf OUTPUT.txt [--pages LIST] [--append]"},
        {"png " + quoted(kSample) + " ''", 2,
         "an empty name names no file: usage: velquin png INPUT.pdf OUTDIR [--dpi N] [--xdpi N --ydpi N] [--first N] [--last N] [--prefix "
         "P]"},
        {"txt " + quoted(dir.file("fifo.pdf")) + " " + quoted(out), 1, dir.file("fifo.pdf") + " is a pipe, not a PDF"},
        {"pages /dev/zero", 1, "/dev/zero is a device, not a PDF"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args);
        std::string err;
        EXPECT_EQ(runCommand("cd " + quoted(dir.path()) + " && timeout 20 " + kCli + " " + c.args + " 2>&1 >/dev/null", &err), c.status);
        EXPECT_EQ(err, "velquin: " + c.message + "\n");
        EXPECT_EQ(listing(dir.path()), "fifo.pdf");
    }
}

} // namespace
