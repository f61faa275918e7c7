// The command-line caller behaves as users of pdftoppm and its siblings expect: help for each
// command, --version, wrong page ranges refused, outputs replaced unless appended to, the
// multi-page TIFF named after its input.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <string>

#include "peer_decoders.h"
#include "temp_dir.h"
#include "velquin.h"

using ::testing::HasSubstr;

using namespace testpdf;

namespace {

const std::string kCli = VELQUIN_CLI;
const std::string kSample = std::string(VELQUIN_SOURCE_DIR) + "/samples/sample.pdf";
// The opening tag that begins each complete HTML document htm writes, so counting it in a file
// counts the documents there.
const std::string kHtmlHeader = "<html xmlns=\"http://www.w3.org/1999/xhtml\" >";

// Runs the tool with `args` after a space and returns its captured output; the exit status is
// stored only when the caller passes `status`.
std::string run(const std::string &args, int *status = nullptr)
{
    std::string out;
    const int s = runCommand(kCli + " " + args, &out);
    if (status)
        *status = s;
    return out;
}

// Counts non-overlapping occurrences: each search resumes after the whole match, so "aaaa" holds
// "aa" twice and "aaa" holds it once.
size_t count(const std::string &text, const std::string &what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++n;
    return n;
}

// The commands that `velquin --help` lists.
std::vector<std::string> listedCommands()
{
    const std::string usage = run("--help");
    std::vector<std::string> names;
    // A usage line for a command is a newline, two spaces, a lower-case name and a space; group 1
    // is the name.
    const std::regex line("\n  ([a-z]+) ");
    for (std::sregex_iterator it(usage.begin(), usage.end(), line), end; it != end; ++it)
        names.push_back((*it)[1]);
    return names;
}

TEST(CliConventions, EveryCommandHasHelpWithDefaults)
{
    const std::vector<std::string> commands = listedCommands();
    // Requiring at least 13 commands makes the test fail if the regex stops matching the usage
    // text, rather than pass with an empty loop.
    ASSERT_GE(commands.size(), 13u);
    for (const std::string &cmd : commands) {
        SCOPED_TRACE(cmd);
        int status = -1;
        const std::string help = run("help " + cmd, &status);
        EXPECT_EQ(status, 0);
        // rfind from position 0 can only match at the start, so this checks that the help begins
        // with the usage line for this command.
        EXPECT_EQ(help.rfind("usage: velquin " + cmd + " ", 0), 0u) << help;
        // Anywhere among the arguments, and without touching the files named.
        EXPECT_EQ(run(cmd + " /no/such.pdf /no/out --help", &status), help);
        EXPECT_EQ(status, 0);

        // An option line is two spaces, --name, an optional upper-case argument such as DPI, then
        // spaces and its text; group 3 is the text.
        const std::regex option("\n  --([a-z-]+)( [A-Z]+)? +([^\n]*)");
        for (std::sregex_iterator it(help.begin(), help.end(), option), end; it != end; ++it) {
            const std::string name = (*it)[1], text = (*it)[3];
            // --help is exempt from stating a default; every other option's text must contain the
            // word.
            if (name == "help")
                continue;
            EXPECT_THAT(text, HasSubstr("default")) << "--" << name << ": " << text;
        }
    }
    std::string err;
    // An unknown command after help exits with status 2, with a one-line message; 2>&1 folds
    // stderr into the captured text.
    EXPECT_EQ(runCommand(kCli + " help nosuch 2>&1", &err), 2);
    EXPECT_EQ(count(err, "\n"), 1u) << err;
}

TEST(CliConventions, VersionIsTheHeaders)
{
    int status = -1;
    EXPECT_EQ(run("--version", &status), std::string("velquin ") + VELQUIN_VERSION_STRING + "\n");
    EXPECT_EQ(status, 0);
    // The version string must be the three macros joined by dots, so major 1, minor 2 and patch 3
    // must read "1.2.3".
    EXPECT_EQ(VELQUIN_VERSION_STRING,
              std::to_string(VELQUIN_VERSION_MAJOR) + "." + std::to_string(VELQUIN_VERSION_MINOR) + "." +
                  std::to_string(VELQUIN_VERSION_PATCH));
}

// pdftoppm refuses the same ranges; both clamp a range that overlaps the document.
TEST(CliConventions, WrongPageRangesAreUsageErrorsAsWithPdftoppm)
{
    TempDir dir;
    // `wrong` is the outcome both tools should give for first..last on the four-page sample.
    const struct {
        int first, last;
        bool wrong;
    } rows[] = {
        {3, 2, true}, // first after last
        {5, 9, true}, // first beyond the 4 pages
        {5, 5, true},  {0, 99, false}, // clamped to 1-4
        {4, 4, false},
    };
    for (const auto &r : rows) {
        const std::string range = "--first " + std::to_string(r.first) + " --last " + std::to_string(r.last);
        SCOPED_TRACE(range);
        const std::string out = dir.file("out" + std::to_string(r.first) + std::to_string(r.last));
        std::string err;
        // 2>&1 is applied before >/dev/null, so only stderr reaches the captured text and stdout
        // is dropped.
        const int status =
            runCommand(kCli + " png " + quoted(kSample) + " " + quoted(out) + " --dpi 10 " + range + " 2>&1 >/dev/null", &err);
        // pdftoppm renders the same range to its own prefix; any nonzero status counts as a
        // refusal.
        const int peer = runCommand("pdftoppm -png -r 10 -f " + std::to_string(r.first) + " -l " + std::to_string(r.last) + " " +
                                    quoted(kSample) + " " + quoted(dir.file("peer")) + " 2>/dev/null");
        EXPECT_EQ(peer != 0, r.wrong) << "pdftoppm disagrees";
        if (r.wrong) {
            EXPECT_EQ(status, 2);
            EXPECT_EQ(err.rfind("velquin: wrong page range given: ", 0), 0u) << err;
            EXPECT_EQ(count(err, "\n"), 1u) << err;
            // A refused range must not create the output folder.
            EXPECT_FALSE(std::filesystem::exists(out));
        } else {
            EXPECT_EQ(status, 0) << err;
            // {0, 99} is clamped to all 4 pages and {4, 4} gives one, so the output folder holds
            // that many entries.
            const size_t pages = r.first < 1 ? 4 : 1;
            EXPECT_EQ(static_cast<size_t>(std::distance(std::filesystem::directory_iterator(out), {})), pages);
        }
    }
}

TEST(CliConventions, HtmReplacesItsFilesUnlessAppending)
{
    TempDir dir;
    const std::string one = dir.file("one.html");
    ASSERT_EQ(runCommand(kCli + " htm --pages 2 " + quoted(kSample) + " " + quoted(one)), 0);
    const std::string fresh = readFile(one);
    ASSERT_EQ(count(fresh, kHtmlHeader), 1u);
    ASSERT_EQ(runCommand(kCli + " htm --pages 2 " + quoted(kSample) + " " + quoted(one)), 0);
    // A second run without --append yields identical bytes, so the file was replaced, not
    // extended.
    EXPECT_EQ(readFile(one), fresh);
    ASSERT_EQ(runCommand(kCli + " htm --pages 2 --append " + quoted(kSample) + " " + quoted(one)), 0);
    // --append adds a second complete document after the first.
    EXPECT_EQ(readFile(one), fresh + fresh);

    // One file a page: the pages of this run are replaced, an earlier page's file stays.
    for (const std::string mode : {"--flow", "--per-page"}) {
        SCOPED_TRACE(mode);
        // The folder takes the mode's name without its dashes, e.g. "flow".
        const std::string folder = dir.file(mode.substr(2));
        std::filesystem::create_directory(folder);
        // Given b.html, the pages go to b0001.html and b0003.html: the base name plus a four-digit
        // page number.
        ASSERT_EQ(runCommand(kCli + " htm " + mode + " --pages 1,3 " + quoted(kSample) + " " + quoted(folder + "/b.html")), 0);
        const std::string page1 = readFile(folder + "/b0001.html"), page3 = readFile(folder + "/b0003.html");
        // Rendering page 1 alone rewrites b0001.html with the same content and leaves b0003.html
        // as it was.
        ASSERT_EQ(runCommand(kCli + " htm " + mode + " --pages 1 " + quoted(kSample) + " " + quoted(folder + "/b.html")), 0);
        EXPECT_EQ(readFile(folder + "/b0001.html"), page1);
        EXPECT_EQ(readFile(folder + "/b0003.html"), page3);
        ASSERT_EQ(runCommand(kCli + " htm " + mode + " --append --pages 3 " + quoted(kSample) + " " + quoted(folder + "/b.html")), 0);
        EXPECT_EQ(readFile(folder + "/b0003.html"), page3 + page3);
    }
}

TEST(CliConventions, MultiPageTiffIsNamedAfterTheInput)
{
    TempDir dir;
    // The extension is dropped whatever its case, but earlier dots are kept: Scan.2024.PDF gives
    // Scan.2024.tif, and a name with no dot is used whole.
    for (const std::string input : {"book.pdf", "Scan.2024.PDF", "plain"}) {
        ASSERT_EQ(runCommand("cp " + quoted(kSample) + " " + quoted(dir.file(input))), 0);
        // All three runs write into the same out folder, so three distinct names must remain.
        ASSERT_EQ(runCommand(kCli + " tif " + quoted(dir.file(input)) + " " + quoted(dir.file("out")) + " --dpi 10 --multipage"), 0);
    }
    EXPECT_EQ(namesIn(dir.file("out")), (std::set<std::string>{"book.tif", "Scan.2024.tif", "plain.tif"}));
    EXPECT_TRUE(peers::tiffPicture(dir.file("out/book.tif"), 3).ok()); // libtiff reads the fourth page
}

} // namespace
