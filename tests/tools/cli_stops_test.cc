// Runs that end early: Ctrl-C keeps every page converted by then, SIGTERM and SIGHUP end the
// run as a failure does, and neither leaves a temporary file behind.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "pdf_builder.h"
#include "temp_dir.h"
#include "text_fixtures.h"

using ::testing::HasSubstr;

using namespace testpdf;

namespace {

const std::string kCli = VELQUIN_CLI;

// Slow enough to convert that a signal comes in the middle.
std::string longDocument(const TempDir &dir)
{
    const std::string path = dir.file("long.pdf");
    return writeLinesDocument(path, 2000, 120) ? path : "";
}

struct Stopped {
    int status; // the shell's: 128 + the signal for a process it ended
    std::string err;
};

// The shell's test that a run's temporary file is there.
const std::string kTemporaryMade = "-n \"$(find . -name .velquin-\\*)\"";

// Runs the tool in `dir` (after `prefix`: settings, another user), and sends `signal` once
// `begun` (a shell test) has held a moment.
Stopped runAndSignal(const TempDir &dir, const std::string &args, const char *signal, const std::string &prefix = "",
                     const std::string &begun = kTemporaryMade)
{
    const std::string script = "cd " + quoted(dir.path()) + " && { " + prefix + kCli + " " + args + " 2>err & p=$!; " + "n=0; until [ " +
        begun + " ] || [ $n -ge 400 ]; do sleep 0.01; n=$((n+1)); done; sleep 0.2; kill -" + signal + " $p; wait $p; echo $?; }";
    std::string out;
    runCommand("sh -c " + quoted(script), &out);
    return {std::atoi(out.c_str()), readFile(dir.file("err"))};
}

bool temporaryLeft(const TempDir &dir)
{
    return nameBelow(dir.path(), ".velquin-");
}

TEST(CliStops, CtrlCKeepsThePagesConvertedSoFar)
{
    TempDir dir;
    const std::string pdf = longDocument(dir);
    ASSERT_FALSE(pdf.empty());
    const struct {
        std::string command, file, onePage; // what a converted page shows in the file
        std::string message;
    } outputs[] = {
        {"rtf", "out.rtf", "\\u65? \\u108? \\u112? \\u104? \\u97?", "out.rtf holds the pages converted so far"},
        {"txt", "out.txt",
         std::string("\xFF\xFE"
                     "A\0l\0p\0h\0a\0",
                     12),
         "the pages converted so far stay"},
    };
    for (const auto &o : outputs) {
        SCOPED_TRACE(o.command);
        ASSERT_TRUE(writeFile(dir.file(o.file), "earlier"));
        const Stopped run = runAndSignal(dir, o.command + " long.pdf " + o.file, "INT");
        EXPECT_EQ(run.status, 130);
        const std::string kept = readFile(dir.file(o.file));
        if (kept == "earlier") { // stopped before the first page
            EXPECT_EQ(run.err, "");
            continue;
        }
        EXPECT_EQ(run.err, "velquin: stopped; " + o.message + "\n");
        EXPECT_THAT(kept.substr(0, 2000), HasSubstr(o.onePage));
    }
    EXPECT_FALSE(temporaryLeft(dir));
}

// SIGTERM and SIGHUP: the earlier output stays and the temporary file goes, whatever the run
// had converted.
TEST(CliStops, TerminationKeepsTheEarlierOutput)
{
    TempDir dir;
    ASSERT_FALSE(longDocument(dir).empty());
    ASSERT_TRUE(std::filesystem::create_directory(dir.file("scans")));
    const struct {
        std::string args, file;
    } outputs[] = {
        {"txt long.pdf out.txt", "out.txt"},
        {"txt --append long.pdf out.txt", "out.txt"},
        {"rtf long.pdf out.rtf", "out.rtf"},
        {"htm long.pdf out.html", "out.html"},
        {"tif --multipage long.pdf scans --dpi 200", "scans/long.tif"},
    };
    for (const auto &o : outputs)
        for (const char *signal : {"TERM", "HUP"}) {
            SCOPED_TRACE(o.args + " " + signal);
            ASSERT_TRUE(writeFile(dir.file(o.file), "earlier"));
            const Stopped run = runAndSignal(dir, o.args, signal);
            EXPECT_EQ(run.status, std::string(signal) == "TERM" ? 128 + 15 : 128 + 1);
            EXPECT_TRUE(readFile(dir.file(o.file)) == "earlier");
            // Empty when the signal came before the conversion began: the process ended at once.
            EXPECT_THAT(run.err, ::testing::AnyOf("", std::string("velquin: ended by SIG") + signal + "; nothing written\n"));
            EXPECT_FALSE(temporaryLeft(dir));
        }
    EXPECT_FALSE(std::filesystem::exists(dir.file("Images"))) << "the run made it, the failed run takes it";
}

// Files that a rename cannot replace (other hard links; as another user, an owner the run cannot
// keep or a folder that takes no new file) are staged elsewhere: a run ended by SIGTERM leaves
// them as they were. Where no temporary can be made anywhere, the message says what the file
// holds; an append written in place is cut back to the earlier content.
TEST(CliStops, TerminationKeepsFilesThatCannotBeRenamedOver)
{
    const bool root = nobodyCanRun(kCli);
    TempDir dir;
    ASSERT_FALSE(longDocument(dir).empty());
    ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
    for (const char *folder : {"closed", "sticky", "tmp"})
        ASSERT_TRUE(std::filesystem::create_directory(dir.file(folder)));
    ASSERT_EQ(chmod(dir.file("sticky").c_str(), 01777), 0);
    ASSERT_EQ(chmod(dir.file("tmp").c_str(), 0777), 0);
    const std::string written = "$(wc -c <" + std::string("closed/out.txt) -gt 5000");
    const struct {
        bool asNobody;
        std::string prefix, args, file, begun, message;
    } cases[] = {
        {false, "", "txt long.pdf linked.txt", "linked.txt", kTemporaryMade, "nothing written"},
        {false, "", "rtf long.pdf linked.rtf", "linked.rtf", kTemporaryMade, "nothing written"},
        {true, "TMPDIR=tmp ", "txt long.pdf closed/out.txt", "closed/out.txt", kTemporaryMade, "nothing written"},
        {true, "TMPDIR=tmp ", "tif --multipage long.pdf closed --prefix out --dpi 200", "closed/out.tif", kTemporaryMade,
         "nothing written"},
        {true, "", "htm long.pdf sticky/out.html", "sticky/out.html", kTemporaryMade, "nothing written"},
        {true, "TMPDIR=closed ", "txt long.pdf closed/out.txt", "closed/out.txt", written,
         "closed/out.txt holds what the run wrote of it; its earlier content is gone"},
        {true, "TMPDIR=closed ", "txt --append long.pdf closed/out.txt", "closed/out.txt", written, "nothing written"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.prefix + c.args);
        if (c.asNobody && !root)
            continue;
        const std::string file = dir.file(c.file);
        ASSERT_TRUE(writeFile(file, "earlier"));
        ASSERT_EQ(chmod(file.c_str(), 0666), 0);
        if (!c.asNobody) {
            ASSERT_EQ(link(file.c_str(), (file + ".link").c_str()), 0);
        }
        const Stopped run = runAndSignal(dir, c.args, "TERM", c.prefix + (c.asNobody ? kAsNobody : ""), c.begun);
        EXPECT_EQ(run.status, 128 + 15);
        const std::string said = "velquin: ended by SIGTERM; " + c.message + "\n";
        if (c.message == "nothing written") {
            // Empty when the signal came outside the conversion: the process ended at once.
            EXPECT_THAT(run.err, ::testing::AnyOf("", said));
            EXPECT_TRUE(readFile(file) == "earlier");
            EXPECT_TRUE(c.asNobody || readFile(file + ".link") == "earlier");
        } else {
            EXPECT_EQ(run.err, said);
            EXPECT_NE(readFile(file), "earlier");
        }
        EXPECT_FALSE(temporaryLeft(dir));
    }
}

// A run killed outright leaves its temporary file; the next run that writes beside it, or
// uses the temporary folder, removes it, the RTF export's folder and the HTML export's
// pictures of a killed run.
TEST(CliStops, TemporariesOfKilledRunsGoWithTheNextRun)
{
    TempDir dir;
    ASSERT_FALSE(longDocument(dir).empty());
    ASSERT_TRUE(std::filesystem::create_directory(dir.file("tmp")));
    const Stopped killed = runAndSignal(dir, "txt long.pdf out.txt", "KILL");
    EXPECT_EQ(killed.status, 128 + 9);
    ASSERT_TRUE(temporaryLeft(dir));
    // A folder as a killed RTF run leaves it, and a temporary of a run still going.
    const pid_t child = fork();
    if (child == 0)
        _exit(0);
    ASSERT_EQ(waitpid(child, nullptr, 0), child);
    const std::string ended = std::to_string(child);
    const std::string pictures = dir.file("tmp/velquin-rtf-" + ended + "-aB3dE9"), live = dir.file(".velquin-1-aB3dE9");
    ASSERT_TRUE(std::filesystem::create_directory(pictures));
    ASSERT_TRUE(writeFile(pictures + "/$PDF1.JPG", "picture"));
    ASSERT_TRUE(writeFile(live, "init's"));
    ASSERT_EQ(runCommand("cd " + quoted(dir.path()) + " && TMPDIR=tmp " + kCli + " txt --pages 1 long.pdf other.txt"), 0);
    EXPECT_EQ(listing(dir.path()), ".velquin-1-aB3dE9 err long.pdf other.txt tmp");
    EXPECT_EQ(listing(dir.file("tmp")), "");
    // The HTML export's pictures are written beside their names in the Images folder.
    ASSERT_TRUE(std::filesystem::create_directory(dir.file("Images")));
    ASSERT_TRUE(writeFile(dir.file("Images/.velquin-" + ended + "-aB3dE9.png"), "partial"));
    ASSERT_EQ(runCommand("cd " + quoted(dir.path()) + " && " + kCli + " htm --flow --pages 1 long.pdf page.html"), 0);
    EXPECT_EQ(listing(dir.file("Images")), "");
}

} // namespace
