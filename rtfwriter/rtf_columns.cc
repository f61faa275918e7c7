// Layout mode 3: the text blocks of a page flow in column sections. Blocks are grouped into
// horizontal stripes; a stripe of blocks side by side is cut recursively at its least covered
// vertical line into columns; blocks no cut can place are set aside and written afterwards as
// positioned one-cell tables.
#include <cstdlib>

#include "rtfwriter/rtf_internal.h"
#include "rtfwriter/rtf_writer.h"

using velquin::rtf::make;
using velquin::rtf::twips;

namespace {

// Returns null when allocation fails; callers then skip the append or free the list the item would
// have owned.
RtfColumnItem *new_item(uint8_t kind, void *target, int16_t count)
{
    RtfColumnItem *item = make<RtfColumnItem>();
    if (item) {
        item->kind = kind;
        item->target = target;
        item->count = count;
    }
    return item;
}

// Nothing is appended when allocation fails, so that block simply drops out of the list.
void append_block(RtfColumnItem **list, void *element)
{
    if (RtfColumnItem *item = new_item(RTF_ITEM_BLOCK, element, 1))
        velquin::rtf::append(list, item);
}

// Linear search by target pointer, used to keep the blocks that cross a cut out of both sides.
bool holds(const RtfColumnItem *list, const void *element)
{
    for (; list; list = list->next)
        if (list->target == element)
            return true;
    return false;
}

int count_items(const RtfColumnItem *list)
{
    int n = 0;
    for (; list; list = list->next)
        ++n;
    return n;
}

// Also frees, recursively, the block list a column-set item owns through target; the elements the
// blocks point to are not freed.
void free_items(RtfColumnItem *list)
{
    while (list) {
        RtfColumnItem *next = list->next;
        if (list->kind == RTF_ITEM_COLUMN_SET)
            free_items(static_cast<RtfColumnItem *>(list->target));
        std::free(list);
        list = next;
    }
}

const RtfElement *block_of(const RtfColumnItem *item)
{
    return static_cast<const RtfElement *>(item->target);
}

// Cuts one part of a stripe further, or makes it one column when its blocks stand one above
// the other. A part that is the whole input again would be cut the same way for ever: its
// blocks are set aside instead.
int16_t place_part(RtfColumnItem *part, bool whole_input, RtfColumnItem **sets, RtfColumnItem **set_aside)
{
    // Grouping along Y: when every group holds exactly one block, the blocks stand one above the
    // other and make one column. A null grouping counts as not single.
    RtfBand *groups = rtf_band_build(part, RTF_AXIS_Y, RTF_BANDS_GROUPS);
    bool single = groups != nullptr;
    for (RtfBand *group = groups; group; group = group->next)
        if (group->count != 1)
            single = false;
    int16_t made = 0;
    if (single) {
        RtfColumnItem *blocks = nullptr;
        for (RtfBand *group = groups; group; group = group->next)
            append_block(&blocks, group->items->target);
        // The new set owns the fresh block list; if the set cannot be allocated, that list is
        // freed here instead.
        RtfColumnItem *set = new_item(RTF_ITEM_COLUMN_SET, blocks, static_cast<int16_t>(count_items(blocks)));
        if (set) {
            velquin::rtf::append(sets, set);
            made = 1;
        } else {
            free_items(blocks);
        }
    } else if (whole_input) {
        for (RtfColumnItem *item = part; item; item = item->next)
            append_block(set_aside, item->target);
    } else {
        // Otherwise the part is cut again, and the number of sets made below it is passed up.
        made = rtf_column_split(part, sets, set_aside);
    }
    rtf_band_list_free(groups);
    return made;
}

// Right edge of a column set: the largest right edge of its blocks.
int16_t right_edge(const RtfColumnItem *set)
{
    // A set with no blocks gives an edge of 0.
    int16_t edge = 0;
    for (const RtfColumnItem *item = static_cast<const RtfColumnItem *>(set->target); item; item = item->next) {
        const RtfElement *block = block_of(item);
        int16_t right = static_cast<int16_t>(block->x + block->width);
        if (right > edge)
            edge = right;
    }
    return edge;
}

void write_single_block_section(FILE *file, RtfElement *block, int16_t top)
{
    // One column as wide as the block's right edge. The block's distance below the section top
    // becomes an empty paragraph with that space before it, and its x becomes a left indent. For x
    // 100, y 250, width 400 and top 200: colw twips(500), sb twips(50), li twips(100).
    fprintf(file, "\\colno1\\colw%lld", twips(static_cast<long long>(block->x) + block->width));
    if (static_cast<long long>(block->y) > top)
        fprintf(file, "\\sb%lld\\par\\sb0", twips(static_cast<long long>(block->y) - top));
    if (block->x > 0)
        fprintf(file, "\\li%lld", twips(block->x));
    rtf_write_text_block(file, block, RTF_LAYOUT_COLUMNS);
}

void write_split_section(FILE *file, const RtfColumnItem *sets, int16_t top)
{
    // Widths are differences of successive right edges, so the sets must come left to right, as
    // rtf_column_split appends them: edges 300 and 700 give twips(300) and twips(400).
    int16_t previous = 0;
    int k = 1;
    for (const RtfColumnItem *set = sets; set; set = set->next, ++k) {
        int16_t edge = right_edge(set);
        fprintf(file, "\\colno%d\\colw%lld", k, twips(edge - previous));
        previous = edge;
    }
    fputc('\n', file);
    // Second pass: previous restarts at 0, so each block's left indent is measured from its own
    // column's left edge and its right indent from that column's right edge.
    previous = 0;
    for (const RtfColumnItem *set = sets; set; set = set->next) {
        if (set != sets)
            fputs("\\column\n", file);
        int16_t edge = right_edge(set);
        for (const RtfColumnItem *item = static_cast<const RtfColumnItem *>(set->target); item; item = item->next) {
            RtfElement *block = static_cast<RtfElement *>(item->target);
            long long x = block->x;
            long long right = x + block->width;
            if (static_cast<long long>(block->y) > top)
                fprintf(file, "\\sb%lld\\par\\sb0", twips(static_cast<long long>(block->y) - top));
            if (x > previous)
                fprintf(file, "\\li%lld", twips(x - previous));
            if (right < edge)
                fprintf(file, "\\ri%lld", twips(edge - right));
            rtf_write_text_block(file, block, RTF_LAYOUT_COLUMNS);
        }
        previous = edge;
    }
}

} // namespace

extern "C" {

// Builds an X coverage profile and takes the band with the fewest covering blocks, the first on
// ties. Bands starting at 0 or reaching 0xFFFF are never chosen. Returns the number of column sets
// appended to *sets.
int16_t rtf_column_split(RtfColumnItem *items, RtfColumnItem **sets, RtfColumnItem **set_aside)
{
    if (!items || !sets || !set_aside)
        return 0;
    RtfBand *profile = rtf_band_build(items, RTF_AXIS_X, RTF_BANDS_COVERAGE);
    const RtfBand *cut = nullptr;
    for (const RtfBand *band = profile; band; band = band->next)
        if (band->lo > 0 && band->hi < 0xFFFF && (!cut || band->count < cut->count))
            cut = band;
    if (!cut) {
        // No line to cut at: the blocks are placed one by one.
        for (RtfColumnItem *item = items; item; item = item->next)
            append_block(set_aside, item->target);
        rtf_band_list_free(profile);
        return 0;
    }
    int16_t at = static_cast<int16_t>(cut->lo);
    RtfColumnItem *crossing = nullptr;
    // Blocks that cover the cut line go to set_aside and are also listed in crossing, so the side
    // split below skips them.
    if (cut->count > 0)
        for (const RtfColumnItem *item = cut->items; item; item = item->next) {
            append_block(set_aside, item->target);
            append_block(&crossing, item->target);
        }
    rtf_band_list_free(profile);

    RtfColumnItem *left = nullptr;
    RtfColumnItem *right = nullptr;
    for (const RtfColumnItem *item = items; item; item = item->next) {
        if (holds(crossing, item->target))
            continue;
        // A block whose x is at or before the cut's low end goes left, every other block goes
        // right.
        append_block(static_cast<int32_t>(block_of(item)->x) <= at ? &left : &right, item->target);
    }
    free_items(crossing);
    // A side that received every input block would only repeat this cut, so place_part sets its
    // blocks aside instead of cutting again.
    int total = count_items(items);
    int16_t made = 0;
    if (left)
        made = static_cast<int16_t>(made + place_part(left, count_items(left) == total, sets, set_aside));
    if (right)
        made = static_cast<int16_t>(made + place_part(right, count_items(right) == total, sets, set_aside));
    // place_part copies whatever it keeps into new lists, so both side lists are freed here.
    free_items(left);
    free_items(right);
    return made;
}

uint16_t rtf_write_columns(RtfPage *page, FILE *file)
{
    if (!page || !file)
        return RTF_OK;
    // Every text block of the page in element order; the body writes the other element kinds.
    RtfColumnItem *blocks = nullptr;
    for (RtfElement *element = page->elements; element; element = element->next)
        if (element->kind == RTF_TEXT_BLOCK)
            append_block(&blocks, element);
    RtfBand *stripes = rtf_band_build(blocks, RTF_AXIS_Y, RTF_BANDS_GROUPS);
    RtfColumnItem *set_aside = nullptr;
    int16_t top = 0;
    // Each stripe's section is written as soon as it is made; set-aside blocks of every
    // stripe follow all sections.
    for (RtfBand *stripe = stripes; stripe; stripe = stripe->next) {
        // A stack-local item that only carries the count, target and vertical span while the
        // section is written; it is never linked into a list.
        RtfColumnItem section{};
        section.kind = RTF_ITEM_SECTION;
        section.top = top;
        // Each section starts where the previous stripe ended (the first at 0), and block y
        // offsets are measured from that top.
        section.bottom = static_cast<int16_t>(stripe->hi);
        bool single = stripe->count == 1;
        RtfColumnItem *sets = nullptr;
        if (single) {
            section.target = stripe->items->target;
            section.count = 1;
        } else {
            // The \cols count is the number of column sets made, which is 0 when every block of
            // the stripe was set aside.
            section.count = rtf_column_split(stripe->items, &sets, &set_aside);
            section.target = sets;
        }
        fprintf(file, "\\cols%d", section.count);
        if (single)
            write_single_block_section(file, static_cast<RtfElement *>(section.target), section.top);
        else
            write_split_section(file, sets, section.top);
        // Ends the section and starts the next one with default settings and no page break.
        fputs("\\sect\\sectd\\sbknone\n", file);
        free_items(sets);
        top = section.bottom;
    }
    // Set-aside blocks from all stripes are written in the order they were collected, after every
    // section, as one-cell tables.
    for (RtfColumnItem *item = set_aside; item; item = item->next)
        rtf_write_text_block(file, static_cast<RtfElement *>(item->target), RTF_LAYOUT_ONE_CELL_TABLES);
    free_items(set_aside);
    rtf_band_list_free(stripes);
    free_items(blocks);
    return RTF_OK;
}

} // extern "C"
