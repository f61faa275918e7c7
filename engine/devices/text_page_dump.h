// The page text as the text device writes it: poppler's reading order (flows, blocks, lines)
// as UTF-16 units, with spaces and CR LF line ends.
#ifndef VELQUIN_ENGINE_DEVICES_TEXT_PAGE_DUMP_H
#define VELQUIN_ENGINE_DEVICES_TEXT_PAGE_DUMP_H

#include <string>

class TextPage;

namespace velquin {

// Receives page text: the stream given to the dump, `count` UTF-16 units.
using TextOutputFunc = void (*)(void *stream, const char16_t *units, int count);

// Writes each unit to a FILE* as two bytes, low byte first.
void writeUtf16LeUnits(void *stream, const char16_t *units, int count);

// The units of a coalesced page in reading order. For each flow, each block, each line: the
// line's text (its words with the spaces poppler put between them); a hyphenated line that is
// followed by another line of its block, or by another block, loses its final '-' and joins
// the next line directly. Otherwise a space follows a line that has a next line in its block;
// the last line of a block is followed by a space when the next block of the flow starts with
// the same font size as this block, else by CR LF. Each flow ends with two CR LF; with
// `pageBreak` the page ends with one more.
std::u16string readingOrderUnits(const TextPage &page, bool pageBreak);

// Sends the page's units to `func` when the settings have a text encoding (nothing otherwise;
// the encoding itself is not used: the units go out as they are).
void dumpTextPage(const TextPage &page, TextOutputFunc func, void *stream);

} // namespace velquin

#endif
