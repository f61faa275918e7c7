/*
 * Builds, once, a row-major array of cell pointers sized from the table's rows and columns and
 * fills it from the cell list in list order. find answers in-grid positions from that array and
 * walks the list for all others, or for everything when the array could not be allocated. add
 * keeps the array current for cells appended later.
 */
#include "rtfwriter/rtf_cell_index.h"

#include <cstdlib>

#include "rtfwriter/rtf_internal.h"

namespace velquin::rtf {

CellIndex::CellIndex(RtfElement *table) : table_(table)
{
    if (!table || table->kind != RTF_TABLE || table->rows == 0 || table->columns == 0)
        return;
    slots_ = static_cast<RtfCell **>(zalloc(sizeof(RtfCell *) * table->rows * table->columns));
    if (!slots_)
        return;
    rows_ = table->rows;
    columns_ = table->columns;
    for (RtfCell *cell = table->cells; cell; cell = cell->next)
        add(cell);
}

CellIndex::~CellIndex()
{
    std::free(slots_);
}

RtfCell **CellIndex::slot(int row, int column) const
{
    if (!slots_ || row < 1 || column < 1 || row > rows_ || column > columns_)
        return nullptr;
    // 1-based and row-major: in a 3-column table, (2, 1) is (2-1)*3 + 0 = slot 3.
    return &slots_[(row - 1) * columns_ + (column - 1)];
}

RtfCell *CellIndex::find(int row, int column) const
{
    if (row < 1 || column < 1 || row > 0xFFFF || column > 0xFFFF)
        return nullptr;
    if (RtfCell **s = slot(row, column))
        return *s;
    for (RtfCell *cell = table_ ? table_->cells : nullptr; cell; cell = cell->next)
        if (cell->row == row && cell->column == column)
            return cell;
    return nullptr;
}

void CellIndex::add(RtfCell *cell)
{
    // Only an empty slot takes the cell, so the first cell in list order at a position wins, as in
    // the list walk.
    if (RtfCell **s = slot(cell->row, cell->column))
        if (!*s)
            *s = cell;
}

} // namespace velquin::rtf
