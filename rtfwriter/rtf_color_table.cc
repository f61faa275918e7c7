// The document's colour list and the colour indexes of a page.
#include "rtfwriter/rtf_internal.h"
#include "rtfwriter/rtf_writer.h"

namespace {

// The run's colour first, then its characters' in order: a run of one colour adds no entry.
void index_run_colors(RtfRun *run, RtfColor **list)
{
    run->color_index = rtf_color_index(list, run->color);
    // Without RTF_CHAR_COLORS the characters' color_index fields are left untouched.
    if (!(run->flags & RTF_CHAR_COLORS))
        return;
    for (RtfChar *character = run->chars; character; character = character->next)
        character->color_index = rtf_color_index(list, character->color);
}

} // namespace

extern "C" {

// Returns the colour's 1-based position in the list, appending it at the end when absent: with two
// entries and no match the new entry gets 3. Index 0 stays free for the fixed white entry the
// header writes before the list; 0 is also the answer for a null argument or a failed allocation.
uint16_t rtf_color_index(RtfColor **list, const uint8_t *rgb)
{
    if (!list || !rgb)
        return 0;
    uint16_t count = 0;
    // link follows the next pointers so that, when nothing matches, it ends at the null tail where
    // the new entry is stored.
    RtfColor **link = list;
    while (*link) {
        ++count;
        RtfColor *entry = *link;
        if (entry->red == rgb[0] && entry->green == rgb[1] && entry->blue == rgb[2])
            return count;
        link = &entry->next;
    }
    RtfColor *entry = velquin::rtf::make<RtfColor>();
    if (!entry)
        return 0;
    entry->red = rgb[0];
    entry->green = rgb[1];
    entry->blue = rgb[2];
    *link = entry;
    return count + 1;
}

void rtf_color_table_build(RtfPage *page, RtfColor **list)
{
    if (!page || !list)
        return;
    // The call order fixes the indexes: the page background first, then the elements in list
    // order, a table's border before its cells, and each cell's background before its runs.
    page->background_color_index = rtf_color_index(list, page->background);
    for (RtfElement *element = page->elements; element; element = element->next) {
        if (element->kind == RTF_TEXT_BLOCK) {
            for (RtfRun *run = element->runs; run; run = run->next)
                index_run_colors(run, list);
        } else if (element->kind == RTF_TABLE) {
            element->border_color_index = rtf_color_index(list, element->border_color);
            for (RtfCell *cell = element->cells; cell; cell = cell->next) {
                cell->background_color_index = rtf_color_index(list, cell->background);
                for (RtfRun *run = cell->runs; run; run = run->next)
                    index_run_colors(run, list);
            }
        }
    }
}

} // extern "C"
