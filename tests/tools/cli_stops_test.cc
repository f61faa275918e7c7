// Runs that end early: Ctrl-C keeps every page converted by then, SIGTERM and SIGHUP end the
// run as a failure does, and neither leaves a temporary file behind.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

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

// Runs the tool in `dir`, and sends `signal` once its temporary file has been there a moment.
Stopped runAndSignal(const TempDir &dir, const std::string &args, const char *signal)
{
    const std::string script = "cd " + quoted(dir.path()) + " && { " + kCli + " " + args + " 2>err & p=$!; " +
        "n=0; until [ -n \"$(find . -name .velquin-\\*)\" ] || [ $n -ge 400 ]; do sleep 0.01; n=$((n+1)); done; sleep 0.2; kill -" +
        signal + " $p; wait $p; echo $?; }";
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

} // namespace
