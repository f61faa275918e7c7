// Operations on a page's element list: reading order, and merging text blocks that continue
// one another on a line.
#include <cmath>

#include "rtfwriter/rtf_internal.h"
#include "rtfwriter/rtf_writer.h"

using velquin::rtf::swap_contents;

namespace {

// Orders by y first, then x. When both are equal it returns false, so the sort below keeps the
// earlier of two elements at the same position.
bool precedes(const RtfElement &a, const RtfElement &b)
{
    return a.y != b.y ? a.y < b.y : a.x < b.x;
}

// Moves every run of `from` to the end of `to`'s run list. It then clears `from`'s list so the
// runs belong to one list only. If `from` has no runs, `to` is left as it is.
void append_runs(RtfElement *to, RtfElement *from)
{
    if (!from->runs)
        return;
    velquin::rtf::append(&to->runs, &to->last_run, from->runs);
    from->runs = nullptr;
    from->last_run = nullptr;
}

} // namespace

extern "C" {

// A selection sort: for each position it finds the smallest remaining element and exchanges it in
// with swap_contents. This costs quadratic time in the element count. In the same pass it raises
// page_number to the highest page any element's y reaches. For example, with height 792, y = 1600
// gives 1600 / 792 + 1 = 3.
void rtf_page_sort_elements(RtfPage *page)
{
    // A null, empty or one-element list is left unsorted, and page_number is not touched.
    if (!page || !page->elements || !page->elements->next)
        return;
    for (RtfElement *position = page->elements; position; position = position->next) {
        RtfElement *smallest = position;
        for (RtfElement *element = position->next; element; element = element->next)
            if (precedes(*element, *smallest))
                smallest = element;
        if (smallest != position)
            swap_contents(position, smallest);
        // A zero height would divide by zero, so page numbers are only derived for pages with a
        // height.
        if (page->height != 0) {
            uint32_t k = position->y / page->height + 1;
            // page_number only ever grows. A k above 0x7FFF would not fit the int16_t field, so it
            // is ignored.
            if (k > static_cast<uint32_t>(page->page_number) && k <= 0x7FFF)
                page->page_number = static_cast<int16_t>(k);
        }
    }
}

// Walks the list through a pointer to the current link, so a merged block can be unlinked in
// place. `previous` is the last text block kept, and `edge` is the right end of the last block
// folded into it.
uint16_t rtf_page_merge_blocks(RtfPage *page)
{
    if (!page)
        return RTF_ERR_ARGUMENT;
    // With neither merge flag set, the list is returned unchanged.
    if (!(page->flags & (RTF_MERGE_LINE_BLOCKS | RTF_MERGE_WIDE)))
        return RTF_OK;
    bool wide = (page->flags & RTF_MERGE_WIDE) != 0;
    // Caps height over font size for both blocks. Wide mode accepts blocks up to four times their
    // font size tall instead of two.
    float limit = wide ? 4.0f : 2.0f;
    RtfElement *previous = nullptr;
    long long edge = 0;
    RtfElement **link = &page->elements;
    // Non-text elements are stepped over without resetting `previous`, so text blocks on either
    // side of one can still merge.
    while (RtfElement *block = *link) {
        if (block->kind != RTF_TEXT_BLOCK) {
            link = &block->next;
            continue;
        }
        // A missing width or height falls back to the first run's font size. This happens even
        // when the block is not merged.
        if (block->runs) {
            if (block->width == 0)
                block->width = static_cast<uint32_t>(block->runs->font_size);
            if (block->height == 0)
                block->height = static_cast<uint32_t>(block->runs->font_size);
        }
        bool joined = false;
        if (previous && previous->runs && block->runs && previous->runs->font_size != 0 && block->runs->font_size != 0 &&
            block->height != 0) {
            float size = static_cast<float>(block->runs->font_size);
            float previousRatio = static_cast<float>(previous->height) / static_cast<float>(previous->runs->font_size);
            float ratio = static_cast<float>(block->height) / size;
            if (previousRatio <= limit && ratio <= limit) {
                float height = static_cast<float>(block->height);
                // As an example, previous height 20, block height 22, y 100 and 103, block x 250,
                // edge 240 and size 12 give dh = 2/22 ≈ 0.09, dy = 3/22 ≈ 0.14 and g = 10/12 ≈
                // 0.83, so the blocks merge.
                float dh = std::fabs(static_cast<float>(previous->height) - height) / height;
                float dy = std::fabs(static_cast<float>(previous->y) - static_cast<float>(block->y)) / height;
                float gap = static_cast<float>(static_cast<long long>(block->x) - edge);
                float g = wide && block->width > 1 ? gap / static_cast<float>(block->width) : gap / size;
                // A small negative g lets a block overlap the previous one by up to 0.8 of the
                // font size or width.
                if (dh < 0.3f && dy < 0.2f && g > -0.8f && g < 1.2f) {
                    // The merged width runs from previous->x to the block's right end. On overlap
                    // it is widened by the overlapped amount; for example, g = −0.5 with size 12
                    // adds 6.
                    edge = static_cast<long long>(block->x) + block->width;
                    long long width = edge - previous->x;
                    if (g < 0)
                        width += static_cast<long long>(-g * size);
                    previous->width = static_cast<uint32_t>(width);
                    append_runs(previous, block);
                    *link = block->next;
                    block->next = nullptr;
                    // If the freed block was the tail, last_element is reset to null.
                    if (page->last_element == block)
                        page->last_element = nullptr;
                    rtf_element_free(block);
                    joined = true;
                }
            }
        }
        // An unmerged text block becomes the block the following ones are compared against.
        if (!joined) {
            previous = block;
            edge = static_cast<long long>(block->x) + block->width;
            link = &block->next;
        }
    }
    return RTF_OK;
}

} // extern "C"
