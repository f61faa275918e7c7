// Fitting paragraphs: consecutive paragraphs of a run list are made not to overlap, and the
// last one to end within the limits. No writer calls it; it is library behaviour.
#include <cstdint>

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

// Takes `amount` off a size (a negative amount lengthens it); a size not greater than the
// amount becomes 1. Worked in 64 bits: document values can be anywhere in the 32-bit range.
int32_t shorten(long long size, long long amount)
{
    const long long result = size - amount;
    return result <= 0 ? 1 : result > INT32_MAX ? INT32_MAX : static_cast<int32_t>(result);
}

// The fields a fit hands from a paragraph's first run to the runs after it, up to `end`
// (or to the list's end); nothing else of those runs changes.
enum Field { kX = 1, kWidth = 2, kY = 4, kLineHeight = 8, kSpaceBefore = 16 };

void spread(RtfRun *first, RtfRun *end, unsigned fields)
{
    for (RtfRun *run = first->next; run && (end == nullptr || run != end->next); run = run->next) {
        if (fields & kX)
            run->x = first->x;
        if (fields & kWidth)
            run->width = first->width;
        if (fields & kY)
            run->y = first->y;
        if (fields & kLineHeight)
            run->line_height = first->line_height;
        if (fields & kSpaceBefore)
            run->space_before = first->space_before;
    }
}

// Takes the overlap first from `spacing`, then its larger half off `shortened`; returns the
// smaller half, by which the other paragraph moves.
long long take_overlap(long long overlap, int32_t *spacing, int32_t *shortened)
{
    const int32_t taken = *spacing > 0 ? static_cast<int32_t>(*spacing < overlap ? *spacing : overlap) : 0;
    *spacing -= taken;
    overlap -= taken;
    const long long smaller = overlap / 2;
    *shortened = shorten(*shortened, overlap - smaller);
    return smaller;
}

int32_t clamped(long long value)
{
    return value > INT32_MAX ? INT32_MAX : value < INT32_MIN ? INT32_MIN : static_cast<int32_t>(value);
}

// Paragraph p above q (horizontal text) or to the right of it (vertical text).
void fit_pair(RtfRun *p, RtfRun *pEnd, RtfRun *q, RtfRun *qEnd, bool horizontal)
{
    if (horizontal) {
        const long long overlap = (static_cast<long long>(p->y) + p->line_height) - (static_cast<long long>(q->y) - q->space_before);
        if (overlap <= 0)
            return;
        const long long moved = take_overlap(overlap, &p->space_before, &p->line_height);
        q->y = clamped(q->y + moved);
        q->line_height = shorten(q->line_height, moved);
        spread(p, pEnd, kLineHeight);
        spread(q, qEnd, kY | kLineHeight | kSpaceBefore);
        return;
    }
    const long long overlap = (static_cast<long long>(q->x) + q->width + q->space_before) - p->x;
    if (overlap <= 0)
        return;
    p->x = clamped(p->x + take_overlap(overlap, &q->space_before, &q->width));
    spread(p, pEnd, kWidth);
    spread(q, qEnd, kX | kSpaceBefore);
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
        fit_pair(p, pEnd, q, qEnd, horizontal);
        p = q;
        pEnd = qEnd;
    }
    // The last paragraph ends at the bottom limit (starts at the left limit), whether that
    // shortens or lengthens it; a size that would vanish becomes 1.
    if (horizontal) {
        p->line_height = shorten(static_cast<long long>(bottom_limit) - p->y, 0);
        spread(p, nullptr, kLineHeight);
    } else {
        const long long moved = static_cast<long long>(left_limit) - p->x;
        p->x = left_limit;
        p->width = shorten(p->width, moved);
        spread(p, nullptr, kWidth);
    }
}

} // extern "C"
