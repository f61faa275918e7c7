// The list conversions (text, HTML, RTF) fail when they leave listed pages out: a page poppler
// cannot load, or an input written over in place while it is read. What they converted stays.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/api/page_pipeline.h"
#include "pdf_builder.h"
#include "platform/text_encoding.h"
#include "scoped_document.h"
#include "scoped_env.h"
#include "temp_dir.h"
#include "text_fixtures.h"
#include "velquin.h"

using ::testing::AllOf;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// A document whose page n shows "Line n"; the kids in `missing` are no page objects, which
// poppler passes over: the pages after them move up, and as many of the last pages cannot be
// loaded.
std::string linesDocument(const std::string &path, int pages, const std::vector<int> &missing = {})
{
    testpdf::PdfBuilder pdf;
    const int font = pdf.standardFont("Helvetica");
    for (int n = 1; n <= pages; ++n) {
        testpdf::PageContent page;
        page.resources = "/Font << /F1 " + std::to_string(font) + " 0 R >>";
        page.content = testpdf::textLine("F1", 12, 72, 700, "Line " + std::to_string(n));
        const int object = pdf.addPage(page);
        if (std::find(missing.begin(), missing.end(), n) != missing.end())
            pdf.set(object, "42");
    }
    pdf.write(path);
    return path;
}

// One list conversion into `out`, and how its output names page n.
struct ListExport {
    const char *name;
    std::function<int(VqHandle doc, const char *list, const std::string &out, ProgressCallback progress)> run;
    std::function<std::string(int page)> shows;
};

const ListExport kExports[] = {
    {"text", [](VqHandle d, const char *l, const std::string &o, ProgressCallback p) { return PDF2TXT(d, l, o.c_str(), 0, p); },
     [](int n) { return testpdf::utf16LeBytes("Line " + std::to_string(n)); }},
    {"positioned HTML",
     [](VqHandle d, const char *l, const std::string &o, ProgressCallback p) { return PDF2HTM(d, l, o.c_str(), 0, 0, p); },
     [](int n) { return ">Line " + std::to_string(n) + "<"; }},
    {"RTF",
     [](VqHandle d, const char *l, const std::string &o, ProgressCallback p) {
         const std::u16string wide = velquin::platform::utf8_to_utf16(o);
         return PDF2RTFW(d, l, wide.c_str(), p);
     },
     [](int n) { return "\\u32? \\u" + std::to_string('0' + n) + "}"; }}, // the page's digit, n below 10
};

// Every export on 1 and 4 workers, the workers starting with the pipeline.
class PagesLeftOut : public testing::Test {
protected:
    void SetUp() override { velquin::PageScheduler::setWorkersPayFrom(std::chrono::nanoseconds(0)); }
    void TearDown() override { velquin::PageScheduler::setWorkersPayFrom(kPayFrom); }
    static inline const std::chrono::nanoseconds kPayFrom = velquin::PageScheduler::workersPayFrom();
    testpdf::TempDir dir;
};

TEST_F(PagesLeftOut, APageThatCannotBeLoadedFailsTheExportAndTheOthersAreConverted)
{
    const std::string mixed = linesDocument(dir.file("mixed.pdf"), 3, {2});
    const std::string lone = linesDocument(dir.file("lone.pdf"), 1, {1});
    for (const char *workers : {"1", "4"})
        for (const ListExport &e : kExports) {
            SCOPED_TRACE(std::string(e.name) + " on " + workers + " workers");
            const testpdf::ScopedEnv count("VELQUIN_WORKERS", workers);
            const std::string out = dir.file("out");
            ::unlink(out.c_str());
            testpdf::ScopedDocument doc(OpenPDF(mixed.c_str(), nullptr));
            EXPECT_EQ(e.run(doc, "1-3", out, nullptr), -1);
            EXPECT_THAT(testpdf::readFile(out), AllOf(HasSubstr(e.shows(1)), HasSubstr(e.shows(3)))); // pages 1 and 2
            doc.reset(OpenPDF(lone.c_str(), nullptr));
            EXPECT_EQ(e.run(doc, "1", out, nullptr), -1);
        }
    // Each layout of the HTML export, and a flowing one that writes no file at all.
    testpdf::ScopedDocument doc(OpenPDF(lone.c_str(), nullptr));
    for (const int flow : {0, 1})
        for (const int perPage : {0, 1})
            EXPECT_EQ(PDF2HTM(doc, "1", dir.file("h.html").c_str(), flow, perPage, nullptr), -1) << flow << perPage;
}

// The document's file as the callback finds it when it is called for page kChangeAt.
constexpr int kChangeAt = 3;
std::function<void()> changeInput;
int VELQUIN_CALL changeAtPage(int, int, int position)
{
    if (position == kChangeAt && changeInput) {
        changeInput();
        changeInput = nullptr;
    }
    return 1;
}

// Writes `bytes` over `path` in place until its modification time has moved from `before`, so
// that even the same bytes show.
void writeOver(const std::string &path, const std::string &bytes, const timespec &before)
{
    for (;;) {
        testpdf::writeFile(path, bytes);
        struct stat st;
        if (stat(path.c_str(), &st) != 0 || st.st_mtim.tv_sec != before.tv_sec || st.st_mtim.tv_nsec != before.tv_nsec)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

TEST_F(PagesLeftOut, AnInputWrittenOverWhileReadEndsTheExportWithThePagesBefore)
{
    const std::string original = testpdf::readFile(linesDocument(dir.file("six.pdf"), 6));
    const std::string other = testpdf::readFile(linesDocument(dir.file("other.pdf"), 2));
    const struct {
        const char *name;
        std::string bytes;
    } changes[] = {
        {"the same bytes", original},
        {"cut in half", original.substr(0, original.size() / 2)},
        {"another document", other},
    };
    const std::string input = dir.file("in.pdf"), out = dir.file("out");
    // Opens the original, to be written over as the callback comes to page kChangeAt.
    const auto openChanging = [&](const std::string &bytes) {
        testpdf::writeFile(input, original);
        struct stat opened;
        stat(input.c_str(), &opened);
        changeInput = [&input, bytes, opened] { writeOver(input, bytes, opened.st_mtim); };
        return OpenPDF(input.c_str(), nullptr);
    };
    for (const auto &change : changes)
        for (const char *workers : {"1", "4"}) {
            const testpdf::ScopedEnv count("VELQUIN_WORKERS", workers);
            for (const ListExport &e : kExports) {
                SCOPED_TRACE(std::string(e.name) + ", " + change.name + ", " + workers + " workers");
                testpdf::writeFile(out, "earlier");
                testpdf::ScopedDocument doc(openChanging(change.bytes));
                ASSERT_GT(doc, 0);
                EXPECT_EQ(e.run(doc, "1-6", out, changeAtPage), -1);
                const std::string written = testpdf::readFile(out);
                if (std::string(e.name) == "RTF") {
                    EXPECT_EQ(written, "earlier"); // nothing of a document that changed is written
                    continue;
                }
                EXPECT_THAT(written,
                            AllOf(HasSubstr(e.shows(1)), HasSubstr(e.shows(2)), Not(HasSubstr(e.shows(4))), Not(HasSubstr(e.shows(6)))));
                if (std::string(e.name) != "text")
                    continue; // an HTML file may hold the page where the change was noticed
                testpdf::writeFile(input, original);
                doc.reset(OpenPDF(input.c_str(), nullptr));
                ASSERT_EQ(e.run(doc, "1-2", out, nullptr), 0);
                EXPECT_EQ(written, testpdf::readFile(out)) << "exactly the pages before";
            }
            // The image exports count and write the pages before.
            SCOPED_TRACE(std::string("PNG, ") + change.name + ", " + workers + " workers");
            testpdf::TempDir images;
            testpdf::ScopedDocument doc(openChanging(change.bytes));
            EXPECT_EQ(PDF2PNG(doc, images.path().c_str(), "p", 18, 18, 1, 6, changeAtPage), 1);
            EXPECT_EQ(testpdf::listing(images.path()), "p0001.png p0002.png");
        }
}

} // namespace
