// Runs: flattening, escaping, the frame and paragraph run writers, fitting paragraphs.
#include <gtest/gtest.h>

#include <array>
#include <initializer_list>

#include "rtf_test_support.h"

namespace {

std::string escaped(const std::string &bytes, int32_t max = 0, uint8_t doubled = 0)
{
    return rtftest::capture([&](FILE *f) { rtf_write_escaped(f, bytes.c_str(), max, doubled); });
}

TEST(RtfRunText, FlattensCodesHighByteFirst)
{
    RtfRun *run = rtftest::run_of({0x41, 10, 0x8140}, 134);
    uint8_t buffer[16];
    ASSERT_EQ(rtf_run_text(run->chars, buffer, sizeof buffer), 5);
    EXPECT_EQ(std::string(reinterpret_cast<char *>(buffer), 5), std::string("\x41\x20\x81\x40\x00", 5));
    EXPECT_EQ(rtf_run_text(nullptr, buffer, 16), 0);
    EXPECT_EQ(rtf_run_text(run->chars, nullptr, 16), 0);
    // A character whose bytes and the terminator do not fit is left out with all after it.
    EXPECT_EQ(rtf_run_text(run->chars, buffer, 4), 3);
    EXPECT_EQ(std::string(reinterpret_cast<char *>(buffer), 3), std::string("\x41\x20\x00", 3));
    rtf_run_free(run);

    // A double-byte code with a zero low byte keeps the zero and adds no terminator.
    RtfRun *zero = rtftest::run_of({0x4100}, 134);
    EXPECT_EQ(rtf_run_text(zero->chars, buffer, 16), 2);
    rtf_run_free(zero);
}

TEST(RtfRunText, LongRunsAreCutAtTheBuffer)
{
    RtfRun *run = rtftest::text_run(std::string(3000, 'x'));
    std::string rtf = rtftest::capture([&](FILE *f) { rtf_write_abs_run(f, run, 0); });
    EXPECT_EQ(rtf, "{\\fs24 " + std::string(1023, 'x') + "}");
    rtf_run_free(run);
}

TEST(RtfEscape, Cases)
{
    struct Case {
        std::string in;
        int32_t max;
        uint8_t doubled;
        std::string out;
    } cases[] = {
        {"a{b}\\c", 0, 0, "a\\{b\\}\\\\c"},
        {"\xb0\x41\x41", 0, 0, "\\'b0\\'41A"},
        {"a\rb", 0, 0, "ab"},
        {"C:\\a\\b.png", 0, 1, "C:\\\\\\\\a\\\\\\\\b.png"},
        {"abcdef", 3, 0, "abc"},
        {"line\nnext", 0, 0, "line\\par next"},
    };
    for (const Case &k : cases)
        EXPECT_EQ(escaped(k.in, k.max, k.doubled), k.out) << k.in;
}

TEST(RtfRunWriters, FrameRunsAndParagraphRuns)
{
    struct Case {
        const char *name;
        std::function<void(FILE *)> write;
        std::string expected;
    };
    RtfRun *unicode = rtftest::run_of({20320, 22909});
    RtfRun *bytes = rtftest::text_run("a{b}\\c", 0);
    RtfRun *styled = rtftest::text_run("x", 0);
    styled->font_size = 11;
    styled->font_index = 2;
    styled->flags = RTF_BOLD | RTF_ITALIC | RTF_UNDERLINE | RTF_SUPERSCRIPT;
    RtfRun *first = rtftest::text_run("A", 0);
    RtfRun *second = rtftest::text_run("B", 0);
    first->next = second;
    Case cases[] = {
        {"unicode frame run", [&](FILE *f) { rtf_write_abs_run(f, unicode, 0); }, "{\\fs24 \\u20320? \\u22909}{}"},
        {"byte frame run", [&](FILE *f) { rtf_write_abs_run(f, bytes, 0); }, "{\\fs24 a\\{b\\}\\\\c}"},
        {"styled", [&](FILE *f) { rtf_write_abs_run(f, styled, 0); }, "{\\fs22\\f2\\b\\i\\ul\\super x}"},
        {"frame runs always break", [&](FILE *f) { rtf_write_abs_run(f, first, 0); }, "{\\fs24 A}\\par\n"},
        {"paragraph run continues", [&](FILE *f) { rtf_write_run(f, first, 0, 0, 0); }, "\\sb0\\ri-1\\sl-0\\slmult0{\\fs24 A}"},
        {"page-description frame run", [&](FILE *f) { rtf_write_abs_run(f, first, 0x100); }, "\\fs24 A}\\par\n{"},
    };
    for (const Case &k : cases)
        EXPECT_EQ(rtftest::capture(k.write), k.expected) << k.name;

    first->right_indent = 5;
    first->space_before = 2;
    first->left_indent = 1;
    first->line_height = 14;
    EXPECT_EQ(rtftest::capture([&](FILE *f) { rtf_write_run(f, first, 0, 0, 0); }),
              "\\sb40\\li20\\ri100\\sl-280\\slmult0{\\fs24 A}\\par\n");
    first->width = 9;
    EXPECT_EQ(rtftest::capture([&](FILE *f) { rtf_write_run(f, first, 0, 1, 0); }),
              "\\sb40\\li20\\ri100\\sl-180\\slmult0{\\fs24 A}\\par\n");
    second->line_height = 12;
    EXPECT_EQ(rtftest::capture([&](FILE *f) { rtf_write_run(f, first, 0x100, 0, 1); }),
              "\\fs24 A}\\par\n\\li0\\ri0\\sb0\\sl-240\\slmult0{");
    first->next = nullptr;
    for (RtfRun *run : {unicode, bytes, styled, first, second})
        rtf_run_free(run);

    RtfRun *empty = rtf_run_new();
    EXPECT_EQ(rtftest::capture([&](FILE *f) { rtf_write_abs_run(f, empty, 0); }), "");
    EXPECT_EQ(rtftest::capture([&](FILE *f) { rtf_write_run(f, empty, 0, 0, 0); }), "");
    rtf_run_free(empty);
}

TEST(RtfFitParagraphs, OverlapIsSharedBetweenNeighbours)
{
    // Two paragraphs of one run each: the first 20 high at y 0, the second at y 15.
    RtfRun *a = rtftest::text_run("a");
    RtfRun *b = rtftest::text_run("b");
    a->next = b;
    a->y = 0;
    a->line_height = 20;
    a->right_indent = 0;
    a->space_before = 0;
    b->y = 15;
    b->line_height = 20;
    b->right_indent = 0;
    b->space_before = 0;
    rtf_fit_paragraphs(a, 0, 0, 30, 0);
    // Overlap 5: 3 off the first paragraph, 2 moves the second down and off its height.
    EXPECT_EQ(a->line_height, 17);
    EXPECT_EQ(b->y, 17);
    EXPECT_EQ(b->line_height, 13); // the last paragraph is cut at the bottom limit
    EXPECT_LE(a->y + a->line_height, b->y - b->space_before);
    a->next = nullptr;
    rtf_run_free(a);
    rtf_run_free(b);
}

// A list of runs with the given (x, y, width, line height, space before, right indent), linked
// in order; every field distinct, so a copy that should not happen shows.
struct RunList {
    std::vector<RtfRun *> runs;
    explicit RunList(std::initializer_list<std::array<int32_t, 6>> fields)
    {
        for (const auto &f : fields) {
            RtfRun *run = rtftest::text_run("r");
            run->x = f[0];
            run->y = f[1];
            run->width = f[2];
            run->line_height = f[3];
            run->space_before = f[4];
            run->right_indent = f[5];
            if (!runs.empty())
                runs.back()->next = run;
            runs.push_back(run);
        }
    }
    ~RunList()
    {
        for (RtfRun *run : runs) {
            run->next = nullptr;
            rtf_run_free(run);
        }
    }
    std::array<int32_t, 5> geometry(size_t i) const
    {
        const RtfRun *r = runs[i];
        return {r->x, r->y, r->width, r->line_height, r->space_before};
    }
};

TEST(RtfFitParagraphs, OnlyTheNamedFieldsReachTheOtherRuns)
{
    // Paragraphs {0, 1} and {2, 3}, then a run that ends no paragraph.
    RunList horizontal(
        {{5, 0, 50, 20, 0, -1}, {6, 1, 51, 21, 1, 0}, {7, 15, 52, 20, 0, -1}, {8, 16, 53, 22, 2, 0}, {9, 30, 54, 23, 3, -1}});
    rtf_fit_paragraphs(horizontal.runs[0], 0, 0, 100, 0);
    // Overlap 5: the first paragraph loses 3 of its height, the second moves down 2 and ends
    // at the bottom limit, however far below that is.
    EXPECT_EQ(horizontal.geometry(0), (std::array<int32_t, 5>{5, 0, 50, 17, 0}));
    EXPECT_EQ(horizontal.geometry(1), (std::array<int32_t, 5>{6, 1, 51, 17, 1}));
    EXPECT_EQ(horizontal.geometry(2), (std::array<int32_t, 5>{7, 17, 52, 83, 0}));
    EXPECT_EQ(horizontal.geometry(3), (std::array<int32_t, 5>{8, 17, 53, 83, 0}));
    EXPECT_EQ(horizontal.geometry(4), (std::array<int32_t, 5>{9, 30, 54, 83, 3}));

    // Vertical text: the second paragraph lies to the left of the first, 30 wide at x 75;
    // the first starts at x 100. The last one starts at the left limit, also when that is
    // further left, and grows by as much.
    RunList vertical({{100, 1, 20, 9, 0, -1}, {101, 2, 21, 8, 1, 0}, {75, 3, 30, 7, 0, -1}, {76, 4, 31, 6, 2, 0}});
    rtf_fit_paragraphs(vertical.runs[0], 1, 0, 0, 60);
    // Overlap 5: 3 off the second paragraph's width, the first moves right by 2.
    EXPECT_EQ(vertical.geometry(0), (std::array<int32_t, 5>{102, 1, 20, 9, 0}));
    EXPECT_EQ(vertical.geometry(1), (std::array<int32_t, 5>{101, 2, 20, 8, 1}));
    EXPECT_EQ(vertical.geometry(2), (std::array<int32_t, 5>{60, 3, 42, 7, 0}));
    EXPECT_EQ(vertical.geometry(3), (std::array<int32_t, 5>{75, 4, 42, 6, 0}));
}

} // namespace
