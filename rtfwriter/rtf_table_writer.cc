// Tables as RTF rows positioned on the page, or one frame per cell in the page-description
// form; lines as drawing objects.
#include "rtfwriter/rtf_cell_index.h"
#include "rtfwriter/rtf_control_words.h"
#include "rtfwriter/rtf_internal.h"
#include "rtfwriter/rtf_writer.h"

using namespace velquin::rtf;

namespace {

// For a continuation span, this is used as the distance back to the merge's first cell.
int low_byte(int16_t span)
{
    return static_cast<uint16_t>(span) & 0xFF;
}

// Each cell that is not a column continuation gets its own absolutely placed frame, with all four
// borders in the table's border colour. The code returned is the last run's.
uint16_t write_cell_frames(FILE *file, RtfElement *table, uint32_t flags)
{
    uint16_t code = RTF_OK;
    for (RtfCell *cell = table->cells; cell; cell = cell->next) {
        if (is_continuation(cell->column_span))
            continue;
        fprintf(file, "\\pard\\plain\\absw%lld\\absh%lld\\posx%lld\\posy%lld", twips(cell->width), twips(cell->height), twips(cell->x),
                twips(cell->y));
        if (is_horizontal(cell->direction))
            fputs("\\frmtxlrtb", file);
        else if (is_vertical(cell->direction))
            fputs("\\frmtxtbrlv", file);
        fputc('\n', file);
        int c = table->border_color_index;
        fprintf(file,
                "{\\*\\flycntnt\n\t\t\t\t\t{\\*\\brdrt\\brdlncol%d\\brdlnin0\\brdlnout1\\brdlndist0}\\brsp28\n"
                "\t\t\t\t\t{\\*\\brdrl\\brdlncol%d\\brdlnin0\\brdlnout1\\brdlndist0}\\brsp28\n"
                "\t\t\t\t\t{\\*\\brdrb\\brdlncol%d\\brdlnin0\\brdlnout1\\brdlndist0}\\brsp28\n"
                "\t\t\t\t\t{\\*\\brdrr\\brdlncol%d\\brdlnin0\\brdlnout1\\brdlndist0}\\brsp28}\n",
                c, c, c, c);
        write_alignment(file, cell->alignment);
        // An empty cell still gets an empty paragraph, so its frame holds one.
        if (!cell->runs) {
            fputs("\\par\n", file);
            continue;
        }
        // The cell's first run sets the frame's paragraph, as in a page-description text block.
        write_page_description_paragraph(file, cell->runs, cell->direction, static_cast<long>(cell->alignment));
        fputc('{', file);
        for (RtfRun *r = cell->runs; r; r = r->next)
            code = rtf_write_run(file, r, flags, cell->direction, static_cast<int32_t>(cell->alignment));
        fputs("}\\par\n", file);
    }
    return code;
}

// The cell whose height gives the row's height.
RtfCell *reference_cell(const RtfElement *table, const CellIndex &index, int row, RtfCell *current)
{
    // The first pass prefers the leftmost cell spanning a single row, whose height is the row's
    // own. The second accepts any cell that is not a row continuation. If neither exists, the
    // current cell is used.
    for (int pass = 0; pass < 2; ++pass)
        for (int column = 1; column <= table->columns; ++column)
            if (RtfCell *cell = index.find(row, column)) {
                bool fits = pass == 0 ? (cell->row_span == 1 || cell->row_span == 0) : !is_continuation(cell->row_span);
                if (fits)
                    return cell;
            }
    return current;
}

// For example, a column continuation at row 3, column 4 with low byte 2 points to row 3, column 2.
// The result is null when the cell continues nothing, or when no cell sits at that position.
RtfCell *merge_origin(const CellIndex &index, const RtfCell *cell)
{
    bool columnContinues = is_continuation(cell->column_span);
    bool rowContinues = is_continuation(cell->row_span);
    int row = cell->row;
    int column = cell->column;
    if (columnContinues)
        column -= low_byte(cell->column_span);
    if (rowContinues)
        row -= low_byte(cell->row_span);
    if (!columnContinues && !rowContinues)
        return nullptr;
    return index.find(row, column);
}

// A side without a border is written explicitly as none.
void write_border(FILE *file, bool set, const char *side, long long width, int color)
{
    if (set)
        fprintf(file, "\\clbrdr%s\\brdrs\\brdrw%lld\\brdrcf%d", side, width, color);
    else
        fprintf(file, "\\clbrdr%s\\brdrnone\\brdrcf0", side);
}

void write_cell_direction(FILE *file, int32_t direction)
{
    // Indexed by direction, RTF_DIRECTION_LRTB to RTF_DIRECTION_TBRL_V.
    static const char *const words[] = {"\\cltxlrtb", "\\cltxtbrlv", "\\cltxlrtbv", "\\cltxbtlr", "\\cltxtbrlv"};
    if (direction >= RTF_DIRECTION_LRTB && direction <= RTF_DIRECTION_TBRL_V)
        fputs(words[direction], file);
}

// Evens out the line pitch of each paragraph of the cell's runs.
void even_out_paragraphs(RtfRun *runs, int32_t direction)
{
    bool horizontal = is_horizontal(direction);
    if (!horizontal && !is_vertical(direction))
        return;
    RtfRun *start = runs;
    while (start) {
        RtfRun *end = start;
        while (end->right_indent == -1 && end->next)
            end = end->next;
        int32_t largest = horizontal ? start->line_height : start->width;
        for (RtfRun *run = start;; run = run->next) {
            int32_t value = horizontal ? run->line_height : run->width;
            if (value > largest)
                largest = value;
            if (run == end)
                break;
        }
        for (RtfRun *run = start;; run = run->next) {
            (horizontal ? run->line_height : run->width) = largest;
            if (run == end)
                break;
        }
        start = end->next;
    }
}

// Cells are written in list order, and a new row starts whenever the row number changes, so rows
// must already be grouped by number. Each row after the first closes the one before it.
void write_rows(FILE *file, RtfElement *table, uint32_t flags, bool prepared)
{
    CellIndex index(table);
    long long borderWidth = twips(table->border_width);
    int borderColor = table->border_color_index;
    fputs("{\\pard", file);
    long currentRow = -1;
    for (RtfCell *cell = table->cells; cell; cell = cell->next) {
        // Cells continuing a horizontal merge are not written; the merge's first cell stands for
        // them.
        if (is_continuation(cell->column_span) && low_byte(cell->column_span) != 0)
            continue;
        if (cell->row != currentRow) {
            currentRow = cell->row;
            if (currentRow > 1)
                fputs("\\intbl{ \\row }\n", file);
            RtfCell *reference = reference_cell(table, index, cell->row, cell);
            // For example, a height of 20 gives twips(20) + 2 when prepared and twips(18)
            // otherwise.
            long long height = prepared ? twips(reference->height) + 2 : twips(reference->height - 2LL);
            fprintf(file, "\\intbl\\trowd\\irow%ld\\tphpg\\tpvpg\\tposx%lld\\tposy%lld\\trrh%lld", currentRow, twips(table->x),
                    twips(table->y), height);
            fputs("\\trautofit1", file);
            fputs("\\nowrap\n", file);
        }
        RtfCell *origin = merge_origin(index, cell);
        // \clmgf starts a horizontal merge, and \clvmgf or \clvmrg start or continue a vertical
        // one.
        if (cell->column_span > 1)
            fputs("\\clmgf", file);
        if (cell->row_span > 1)
            fputs("\\clvmgf", file);
        else if (is_continuation(cell->row_span) && low_byte(cell->row_span) != 0)
            fputs("\\clvmrg", file);
        write_border(file, cell->borders & RTF_BORDER_TOP, "t", borderWidth, borderColor);
        write_border(file, cell->borders & RTF_BORDER_BOTTOM, "b", borderWidth, borderColor);
        write_border(file, cell->borders & RTF_BORDER_LEFT, "l", borderWidth, borderColor);
        write_border(file, cell->borders & RTF_BORDER_RIGHT, "r", borderWidth, borderColor);
        // Diagonals are written only for cells that are not merged.
        if (cell->row_span == 1 && cell->column_span == 1) {
            if (cell->borders & RTF_BORDER_DIAGONAL_DOWN)
                fprintf(file, "\\cldglu\\brdrs\\brdrw%lld\\brdrcf%d", borderWidth, borderColor);
            if (cell->borders & RTF_BORDER_DIAGONAL_UP)
                fprintf(file, "\\cldgll\\brdrs\\brdrw%lld\\brdrcf%d", borderWidth, borderColor);
        }
        // Shading, vertical alignment and text direction go only on cells that do not continue a
        // merge.
        if (!is_continuation(cell->row_span) && !is_continuation(cell->column_span)) {
            if (!prepared)
                fprintf(file, "\\clcbpat%d", cell->background_color_index);
            fputs(cell->vertical_alignment == RTF_VALIGN_TOP          ? "\\clvertalt"
                      : cell->vertical_alignment == RTF_VALIGN_BOTTOM ? "\\clvertalb"
                                                                      : "\\clvertalc",
                  file);
            write_cell_direction(file, cell->direction);
        }
        // A continuation takes its merge origin's right edge, measured from the table's left. For
        // example, origin x 100, width 50 and table x 80 give 70.
        const RtfCell *edge = origin ? origin : cell;
        long long right = static_cast<long long>(edge->x) + edge->width - table->x;
        fprintf(file, "\\cellx%lld", prepared ? twips(right) : twips(right - 2));
        fprintf(file, "\\phpg\\pvpg\\posx%lld\\posy%lld", twips(cell->x), twips(cell->y));
        if (!cell->runs) {
            fputs("{\\sb0\\li0\\ri0 \\cell }\n", file);
            continue;
        }
        write_alignment(file, cell->alignment);
        // The paragraphs are evened out before writing, since rtf_write_run writes each run's line
        // pitch from these values.
        even_out_paragraphs(cell->runs, cell->direction);
        for (RtfRun *run = cell->runs; run; run = run->next) {
            fputs("\\intbl", file);
            rtf_write_run(file, run, flags, cell->direction, static_cast<int32_t>(cell->alignment));
        }
        fputs("\\cell\n", file);
    }
    // The final row is closed here, which also closes the group opened at the table's start.
    fputs("\\lastrow\\row}\n", file);
}

} // namespace

extern "C" {

// An unprepared table is normalised and sorted in place first, so rows come out grouped. The
// page-description form returns the frame writer's code; the row form always returns RTF_OK.
uint16_t rtf_write_table(FILE *file, RtfElement *table, uint32_t flags, uint8_t prepared)
{
    if (!file || !table || table->kind != RTF_TABLE || !table->cells)
        return RTF_OK;
    if (!prepared) {
        // A table beyond what the grids hold is written with the cells as they came.
        rtf_table_normalize(table);
        rtf_table_sort_cells(table);
    }
    if (flags & RTF_PAGE_DESCRIPTION)
        return write_cell_frames(file, table, flags);
    write_rows(file, table, flags, prepared != 0);
    return RTF_OK;
}

// A line of zero width writes nothing. The end points are given relative to the line's own x and
// y, and any dash kind other than the three named is drawn solid.
uint16_t rtf_write_line(FILE *file, RtfElement *line, uint32_t)
{
    if (!file || !line || line->kind != RTF_LINE || line->line_width == 0)
        return RTF_OK;
    long long x = line->x;
    long long y = line->y;
    fputs("{\\pard\\*\\do\\dobxpage\\dobypage\\dodhgt1\\dpline", file);
    fprintf(file, "\\dpptx%lld\\dppty%lld\\dpptx%lld\\dppty%lld\\dpx%lld\\dpy%lld\\dpxsize%lld\\dpysize%lld", twips(line->x1 - x),
            twips(line->y1 - y), twips(line->x2 - x), twips(line->y2 - y), twips(x), twips(y), twips(line->width), twips(line->height));
    fprintf(file, "\\dplinew%lld\\dplinecor%d\\dplinecog%d\\dplinecob%d", twips(line->line_width), line->color[0], line->color[1],
            line->color[2]);
    if (line->dash == RTF_DASH_DASHES)
        fputs("\\dplinedash", file);
    else if (line->dash == RTF_DASH_DASH_DOT)
        fputs("\\dplinedado", file);
    else if (line->dash == RTF_DASH_DOTS)
        fputs("\\dplinedot", file);
    fputs("}\n", file);
    return RTF_OK;
}

} // extern "C"
