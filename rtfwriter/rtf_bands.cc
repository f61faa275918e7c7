// Bands along one axis of a page: groups of text blocks whose intervals overlap, or a
// coverage profile that counts the blocks over each stretch of the axis.
#include <cstdlib>

#include "rtfwriter/rtf_internal.h"
#include "rtfwriter/rtf_writer.h"

using velquin::rtf::make;

namespace {

struct Interval {
    int32_t start;
    int32_t end;
};

// RTF_AXIS_Y gives [y, y+height] and any other axis value gives [x, x+width], both converted to
// int32_t.
Interval interval_of(const RtfColumnItem *item, uint8_t axis)
{
    const RtfElement *block = static_cast<const RtfElement *>(item->target);
    if (axis == RTF_AXIS_Y)
        return {static_cast<int32_t>(block->y), static_cast<int32_t>(block->y + block->height)};
    return {static_cast<int32_t>(block->x), static_cast<int32_t>(block->x + block->width)};
}

// Copies kind, target and count only; next is not copied, so the copy is not linked into the
// source list.
RtfColumnItem *copy_item(const RtfColumnItem *item)
{
    RtfColumnItem *copy = make<RtfColumnItem>();
    if (copy) {
        copy->kind = item->kind;
        copy->target = item->target;
        copy->count = item->count;
    }
    return copy;
}

void free_items(RtfColumnItem *items)
{
    while (items) {
        RtfColumnItem *next = items->next;
        std::free(items);
        items = next;
    }
}

// A node whose copy fails is skipped, so the copy can be shorter than the source list.
RtfColumnItem *copy_items(const RtfColumnItem *items)
{
    RtfColumnItem *head = nullptr;
    RtfColumnItem **link = &head;
    for (; items; items = items->next) {
        if (RtfColumnItem *copy = copy_item(items)) {
            *link = copy;
            link = &copy->next;
        }
    }
    return head;
}

// count rises only when a copy was made, so it matches the items appended.
void add_item(RtfBand *band, const RtfColumnItem *item)
{
    if (RtfColumnItem *copy = copy_item(item)) {
        velquin::rtf::append(&band->items, copy);
        ++band->count;
    }
}

void build_groups(RtfBand **bands, const RtfColumnItem *item, Interval v)
{
    RtfBand **link = bands;
    // The list is kept sorted by lo and without overlaps. The walk stops at the first band whose
    // hi passes v.start, so a band [10,20] and an item [20,30] do not meet.
    while (*link && !((*link)->hi > v.start))
        link = &(*link)->next;
    RtfBand *band = *link;
    // When no band is found, or the found band starts at or after v.end, a new band for v goes in
    // front of it and the order holds.
    if (!band || !(v.end > band->lo)) {
        RtfBand *fresh = make<RtfBand>();
        if (!fresh)
            return;
        fresh->lo = v.start;
        fresh->hi = v.end;
        add_item(fresh, item);
        // If the item could not be copied, the empty band is dropped.
        if (!fresh->items) {
            std::free(fresh);
            return;
        }
        fresh->next = band;
        *link = fresh;
        return;
    }
    add_item(band, item);
    if (v.start < band->lo)
        band->lo = v.start;
    if (v.end > band->hi)
        band->hi = v.end;
    // Widening can reach the following bands; each one whose lo lies below the new hi is merged
    // in. Example: [0,10] and [15,25] joined by an item [5,18] become one band [0,25] holding all
    // the items.
    while (band->next && band->next->lo < band->hi) {
        RtfBand *absorbed = band->next;
        velquin::rtf::append(&band->items, absorbed->items);
        absorbed->items = nullptr;
        // The merged count is the sum of both counts, stored as int16_t.
        band->count = static_cast<int16_t>(band->count + absorbed->count);
        if (absorbed->hi > band->hi)
            band->hi = absorbed->hi;
        band->next = absorbed->next;
        std::free(absorbed);
    }
}

// A copy of the band over [lo, hi], linked before `next`.
RtfBand *part_of(const RtfBand *band, int32_t lo, int32_t hi)
{
    RtfBand *part = rtf_band_copy(band);
    if (part) {
        part->lo = lo;
        part->hi = hi;
    }
    return part;
}

// Splits band into pieces at the given points; the piece [covered_lo, covered_hi] gets the
// item. Pieces that cannot be allocated leave the band whole.
void cover(RtfBand *band, const RtfColumnItem *item, int32_t start, int32_t end)
{
    int32_t L = band->lo;
    int32_t H = band->hi;
    // The four cases are: [start, end] covers the low end of [L, H], lies strictly inside, covers
    // all of it, or covers the high end. An interval starting at or after H adds nothing.
    if (end < H && start <= L) {
        // Example: band [0,100] and item [0,40] give [0,40] with the item, followed by a copy
        // [40,100] without it; neighbouring pieces share their end point.
        RtfBand *rest = part_of(band, end, H);
        if (!rest)
            return;
        rest->next = band->next;
        band->next = rest;
        band->hi = end;
        add_item(band, item);
    } else if (end < H && start > L) {
        // middle and rest copy the band's items before the new item is added, so only middle
        // carries it.
        RtfBand *middle = part_of(band, start, end);
        RtfBand *rest = part_of(band, end, H);
        if (!middle || !rest) {
            rtf_band_list_free(middle);
            rtf_band_list_free(rest);
            return;
        }
        rest->next = band->next;
        middle->next = rest;
        band->next = middle;
        band->hi = start;
        add_item(middle, item);
    } else if (end >= H && start <= L) {
        add_item(band, item);
    } else if (start > L && start < H) {
        RtfBand *covered = part_of(band, start, H);
        if (!covered)
            return;
        covered->next = band->next;
        band->next = covered;
        band->hi = start;
        add_item(covered, item);
    }
}

void build_profile(RtfBand *bands, const RtfColumnItem *item, Interval v)
{
    // Shrinking by one point at each end keeps touching blocks apart: [0,10] and [10,20] become
    // [1,9] and [11,19] and share no piece.
    int32_t start = v.start + 1;
    int32_t end = v.end - 1;
    // A block narrower than three points covers nothing once shrunk.
    if (start > end)
        return;
    // Bands that start at the shrunk end would only get an empty covered piece.
    RtfBand *band = bands;
    while (band && band->lo < end) {
        // next is read before cover splices pieces in after band, so the walk skips those pieces
        // and goes on with the original successor.
        RtfBand *next = band->next;
        // Taken before cover lowers band->hi: the band that contains end is the last one touched.
        bool last = end < band->hi;
        cover(band, item, start, end);
        if (last)
            break;
        band = next;
    }
}

} // namespace

extern "C" {

RtfBand *rtf_band_copy(const RtfBand *band)
{
    RtfBand *copy = make<RtfBand>();
    // A null band still yields a fresh band with none of its fields copied, or null when the
    // allocation fails.
    if (!copy || !band)
        return copy;
    copy->lo = band->lo;
    copy->hi = band->hi;
    copy->count = band->count;
    copy->items = copy_items(band->items);
    return copy;
}

void rtf_band_list_free(RtfBand *bands)
{
    while (bands) {
        RtfBand *next = bands->next;
        free_items(bands->items);
        std::free(bands);
        bands = next;
    }
}

RtfBand *rtf_band_build(RtfColumnItem *items, uint8_t axis, uint8_t mode)
{
    if (!items)
        return nullptr;
    RtfBand *bands = nullptr;
    // Coverage starts from one band [0, 0xFFFF] that the blocks split; grouping starts empty and
    // returns null when no block was added.
    if (mode == RTF_BANDS_COVERAGE) {
        bands = make<RtfBand>();
        if (!bands)
            return nullptr;
        bands->lo = 0;
        bands->hi = 0xFFFF;
    }
    for (const RtfColumnItem *item = items; item; item = item->next) {
        // Items that are not blocks, and blocks with no target, are skipped. Every band holds
        // copies of the items, and the input list stays with the caller.
        if (item->kind != RTF_ITEM_BLOCK || !item->target)
            continue;
        Interval v = interval_of(item, axis);
        if (mode == RTF_BANDS_COVERAGE)
            build_profile(bands, item, v);
        else
            build_groups(&bands, item, v);
    }
    return bands;
}

} // extern "C"
