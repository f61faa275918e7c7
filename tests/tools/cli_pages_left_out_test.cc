// `velquin txt|htm|rtf` when listed pages are left out: pages that cannot be read, and an input
// written over during the run. Exit 1 with one line, and the earlier output kept.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "pdf_builder.h"
#include "temp_dir.h"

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

// The output each command writes, and how it is named.
const struct {
    const char *command, *output, *options;
    bool staged; // a failed run leaves the earlier output as it was
} kRuns[] = {
    {"txt", "out.txt", "", true},          {"htm", "out.html", "", true},
    {"htm", "flow.html", "--flow", false}, {"htm", "page.html", "--per-page", false},
    {"rtf", "out.rtf", "", true},
};

TEST(CliPagesLeftOut, PagesThatCannotBeReadAreNamedAndFailTheRun)
{
    TempDir dir;
    writeDocument(dir.file("lone.pdf"), 1, 1, {1});
    writeDocument(dir.file("mixed.pdf"), 7, 1, {2, 4, 5, 6});
    const struct {
        const char *input, *pages, *named;
    } inputs[] = {
        {"lone.pdf", "", "page 1"},
        {"mixed.pdf", "--pages 7,2,4-6,1", "pages 4-7"},
    };
    for (const auto &in : inputs)
        for (const auto &r : kRuns) {
            SCOPED_TRACE(std::string(r.command) + " " + r.options + " of " + in.input);
            const std::string out = dir.file(r.output);
            writeFile(out, "earlier");
            std::string err;
            EXPECT_EQ(runCommand(kCli + " " + r.command + " " + quoted(dir.file(in.input)) + " " + quoted(out) + " " + r.options + " " +
                                     in.pages + " 2>&1 >/dev/null",
                                 &err),
                      1);
            EXPECT_EQ(err, "velquin: " + std::string(in.named) + " cannot be read" + (r.staged ? "; nothing written" : "") + "\n");
            if (r.staged) {
                EXPECT_EQ(readFile(out), "earlier");
            }
        }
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
