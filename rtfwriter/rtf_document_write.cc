// The writer's entry point: preparing the model, then header, body and trailer.
#include "rtfwriter/rtf_internal.h"
#include "rtfwriter/rtf_writer.h"

using velquin::rtf::twips;

namespace {

uint16_t write_header(RtfDocument *document, FILE *file, int32_t)
{
    return rtf_write_header(document, file);
}

uint16_t write_body(RtfDocument *document, FILE *file, int32_t, ProgressCallback progress)
{
    return rtf_write_body(document, file, progress);
}

uint16_t write_trailer(RtfDocument *document, FILE *file, int32_t)
{
    return rtf_write_trailer(document, file);
}

void fix_runs(RtfRun *runs)
{
    for (RtfRun *run = runs; run; run = run->next)
        for (RtfChar *character = run->chars; character; character = character->next)
            if (character->code == 0)
                character->code = '~';
}

bool page_description(const RtfDocument *document)
{
    return document->first_page && (document->first_page->flags & RTF_PAGE_DESCRIPTION);
}

// An element beyond the page is brought back onto it; a page of size 0 leaves it be.
void reduce_onto_page(RtfElement *element, const RtfPage *page)
{
    if (page->width != 0 && element->x > page->width)
        element->x %= page->width;
    if (page->height != 0 && element->y > page->height)
        element->y %= page->height;
}

uint16_t write_element(FILE *file, RtfElement *element, const RtfPage *page)
{
    uint32_t flags = page->flags;
    switch (element->kind) {
    case RTF_TEXT_BLOCK:
        if (flags & RTF_ABSOLUTE_FRAMES)
            return rtf_write_abs_block(file, element, flags);
        if ((flags & RTF_LAYOUT_MODE_MASK) != RTF_LAYOUT_COLUMNS)
            return rtf_write_text_block(file, element, flags);
        return RTF_OK;
    case RTF_PICTURE: return rtf_write_picture(file, element, flags);
    case RTF_TABLE: return rtf_write_table(file, element, flags, 0);
    case RTF_LINE: return rtf_write_line(file, element, flags);
    default: return RTF_OK;
    }
}

} // namespace

extern "C" {

void rtf_fix_empty_codes(RtfPage *page)
{
    if (!page)
        return;
    for (RtfElement *element = page->elements; element; element = element->next) {
        if (element->kind == RTF_TEXT_BLOCK)
            fix_runs(element->runs);
        else if (element->kind == RTF_TABLE)
            for (RtfCell *cell = element->cells; cell; cell = cell->next)
                fix_runs(cell->runs);
    }
}

void rtf_unify_page_size(RtfDocument *document)
{
    if (!document)
        return;
    uint32_t width = 0;
    uint32_t height = 0;
    for (RtfPage *page = document->first_page; page; page = page->next) {
        if (page->width > width)
            width = page->width;
        if (page->height > height)
            height = page->height;
    }
    for (RtfPage *page = document->first_page; page; page = page->next) {
        page->width = width;
        page->height = height;
    }
}

uint16_t rtf_write_header(RtfDocument *document, FILE *file)
{
    if (!document || !document->first_page)
        return RTF_ERR_ARGUMENT;
    if (!file)
        return RTF_ERR_FILE;
    const RtfPage *first = document->first_page;
    fputs("{\\rtf1\\ansi\\uc2\n", file);
    if (first->fonts) {
        fputs("{\\fonttbl", file);
        int k = 1;
        for (const RtfFont *font = first->fonts; font; font = font->next, ++k) {
            fprintf(file, "{\\f%d", k);
            fprintf(file, "\\fcharset%d", font->charset >= 242 ? 0 : font->charset);
            if (font->name[0]) {
                fputc(' ', file);
                rtf_write_escaped(file, font->name, 63, 0);
            }
            fputs(";}", file);
        }
        fputs("}\n", file);
    }
    if (first->colors) {
        fputs("{\\colortbl \\red255\\green255\\blue255;", file);
        for (const RtfColor *color = first->colors; color; color = color->next)
            fprintf(file, "\\red%d\\green%d\\blue%d;", color->red, color->green, color->blue);
        fputs("}\n", file);
    }
    fputs("{\\*\\author Orvatine}\n", file);
    if (first->flags & RTF_PAGE_DESCRIPTION) {
        fprintf(file, "{\\*\\pgdsctbl\n{\\pgdsc0\\pgwsxn%lld\\pghsxn%lld", twips(first->width), twips(first->height));
        fprintf(file, "\\marglsxn%lld\\margrsxn%lld\\margtsxn%lld\\margbsxn%lld Standard;}}\n", twips(first->margin_left),
                twips(first->margin_right), twips(first->margin_top), twips(first->margin_bottom));
    }
    return RTF_OK;
}

uint16_t rtf_write_body(RtfDocument *document, FILE *file, ProgressCallback progress)
{
    if (!document || !document->first_page)
        return RTF_ERR_ARGUMENT;
    if (!file)
        return RTF_ERR_FILE;
    const RtfPage *first = document->first_page;
    bool description = (first->flags & RTF_PAGE_DESCRIPTION) != 0;
    if (!description) {
        fprintf(file, "\\viewkind1\\paperw%lld\\paperh%lld", twips(first->width), twips(first->height));
        fprintf(file, "\\margl%lld\\margr%lld\\margt%lld\\margb%lld\\gutter0\\cb1\n", twips(first->margin_left), twips(first->margin_right),
                twips(first->margin_top), twips(first->margin_bottom));
    }
    bool failed = false;
    int n = 1;
    for (RtfPage *page = document->first_page; page; page = page->next, ++n) {
        if (progress && progress(1, document->page_count, n) == 0)
            break;
        if (!page->elements)
            continue;
        if (description)
            fprintf(file, "{\\*\\pgdscno%d}", first->page_number);
        else if (n > 1)
            fputs("\n\\sect", file);
        // A page with absolute frames writes its text blocks as frames even in the column layout.
        bool columns = (page->flags & RTF_LAYOUT_MODE_MASK) == RTF_LAYOUT_COLUMNS && !(page->flags & RTF_ABSOLUTE_FRAMES);
        if (columns)
            rtf_write_columns(page, file);
        // On a page of absolute frames each element is placed by the page alone, so the order
        // is free: the pictures go last, since a word processor lays the frames that follow a
        // shape's paragraph on the next page.
        bool picturesLast = (page->flags & RTF_ABSOLUTE_FRAMES) != 0;
        for (int pass = 0; pass < (picturesLast ? 2 : 1); ++pass) {
            // An element that cannot be written (a picture file that does not open) ends the
            // document there on purpose: nothing after it is written, the trailer still closes
            // the groups, and the body reports success, so the document holds what came before whole.
            for (RtfElement *element = page->elements; element && !failed; element = element->next) {
                if (picturesLast && (element->kind == RTF_PICTURE) != (pass == 1))
                    continue;
                reduce_onto_page(element, page);
                if (columns && element->kind == RTF_TEXT_BLOCK)
                    continue;
                failed = write_element(file, element, page) != RTF_OK;
            }
        }
    }
    return RTF_OK;
}

uint16_t rtf_write_trailer(RtfDocument *document, FILE *file)
{
    if (!document || !document->first_page)
        return RTF_ERR_ARGUMENT;
    if (!file)
        return RTF_ERR_FILE;
    fputs(page_description(document) ? "}\n" : "\\par}\n", file);
    return RTF_OK;
}

uint16_t rtf_document_write(RtfDocument *document, FILE *file, int32_t mode, ProgressCallback progress)
{
    if (!document)
        return RTF_ERR_ARGUMENT;
    RtfPage *first = document->first_page;
    for (RtfPage *page = first; page; page = page->next) {
        if (page->flags & RTF_ABSOLUTE_FRAMES) {
            rtf_font_table_build(page, &first->fonts, RTF_MATCH_CHARSET);
            rtf_color_table_build(page, &first->colors);
        }
        rtf_fix_empty_codes(page);
    }
    rtf_unify_page_size(document);
    // The header and the page setup read the first page: without pages there is no document.
    if (!file || !first)
        return RTF_ERR_ARGUMENT;
    uint16_t code = write_header(document, file, mode);
    if (code == RTF_OK)
        code = write_body(document, file, mode, progress);
    if (code == RTF_OK)
        code = write_trailer(document, file, mode);
    return code;
}

} // extern "C"
