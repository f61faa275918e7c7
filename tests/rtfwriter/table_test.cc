// Tables as rows and as frames, merges, borders, lines, and the text-block forms.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "rtf_test_support.h"

using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// Builds a 50 by 20 cell at 100,200 with border colour 1 and background 3. prepared_numbers
// numbers it row and column 1, or 0 and 0; the tests pair 1 with prepared output and 0 with
// unprepared output.
RtfElement *one_cell_table(bool prepared_numbers = true)
{
    RtfElement *table = rtf_element_new(RTF_TABLE);
    table->x = 100;
    table->y = 200;
    table->border_color_index = 1;
    RtfCell *cell = rtf_cell_new();
    cell->row = cell->column = prepared_numbers ? 1 : 0;
    cell->x = 100;
    cell->y = 200;
    cell->width = 50;
    cell->height = 20;
    cell->background_color_index = 3;
    rtf_table_add_cell(table, cell);
    return table;
}

// flags and prepared are passed unchanged to rtf_write_table; flags 0x100 is the page-description
// mode that these tests use.
std::string table_rtf(RtfElement *table, uint32_t flags, uint8_t prepared)
{
    return rtftest::capture([&](FILE *f) { rtf_write_table(f, table, flags, prepared); });
}

// Four single 20-wide borders in colour 1, the table's border_color_index, ordered top, bottom,
// left, right. The merge check uses only its first 10 characters, "\clbrdrt\b".
const char kBorders[] = "\\clbrdrt\\brdrs\\brdrw20\\brdrcf1\\clbrdrb\\brdrs\\brdrw20\\brdrcf1"
                        "\\clbrdrl\\brdrs\\brdrw20\\brdrcf1\\clbrdrr\\brdrs\\brdrw20\\brdrcf1";

// Prepared output scales by 20: x 100 gives posx2000, y 200 gives posy4000, width 50 gives
// cellx1000, and height 20 gives trrh402. The unprepared form differs in three ways: it gives
// trrh360 and cellx960, and it adds \clcbpat3 from the cell's background index.
TEST(RtfTable, OneCellTablePreparedAndNot)
{
    RtfElement *prepared = one_cell_table();
    EXPECT_EQ(table_rtf(prepared, 0, 1),
              std::string("{\\pard\\intbl\\trowd\\irow1\\tphpg\\tpvpg\\tposx2000\\tposy4000\\trrh402\\trautofit1\\nowrap\n") + kBorders +
                  "\\clvertalt\\cltxlrtb\\cellx1000\\phpg\\pvpg\\posx2000\\posy4000{\\sb0\\li0\\ri0 \\cell }\n"
                  "\\lastrow\\row}\n");
    rtf_element_free(prepared);

    RtfElement *loose = one_cell_table(false);
    EXPECT_EQ(table_rtf(loose, 0, 0),
              std::string("{\\pard\\intbl\\trowd\\irow1\\tphpg\\tpvpg\\tposx2000\\tposy4000\\trrh360\\trautofit1\\nowrap\n") + kBorders +
                  "\\clcbpat3\\clvertalt\\cltxlrtb\\cellx960\\phpg\\pvpg\\posx2000\\posy4000"
                  "{\\sb0\\li0\\ri0 \\cell }\n\\lastrow\\row}\n");
    rtf_element_free(loose);
}

// Each cell is 10 high at y (row - 1) * 10, so row 3 sits at y 20; x and width are narrowed to
// uint16_t.
RtfCell *add(RtfElement *table, int row, int column, int16_t row_span, int16_t column_span, unsigned x, unsigned width)
{
    RtfCell *cell = rtf_cell_new();
    cell->row = static_cast<uint16_t>(row);
    cell->column = static_cast<uint16_t>(column);
    cell->row_span = row_span;
    cell->column_span = column_span;
    cell->x = static_cast<uint16_t>(x);
    cell->width = static_cast<uint16_t>(width);
    cell->y = static_cast<uint16_t>((row - 1) * 10);
    cell->height = 10;
    rtf_table_add_cell(table, cell);
    return cell;
}

// Three rows of two columns. The checks use counts and substrings rather than the whole text.
TEST(RtfTable, MergedCellsRowsAndDiagonals)
{
    RtfElement *table = rtf_element_new(RTF_TABLE);
    table->rows = 3;
    table->columns = 2;
    // Row 1: one cell over both columns. Row 2: a vertical merge into row 3 in column 1.
    add(table, 1, 1, 1, 2, 0, 100);
    add(table, 1, 2, 1, static_cast<int16_t>(0xF201), 50, 50);
    add(table, 2, 1, 2, 1, 0, 50);
    add(table, 2, 2, 1, 1, 50, 50)->borders = 15 | 0x10;
    add(table, 3, 1, static_cast<int16_t>(0xF201), 1, 0, 50)->borders = 0x30;
    // prepared is 1, so widths are scaled by 20: column 1, 50 wide, gives \cellx1000, and the
    // merged 100-wide cell gives \cellx2000.
    std::string rtf = table_rtf(table, 0, 1);
    EXPECT_TRUE(rtftest::balanced(rtf));
    EXPECT_EQ(rtftest::count(rtf, "\\cellx"), 4); // the covered cell of row 1 is not written
    EXPECT_THAT(rtf, HasSubstr("\\clmgf" + std::string(kBorders).substr(0, 10)));
    EXPECT_THAT(rtf, HasSubstr("\\cellx2000")); // the merge spans both columns
    // Every row except the last is closed by this sequence, while the last ends with \lastrow\row
    // as in the one-cell output; three rows therefore give 2.
    EXPECT_EQ(rtftest::count(rtf, "\\intbl{ \\row }\n"), 2);
    EXPECT_EQ(rtftest::count(rtf, "\\clvmgf"), 1);
    EXPECT_EQ(rtftest::count(rtf, "\\cldglu"), 1);
    EXPECT_EQ(rtftest::count(rtf, "\\cldgll"), 0); // inside a merge: no diagonals
    // The continuation in row 3 has no alignment or direction words and the origin's edge.
    size_t row3 = rtf.find("\\irow3");
    // ASSERT stops the test here, so substr is never called with npos.
    ASSERT_NE(row3, std::string::npos);
    std::string last = rtf.substr(row3);
    EXPECT_THAT(last, HasSubstr("\\clvmrg\\clbrdrt\\brdrnone\\brdrcf0"));
    EXPECT_THAT(last, Not(HasSubstr("\\clvertalt")));
    EXPECT_THAT(last, HasSubstr("\\cellx1000"));
    rtf_element_free(table);

    // A row number 3 after row 1 still closes the previous row.
    RtfElement *gap = rtf_element_new(RTF_TABLE);
    add(gap, 1, 1, 1, 1, 0, 10);
    add(gap, 3, 1, 1, 1, 0, 10);
    // Two written rows give one closing sequence between them, even though row 2 is skipped.
    EXPECT_EQ(rtftest::count(table_rtf(gap, 0, 1), "\\intbl{ \\row }\n"), 1);
    rtf_element_free(gap);
}

// a and b form one paragraph, ended by b's right_indent of 0; text_run leaves -1, which shows as
// \ri-1. The write raises a to 14, the paragraph's tallest line, while c stands alone and keeps 9.
TEST(RtfTable, CellRunsEvenedOutPerParagraph)
{
    RtfElement *table = one_cell_table();
    RtfRun *a = rtftest::text_run("a");
    a->line_height = 10;
    RtfRun *b = rtftest::text_run("b");
    b->line_height = 14;
    b->right_indent = 0;
    RtfRun *c = rtftest::text_run("c");
    c->line_height = 9;
    for (RtfRun *run : {a, b, c})
        rtf_cell_add_run(table->cells, run);
    table->cells->alignment = 1;
    std::string rtf = table_rtf(table, 0, 1);
    EXPECT_EQ(a->line_height, 14);
    EXPECT_EQ(c->line_height, 9);
    // sl-280 is a's new height of 14 times 20, and \qc comes from the cell's alignment 1.
    EXPECT_THAT(rtf, HasSubstr("\\posy4000\\qc\\intbl\\sb0\\ri-1\\sl-280\\slmult0{\\fs24 a}\\intbl"));
    EXPECT_THAT(rtf, HasSubstr("{\\fs24 c}\\cell\n"));
    rtf_element_free(table);
}

// Each cell becomes its own frame instead of a table row. 50 wide and 10 high give absw1000 and
// absh200, and the second cell sits at posx1000. Every border carries the table's colour 2.
TEST(RtfTable, PageDescriptionModeWritesFrames)
{
    RtfElement *table = rtf_element_new(RTF_TABLE);
    table->border_color_index = 2;
    add(table, 1, 1, 1, 1, 0, 50);
    RtfCell *second = add(table, 1, 2, 1, 1, 50, 50);
    second->alignment = 2;
    second->direction = 1;
    RtfRun *run = rtftest::text_run("z");
    run->width = 7;
    run->space_before = 1;
    run->left_indent = 4;
    run->right_indent = 3;
    rtf_cell_add_run(second, run);
    std::string rtf = table_rtf(table, 0x100, 1);
    std::string frame = "{\\*\\flycntnt\n\t\t\t\t\t{\\*\\brdrt\\brdlncol2\\brdlnin0\\brdlnout1\\brdlndist0}\\brsp28\n"
                        "\t\t\t\t\t{\\*\\brdrl\\brdlncol2\\brdlnin0\\brdlnout1\\brdlndist0}\\brsp28\n"
                        "\t\t\t\t\t{\\*\\brdrb\\brdlncol2\\brdlnin0\\brdlnout1\\brdlndist0}\\brsp28\n"
                        "\t\t\t\t\t{\\*\\brdrr\\brdlncol2\\brdlnin0\\brdlnout1\\brdlndist0}\\brsp28}\n";
    // In the second frame, alignment 2 gives \qr, direction 1 gives \frmtxtbrlv, and the run's
    // right_indent 3 gives \ri60.
    EXPECT_EQ(rtf,
              "\\pard\\plain\\absw1000\\absh200\\posx0\\posy0\\frmtxlrtb\n" + frame +
                  "\\ql\\par\n"
                  "\\pard\\plain\\absw1000\\absh200\\posx1000\\posy0\\frmtxtbrlv\n" +
                  frame + "\\qr\\li0\\ri60\\sl-160\\slmult0{\\fs24 z}\\par\n");
    EXPECT_THAT(rtf, Not(HasSubstr("\\trowd")));
    rtf_element_free(table);
}

// Coordinates scale by 20: x 10 gives dpx200, width 100 gives dpxsize2000 and height 1 gives
// dpysize20. The end points are measured from the element origin, so x2 110 minus x 10 gives
// dpptx2000. The colour bytes map to cor, cog and cob in order.
TEST(RtfLine, DrawingObject)
{
    RtfElement *line = rtf_element_new(RTF_LINE);
    line->x = line->y = 10;
    line->width = 100;
    line->height = 1;
    line->x1 = 10;
    line->y1 = 10;
    line->x2 = 110;
    line->y2 = 10;
    line->color[0] = 1;
    line->color[1] = 2;
    line->color[2] = 3;
    line->dash = 2;
    EXPECT_EQ(rtftest::capture([&](FILE *f) { rtf_write_line(f, line, 0); }),
              "{\\pard\\*\\do\\dobxpage\\dobypage\\dodhgt1\\dpline\\dpptx0\\dppty0\\dpptx2000\\dppty0\\dpx200\\dpy200"
              "\\dpxsize2000\\dpysize20\\dplinew200\\dplinecor1\\dplinecog2\\dplinecob3\\dplinedado}\n");
    // With line_width as rtf_element_new leaves it, the line comes out at \dplinew200; at 0
    // nothing is written.
    line->line_width = 0;
    EXPECT_EQ(rtftest::capture([&](FILE *f) { rtf_write_line(f, line, 0); }), "");
    rtf_element_free(line);
}

TEST(RtfTextBlock, FormsByLayoutMode)
{
    RtfRun *run = rtftest::text_run("t");
    // Block 5,6,7,8 scales to posx100, posy120, absw140 and absh160 in every positioned form.
    RtfElement *block = rtftest::block_at(5, 6, 7, 8, {run});
    struct Case {
        const char *name;
        bool absolute;
        uint32_t flags;
        std::string expected;
    } cases[] = {
        {"frame", true, rtftest::kDevicePageFlags, "\\pard\\posx100\\posy120\\absh160\\absw140\\ql\\frmtxlrtb\n{{\\fs24 t}}\\par\\pard\n"},
        {"positioned paragraph", false, 1, "\\pard\\absh160\\absw140\\posx100\\posy120\\ql\\sb0\\ri-1\\sl-0\\slmult0{\\fs24 t}\\pard\n"},
        {"in a column", false, 3, "\\sb0\\ri-1\\sl-0\\slmult0{\\fs24 t}\\pard\n"},
        {"page description", false, 0x100,
         "\\pard\\plain\\absh160\\absw140\\posx100\\posy120\\ql\\frmtxlrtb\n\\li0\\ri0\\sb0\\sl-0\\slmult0{\\fs24 t}\\par\\pard\n"},
        {"mode 0", false, 0, ""},
    };
    for (const Case &k : cases) {
        std::string rtf = rtftest::capture(
            [&](FILE *f) { k.absolute ? rtf_write_abs_block(f, block, k.flags) : rtf_write_text_block(f, block, k.flags); });
        EXPECT_EQ(rtf, k.expected) << k.name;
    }
    // One-cell table of mode 2: borders of colour 1, or none with 0x20; the runs stay the block's.
    std::string bordered = rtftest::capture([&](FILE *f) { EXPECT_EQ(rtf_write_text_block(f, block, 2), 0); });
    EXPECT_THAT(bordered, HasSubstr("\\clbrdrt\\brdrs\\brdrw20\\brdrcf1"));
    EXPECT_THAT(bordered, HasSubstr("\\trrh162"));
    std::string plain = rtftest::capture([&](FILE *f) { rtf_write_text_block(f, block, 0x22); });
    EXPECT_THAT(plain, HasSubstr("\\clbrdrt\\brdrnone\\brdrcf0"));
    // The runs are still attached to the block after the table form, so the block keeps ownership
    // when it is freed.
    EXPECT_EQ(block->runs, run);
    {
        rtftest::FailingAllocations allocations(1);
        // Failing the first allocation makes the write return RTF_ERR_MEMORY before any output.
        EXPECT_EQ(rtftest::capture([&](FILE *f) { EXPECT_EQ(rtf_write_text_block(f, block, 2), RTF_ERR_MEMORY); }), "");
    }
    // Frame without size, direction beyond 4, alignment 7.
    block->width = 0;
    block->direction = 5;
    block->alignment = 7;
    // A width of 0 drops absh, absw and \frmtxlrtb, direction 5 writes no direction word, and
    // alignment 7 gives \qd.
    EXPECT_EQ(rtftest::capture([&](FILE *f) { rtf_write_abs_block(f, block, rtftest::kDevicePageFlags); }),
              "\\pard\\posx100\\posy120\\qd{{\\fs24 t}}\\par\\pard\n");
    rtf_element_free(block);
}

} // namespace
