// Helpers shared by the writer's files: zero-filled allocation through the library's one
// allocator, tail appends, twips.
#ifndef VELQUIN_RTFWRITER_RTF_INTERNAL_H
#define VELQUIN_RTFWRITER_RTF_INTERNAL_H

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

#include "rtfwriter/rtf_model.h"

namespace velquin::rtf {

// Zero-filled memory from the library's allocator, or null.
void *zalloc(size_t size);

template<typename T>
T *make()
{
    return static_cast<T *>(zalloc(sizeof(T)));
}

// Links item after the last record of the list. A record already in the list is not linked
// again: that would close the list into a cycle.
template<typename T>
void append(T **head, T *item)
{
    T **link = head;
    while (*link) {
        if (*link == item)
            return;
        link = &(*link)->next;
    }
    *link = item;
}

// The same for a list that remembers its last record in `tail`: one step per append while the
// tail still ends the list; a tail that does not (null, or records linked after it by hand)
// and an item that brings records of its own after it take the walk above. Afterwards the
// tail is the list's last record again, or null after such a chain.
template<typename T>
void append(T **head, T **tail, T *item)
{
    T *last = *head ? *tail : nullptr;
    if (*head && (!last || last->next || item->next)) {
        last = nullptr;
        for (T *record = *head; record; record = record->next) {
            if (record == item)
                return;
            last = record;
        }
    } else if (item == last) {
        return; // a record with no successor that is in the list is its last one
    }
    (last ? last->next : *head) = item;
    *tail = item->next ? nullptr : item; // the end of a chain is found by the next walk
}

// Releases every record of a list from its head, unlinking each before it goes.
template<typename T, typename F>
void free_list(T **head, F release)
{
    while (T *record = *head) {
        *head = record->next;
        record->next = nullptr;
        release(record);
    }
}

// Swaps the contents of two records of one list while each keeps its place in the list.
template<typename T>
void swap_contents(T *a, T *b)
{
    T *nextA = a->next;
    T *nextB = b->next;
    T saved = *a;
    *a = *b;
    *b = saved;
    a->next = nextA;
    b->next = nextB;
}

// Writes `count` bytes of `source`, from where it stands, as lower-case hexadecimal in lines of
// `line_bytes` bytes, each ended by "\n"; stops early at the end of the file.
void write_hex_lines(FILE *file, FILE *source, long count, size_t line_bytes);

// Points to twips.
inline long long twips(long long points)
{
    return points * 20;
}

inline bool is_continuation(int16_t span)
{
    return (static_cast<uint16_t>(span) & RTF_SPAN_CONTINUATION) != 0;
}

} // namespace velquin::rtf

#endif
