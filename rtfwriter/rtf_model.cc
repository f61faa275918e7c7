// Constructors, appends and releases of the page model's records.
#include <cstdlib>

#include "rtfwriter/rtf_internal.h"
#include "rtfwriter/rtf_model.h"

using velquin::rtf::append;
using velquin::rtf::free_list;
using velquin::rtf::make;

extern "C" {

RtfDocument *rtf_document_new(void)
{
    // Zero-filled: no pages, no tail, counts 0.
    return make<RtfDocument>();
}

void rtf_document_free_pages(RtfDocument *document)
{
    if (!document)
        return;
    // Each page is unlinked and released with its fonts, colours and elements; the tail and its
    // count go with them.
    free_list(&document->first_page, rtf_page_free);
    document->last_page = nullptr;
    document->pages_linked = 0;
}

void rtf_document_free(RtfDocument *document)
{
    if (!document)
        return;
    rtf_document_free_pages(document);
    std::free(document);
}

void rtf_document_add_page(RtfDocument *document, RtfPage *page)
{
    if (!document || !page)
        return;
    // The count rides along with the tail; whenever the tail cannot be trusted the walk counts.
    RtfPage *last = document->first_page ? document->last_page : nullptr;
    int32_t count = 1;
    // Fast path: the tail still ends the list and the page brings no records of its own after it.
    if (last && !last->next && !page->next) {
        // A page in the list without a successor can only be its last, so this also catches a
        // repeat.
        if (page == last)
            return;
        last->next = page;
        count = document->pages_linked + 1;
    } else {
        // Otherwise the walk from the head refuses a page already linked; count ends as the number
        // of pages before it plus one.
        RtfPage **link = &document->first_page;
        while (*link) {
            if (*link == page)
                return;
            ++count;
            link = &(*link)->next;
        }
        *link = page;
    }
    // A page bringing a chain leaves no tail, so the next append walks and recounts; page_count
    // then counts up to this page only.
    document->last_page = page->next ? nullptr : page;
    document->pages_linked = count;
    document->page_count = static_cast<int16_t>(count);
}

RtfPage *rtf_page_new(void)
{
    RtfPage *page = make<RtfPage>();
    if (page) {
        page->page_number = 1;
        page->background[0] = page->background[1] = page->background[2] = 255;
        page->flags = RTF_LAYOUT_ONE_CELL_TABLES;
    }
    return page;
}

static void free_font(RtfFont *font)
{
    std::free(font);
}

static void free_color(RtfColor *color)
{
    std::free(color);
}

void rtf_page_free(RtfPage *page)
{
    if (!page)
        return;
    // Only the first page holds fonts and colours; on other pages these lists are empty.
    free_list(&page->fonts, free_font);
    free_list(&page->colors, free_color);
    rtf_page_free_elements(page);
    std::free(page);
}

void rtf_page_add_element(RtfPage *page, RtfElement *element)
{
    if (page && element)
        append(&page->elements, &page->last_element, element);
}

void rtf_page_free_elements(RtfPage *page)
{
    if (!page)
        return;
    free_list(&page->elements, rtf_element_free);
    // The list is now empty, so the next append starts at the head.
    page->last_element = nullptr;
}

RtfElement *rtf_element_new(int32_t kind)
{
    RtfElement *element = make<RtfElement>();
    if (!element)
        return nullptr;
    // Each kind's defaults sit in its own part of the union, so only the kind in hand gets them.
    switch (kind) {
    case RTF_TEXT_BLOCK: break;
    case RTF_PICTURE:
        element->scale = 100;
        element->source = RTF_SOURCE_FILE;
        break;
    case RTF_TABLE: element->border_width = 1; break;
    case RTF_LINE: element->line_width = 10; break;
    default: kind = RTF_UNTYPED; break;
    }
    element->kind = kind;
    return element;
}

void rtf_element_free(RtfElement *element)
{
    if (!element)
        return;
    switch (element->kind) {
    case RTF_TEXT_BLOCK: rtf_element_free_runs(element); break;
    case RTF_PICTURE:
        // Only the pointer and length are cleared here.
        element->data = nullptr;
        element->data_length = 0;
        break;
    case RTF_TABLE: rtf_table_free_cells(element); break;
    default: break;
    }
    element->kind = RTF_UNTYPED;
    element->next = nullptr;
    std::free(element);
}

void rtf_element_add_run(RtfElement *element, RtfRun *run)
{
    if (!element || !run)
        return;
    if (element->kind == RTF_UNTYPED)
        element->kind = RTF_TEXT_BLOCK;
    if (element->kind == RTF_TEXT_BLOCK)
        append(&element->runs, &element->last_run, run);
}

void rtf_element_free_runs(RtfElement *element)
{
    if (!element || element->kind != RTF_TEXT_BLOCK)
        return;
    free_list(&element->runs, rtf_run_free);
    element->last_run = nullptr;
}

RtfCell *rtf_cell_new(void)
{
    RtfCell *cell = make<RtfCell>();
    if (cell) {
        // A new cell covers just itself, with a box border and white background.
        cell->row_span = 1;
        cell->column_span = 1;
        cell->borders = RTF_BORDER_BOX;
        cell->background[0] = cell->background[1] = cell->background[2] = 255;
    }
    return cell;
}

void rtf_cell_free(RtfCell *cell)
{
    if (!cell)
        return;
    rtf_cell_free_runs(cell);
    std::free(cell);
}

void rtf_cell_add_run(RtfCell *cell, RtfRun *run)
{
    // Cell runs have no tail, so each append walks the list from its head and skips a run already
    // linked.
    if (cell && run)
        append(&cell->runs, run);
}

void rtf_cell_free_runs(RtfCell *cell)
{
    if (cell)
        free_list(&cell->runs, rtf_run_free);
}

RtfRun *rtf_run_new(void)
{
    RtfRun *run = make<RtfRun>();
    if (run) {
        run->font_size = 12;
        // -1 marks space before and indents as unset.
        run->space_before = -1;
        run->left_indent = -1;
        run->right_indent = -1;
    }
    return run;
}

void rtf_run_free(RtfRun *run)
{
    if (!run)
        return;
    free_list(&run->chars, rtf_char_free);
    run->last_char = nullptr;
    std::free(run);
}

void rtf_run_add_char(RtfRun *run, RtfChar *character)
{
    if (run && character)
        append(&run->chars, &run->last_char, character);
}

RtfChar *rtf_char_new(void)
{
    RtfChar *character = make<RtfChar>();
    if (character)
        character->font_size = 12;
    return character;
}

void rtf_char_free(RtfChar *character)
{
    std::free(character);
}

} // extern "C"
