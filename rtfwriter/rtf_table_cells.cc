// Cells of a table element: adding with the duplicate check, and the look-up with wildcards.
#include <cstdlib>

#include "rtfwriter/rtf_internal.h"
#include "rtfwriter/rtf_model.h"

namespace {

enum Want { Smallest, Largest };

// The comparison is strict, so on equal values the earlier cell in list order is kept.
bool better(uint16_t candidate, uint16_t best, Want want)
{
    return want == Smallest ? candidate < best : candidate > best;
}

// Among the cells whose fixed coordinate equals `fixed`, the one with the smallest or largest
// other coordinate; the first in list order on equal values.
RtfCell *extreme_in_line(RtfCell *cells, bool fixed_is_row, uint16_t fixed, Want want)
{
    RtfCell *best = nullptr;
    for (RtfCell *cell = cells; cell; cell = cell->next) {
        uint16_t line = fixed_is_row ? cell->row : cell->column;
        uint16_t other = fixed_is_row ? cell->column : cell->row;
        if (line != fixed)
            continue;
        if (!best || better(other, fixed_is_row ? best->column : best->row, want))
            best = cell;
    }
    return best;
}

} // namespace

extern "C" {

// Row and column both 1 or more ask for an exact match. Either below -1 asks for the last cell.
// Otherwise 0 asks for the smallest and -1 for the largest coordinate. The checks run in this
// order, so row 3 with column -2 returns the last cell.
RtfCell *rtf_table_find_cell(RtfElement *table, int16_t row, int16_t column)
{
    if (!table || table->kind != RTF_TABLE || !table->cells)
        return nullptr;
    RtfCell *cells = table->cells;
    if (row >= 1 && column >= 1) {
        for (RtfCell *cell = cells; cell; cell = cell->next)
            if (cell->row == static_cast<uint16_t>(row) && cell->column == static_cast<uint16_t>(column))
                return cell;
        return nullptr;
    }
    if (row < -1 || column < -1) {
        RtfCell *last = cells;
        while (last->next)
            last = last->next;
        return last;
    }
    if (row >= 1)
        return extreme_in_line(cells, true, static_cast<uint16_t>(row), column == 0 ? Smallest : Largest);
    if (column >= 1)
        return extreme_in_line(cells, false, static_cast<uint16_t>(column), row == 0 ? Smallest : Largest);
    // With both coordinates wildcards, a cell replaces the best only when both are strictly
    // better. For example, cells (1,1), (1,2), (2,1), (2,2) asked with -1 and -1 give (2,2).
    Want rowWant = row == 0 ? Smallest : Largest;
    Want columnWant = column == 0 ? Smallest : Largest;
    RtfCell *best = cells;
    for (RtfCell *cell = cells->next; cell; cell = cell->next)
        if (better(cell->row, best->row, rowWant) && better(cell->column, best->column, columnWant))
            best = cell;
    return best;
}

// An untyped element becomes a table. A cell whose position is already taken is refused with
// RTF_ERR_ARGUMENT. A row or column that converts to 0 or less is looked up as a wildcard, so such
// a cell is refused whenever the table already has a cell.
uint16_t rtf_table_add_cell(RtfElement *table, RtfCell *cell)
{
    if (!table || !cell)
        return RTF_OK;
    if (table->kind == RTF_UNTYPED)
        table->kind = RTF_TABLE;
    if (table->kind != RTF_TABLE)
        return RTF_OK;
    if (rtf_table_find_cell(table, static_cast<int16_t>(cell->row), static_cast<int16_t>(cell->column)))
        return RTF_ERR_ARGUMENT;
    velquin::rtf::append(&table->cells, cell);
    return RTF_OK;
}

// Only a table's cells are freed; for any other element kind nothing happens.
void rtf_table_free_cells(RtfElement *table)
{
    if (table && table->kind == RTF_TABLE)
        velquin::rtf::free_list(&table->cells, rtf_cell_free);
}

} // extern "C"
