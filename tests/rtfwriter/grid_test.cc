// Table grids: line insertion with its tolerance, normalisation with merges and holes, sorts,
// and the text-block merge of a page.
#include <gtest/gtest.h>

#include "rtf_test_support.h"

namespace {

struct Grid {
    int16_t lines[RTF_GRID_LINES];
    Grid()
    {
        for (int16_t &line : lines)
            line = RTF_GRID_EMPTY;
    }
    int16_t insert(int16_t value) { return rtf_grid_insert(value, lines, RTF_GRID_LINES, RTF_GRID_EMPTY); }
};

RtfCell *placed(RtfElement *table, unsigned x, unsigned y, unsigned width, unsigned height)
{
    RtfCell *cell = rtf_cell_new();
    cell->x = static_cast<uint16_t>(x);
    cell->y = static_cast<uint16_t>(y);
    cell->width = static_cast<uint16_t>(width);
    cell->height = static_cast<uint16_t>(height);
    // Cells arrive unnumbered: give each a distinct provisional number so the duplicate check
    // lets it in.
    static uint16_t serial = 1;
    cell->row = cell->column = serial++;
    EXPECT_EQ(rtf_table_add_cell(table, cell), 0);
    return cell;
}

RtfCell *at(RtfElement *table, int row, int column)
{
    return rtf_table_find_cell(table, static_cast<int16_t>(row), static_cast<int16_t>(column));
}

TEST(RtfGrid, InsertKeepsTheLineThatCameFirst)
{
    Grid grid;
    EXPECT_EQ(grid.insert(100), 1);
    EXPECT_EQ(grid.insert(102), 1);
    EXPECT_EQ(grid.insert(103), 1);
    EXPECT_EQ(grid.insert(104), 2);
    EXPECT_EQ(grid.lines[0], 100);
    EXPECT_EQ(grid.lines[1], 104);
    EXPECT_EQ(grid.insert(50), 1); // before every line: the others move up
    EXPECT_EQ(grid.lines[1], 100);
    EXPECT_EQ(grid.lines[2], 104);

    Grid two;
    two.insert(100);
    two.insert(105);
    EXPECT_EQ(two.insert(102), 1); // within 3 of both: the lower one
    EXPECT_EQ(two.insert(104), 2); // 100 is more than 3 below it
}

TEST(RtfGrid, FullGridAcceptsNoNewLine)
{
    Grid grid;
    for (int i = 0; i < RTF_GRID_LINES; ++i)
        ASSERT_EQ(grid.insert(static_cast<int16_t>(i * 10)), i + 1);
    EXPECT_EQ(grid.insert(5), 0); // would need a line between two
    EXPECT_EQ(grid.insert(20000), 0); // beyond the last
    EXPECT_EQ(grid.insert(101), 11); // an existing line still answers
}

TEST(RtfGrid, SideBySideCellsShareTheMiddleLine)
{
    RtfElement *table = rtf_element_new(RTF_TABLE);
    placed(table, 0, 0, 50, 20);
    placed(table, 50, 0, 50, 20);
    ASSERT_EQ(rtf_table_normalize(table), 0);
    EXPECT_EQ(table->columns, 2);
    EXPECT_EQ(table->rows, 1);
    EXPECT_EQ(table->width, 100u);
    for (RtfCell *cell = table->cells; cell; cell = cell->next) {
        EXPECT_EQ(cell->column_span, 1);
        EXPECT_EQ(cell->row_span, 1);
    }
    EXPECT_EQ(at(table, 1, 2)->x, 50);
    rtf_element_free(table);
}

TEST(RtfGrid, MergesGetContinuationCodesAndHolesEmptyCells)
{
    // A 2 x 2 merged cell at the top left of a 3 x 3 grid, one plain cell at the bottom right.
    RtfElement *table = rtf_element_new(RTF_TABLE);
    RtfCell *big = placed(table, 10, 10, 40, 40);
    placed(table, 30, 30, 20, 20); // covers (2,2) of the merge and is turned into a continuation
    placed(table, 50, 50, 20, 20);
    ASSERT_EQ(rtf_table_normalize(table), 0);
    ASSERT_EQ(table->rows, 3);
    ASSERT_EQ(table->columns, 3);
    EXPECT_EQ(big->row_span, 2);
    EXPECT_EQ(big->column_span, 2);
    struct Case {
        int row, column;
        uint16_t row_span, column_span;
    } cases[] = {{2, 1, 0xF201, 0xF200}, {1, 2, 0xF200, 0xF201}, {2, 2, 0xF201, 0xF201}};
    for (const Case &k : cases) {
        RtfCell *cell = at(table, k.row, k.column);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(static_cast<uint16_t>(cell->row_span), k.row_span) << k.row << "," << k.column;
        EXPECT_EQ(static_cast<uint16_t>(cell->column_span), k.column_span) << k.row << "," << k.column;
        EXPECT_EQ(cell->width, 20); // its own grid cell
    }
    RtfCell *hole = at(table, 1, 3);
    ASSERT_NE(hole, nullptr);
    EXPECT_EQ(hole->borders, 0);
    EXPECT_EQ(hole->x, 50);
    EXPECT_EQ(hole->width, 20);
    int cells = 0;
    for (RtfCell *cell = table->cells; cell; cell = cell->next)
        ++cells;
    EXPECT_EQ(cells, 9);

    rtf_table_sort_cells(table);
    int previous = 0;
    for (RtfCell *cell = table->cells; cell; cell = cell->next) {
        int key = cell->row * 100 + cell->column;
        EXPECT_LT(previous, key);
        previous = key;
    }
    rtf_element_free(table);
}

TEST(RtfGrid, VeryWideCellBecomesOnePointWide)
{
    RtfElement *table = rtf_element_new(RTF_TABLE);
    RtfCell *wide = placed(table, 0, 0, 6000, 10);
    ASSERT_EQ(rtf_table_normalize(table), 0);
    EXPECT_EQ(wide->width, 1);
    EXPECT_EQ(wide->column_span, 0);
    EXPECT_EQ(table->columns, 1); // its right edge stays a column line
    EXPECT_EQ(table->width, 6000u);
    rtf_element_free(table);
}

TEST(RtfGrid, ASpanOfZeroCoversNothing)
{
    // Each shape has a cell with a span of 0 in one direction and more than 1 in the other,
    // beside plain cells; nothing may become a continuation, and every cell stays inside the grid.
    struct Shape {
        const char *name;
        unsigned cells[3][4]; // x, y, width, height
    } shapes[] = {
        {"no height, two columns wide, on the bottom line", {{0, 0, 20, 10}, {20, 0, 20, 10}, {0, 10, 40, 0}}},
        {"no width, two rows high, on the right line", {{0, 0, 20, 10}, {0, 10, 20, 10}, {20, 0, 0, 20}}},
        {"wider than 5001, two rows high", {{0, 0, 6000, 20}, {0, 0, 20, 10}, {0, 10, 20, 10}}},
    };
    for (const Shape &shape : shapes) {
        SCOPED_TRACE(shape.name);
        RtfElement *table = rtf_element_new(RTF_TABLE);
        for (const auto &c : shape.cells)
            placed(table, c[0], c[1], c[2], c[3]);
        ASSERT_EQ(rtf_table_normalize(table), 0);
        for (RtfCell *cell = table->cells; cell; cell = cell->next) {
            SCOPED_TRACE(testing::Message() << "cell " << cell->row << "," << cell->column);
            EXPECT_EQ(static_cast<uint16_t>(cell->row_span) & 0xF000, 0);
            EXPECT_EQ(static_cast<uint16_t>(cell->column_span) & 0xF000, 0);
            EXPECT_LE(cell->row, table->rows + 1);
            EXPECT_LE(cell->column, table->columns + 1);
            EXPECT_LE(cell->x + cell->width, table->x + table->width);
            EXPECT_LE(cell->y + cell->height, table->y + table->height);
        }
        std::string rtf = rtftest::capture([&](FILE *f) { rtf_write_table(f, table, 0, 0); });
        EXPECT_TRUE(rtftest::balanced(rtf));
        rtf_element_free(table);
    }
}

TEST(RtfGrid, TablesBeyondTheGridsAreLeftAsTheyCame)
{
    RtfElement *far = rtf_element_new(RTF_TABLE);
    RtfCell *cell = placed(far, 40000, 0, 10, 10);
    EXPECT_EQ(rtf_table_normalize(far), RTF_ERR_ARGUMENT);
    EXPECT_EQ(cell->x, 40000);
    rtf_element_free(far);

    // 1100 columns of 5 points need more than 1024 lines.
    RtfElement *wide = rtf_element_new(RTF_TABLE);
    for (int i = 0; i < 1100; ++i)
        placed(wide, static_cast<unsigned>(i * 5), 0, 5, 10);
    EXPECT_EQ(rtf_table_normalize(wide), RTF_ERR_ARGUMENT);
    std::string rtf = rtftest::capture([&](FILE *f) { EXPECT_EQ(rtf_write_table(f, wide, 0, 0), 0); });
    EXPECT_TRUE(rtftest::balanced(rtf));
    EXPECT_EQ(rtftest::count(rtf, "\\cellx"), 1100);
    rtf_element_free(wide);
}

TEST(RtfGrid, LargeTableNormalisesAndWrites)
{
    RtfElement *table = rtf_element_new(RTF_TABLE);
    for (int r = 0; r < 100; ++r)
        for (int c = 0; c < 100; c += 2) // every other cell: half the grid are holes
            placed(table, static_cast<unsigned>(c * 10), static_cast<unsigned>(r * 10), 10, 10);
    std::string rtf = rtftest::capture([&](FILE *f) { rtf_write_table(f, table, 0, 0); });
    EXPECT_EQ(table->rows, 100);
    EXPECT_EQ(table->columns, 99);
    EXPECT_EQ(rtftest::count(rtf, "\\cellx"), 100 * 99);
    EXPECT_TRUE(rtftest::balanced(rtf));
    rtf_element_free(table);
}

TEST(RtfPageOrder, ElementsInReadingOrderRaiseThePageNumber)
{
    RtfElement *a = rtftest::block_at(50, 900, 10, 10, {});
    RtfElement *b = rtftest::block_at(80, 10, 10, 10, {});
    RtfElement *c = rtftest::block_at(20, 10, 10, 10, {});
    RtfPage *page = rtftest::page_of(600, 400, 2, {a, b, c});
    rtf_page_sort_elements(page);
    RtfElement *e = page->elements;
    EXPECT_EQ(e->x, 20u);
    EXPECT_EQ(e->next->x, 80u);
    EXPECT_EQ(e->next->next->y, 900u);
    EXPECT_EQ(e, a); // contents moved, records kept their places
    EXPECT_EQ(page->page_number, 3);
    page->height = 0;
    page->page_number = 1;
    rtf_page_sort_elements(page);
    EXPECT_EQ(page->page_number, 1);
    rtf_page_free(page);
}

TEST(RtfPageOrder, BlocksOfOneLineMerge)
{
    for (uint32_t flags : {0x08u, 0x00u}) {
        RtfRun *first = rtftest::run_of({65});
        first->font_size = 10;
        RtfRun *second = rtftest::run_of({66});
        second->font_size = 10;
        RtfElement *a = rtftest::block_at(100, 100, 40, 10, {first});
        RtfElement *picture = rtf_element_new(RTF_PICTURE);
        RtfElement *b = rtftest::block_at(145, 101, 40, 10, {second});
        RtfPage *page = rtftest::page_of(600, 800, flags, {a, picture, b});
        EXPECT_EQ(rtf_page_merge_blocks(page), 0);
        if (flags) {
            EXPECT_EQ(a->runs->next, second);
            EXPECT_EQ(a->width, 85u);
            EXPECT_EQ(picture->next, nullptr); // the picture stays, b is gone
            // Appends after the merge land after what is left, not after the released block.
            RtfElement *later = rtf_element_new(RTF_LINE);
            rtf_page_add_element(page, later);
            EXPECT_EQ(picture->next, later);
            RtfRun *third = rtftest::run_of({67});
            rtf_element_add_run(a, third);
            EXPECT_EQ(second->next, third);
        } else {
            EXPECT_EQ(a->runs->next, nullptr);
            EXPECT_EQ(picture->next, b);
        }
        rtf_page_free(page);
    }
    EXPECT_EQ(rtf_page_merge_blocks(nullptr), RTF_ERR_ARGUMENT);
}

} // namespace
