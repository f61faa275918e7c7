// `velquin txt|htm|rtf` when listed pages are left out: pages that cannot be read, whose
// neighbours are written, and an input written over during the run, which keeps the earlier
// output. Exit 1 with one line.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "pdf_builder.h"
#include "platform/text_encoding.h"
#include "temp_dir.h"
#include "text_fixtures.h"

using ::testing::HasSubstr;
using ::testing::MatchesRegex;

using namespace testpdf;

namespace {

const std::string kCli = VELQUIN_CLI;

// Pages of text; the kids in `missing` are no page objects, which poppler passes over: the
// pages after them move up, and as many of the last pages cannot be loaded.
void writeDocument(const std::string &path, int pages, int linesAPage, const std::vector<int> &missing = {})
{
    PdfBuilder pdf;
    const int font = pdf.standardFont("Helvetica");
    for (int n = 1; n <= pages; ++n) {
        PageContent page;
        page.resources = "/Font << /F1 " + std::to_string(font) + " 0 R >>";
        for (int line = 0; line < linesAPage; ++line)
            page.content += textLine("F1", 10, 72, 740 - 12 * line, "page " + std::to_string(n) + " line " + std::to_string(line));
        const int object = pdf.addPage(page);
        if (std::find(missing.begin(), missing.end(), n) != missing.end())
            pdf.set(object, "42");
    }
    ASSERT_TRUE(pdf.write(path));
}

// The output each command writes, and the file that holds its first page.
const struct {
    const char *command, *output, *options, *firstPage;
} kRuns[] = {
    {"txt", "out.txt", "", "out.txt"},
    {"htm", "out.html", "", "out.html"},
    {"htm", "flow.html", "--flow", "flow0001.html"},
    {"htm", "page.html", "--per-page", "page0001.html"},
    {"rtf", "out.rtf", "", "out.rtf"},
};

// Every layout writes the pages it can read, as a run of those pages alone writes them, and
// names the others; a run that can read none leaves the earlier output.
TEST(CliPagesLeftOut, PagesThatCannotBeReadAreNamedAndTheOthersWritten)
{
    TempDir dir;
    writeDocument(dir.file("lone.pdf"), 1, 1, {1});
    writeDocument(dir.file("mixed.pdf"), 7, 1, {2, 4, 5, 6});
    writeDocument(dir.file("ten.pdf"), 10, 1, {3});
    const struct {
        const char *input, *pages, *readable, *message;
    } inputs[] = {
        {"lone.pdf", "", "", "page 1 cannot be read; nothing written"},
        {"mixed.pdf", "--pages 7,2,4-6,1", "--pages 2,1", "pages 4-7 cannot be read; 2 of 6 pages written"},
        {"mixed.pdf", "--pages 1,7,3,6", "--pages 1,3", "pages 6 and 7 cannot be read; 2 of 4 pages written"},
        {"ten.pdf", "", "--pages 1-9", "page 10 cannot be read; 9 of 10 pages written"},
    };
    for (const auto &in : inputs)
        for (const auto &r : kRuns) {
            SCOPED_TRACE(std::string(r.command) + " " + r.options + " " + in.pages + " of " + in.input);
            const std::string out = dir.file(r.output), first = dir.file(r.firstPage);
            std::string expected = "earlier";
            if (*in.readable) { // what a run of the readable pages alone writes
                std::filesystem::remove(first);
                ASSERT_EQ(runCommand(kCli + " " + r.command + " " + quoted(dir.file(in.input)) + " " + quoted(out) + " " + r.options + " " +
                                     in.readable),
                          0);
                expected = readFile(first);
            }
            writeFile(first, "earlier");
            std::string err;
            EXPECT_EQ(runCommand(kCli + " " + r.command + " " + quoted(dir.file(in.input)) + " " + quoted(out) + " " + r.options + " " +
                                     in.pages + " 2>&1 >/dev/null",
                                 &err),
                      1);
            EXPECT_EQ(err, "velquin: " + std::string(in.message) + "\n");
            EXPECT_EQ(readFile(first), expected);
        }
}

// pdftotext passes over the missing page object as poppler does: the same nine pages, also
// appended and on standard output.
TEST(CliPagesLeftOut, TextOfTheReadablePagesIsPdftotexts)
{
    TempDir dir;
    const std::string in = dir.file("ten.pdf"), out = dir.file("out.txt");
    writeDocument(in, 10, 3, {3});
    const std::vector<std::string> peer = pdftotextWords(in, 1, 10);
    ASSERT_FALSE(peer.empty());
    EXPECT_EQ(runCommand(kCli + " txt " + quoted(in) + " " + quoted(out) + " 2>/dev/null"), 1);
    EXPECT_EQ(splitWords(velquin::platform::utf16_to_utf8(utf16LeUnits(readFile(out).substr(2)))), peer);
    EXPECT_EQ(runCommand(kCli + " txt " + quoted(in) + " - 2>/dev/null >" + quoted(dir.file("stdout.txt"))), 1);
    EXPECT_EQ(readFile(dir.file("stdout.txt")), readFile(out));
    const std::string once = readFile(out);
    EXPECT_EQ(runCommand(kCli + " txt --append " + quoted(in) + " " + quoted(out) + " 2>/dev/null"), 1);
    EXPECT_EQ(readFile(out), once + once.substr(2)) << "appended after the earlier text, without a second mark";
}

// Writes another document over the input in place once the run has made its temporary output,
// while it converts.
TEST(CliPagesLeftOut, AnInputWrittenOverDuringTheRunFailsItAndKeepsTheEarlierOutput)
{
    TempDir dir;
    writeDocument(dir.file("long.pdf"), 600, 40);
    writeDocument(dir.file("other.pdf"), 1, 1);
    ASSERT_TRUE(std::filesystem::create_directory(dir.file("tifs")));
    const struct {
        std::string args, output, folder; // the output, and the folder of its temporary
    } runs[] = {
        {"txt IN " + quoted(dir.file("out.txt")) + " --pages 1-600", dir.file("out.txt"), dir.path()},
        {"htm IN " + quoted(dir.file("out.html")), dir.file("out.html"), dir.path()},
        {"rtf IN " + quoted(dir.file("out.rtf")), dir.file("out.rtf"), dir.path()},
        {"tif IN " + quoted(dir.file("tifs")) + " --multipage --dpi 9", dir.file("tifs/in.tif"), dir.file("tifs")},
    };
    for (const auto &r : runs)
        for (const char *workers : {"1", "8"}) {
            SCOPED_TRACE(r.args + " on " + workers + " workers");
            const std::string in = dir.file("in.pdf"), err = dir.file("err");
            ASSERT_EQ(runCommand("cp " + quoted(dir.file("long.pdf")) + " " + quoted(in)), 0);
            writeFile(r.output, "earlier");
            std::string args = r.args;
            args.replace(args.find("IN"), 2, quoted(in));
            const std::string script = "VELQUIN_WORKERS=" + std::string(workers) + " " + kCli + " " + args + " 2>" + quoted(err) +
                " & pid=$!\n" + "shopt -s dotglob nullglob\n" + "while t=(" + quoted(r.folder) +
                "/.velquin-*); [ ${#t[@]} -eq 0 ]; do :; done\n" + "cat " + quoted(dir.file("other.pdf")) + " > " + quoted(in) + "\n" +
                "wait $pid; echo $?\n";
            writeFile(dir.file("run.sh"), script);
            std::string status;
            ASSERT_EQ(runCommand("bash " + quoted(dir.file("run.sh")), &status), 0);
            EXPECT_EQ(status, "1\n");
            EXPECT_THAT(readFile(err), MatchesRegex("velquin: the input changed while it was read; [0-9]+ of 600 pages converted\n"));
            EXPECT_EQ(readFile(r.output), "earlier");
            std::string left;
            runCommand("ls -A " + quoted(r.folder) + " | grep velquin-", &left);
            EXPECT_EQ(left, "") << "the temporary output is removed";
        }
}

} // namespace
