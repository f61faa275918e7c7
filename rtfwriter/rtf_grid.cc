// Table grids: snapping loose cells onto column and row lines, numbering them, flagging
// merges, filling holes, and sorting cells into row order.
#include <cstdlib>
#include <cstring>

#include "rtfwriter/rtf_cell_index.h"
#include "rtfwriter/rtf_internal.h"
#include "rtfwriter/rtf_writer.h"

using velquin::rtf::CellIndex;
using velquin::rtf::swap_contents;

namespace {

// Column and row lines in ascending order from the front, RTF_GRID_EMPTY filling the unused rest;
// every cell edge becomes one of these lines.
struct Grids {
    int16_t columns[RTF_GRID_LINES];
    int16_t rows[RTF_GRID_LINES];

    Grids()
    {
        for (int i = 0; i < RTF_GRID_LINES; ++i)
            columns[i] = rows[i] = RTF_GRID_EMPTY;
    }
};

int line_count(const int16_t *grid)
{
    int n = 0;
    while (n < RTF_GRID_LINES && grid[n] != RTF_GRID_EMPTY)
        ++n;
    return n;
}

int16_t insert(int16_t *grid, long long value, bool *ok)
{
    // Values outside 0 to 32767 would not fit the int16 grid. ok is only ever cleared, so several
    // inserts can share one flag and be checked once.
    if (value < 0 || value > 32767) {
        *ok = false;
        return 0;
    }
    int16_t position = rtf_grid_insert(static_cast<int16_t>(value), grid, RTF_GRID_LINES, RTF_GRID_EMPTY);
    if (position == 0)
        *ok = false;
    return position;
}

// Snaps one cell's edges onto the grids; `apply` false only tries whether the grids hold them.
bool snap_cell(Grids &grids, RtfCell *cell, bool apply)
{
    bool ok = true;
    // The right and bottom edges are measured from the lines the left and top edges snapped to,
    // not from the cell's own x and y, so a snapped cell keeps its width relative to the grid.
    int16_t px = insert(grids.columns, cell->x, &ok);
    int16_t py = insert(grids.rows, cell->y, &ok);
    if (!ok)
        return false;
    int16_t x = grids.columns[px - 1];
    int16_t y = grids.rows[py - 1];
    int16_t pr = insert(grids.columns, static_cast<long long>(x) + cell->width, &ok);
    int16_t pb = insert(grids.rows, static_cast<long long>(y) + cell->height, &ok);
    if (!ok)
        return false;
    // The trial pass still adds lines to its own grids; only the cell stays untouched.
    if (apply) {
        cell->x = static_cast<uint16_t>(x);
        cell->y = static_cast<uint16_t>(y);
        cell->width = static_cast<uint16_t>(grids.columns[pr - 1] - x);
        cell->height = static_cast<uint16_t>(grids.rows[pb - 1] - y);
        if (cell->width > RTF_MAX_CELL_WIDTH)
            cell->width = 1;
    }
    return true;
}

// The 1-based position of a value that is a line of the grid (inserting changes nothing).
int16_t position_of(int16_t *grid, long long value)
{
    bool ok = true;
    return insert(grid, value, &ok);
}

void set_grid_geometry(RtfCell *cell, const Grids &grids)
{
    // A cell one grid unit in size: column c lies between entries c-1 and c of the 0-based array,
    // so column must be at most table->columns, and row at most table->rows.
    int16_t left = grids.columns[cell->column - 1];
    int16_t top = grids.rows[cell->row - 1];
    cell->x = static_cast<uint16_t>(left);
    cell->width = static_cast<uint16_t>(grids.columns[cell->column] - left);
    cell->y = static_cast<uint16_t>(top);
    cell->height = static_cast<uint16_t>(grids.rows[cell->row] - top);
}

// Span 3 at offset 2 gives 0xF000 | 0x0302 = 0xF302, which is negative as an int16.
int16_t continuation(int16_t span, int offset)
{
    return static_cast<int16_t>(((span << 8) + offset) | RTF_SPAN_CONTINUATION);
}

// The table's last cell, where new cells are linked (the list has no tail pointer of its own).
struct Tail {
    RtfCell *last;
    explicit Tail(RtfElement *table) : last(table->cells)
    {
        while (last && last->next)
            last = last->next;
    }
};

RtfCell *find_or_add(RtfElement *table, CellIndex &index, Tail &tail, int row, int column, bool *created)
{
    *created = false;
    // A position already taken answers from the index; a new cell gets rtf_cell_new's spans of 1
    // and box border, is linked at the tail and indexed at once, so later look-ups find it.
    if (RtfCell *cell = index.find(row, column))
        return cell;
    RtfCell *cell = rtf_cell_new();
    if (!cell)
        return nullptr;
    cell->row = static_cast<uint16_t>(row);
    cell->column = static_cast<uint16_t>(column);
    (tail.last ? tail.last->next : table->cells) = cell;
    tail.last = cell;
    index.add(cell);
    *created = true;
    return cell;
}

void flag_merges(RtfElement *table, const Grids &grids, CellIndex &index, Tail &tail)
{
    // Cells appended during the walk are visited too, but their spans are 1 or continuation codes,
    // so they cover nothing more.
    for (RtfCell *cell = table->cells; cell; cell = cell->next) {
        int16_t n = cell->row_span;
        int16_t m = cell->column_span;
        // Offsets run below the spans themselves: a span of 0 (a cell of no width or height)
        // or a continuation code covers nothing, and a single cell only itself.
        for (int a = 0; a < n; ++a) {
            for (int b = 0; b < m; ++b) {
                if (a == 0 && b == 0)
                    continue;
                bool created = false;
                RtfCell *covered = find_or_add(table, index, tail, cell->row + a, cell->column + b, &created);
                if (!covered)
                    continue;
                // For a cell at row 2, column 3 spanning 2 by 2, the cell at (3,4) gets row span
                // 0xF201 and column span 0xF201; an existing cell so covered loses its own spans
                // and geometry.
                if (n > 1)
                    covered->row_span = continuation(n, a);
                if (m > 1)
                    covered->column_span = continuation(m, b);
                set_grid_geometry(covered, grids);
            }
        }
    }
}

void fill_holes(RtfElement *table, const Grids &grids, CellIndex &index, Tail &tail)
{
    // Every grid position no cell answers gets a borderless cell one grid unit in size, created
    // column by column; the sort puts them in row order afterwards.
    for (int p = 1; p <= table->columns; ++p) {
        for (int r = 1; r <= table->rows; ++r) {
            if (index.find(r, p))
                continue;
            bool created = false;
            RtfCell *cell = find_or_add(table, index, tail, r, p, &created);
            if (!cell)
                continue;
            cell->borders = 0;
            set_grid_geometry(cell, grids);
        }
    }
}

bool precedes(const RtfCell &a, const RtfCell &b)
{
    // Row-major order: row first, then column.
    return a.row != b.row ? a.row < b.row : a.column < b.column;
}

int compare_cells(const void *a, const void *b)
{
    const RtfCell &x = *static_cast<const RtfCell *>(a);
    const RtfCell &y = *static_cast<const RtfCell *>(b);
    // Cells of equal row and column compare equal, and qsort leaves their order unspecified.
    return precedes(x, y) ? -1 : precedes(y, x) ? 1 : 0;
}

} // namespace

extern "C" {

int16_t rtf_grid_insert(int16_t value, int16_t *grid, int32_t length, int16_t empty)
{
    // Returns the 1-based position of value's line, or 0 for no grid or no room.
    if (!grid || length <= 0)
        return 0;
    int32_t i = 0;
    // Skips lines lying more than the tolerance below value; the walk stops at the first empty
    // slot or the first line that could hold value.
    while (i < length && grid[i] != empty && grid[i] < value - RTF_GRID_TOLERANCE)
        ++i;
    // Every slot holds a line below value, and there is no room left for it.
    if (i == length)
        return 0;
    // The line found lies beyond the tolerance above value, so value goes in before it and the
    // occupied rest shifts one slot, which needs an empty slot at the end. In [10, 50], a 30
    // farther than the tolerance from both goes to position 2, giving [10, 30, 50].
    if (grid[i] != empty && grid[i] > value + RTF_GRID_TOLERANCE) {
        int32_t j = i;
        while (j < length && grid[j] != empty)
            ++j;
        if (j == length)
            return 0;
        std::memmove(grid + i + 1, grid + i, static_cast<size_t>(j - i) * sizeof *grid);
        grid[i] = value;
    } else if (grid[i] == empty) {
        grid[i] = value;
    }
    return static_cast<int16_t>(i + 1);
}

uint16_t rtf_table_normalize(RtfElement *table)
{
    if (!table || table->kind != RTF_TABLE)
        return RTF_ERR_ARGUMENT;
    // A table whose lines do not fit the grids is left untouched (and written as it came).
    {
        // Every cell is tested on throwaway grids before any cell changes, so a failing table is
        // left as it came.
        Grids trial;
        for (RtfCell *cell = table->cells; cell; cell = cell->next)
            if (!snap_cell(trial, cell, false))
                return RTF_ERR_ARGUMENT;
    }
    Grids grids;
    for (RtfCell *cell = table->cells; cell; cell = cell->next)
        snap_cell(grids, cell, true);
    int columnLines = line_count(grids.columns);
    int rowLines = line_count(grids.rows);
    // A table without cells has no lines and keeps its fields.
    if (columnLines == 0 || rowLines == 0)
        return RTF_OK;
    table->x = static_cast<uint32_t>(grids.columns[0]);
    table->y = static_cast<uint32_t>(grids.rows[0]);
    // n lines bound n-1 columns or rows.
    table->columns = static_cast<uint16_t>(columnLines - 1);
    table->rows = static_cast<uint16_t>(rowLines - 1);
    uint32_t width = static_cast<uint32_t>(grids.columns[columnLines - 1] - grids.columns[0]);
    table->width = width > 65535 ? 1 : width;
    table->height = static_cast<uint32_t>(grids.rows[rowLines - 1] - grids.rows[0]);

    for (RtfCell *cell = table->cells; cell; cell = cell->next) {
        int16_t column = position_of(grids.columns, cell->x);
        int16_t right = position_of(grids.columns, static_cast<long long>(cell->x) + cell->width);
        int16_t row = position_of(grids.rows, cell->y);
        int16_t bottom = position_of(grids.rows, static_cast<long long>(cell->y) + cell->height);
        cell->column = static_cast<uint16_t>(column);
        cell->column_span = static_cast<int16_t>(right == column + 1 ? 1 : right - column);
        cell->row = static_cast<uint16_t>(row);
        cell->row_span = static_cast<int16_t>(bottom == row + 1 ? 1 : bottom - row);
    }
    // The index is built after the numbering, so it answers by the new rows and columns; merges go
    // before holes so covered positions are not filled as holes.
    CellIndex index(table);
    Tail tail(table);
    flag_merges(table, grids, index, tail);
    fill_holes(table, grids, index, tail);
    return RTF_OK;
}

void rtf_table_sort_cells(RtfElement *table)
{
    if (!table || table->kind != RTF_TABLE || !table->cells || !table->cells->next)
        return;
    size_t count = 0;
    for (RtfCell *cell = table->cells; cell; cell = cell->next)
        ++count;
    // Sorting copies of the contents and writing them back in chain order gives the same list
    // as exchanging contents position by position, without the quadratic walk.
    RtfCell *copies = static_cast<RtfCell *>(velquin::rtf::zalloc(count * sizeof(RtfCell)));
    if (copies) {
        size_t i = 0;
        for (RtfCell *cell = table->cells; cell; cell = cell->next)
            copies[i++] = *cell;
        std::qsort(copies, count, sizeof(RtfCell), compare_cells);
        i = 0;
        for (RtfCell *cell = table->cells; cell; cell = cell->next) {
            // Each cell's link is saved and restored, so contents move while the chain stays as it
            // was.
            RtfCell *next = cell->next;
            *cell = copies[i++];
            cell->next = next;
        }
        std::free(copies);
    } else {
        // Selection sort over contents, used when the copy buffer cannot be had.
        for (RtfCell *position = table->cells; position; position = position->next) {
            RtfCell *smallest = position;
            for (RtfCell *cell = position->next; cell; cell = cell->next)
                if (precedes(*cell, *smallest))
                    smallest = cell;
            if (smallest != position)
                swap_contents(position, smallest);
        }
    }
    // rows and columns only grow to the largest numbers found, never shrink.
    for (RtfCell *cell = table->cells; cell; cell = cell->next) {
        if (cell->row > table->rows)
            table->rows = cell->row;
        if (cell->column > table->columns)
            table->columns = cell->column;
    }
}

} // extern "C"
