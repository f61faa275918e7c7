// Layout mode 3: stripes, column cuts, set-aside blocks, and bands.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "rtf_test_support.h"

using ::testing::HasSubstr;

namespace {

// Makes a text block with one run holding the given text, at the given position and size.
RtfElement *block(unsigned x, unsigned y, unsigned w, unsigned h, const char *text)
{
    return rtftest::block_at(x, y, w, h, {rtftest::text_run(text)});
}

// Lays the blocks out on a 600 by 800 page with layout flags 3 and writes them with
// rtf_write_columns, which must return 0. Returns the captured output.
std::string columns_of(std::vector<RtfElement *> blocks)
{
    RtfPage *page = rtftest::page_of(600, 800, 3, blocks);
    std::string rtf = rtftest::capture([&](FILE *f) { EXPECT_EQ(rtf_write_columns(page, f), 0); });
    rtf_page_free(page);
    return rtf;
}

// The paragraph each text block writes; kA and kB differ only in their letter.
const char kA[] = "\\sb0\\ri-1\\sl-0\\slmult0{\\fs24 A}\\pard\n";
const char kB[] = "\\sb0\\ri-1\\sl-0\\slmult0{\\fs24 B}\\pard\n";

TEST(RtfColumns, TwoBlocksSideBySideMakeTwoColumns)
{
    // Positions are scaled by 20: A's top of 100 gives \sb2000, B's top of 120 gives \sb2400, and
    // a left edge of 50 gives \li1000.
    EXPECT_EQ(columns_of({block(50, 100, 200, 300, "A"), block(300, 120, 200, 250, "B")}),
              std::string("\\cols2\\colno1\\colw5000\\colno2\\colw5000\n\\sb2000\\par\\sb0\\li1000") + kA +
                  "\\column\n\\sb2400\\par\\sb0\\li1000" + kB + "\\sect\\sectd\\sbknone\n");
}

TEST(RtfColumns, BlocksAboveOneAnotherMakeSections)
{
    // A ends at 150 (100 + 50) and B starts at 180, so the second section's \sb600 is that 30-unit
    // gap times 20. B sits at x 0 and gets no \li.
    EXPECT_EQ(columns_of({block(50, 100, 200, 50, "A"), block(0, 180, 100, 50, "B")}),
              std::string("\\cols1\\colno1\\colw5000\\sb2000\\par\\sb0\\li1000") + kA + "\\sect\\sectd\\sbknone\n" +
                  "\\cols1\\colno1\\colw2000\\sb600\\par\\sb0" + kB + "\\sect\\sectd\\sbknone\n");
}

TEST(RtfColumns, AHeadingAcrossTheCutIsSetAside)
{
    // H spans x 50 to 500, across the gap between A (which ends at 250) and B (which starts at
    // 300). It fits neither column and is written after the column section.
    std::string rtf = columns_of({block(50, 90, 450, 30, "H"), block(50, 100, 200, 300, "A"), block(300, 120, 200, 250, "B")});
    EXPECT_EQ(rtf.find("\\cols2\\colno1\\colw5000\\colno2\\colw5000\n"), 0u);
    size_t sectionEnd = rtf.find("\\sect\\sectd\\sbknone\n");
    ASSERT_NE(sectionEnd, std::string::npos);
    std::string after = rtf.substr(sectionEnd);
    EXPECT_THAT(after, HasSubstr("\\trowd")); // the heading as a one-cell table
    EXPECT_THAT(after, HasSubstr("{\\fs24 H}"));
    EXPECT_TRUE(rtftest::balanced(rtf));
}

TEST(RtfColumns, OverlappingBlocksOfOneExtentAreBothSetAside)
{
    // A spans y 100 to 200 and B spans y 150 to 250 over the same x range, so no cut separates
    // them. The section gets \cols0, and each block becomes its own table.
    std::string rtf = columns_of({block(50, 100, 200, 100, "A"), block(50, 150, 200, 100, "B")});
    EXPECT_EQ(rtf.find("\\cols0\n\\sect\\sectd\\sbknone\n"), 0u);
    EXPECT_EQ(rtftest::count(rtf, "\\trowd"), 2);
}

TEST(RtfColumns, StripesThatCouldSplitForEverEnd)
{
    // B starts one point before A ends: the cut leaves every block on one side again.
    std::string rtf =
        columns_of({block(50, 100, 200, 100, "A"), block(249, 150, 200, 100, "B"), block(60, 120, 1, 1, "C"), block(60, 130, 2, 300, "D")});
    // Whatever cuts are made, writing must end with balanced braces and each block's text
    // appearing exactly once.
    EXPECT_TRUE(rtftest::balanced(rtf));
    for (const char *text : {"{\\fs24 A}", "{\\fs24 B}", "{\\fs24 C}", "{\\fs24 D}"})
        EXPECT_EQ(rtftest::count(rtf, text), 1) << text;
    // A page without blocks writes nothing, not even an empty section.
    EXPECT_EQ(columns_of({}), "");

    // Blocks of no size, and blocks without runs, in one stripe.
    RtfElement *runless = rtftest::block_at(10, 10, 50, 50, {});
    // Blocks of zero width or height and a block without runs share one stripe. Every text must
    // still appear once, and the braces must stay balanced.
    rtf = columns_of({block(10, 10, 0, 0, "E"), block(10, 10, 0, 0, "F"), runless, block(30, 20, 0, 30, "G")});
    EXPECT_TRUE(rtftest::balanced(rtf));
    for (const char *text : {"{\\fs24 E}", "{\\fs24 F}", "{\\fs24 G}"})
        EXPECT_EQ(rtftest::count(rtf, text), 1) << text;
}

TEST(RtfBands, TouchingIntervalsStayApart)
{
    // On x, a spans [0,10], b spans [10,20] and c spans [5,15]. The items are linked through next
    // by hand, with a count of 1 each.
    RtfElement *a = rtftest::block_at(0, 0, 10, 10, {});
    RtfElement *b = rtftest::block_at(10, 0, 10, 10, {});
    RtfElement *c = rtftest::block_at(5, 0, 10, 10, {});
    RtfColumnItem items[3] = {};
    RtfElement *blocks[3] = {a, b, c};
    for (int i = 0; i < 3; ++i) {
        items[i].kind = RTF_ITEM_BLOCK;
        items[i].target = blocks[i];
        items[i].count = 1;
        items[i].next = i < 2 ? &items[i + 1] : nullptr;
    }
    // With the list cut after b, the two intervals only touch at 10 and form two bands, the first
    // ending at 10 and the second starting there.
    items[1].next = nullptr; // a and b only
    RtfBand *bands = rtf_band_build(items, 0, 0);
    ASSERT_NE(bands, nullptr);
    ASSERT_NE(bands->next, nullptr);
    EXPECT_EQ(bands->hi, 10);
    EXPECT_EQ(bands->next->lo, 10);
    rtf_band_list_free(bands);

    // c overlaps both a and b, which joins all three into one band of count 3 spanning [0,20].
    items[1].next = &items[2]; // c overlaps both: one band
    bands = rtf_band_build(items, 0, 0);
    EXPECT_EQ(bands->next, nullptr);
    EXPECT_EQ(bands->count, 3);
    EXPECT_EQ(bands->lo, 0);
    EXPECT_EQ(bands->hi, 20);
    // The copy has its own item array, but the items point at the same targets, so each list is
    // freed on its own.
    RtfBand *copy = rtf_band_copy(bands);
    EXPECT_EQ(copy->count, 3);
    EXPECT_NE(copy->items, bands->items);
    EXPECT_EQ(copy->items->target, bands->items->target);
    rtf_band_list_free(copy);
    rtf_band_list_free(bands);

    // With the last argument 1, the build returns consecutive ranges, each with the number of
    // blocks covering it. The n < 8 check keeps the walk within counts.
    RtfBand *profile = rtf_band_build(items, 0, 1);
    int counts[8] = {};
    int n = 0;
    for (RtfBand *band = profile; band && n < 8; band = band->next)
        counts[n++] = band->count;
    // [0,1] 0, [1,6] 1, [6,9] 2, [9,11] 1 (c alone), [11,14] 2, [14,19] 1, [19,65535] 0
    EXPECT_EQ(n, 7);
    EXPECT_EQ(counts[0], 0);
    EXPECT_EQ(counts[2], 2);
    EXPECT_EQ(counts[3], 1);
    EXPECT_EQ(counts[6], 0);
    rtf_band_list_free(profile);
    // A null item list yields no bands at all.
    EXPECT_EQ(rtf_band_build(nullptr, 0, 0), nullptr);
    // These blocks were never placed on a page, so each one is freed here.
    for (RtfElement *e : blocks)
        rtf_element_free(e);
}

} // namespace
