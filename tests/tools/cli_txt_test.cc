// `velquin txt` as a user runs it.
#include <gtest/gtest.h>

#include <string>

#include "pdf_builder.h"
#include "platform/text_encoding.h"
#include "temp_dir.h"
#include "text_fixtures.h"

using namespace testpdf;

namespace {

const std::string kCli = VELQUIN_CLI;
const std::string kSample = std::string(VELQUIN_SOURCE_DIR) + "/samples/sample.pdf";

std::vector<std::string> wordsOf(const std::string &path)
{
    // Drops the two-byte FF FE mark checked first, decodes the rest through utf16LeUnits and
    // utf16_to_utf8, and splits it with splitWords, so the tool is compared with pdftotext word by
    // word rather than by raw text.
    return splitWords(velquin::platform::utf16_to_utf8(utf16LeUnits(readFile(path).substr(2))));
}

TEST(CliTxt, WholeDocumentPagesAndAppend)
{
    TempDir dir;
    const std::string out = dir.file("sample.txt");
    ASSERT_EQ(runCommand(kCli + " txt " + quoted(kSample) + " " + quoted(out)), 0);
    EXPECT_EQ(readFile(out).substr(0, 2), "\xFF\xFE");
    // Pages 1 to 4 are the whole sample; the --pages 7-9 case below expects the message that it
    // has 4 pages.
    EXPECT_EQ(wordsOf(out), pdftotextWords(kSample, 1, 4));

    // Without --append a second run replaces the file, so only page 3's words remain.
    ASSERT_EQ(runCommand(kCli + " txt " + quoted(kSample) + " " + quoted(out) + " --pages 3"), 0);
    EXPECT_EQ(wordsOf(out), pdftotextWords(kSample, 3, 3));
    // Options may come before the arguments; with --append the new pages follow the earlier page
    // 3, and the list 4,3 is converted in its written order, not sorted.
    ASSERT_EQ(runCommand(kCli + " txt --append --pages 4,3 " + quoted(kSample) + " " + quoted(out)), 0);
    std::vector<std::string> expected = pdftotextWords(kSample, 3, 3);
    for (int page : {4, 3})
        for (const std::string &w : pdftotextWords(kSample, page, page))
            expected.push_back(w);
    EXPECT_EQ(wordsOf(out), expected);
}

TEST(CliTxt, DocumentsLongerThanOneList)
{
    TempDir dir;
    PdfBuilder pdf;
    for (int i = 0; i < 2100; ++i)
        pdf.addPage({});
    ASSERT_TRUE(pdf.write(dir.file("long.pdf")));
    ASSERT_EQ(runCommand(kCli + " txt " + quoted(dir.file("long.pdf")) + " " + quoted(dir.file("long.txt"))), 0);
    std::string expected("\xFF\xFE", 2);
    // Expected: the FF FE mark, then one UTF-16LE CR LF per empty page, 2100 times, so a run that
    // splits the pages into several lists may neither drop nor repeat any.
    for (int i = 0; i < 2100; ++i)
        expected += std::string("\r\0\n\0", 4);
    EXPECT_EQ(readFile(dir.file("long.txt")), expected);
}

TEST(CliTxt, FailuresExitWithOneLine)
{
    TempDir dir;
    const struct {
        std::string args;
        int status;
        std::string message;
    } cases[] = {
        {quoted(kSample), 2, "velquin: usage: velquin txt INPUT.pdf OUTPUT.txt [--pages LIST] [--append]"},
        {quoted(kSample) + " " + quoted(dir.path()), 1, "velquin: cannot write " + dir.path() + ": it is a folder"},
        {quoted(kSample) + " " + quoted(dir.file("no/such.txt")), 1,
         "velquin: cannot write " + dir.file("no/such.txt") + ": the folder " + dir.file("no") + " does not exist"},
        {quoted(kSample) + " " + quoted(dir.file("x.txt")) + " --pages 7-9", 2,
         "velquin: the page list names no page of " + kSample + " (it has 4 pages)"},
        {quoted(kSample) + " " + quoted(dir.file("x.txt")) + " --pages", 2, "velquin: option '--pages' needs a value"},
        {quoted(dir.file("none.pdf")) + " " + quoted(dir.file("x.txt")), 1, "velquin: cannot read " + dir.file("none.pdf")},
        {quoted(kSample) + " /dev/full", 1, "velquin: cannot write /dev/full"},
    };
    for (const auto &c : cases) {
        std::string err;
        // Only stderr is captured; each failure must print exactly its message followed by one
        // newline.
        EXPECT_EQ(runCommand(kCli + " txt " + c.args + " 2>&1 >/dev/null", &err), c.status) << c.args;
        EXPECT_EQ(err, c.message + "\n") << c.args;
    }
}

} // namespace
