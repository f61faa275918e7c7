// PDF2TXT and PDF2TXTW: preparing the file, the page list, the callback, bad input.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "pdf_builder.h"
#include "platform/file_system.h"
#include "platform/text_encoding.h"
#include "scoped_document.h"
#include "temp_dir.h"
#include "text_fixtures.h"
#include "velquin.h"

namespace {

// The two bytes that start a file PDF2TXT creates or replaces; appending to an existing file, even
// an empty one, never adds them.
const std::string kMark("\xFF\xFE", 2);

// What one page holding the line "page N" writes.
std::string pageText(int n)
{
    // Each page's text is followed by three CRLF pairs and encoded as UTF-16LE, so "page 2"
    // becomes 12 bytes of text plus 12 bytes of line breaks.
    return testpdf::utf16LeBytes("page " + std::to_string(n) + "\r\n\r\n\r\n");
}

int callsSeen = 0;
// Counts its calls and returns 0, which the tests expect to stop the export after the first call.
int VELQUIN_CALL stopAtOnce(int, int, int)
{
    ++callsSeen;
    return 0;
}

// Builds a five-page document whose page N shows "page N" in Helvetica, opens it, and names the
// output file; each test reuses both.
class TextExport : public testing::Test {
protected:
    void SetUp() override
    {
        testpdf::PdfBuilder pdf;
        const int font = pdf.standardFont("Helvetica");
        for (int i = 1; i <= 5; ++i) {
            testpdf::PageContent page;
            page.resources = "/Font << /F1 " + std::to_string(font) + " 0 R >>";
            page.content = testpdf::textLine("F1", 12, 72, 700, "page " + std::to_string(i));
            pdf.addPage(page);
        }
        ASSERT_TRUE(pdf.write(dir.file("five.pdf")));
        doc.reset(OpenPDF(dir.file("five.pdf").c_str(), nullptr));
        ASSERT_GT(doc, 0);
        out = dir.file("out.txt");
    }

    testpdf::TempDir dir;
    testpdf::ScopedDocument doc;
    std::string out;
};

TEST_F(TextExport, PagesInListOrder)
{
    const struct {
        const char *list;
        std::vector<int> pages;
    } cases[] = {
        {"1,3,5", {1, 3, 5}}, {"3,1", {3, 1}}, {"2,2", {2, 2}}, {"4,5,6,7", {4, 5}}, {"0-2", {1, 2}}, {" 2 , 4 - 5 ", {2, 4, 5}},
    };
    // "4,5,6,7" keeps only 4 and 5 because the document has five pages; "0-2" drops page 0; "2,2"
    // writes page 2 twice; spaces around numbers and dashes are ignored; output follows list
    // order.
    for (const auto &c : cases) {
        ASSERT_EQ(PDF2TXT(doc, c.list, out.c_str(), 0, nullptr), 0) << c.list;
        std::string expected = kMark;
        for (int page : c.pages)
            expected += pageText(page);
        EXPECT_EQ(testpdf::readFile(out), expected) << c.list;
    }
}

TEST_F(TextExport, ReplaceAndAppendRules)
{
    const struct {
        const char *name;
        bool exists;
        std::string before;
        int append;
        std::string after;
    } cases[] = {
        {"new file, replace", false, "", 0, kMark + pageText(2)},
        {"new file, append", false, "", 1, kMark + pageText(2)},
        {"old file, replace", true, "old bytes", 0, kMark + pageText(2)},
        {"old file, append", true, "old bytes", 1, "old bytes" + pageText(2)},
        {"old file, append flag 7", true, "old bytes", 7, "old bytes" + pageText(2)},
        {"empty old file, append", true, "", 1, pageText(2)}, // it exists: no mark
    };
    // Only whether the file exists matters: any nonzero append flag such as 7 appends, and an
    // empty existing file gets no mark.
    for (const auto &c : cases) {
        // Deleting the output first stops the previous case's file from counting as an existing
        // file.
        std::remove(out.c_str());
        if (c.exists) {
            ASSERT_TRUE(testpdf::writeFile(out, c.before));
        }
        EXPECT_EQ(PDF2TXT(doc, "2", out.c_str(), c.append, nullptr), 0) << c.name;
        EXPECT_EQ(testpdf::readFile(out), c.after) << c.name;
    }

    // Appending again and again makes one file of all the runs.
    std::remove(out.c_str());
    // The first run creates the file with the mark; runs two and three append their pages after
    // it.
    for (int page = 1; page <= 3; ++page)
        ASSERT_EQ(PDF2TXT(doc, std::to_string(page).c_str(), out.c_str(), 1, nullptr), 0);
    EXPECT_EQ(testpdf::readFile(out), kMark + pageText(1) + pageText(2) + pageText(3));
}

TEST_F(TextExport, ListsWithoutPagesLeaveThePreparedFile)
{
    // Lists naming no usable page: null, empty, only commas, a page past the end, junk with
    // negative, overflowing and zero numbers, and a reversed range.
    const char *lists[] = {nullptr, "", ",,,", "9", "abc,-5,99999999999999999,0", "9-5"};
    for (const char *list : lists) {
        ASSERT_TRUE(testpdf::writeFile(out, "old"));
        EXPECT_EQ(PDF2TXT(doc, list, out.c_str(), 0, nullptr), 0) << (list ? list : "(null)");
        EXPECT_EQ(testpdf::readFile(out), kMark);
        // This call appends to the file the previous call just prepared, so the content stays the
        // bare mark.
        EXPECT_EQ(PDF2TXT(doc, list, out.c_str(), 1, nullptr), 0);
        EXPECT_EQ(testpdf::readFile(out), kMark);
    }
}

TEST_F(TextExport, CallbackStoppingAtOnceLeavesTheMark)
{
    // callsSeen is shared across tests, so it is reset before counting.
    callsSeen = 0;
    // Stopping through the callback still returns 0, and only the mark reaches the file.
    EXPECT_EQ(PDF2TXT(doc, "1-5", out.c_str(), 0, stopAtOnce), 0);
    EXPECT_EQ(callsSeen, 1);
    EXPECT_EQ(testpdf::readFile(out), kMark);
}

TEST_F(TextExport, FailuresTouchNothing)
{
    // A null handle: -1 before anything happens to the file.
    EXPECT_EQ(PDF2TXT(0, "1", out.c_str(), 0, nullptr), -1);
    EXPECT_FALSE(velquin::platform::path_exists(out));
    ASSERT_TRUE(testpdf::writeFile(out, "keep"));
    // With a null handle an existing file is left as it was, through both the narrow and the wide
    // entry points.
    EXPECT_EQ(PDF2TXT(0, "1", out.c_str(), 0, nullptr), -1);
    EXPECT_EQ(PDF2TXTW(0, "1", velquin::platform::utf8_to_utf16(out).c_str(), 0, nullptr), -1);
    EXPECT_EQ(testpdf::readFile(out), "keep");

    EXPECT_EQ(PDF2TXT(doc, "1", nullptr, 0, nullptr), -1);
    EXPECT_EQ(PDF2TXTW(doc, "1", nullptr, 0, nullptr), -1);

    // Paths that cannot be a file: nothing is created anywhere.
    ASSERT_TRUE(testpdf::writeFile(dir.file("plain"), "x"));
    // An empty path, a folder, a file under a missing folder, a file under a regular file, and a
    // path under /proc where creating a file fails.
    const std::string bad[] = {"", dir.path(), dir.file("missing/out.txt"), dir.file("plain/out.txt"), "/proc/velquin-test.txt"};
    for (const std::string &path : bad)
        for (int append : {0, 1}) {
            EXPECT_EQ(PDF2TXT(doc, "1", path.c_str(), append, nullptr), -1) << path;
            EXPECT_EQ(PDF2TXTW(doc, "1", velquin::platform::utf8_to_utf16(path).c_str(), append, nullptr), -1) << path;
        }
    // The missing parent folder is not created by the failed export.
    EXPECT_FALSE(velquin::platform::path_exists(dir.file("missing")));
    EXPECT_EQ(testpdf::readFile(dir.file("plain")), "x");
}

// Text that does not reach the disk is a failure: the mark of a new file, or the pages appended.
TEST_F(TextExport, AFullDiskIsAFailure)
{
    if (!velquin::platform::path_exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    // /dev/full opens but every write to it fails for lack of space; the link makes the output
    // path name it.
    ASSERT_EQ(symlink("/dev/full", out.c_str()), 0);
    // Replacing fails on the mark and appending fails on the page text; both return -1.
    EXPECT_EQ(PDF2TXT(doc, "1-5", out.c_str(), 0, nullptr), -1);
    EXPECT_EQ(PDF2TXT(doc, "1-5", out.c_str(), 1, nullptr), -1);
    EXPECT_EQ(PDF2TXTW(doc, "1", velquin::platform::utf8_to_utf16(out).c_str(), 1, nullptr), -1);
}

TEST_F(TextExport, NeverWritesOverItsOwnDocument)
{
    const std::string pdf = dir.file("five.pdf");
    const std::string before = testpdf::readFile(pdf);
    ASSERT_EQ(symlink(pdf.c_str(), dir.file("link.pdf").c_str()), 0);
    // The document's own path, a symlink to it and a path with "/./" all name the same file; each
    // is refused in both modes.
    for (const std::string &path : {pdf, dir.file("link.pdf"), dir.path() + "/./five.pdf"})
        for (int append : {0, 1}) {
            EXPECT_EQ(PDF2TXT(doc, "1", path.c_str(), append, nullptr), -1) << path;
            EXPECT_EQ(PDF2TXTW(doc, "1", velquin::platform::utf8_to_utf16(path).c_str(), append, nullptr), -1) << path;
        }
    EXPECT_EQ(testpdf::readFile(pdf), before);
    // The open document still reads as five pages after the refused writes.
    EXPECT_EQ(GetPageCount(doc), 5);
}

TEST_F(TextExport, WideNames)
{
    // A name with non-ASCII characters, passed to PDF2TXTW after conversion to UTF-16.
    const std::string name = dir.file("\xE6\x96\x87\xE5\xAD\x97 \xF0\x9F\x93\x84.txt");
    const std::u16string wide = velquin::platform::utf8_to_utf16(name);
    EXPECT_EQ(PDF2TXTW(doc, "5,1", wide.c_str(), 0, nullptr), 0);
    EXPECT_EQ(testpdf::readFile(name), kMark + pageText(5) + pageText(1));
    EXPECT_EQ(PDF2TXTW(doc, "2", wide.c_str(), 1, nullptr), 0);
    EXPECT_EQ(testpdf::readFile(name), kMark + pageText(5) + pageText(1) + pageText(2));
    // Append flag 0 replaces everything written before, so the file again holds the mark and page
    // 3 only.
    EXPECT_EQ(PDF2TXTW(doc, "3", wide.c_str(), 0, nullptr), 0);
    EXPECT_EQ(testpdf::readFile(name), kMark + pageText(3));
}

TEST(TextExportDocuments, PagesWithoutText)
{
    testpdf::TempDir dir;
    testpdf::PdfBuilder pdf;
    // A small raw image drawn on each of three pages, so the pages have content but no text.
    const int image = pdf.rawImage(2, 2, 1, std::string("\x00\xFF\xFF\x00", 4));
    for (int i = 0; i < 3; ++i) {
        testpdf::PageContent page;
        page.resources = "/XObject << /Im " + std::to_string(image) + " 0 R >>";
        page.content = "q 100 0 0 100 72 600 cm /Im Do Q 0 0 1 rg 10 10 50 50 re f\n";
        pdf.addPage(page);
    }
    ASSERT_TRUE(pdf.write(dir.file("images.pdf")));
    testpdf::ScopedDocument doc(OpenPDF(dir.file("images.pdf").c_str(), nullptr));
    ASSERT_GT(doc, 0);
    EXPECT_EQ(PDF2TXT(doc, "1-3", dir.file("out.txt").c_str(), 0, nullptr), 0);
    doc.reset();
    // Three pages without text give the mark and a single run of three CRLF pairs, not one run per
    // page.
    EXPECT_EQ(testpdf::readFile(dir.file("out.txt")), kMark + testpdf::utf16LeBytes("\r\n\r\n\r\n"));
}

} // namespace
