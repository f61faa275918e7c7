// Runs: flattening, escaping, the frame and paragraph run writers, fitting paragraphs.
#include <gtest/gtest.h>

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
        {"paragraph run continues", [&](FILE *f) { rtf_write_run(f, first, 0, 0, 0); },
         "\\sb0\\ri-1\\sl-0\\slmult0{\\fs24 A}"},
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

} // namespace
