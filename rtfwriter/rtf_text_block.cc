// Text blocks: absolutely positioned frames, positioned paragraphs, one-cell tables,
// paragraphs inside column sections, and the page-description form.
#include "rtfwriter/rtf_control_words.h"
#include "rtfwriter/rtf_internal.h"
#include "rtfwriter/rtf_writer.h"

using namespace velquin::rtf;

namespace {

// Writes both \absh and \absw, or neither. A block whose height or width is 0 gets no size at all,
// so the reader sizes the frame itself.
void write_size(FILE *file, const RtfElement *block)
{
    if (block->height != 0 && block->width != 0)
        fprintf(file, "\\absh%lld\\absw%lld", twips(block->height), twips(block->width));
}

// Unlike the size, the position is always written, even when x and y are 0.
void write_position(FILE *file, const RtfElement *block)
{
    fprintf(file, "\\posx%lld\\posy%lld", twips(block->x), twips(block->y));
}

// Walks the run list to its null end. Every run gets the block's direction and alignment, so a run
// cannot override them here.
void write_runs(FILE *file, RtfElement *block, uint32_t flags)
{
    for (RtfRun *run = block->runs; run; run = run->next)
        rtf_write_run(file, run, flags, block->direction, block->alignment);
}

// Lends the block's runs to a temporary one-cell table at row 1, column 1 with the block's box.
// The runs are detached again before the table is freed, so they stay with the block.
uint16_t write_one_cell_table(FILE *file, RtfElement *block, uint32_t flags)
{
    RtfElement *table = rtf_element_new(RTF_TABLE);
    RtfCell *cell = rtf_cell_new();
    // Nothing is written when either allocation fails. The caller gets RTF_ERR_MEMORY.
    if (!table || !cell) {
        rtf_element_free(table);
        rtf_cell_free(cell);
        return RTF_ERR_MEMORY;
    }
    cell->row = 1;
    cell->column = 1;
    rtf_table_add_cell(table, cell);
    table->x = block->x;
    table->y = block->y;
    table->width = block->width;
    table->height = block->height;
    // With RTF_NO_CELL_BORDERS the cell's borders are cleared. Otherwise the table's borders use
    // colour index 1.
    if (flags & RTF_NO_CELL_BORDERS)
        cell->borders = 0;
    else
        table->border_color_index = 1;
    // The cell's fields are 16 bits wide, so the block's geometry is narrowed to fit them.
    cell->width = static_cast<uint16_t>(block->width);
    cell->height = static_cast<uint16_t>(block->height);
    cell->x = static_cast<uint16_t>(table->x);
    cell->y = static_cast<uint16_t>(table->y);
    cell->alignment = static_cast<uint32_t>(block->alignment);
    cell->direction = block->direction;
    cell->runs = block->runs;
    // The page flags are not passed on: the table is written with flags 0 and prepared set to 1.
    // Its code is returned only after the runs are detached and the table is freed.
    uint16_t code = rtf_write_table(file, table, 0, 1);
    cell->runs = nullptr;
    rtf_element_free(table);
    return code;
}

} // namespace

extern "C" {

// Writes nothing and still reports RTF_OK for a null file or block, a non-text element, or a block
// without runs. Position comes before size here.
uint16_t rtf_write_abs_block(FILE *file, RtfElement *block, uint32_t page_flags)
{
    if (!file || !block || block->kind != RTF_TEXT_BLOCK || !block->runs)
        return RTF_OK;
    // Page-description pages add \plain, resetting character formatting before the frame.
    fputs(page_flags & RTF_PAGE_DESCRIPTION ? "\\pard\\plain" : "\\pard", file);
    write_position(file, block);
    write_size(file, block);
    write_alignment(file, block->alignment);
    write_frame_direction(file, block->direction);
    fputc('{', file);
    for (RtfRun *run = block->runs; run; run = run->next)
        rtf_write_abs_run(file, run, page_flags);
    fputs("}\\par\\pard\n", file);
    return RTF_OK;
}

// Page-description pages take precedence over the layout mode. Otherwise the layout bits choose
// between a framed paragraph, a one-cell table and plain runs. Any other layout value writes
// nothing and returns RTF_OK.
uint16_t rtf_write_text_block(FILE *file, RtfElement *block, uint32_t page_flags)
{
    if (!file || !block || block->kind != RTF_TEXT_BLOCK || !block->runs)
        return RTF_OK;
    if (page_flags & RTF_PAGE_DESCRIPTION) {
        fputs("\\pard\\plain", file);
        write_size(file, block);
        write_position(file, block);
        write_alignment(file, block->alignment);
        write_frame_direction(file, block->direction);
        // Paragraph settings derived from the runs go out before the group that holds them.
        write_page_description_paragraph(file, block->runs, block->direction, block->alignment);
        fputc('{', file);
        write_runs(file, block, page_flags);
        fputs("}\\par\\pard\n", file);
        return RTF_OK;
    }
    switch (page_flags & RTF_LAYOUT_MODE_MASK) {
    case RTF_LAYOUT_PARAGRAPHS:
        fputs("\\pard", file);
        write_size(file, block);
        write_position(file, block);
        write_alignment(file, block->alignment);
        write_runs(file, block, page_flags);
        fputs("\\pard\n", file);
        return RTF_OK;
    case RTF_LAYOUT_ONE_CELL_TABLES: return write_one_cell_table(file, block, page_flags);
    // Writes no frame, position or size controls. The runs go into the current paragraph, which
    // \pard then ends.
    case RTF_LAYOUT_COLUMNS:
        write_runs(file, block, page_flags);
        fputs("\\pard\n", file);
        return RTF_OK;
    default: return RTF_OK;
    }
}

} // extern "C"
