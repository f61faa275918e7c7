// The page model: constructors' defaults, appends, kinds, cell look-up, release.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "rtf_test_support.h"

namespace {

// Sets only the row and column; every other field keeps the default that rtf_cell_new gives it.
RtfCell *cell_at(int row, int column)
{
    RtfCell *cell = rtf_cell_new();
    cell->row = static_cast<uint16_t>(row);
    cell->column = static_cast<uint16_t>(column);
    return cell;
}

TEST(RtfModel, ConstructorsGiveTheirDefaults)
{
    RtfRun *run = rtf_run_new();
    EXPECT_EQ(run->space_before, -1);
    EXPECT_EQ(run->left_indent, -1);
    EXPECT_EQ(run->right_indent, -1);
    EXPECT_EQ(run->font_size, 12);
    EXPECT_EQ(run->font_name[0], '\0');
    rtf_run_free(run);

    RtfCell *cell = rtf_cell_new();
    EXPECT_EQ(cell->row_span, 1);
    EXPECT_EQ(cell->column_span, 1);
    EXPECT_EQ(cell->borders, 15);
    // ANDing the three channels gives 255 only if each one is 255, so this one check stands for a
    // white background.
    EXPECT_EQ(cell->background[0] & cell->background[1] & cell->background[2], 255);
    rtf_cell_free(cell);

    RtfPage *page = rtf_page_new();
    EXPECT_EQ(page->page_number, 1);
    EXPECT_EQ(page->flags, 2u);
    EXPECT_EQ(page->background[0] & page->background[1] & page->background[2], 255);
    rtf_page_free(page);

    RtfChar *character = rtf_char_new();
    EXPECT_EQ(character->font_size, 12);
    rtf_char_free(character);

    struct Kind {
        int32_t asked, kind;
    } kinds[] = {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {0, 0}, {7, 0}, {-1, 0}};
    for (const Kind &k : kinds) {
        RtfElement *element = rtf_element_new(k.asked);
        EXPECT_EQ(element->kind, k.kind) << k.asked;
        if (k.kind == RTF_PICTURE) {
            EXPECT_EQ(element->scale, 100);
            EXPECT_EQ(element->source, 1);
        }
        if (k.kind == RTF_TABLE) {
            EXPECT_EQ(element->border_width, 1);
        }
        if (k.kind == RTF_LINE) {
            EXPECT_EQ(element->line_width, 10);
        }
        rtf_element_free(element);
    }
}

TEST(RtfModel, UntypedElementTakesTheKindOfWhatIsAdded)
{
    // Kind 7 comes out as kind 0, and adding a run then turns the element into a text block.
    RtfElement *block = rtf_element_new(7);
    RtfRun *run = rtf_run_new();
    rtf_element_add_run(block, run);
    EXPECT_EQ(block->kind, RTF_TEXT_BLOCK);
    EXPECT_EQ(block->runs, run);
    // A cell cannot go into a text block.
    RtfCell *cell = cell_at(1, 1);
    // A refused cell still returns 0 and stays unlinked. That is why the same cell can be handed
    // to the table below and is not freed along with the block.
    EXPECT_EQ(rtf_table_add_cell(block, cell), 0);
    EXPECT_EQ(block->kind, RTF_TEXT_BLOCK);
    rtf_element_free(block);

    RtfElement *table = rtf_element_new(7);
    EXPECT_EQ(rtf_table_add_cell(table, cell), 0);
    EXPECT_EQ(table->kind, RTF_TABLE);
    EXPECT_EQ(table->cells, cell);
    rtf_element_free(table);

    RtfElement *picture = rtf_element_new(RTF_PICTURE);
    RtfRun *stray = rtf_run_new();
    // The picture takes neither the run nor any data, so the test frees the stray run itself.
    rtf_element_add_run(picture, stray);
    EXPECT_EQ(picture->kind, RTF_PICTURE);
    EXPECT_EQ(picture->data, nullptr);
    rtf_element_free(picture);
    rtf_run_free(stray);
}

TEST(RtfModel, DuplicateCellsAreRefused)
{
    RtfElement *table = rtf_element_new(RTF_TABLE);
    ASSERT_EQ(rtf_table_add_cell(table, cell_at(1, 1)), 0);
    RtfCell *twin = cell_at(1, 1);
    EXPECT_EQ(rtf_table_add_cell(table, twin), RTF_ERR_ARGUMENT);
    // Row and column 0 are wildcards of the look-up, so such a cell meets the existing one.
    RtfCell *unplaced = cell_at(0, 0);
    EXPECT_EQ(rtf_table_add_cell(table, unplaced), RTF_ERR_ARGUMENT);
    EXPECT_EQ(table->cells->next, nullptr);
    // A null table or a null cell returns 0 and takes nothing, so twin and unplaced remain the
    // test's to free.
    EXPECT_EQ(rtf_table_add_cell(nullptr, twin), 0);
    EXPECT_EQ(rtf_table_add_cell(table, nullptr), 0);
    rtf_cell_free(twin);
    rtf_cell_free(unplaced);
    rtf_element_free(table);
}

TEST(RtfModel, CellLookupWithWildcards)
{
    RtfElement *table = rtf_element_new(RTF_TABLE);
    // Cells in list order: (2,1) (1,3) (1,2) (3,3)
    RtfCell *a = cell_at(2, 1), *b = cell_at(1, 3), *c = cell_at(1, 2), *d = cell_at(3, 3);
    for (RtfCell *cell : {a, b, c, d})
        ASSERT_EQ(rtf_table_add_cell(table, cell), 0);
    struct Case {
        int16_t row, column;
        RtfCell *expected;
    } cases[] = {
        {1, 2, c}, {3, 2, nullptr}, {-2, -2, d},     {5, -3, d}, // exact, missing, tail
        {1, 0, c}, {1, -1, b},      {0, 3, b},       {-1, 3, d}, // wildcard in one coordinate
        {0, 0, a}, {-1, -1, d},     {4, 0, nullptr}, // both wildcards: a later cell wins only if better in both
    };
    // For example, with both coordinates 0 the search starts at a (2,1). Neither b (1,3) nor c
    // (1,2) is smaller in both row and column, and d (3,3) is larger, so a stays.
    for (const Case &k : cases)
        EXPECT_EQ(rtf_table_find_cell(table, k.row, k.column), k.expected) << k.row << "," << k.column;
    EXPECT_EQ(rtf_table_find_cell(nullptr, 1, 1), nullptr);
    rtf_element_free(table);

    // Both wildcards: the first cell is replaced by one that is better in both coordinates.
    RtfElement *other = rtf_element_new(RTF_TABLE);
    // Traces for this list: for (0,0), e (2,2) gives way to g (1,1), which is smaller in both
    // coordinates, while f (1,3) is not. For (-1,-1), neither f nor g is larger than e in both
    // coordinates, so e stays.
    RtfCell *e = cell_at(2, 2), *f = cell_at(1, 3), *g = cell_at(1, 1);
    for (RtfCell *cell : {e, f, g})
        rtf_table_add_cell(other, cell);
    EXPECT_EQ(rtf_table_find_cell(other, 0, 0), g);
    EXPECT_EQ(rtf_table_find_cell(other, -1, -1), e);
    rtf_element_free(other);
}

TEST(RtfModel, DocumentRecountsItsPagesAndIgnoresRepeatedAppends)
{
    RtfDocument *document = rtf_document_new();
    // The stale 99 is replaced by 3, so the count is recomputed from the list and not incremented.
    document->page_count = 99;
    RtfPage *pages[3] = {rtf_page_new(), rtf_page_new(), rtf_page_new()};
    for (RtfPage *page : pages)
        rtf_document_add_page(document, page);
    EXPECT_EQ(document->page_count, 3);
    rtf_document_add_page(document, pages[1]); // would close the list into a cycle
    EXPECT_EQ(document->page_count, 3);
    EXPECT_EQ(pages[2]->next, nullptr);

    RtfElement *element = rtf_element_new(RTF_LINE);
    rtf_page_add_element(pages[0], element);
    // Adding the element that is already last changes nothing, so it does not end up pointing at
    // itself.
    rtf_page_add_element(pages[0], element);
    EXPECT_EQ(element->next, nullptr);
    rtf_document_add_page(nullptr, pages[0]);
    rtf_document_add_page(document, nullptr);
    // Frees the pages but keeps the document, leaving its page list empty.
    rtf_document_free_pages(document);
    EXPECT_EQ(document->first_page, nullptr);
    rtf_document_free(document);
    rtf_document_free(nullptr);
}

TEST(RtfModel, AppendsFollowWhateverWasLinkedByHand)
{
    RtfRun *run = rtf_run_new();
    RtfChar *c[9];
    for (RtfChar *&character : c)
        character = rtf_char_new();
    // Stops after 20 entries, so a list that had been closed into a cycle shows up as a long
    // vector and does not hang the test.
    auto order = [&] {
        std::vector<RtfChar *> seen;
        for (RtfChar *character = run->chars; character && seen.size() < 20; character = character->next)
            seen.push_back(character);
        return seen;
    };
    rtf_run_add_char(run, c[0]);
    rtf_run_add_char(run, c[1]);
    rtf_run_add_char(run, c[2]);
    // Both repeated appends are ignored: c[2] is already the tail, and linking c[0] after it would
    // make a cycle.
    rtf_run_add_char(run, c[2]); // already last
    rtf_run_add_char(run, c[0]); // already first: would close a cycle
    EXPECT_EQ(order(), (std::vector<RtfChar *>{c[0], c[1], c[2]}));
    c[2]->next = c[3]; // linked by hand
    // Each append walks to the real tail: c[4] lands after c[3], which was linked by hand, and
    // c[5] brings c[6] along with it.
    rtf_run_add_char(run, c[4]);
    c[5]->next = c[6]; // a chain comes in whole
    rtf_run_add_char(run, c[5]);
    rtf_run_add_char(run, c[7]);
    EXPECT_EQ(order(), (std::vector<RtfChar *>{c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7]}));

    // Emptied by hand: the next append starts a new list.
    RtfChar *taken = run->chars;
    run->chars = nullptr;
    rtf_run_add_char(run, c[8]);
    EXPECT_EQ(order(), (std::vector<RtfChar *>{c[8]}));
    while (taken) {
        RtfChar *next = taken->next;
        rtf_char_free(taken);
        taken = next;
    }
    rtf_run_free(run);

    // Pages: the count follows the list, also after the caller changed it or linked by hand.
    RtfDocument *document = rtf_document_new();
    RtfPage *pages[5] = {rtf_page_new(), rtf_page_new(), rtf_page_new(), rtf_page_new(), rtf_page_new()};
    rtf_document_add_page(document, pages[0]);
    rtf_document_add_page(document, pages[1]);
    // The counts follow the list itself. The stale 99 becomes 3, and the page linked by hand is
    // counted, giving 5 once pages[4] is added after it.
    document->page_count = 99;
    rtf_document_add_page(document, pages[2]);
    EXPECT_EQ(document->page_count, 3);
    pages[2]->next = pages[3];
    rtf_document_add_page(document, pages[4]);
    EXPECT_EQ(document->page_count, 5);
    EXPECT_EQ(pages[3]->next, pages[4]);
    rtf_document_free(document);
}

TEST(RtfModel, ReleasingAPictureLeavesItsData)
{
    // The data comes from rtf_alloc, so it is released with rtf_free once it is shown to survive
    // rtf_element_free.
    char *path = static_cast<char *>(rtf_alloc(16));
    std::strcpy(path, "/tmp/x.jpg");
    RtfElement *picture = rtf_element_new(RTF_PICTURE);
    picture->data = reinterpret_cast<uint8_t *>(path);
    rtf_element_free(picture);
    EXPECT_STREQ(path, "/tmp/x.jpg");
    rtf_free(path);
}

// Building and writing a model with every allocation failing in turn: never a crash, never an
// unbalanced document, nothing leaked (the sanitizer build checks the leaks).
TEST(RtfModel, EveryAllocationMayFail)
{
    // Each pass makes allocation number failAt fail. The loop stops at the first pass in which no
    // allocation failed, and the bound of 1000 keeps it from running forever.
    for (int failAt = 1;; ++failAt) {
        rtftest::FailingAllocations allocations(failAt);
        RtfDocument *document = rtf_document_new();
        RtfPage *page = rtf_page_new();
        RtfRun *run = rtf_run_new();
        for (int i = 0; run && i < 3; ++i)
            rtf_run_add_char(run, rtf_char_new());
        RtfElement *block = rtf_element_new(RTF_TEXT_BLOCK);
        // Once a container takes an object, the local handle is set to nullptr. The frees at the
        // end then release only what was never handed over, and are called with nullptr for the
        // rest.
        if (block && run) {
            rtf_element_add_run(block, run);
            run = nullptr;
        }
        RtfElement *table = rtf_element_new(RTF_TABLE);
        RtfCell *cell = rtf_cell_new();
        if (table && cell) {
            cell->width = 30;
            cell->height = 10;
            rtf_cell_add_run(cell, rtf_run_new());
            rtf_table_add_cell(table, cell);
            cell = nullptr;
        }
        if (page) {
            page->width = 100;
            page->height = 100;
            page->flags = rtftest::kDevicePageFlags;
            rtf_page_add_element(page, block);
            rtf_page_add_element(page, table);
            block = table = nullptr;
        }
        if (document && page) {
            rtf_document_add_page(document, page);
            page = nullptr;
        }
        std::string rtf = rtftest::write_document(document);
        // The balance check only runs when something was written.
        if (!rtf.empty()) {
            EXPECT_TRUE(rtftest::balanced(rtf)) << failAt;
        }
        rtf_document_free(document);
        rtf_page_free(page);
        rtf_element_free(block);
        rtf_element_free(table);
        rtf_run_free(run);
        rtf_cell_free(cell);
        if (!allocations.failed())
            break;
        ASSERT_LT(failAt, 1000);
    }
}

} // namespace
