// A position index over a table's cells for exact (row, column) look-ups: the same answers as
// rtf_table_find_cell, without walking the list for every grid position of a large table.
#ifndef VELQUIN_RTFWRITER_RTF_CELL_INDEX_H
#define VELQUIN_RTFWRITER_RTF_CELL_INDEX_H

#include "rtfwriter/rtf_model.h"

namespace velquin::rtf {

class CellIndex {
public:
    // Indexes positions 1..rows x 1..columns of the table as it is now; positions outside,
    // or everything when memory is short, fall back to the list walk.
    explicit CellIndex(RtfElement *table);
    ~CellIndex();
    CellIndex(const CellIndex &) = delete;
    CellIndex &operator=(const CellIndex &) = delete;

    // The first cell in list order at (row, column), both 1 or more; null when none.
    RtfCell *find(int row, int column) const;
    // Records a cell appended to the table after the index was built.
    void add(RtfCell *cell);

private:
    RtfCell **slot(int row, int column) const;

    RtfElement *table_;
    RtfCell **slots_ = nullptr;
    int rows_ = 0;
    int columns_ = 0;
};

} // namespace velquin::rtf

#endif
