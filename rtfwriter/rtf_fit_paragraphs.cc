// Fitting paragraphs: consecutive paragraphs of a run list are made not to overlap, and the
// last one to end within the limits. No writer calls it; it is library behaviour.
#include "rtfwriter/rtf_control_words.h"
#include "rtfwriter/rtf_writer.h"

namespace {

// The last run of the paragraph that starts at `first`: the first run whose right indent is
// not -1; null when the list ends before one.
RtfRun *paragraph_end(RtfRun *first)
{
    for (RtfRun *run = first; run; run = run->next)
        if (run->right_indent != -1)
            return run;
    return nullptr;
}

// Takes `amount` off a size; a size not greater than the amount becomes 1.
int32_t shorten(int32_t size, int32_t amount)
{
    return size > amount ? size - amount : 1;
}

// Copies the first run's geometry to the paragraph's runs (up to `end`, or to the list's end).
void spread(RtfRun *first, RtfRun *end)
{
    for (RtfRun *run = first->next; run && (end == nullptr || run != end->next); run = run->next) {
        run->x = first->x;
        run->y = first->y;
        run->width = first->width;
        run->line_height = first->line_height;
        run->space_before = first->space_before;
    }
}

void fit_pair(RtfRun *p, RtfRun *q, bool horizontal)
{
    if (horizontal) {
        int32_t overlap = (p->y + p->line_height) - (q->y - q->space_before);
        if (overlap <= 0)
            return;
        int32_t taken = p->space_before > 0 ? (p->space_before < overlap ? p->space_before : overlap) : 0;
        p->space_before -= taken;
        overlap -= taken;
        int32_t smaller = overlap / 2;
        p->line_height = shorten(p->line_height, overlap - smaller);
        q->y += smaller;
        q->line_height = shorten(q->line_height, smaller);
        return;
    }
    int32_t overlap = (q->x + q->width + q->space_before) - p->x;
    if (overlap <= 0)
        return;
    int32_t taken = q->space_before > 0 ? (q->space_before < overlap ? q->space_before : overlap) : 0;
    q->space_before -= taken;
    overlap -= taken;
    int32_t smaller = overlap / 2;
    q->width = shorten(q->width, overlap - smaller);
    p->x += smaller;
}

} // namespace

extern "C" {

void rtf_fit_paragraphs(RtfRun *first, int32_t direction, int32_t, int32_t bottom_limit, int32_t left_limit)
{
    bool horizontal = velquin::rtf::is_horizontal(direction);
    if (!first || (!horizontal && !velquin::rtf::is_vertical(direction)))
        return;
    RtfRun *p = first;
    RtfRun *pEnd = paragraph_end(p);
    if (!pEnd)
        return;
    while (pEnd->next && paragraph_end(pEnd->next)) {
        RtfRun *q = pEnd->next;
        RtfRun *qEnd = paragraph_end(q);
        fit_pair(p, q, horizontal);
        spread(p, pEnd);
        spread(q, qEnd);
        p = q;
        pEnd = qEnd;
    }
    if (horizontal) {
        if (p->y + p->line_height > bottom_limit)
            p->line_height = shorten(bottom_limit - p->y, 0);
    } else if (p->x < left_limit) {
        int32_t moved = left_limit - p->x;
        p->x = left_limit;
        p->width = shorten(p->width, moved);
    }
    spread(p, nullptr);
}

} // extern "C"
