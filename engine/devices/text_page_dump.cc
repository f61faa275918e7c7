/*
 * Turns a coalesced TextPage into UTF-16 text in reading order and writes units to a FILE as
 * little-endian bytes. readingOrderUnits walks flows, blocks, lines and words; dumpTextPage builds
 * the units and hands them to the output function in one call, only when poppler's global settings
 * name a text encoding.
 */
#include "engine/devices/text_page_dump.h"

#include <GlobalParams.h>
#include <TextOutputDev.h>

#include <cstdio>

#include "engine/devices/unicode_units.h"
#include "engine/settings/engine_settings.h"

namespace velquin {

namespace {

constexpr char16_t kSpace = 0x0020;
constexpr char16_t kLineEnd[] = {0x000D, 0x000A};

void appendLineEnd(std::u16string &out)
{
    out.append(kLineEnd, 2);
}

// Appends the line's text as poppler builds it: each word, then a space after a word that has
// one.
void appendLineText(std::u16string &out, const TextLine &line)
{
    for (const TextWord *word = line.getWords(); word; word = word->getNext()) {
        for (int i = 0; i < word->getLength(); ++i)
            appendUtf16Units(out, *word->getChar(i));
        if (word->getSpaceAfter())
            out.push_back(kSpace);
    }
}

double firstFontSize(const TextBlock &block)
{
    const TextLine *line = block.getLines();
    const TextWord *word = line ? line->getWords() : nullptr;
    // A block with no lines or no words counts as size 0, so two such blocks compare equal and are
    // joined by a space.
    return word ? word->getFontSize() : 0;
}

} // namespace

void writeUtf16LeUnits(void *stream, const char16_t *units, int count)
{
    std::FILE *file = static_cast<std::FILE *>(stream);
    unsigned char bytes[4096];
    int filled = 0;
    for (int i = 0; i < count; ++i) {
        bytes[filled++] = static_cast<unsigned char>(units[i] & 0xFF);
        bytes[filled++] = static_cast<unsigned char>(units[i] >> 8);
        // Each unit adds two bytes and the buffer size is even, so filled reaches it exactly; 3000
        // units give one 4096-byte write, then a final 1904-byte one.
        if (filled == sizeof bytes) {
            std::fwrite(bytes, 1, filled, file);
            filled = 0;
        }
    }
    if (filled)
        std::fwrite(bytes, 1, filled, file);
}

std::u16string readingOrderUnits(const TextPage &page, bool pageBreak)
{
    std::u16string out;
    out.reserve(4096);
    for (const TextFlow *flow = page.getFlows(); flow; flow = flow->getNext()) {
        for (const TextBlock *block = flow->getBlocks(); block; block = block->getNext()) {
            for (const TextLine *line = block->getLines(); line; line = line->getNext()) {
                const size_t start = out.size();
                appendLineText(out, *line);
                // A hyphenated line ends in '-', one unit.
                const bool hyphenated = line->isHyphenated();
                // The trailing '-' is dropped and the next line follows without a space, joining
                // the word's halves; only the last line of a flow's last block keeps its '-'.
                if (hyphenated && out.size() > start && (line->getNext() || block->getNext()))
                    out.pop_back();
                if (hyphenated)
                    continue;
                if (line->getNext())
                    out.push_back(kSpace);
                else if (const TextBlock *next = block->getNext()) {
                    // Consecutive blocks whose first words share a font size are joined by a
                    // space; a change of size gets a line end.
                    if (firstFontSize(*next) == firstFontSize(*block))
                        out.push_back(kSpace);
                    else
                        appendLineEnd(out);
                }
            }
        }
        // Two line ends leave a blank line after each flow; pageBreak adds one more at the page's
        // end.
        appendLineEnd(out);
        appendLineEnd(out);
    }
    if (pageBreak)
        appendLineEnd(out);
    return out;
}

void dumpTextPage(const TextPage &page, TextOutputFunc func, void *stream)
{
    // Without a text encoding in the settings the page writes nothing, as the text device always
    // did; the engine's settings name one.
    if (!globalParams || !globalParams->getTextEncoding())
        return;
    const std::u16string units = readingOrderUnits(page, engineSettings().textPageBreaks);
    func(stream, units.data(), static_cast<int>(units.size()));
}

} // namespace velquin
