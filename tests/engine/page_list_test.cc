// Page lists: the parser and the page loop that the list conversions share.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "engine/settings/engine_settings.h"
#include "engine/api/document_handle.h"
#include "engine/api/page_list.h"
#include "engine/devices/output_dev.h"
#include "pdf_builder.h"
#include "scoped_document.h"
#include "temp_dir.h"

namespace velquin {

namespace {

std::vector<int> parse(const char *list)
{
    PageArray pages;
    pages.fill(-7); // the parser zeroes the array itself
    const int count = parsePageList(pages, list);
    EXPECT_GE(count, 0);
    EXPECT_LE(count, kPageListCapacity);
    for (int i = count; i < kPageListCapacity; ++i)
        if (pages[i] != 0) {
            ADD_FAILURE() << "entry " << i << " past the count is " << pages[i];
            break;
        }
    return std::vector<int>(pages.begin(), pages.begin() + count);
}

using Pages = std::vector<int>;

TEST(ParsePageList, ListsFromTheManual)
{
    const struct {
        const char *list;
        Pages pages;
    } cases[] = {
        {"1,3,5-9", {1, 3, 5, 6, 7, 8, 9}},
        {"3,1", {3, 1}},
        {"2,2", {2, 2}},
        {"9-5", {}},
        {"5-5", {5}},
        {"5-", {5}},
        {"5-   ", {5}},
        {"0-2", {0, 1, 2}},
        {"1,2,", {1, 2}},
        {"abc", {0}}, // letters read as 0, which the page loop skips
        {"12ab", {12}},
        {"4-x", {}}, // the end reads as 0, below the start
        {"-3", {}}, // an entry that starts with '-' gives no page
        {"-", {}},
        {"+4", {4}},
        {"2-+4", {2, 3, 4}},
        {"5--7", {}}, // the end reads as -7
        {"1-3-9", {1, 2, 3}}, // the end is read after the first '-' only
    };
    for (const auto &c : cases)
        EXPECT_EQ(parse(c.list), c.pages) << '"' << c.list << '"';
}

TEST(ParsePageList, DecidedCases)
{
    const struct {
        const char *list;
        Pages pages;
    } cases[] = {
        {nullptr, {}},
        {"", {}},
        {",", {}},
        {",,", {}},
        {",1", {1}}, // a leading comma is an empty entry
        {"1,,3", {1, 3}}, // empty entries give no page
        {"1, ,3", {1, 3}},
        {"   ", {}},
        {" 1 , 3 , 5 - 7 ", {1, 3, 5, 6, 7}}, // blanks around entries and range bounds
        {"\t2,\t4", {2, 4}},
        {"1 2", {1}}, // a number ends at its first non-digit
        {"123456789012345", {2147483647}}, // 15 characters: read, saturated
        {"1234567890123456", {}}, // 16 characters: no page
        {"1,0000000000000001,2", {1, 2}}, // an over-long entry is dropped, the rest stays
        {"               7", {7}}, // blanks do not count towards the 15
        {"-2147483648", {}},
        {"99999999999-1", {}},
        {"2147483647-", {2147483647}},
        {"99999999999-", {2147483647}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(parse(c.list), c.pages) << '"' << (c.list ? c.list : "(null)") << '"';
}

TEST(ParsePageList, StopsAtCapacity)
{
    Pages pages = parse("1-5000");
    ASSERT_EQ(pages.size(), 2048u);
    EXPECT_EQ(pages.front(), 1);
    EXPECT_EQ(pages.back(), 2048);

    // A huge range must not run through two billion numbers.
    pages = parse("3,1-2147483647,9");
    ASSERT_EQ(pages.size(), 2048u);
    EXPECT_EQ(pages[0], 3);
    EXPECT_EQ(pages[1], 1);
    EXPECT_EQ(pages.back(), 2047);

    // Thousands of entries: the first 2048 are kept.
    std::string many;
    for (int i = 0; i < 5000; ++i)
        many += std::to_string(i % 7 + 1) + ",";
    pages = parse(many.c_str());
    ASSERT_EQ(pages.size(), 2048u);
    EXPECT_EQ(pages[2047], 2047 % 7 + 1);

    pages = parse("1-2040,1-100");
    ASSERT_EQ(pages.size(), 2048u);
    EXPECT_EQ(pages[2040], 1);
    EXPECT_EQ(pages[2047], 8);
}

// Records the pages it is shown, in order.
class PageRecorder : public velquin::OutputDev {
public:
    bool isOk() override { return true; }
    bool upsideDown() override { return true; }
    bool useDrawChar() override { return true; }
    bool interpretType3Chars() override { return false; }
    void startPage(int pageNum, GfxState *state, XRef *) override
    {
        pages.push_back(pageNum);
        widths.push_back(state->getPageWidth());
    }
    std::vector<int> pages;
    std::vector<double> widths;
};

std::vector<std::tuple<int, int, int>> calls;
int stopAt = 0; // the call number (1-based) that answers 0; 0 never stops

int VELQUIN_CALL recordProgress(int a, int b, int c)
{
    calls.emplace_back(a, b, c);
    return static_cast<int>(calls.size()) == stopAt ? 0 : 1;
}

class DisplayPageList : public testing::Test {
protected:
    void SetUp() override
    {
        testpdf::PdfBuilder pdf;
        for (int i = 1; i <= 5; ++i) {
            testpdf::PageContent page;
            page.mediaBox = "0 0 " + std::to_string(100 * i) + " 500";
            pdf.addPage(page);
        }
        ASSERT_TRUE(pdf.write(dir.file("five.pdf")));
        handle.reset(OpenPDF(dir.file("five.pdf").c_str(), nullptr));
        velquin::initGlobalParams(); // poppler is driven directly here, with the engine's settings
        ASSERT_GT(handle, 0);
        calls.clear();
        stopAt = 0;
    }

    struct Shown {
        std::vector<int> pages;
        std::vector<double> widths;
    };
    Shown run(const char *list, double dpi = 72, ProgressCallback progress = recordProgress)
    {
        PageArray pages;
        const int count = parsePageList(pages, list);
        PageRecorder device;
        displayPageList(documentFromHandle(handle), &device, pages.data(), count, dpi, progress);
        return {device.pages, device.widths};
    }

    testpdf::TempDir dir;
    testpdf::ScopedDocument handle;
};

using Calls = std::vector<std::tuple<int, int, int>>;

TEST_F(DisplayPageList, SkippedEntriesCountButGetNoCall)
{
    EXPECT_EQ(run("4,5,6,7").pages, (Pages{4, 5}));
    EXPECT_EQ(calls, (Calls{{1, 4, 1}, {1, 4, 2}}));

    calls.clear();
    EXPECT_EQ(run("0-2,x,9,3").pages, (Pages{1, 2, 3}));
    EXPECT_EQ(calls, (Calls{{1, 6, 2}, {1, 6, 3}, {1, 6, 6}}));
}

TEST_F(DisplayPageList, ListOrderAndDuplicates)
{
    EXPECT_EQ(run("3,1,2,2").pages, (Pages{3, 1, 2, 2}));
    EXPECT_EQ(run("5-1").pages, Pages{});
    EXPECT_EQ(run("2", 72, nullptr).pages, Pages{2});
}

TEST_F(DisplayPageList, CallbackZeroStopsBeforeThatPage)
{
    stopAt = 2;
    EXPECT_EQ(run("1,2,3").pages, Pages{1});
    EXPECT_EQ(calls.size(), 2u);

    calls.clear();
    stopAt = 1;
    EXPECT_EQ(run("1,2,3").pages, Pages{});
}

TEST_F(DisplayPageList, PagesAtTheGivenResolution)
{
    const Shown at96 = run("2", 96);
    ASSERT_EQ(at96.widths.size(), 1u);
    EXPECT_NEAR(at96.widths[0], 200.0 * 96 / 72, 1e-6);
    EXPECT_EQ(run("3", 72).widths, std::vector<double>{300.0});
}

} // namespace

} // namespace velquin
