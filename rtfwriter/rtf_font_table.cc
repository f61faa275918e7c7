// The document's font list: look-up with face choice, the per-page pass, and the one font per
// character set of page-description mode.
#include <cstring>

#include "platform/font_enumeration.h"
#include "rtfwriter/rtf_internal.h"
#include "rtfwriter/rtf_writer.h"

namespace {

// The model's name buffers (RtfFont.name, RtfRun.font_name, RtfChar.font_name) hold 64 bytes, so
// every copy here keeps at most 63 characters and a terminator.
constexpr size_t kNameSize = 64;

// Copies at most 63 characters and always terminates `to`; memmove lets the two buffers overlap,
// and a buffer copied onto itself is left as it is.
void copy_name(char *to, const char *from)
{
    if (to == from)
        return;
    size_t length = 0;
    while (length < kNameSize - 1 && from[length])
        ++length;
    std::memmove(to, from, length);
    to[length] = '\0';
}

// Character set handed to the enumeration for an entry's character set (compared unsigned).
int32_t enumeration_charset(int32_t charset)
{
    // Below 238 the set passes unchanged, 239 to 251 give 0, 252 to 254 give 238, and 238, 255 and
    // above and negative values (large once unsigned) give 1; for example 240 gives 0 and 256
    // gives 1. The five sets enumerate_faces passes on are all below 238, so they go through
    // unchanged.
    uint32_t c = static_cast<uint32_t>(charset);
    if (c < 238)
        return charset;
    if (c >= 239 && c <= 251)
        return 0;
    if (c >= 252 && c <= 254)
        return 238;
    return 1;
}

bool has_preferred_list(int32_t charset)
{
    return charset == RTF_CHARSET_ANSI || charset == RTF_CHARSET_GB2312 || charset == RTF_CHARSET_BIG5 || charset == RTF_CHARSET_SHIFTJIS ||
        charset == RTF_CHARSET_HANGUL;
}

// EnumFontFamiliesExA over the installed faces; the result of the last callback, 1 when no
// face was enumerated.
int32_t enumerate_faces(RtfFont *entry)
{
    // Only the five character sets with a preferred list can stop the enumeration; for the
    // others every callback answers 1, so listing their faces would change nothing.
    if (!has_preferred_list(entry->charset))
        return 1;
    int32_t charset = enumeration_charset(entry->charset);
    int32_t result = 1;
    // The callback fills entry->name and answers 0 on the first installed face that stands in the
    // set's preferred list with the entry's style, so the installed order, not the list's order,
    // decides between several listed faces.
    for (const std::string &name : velquin::platform::installed_font_faces(charset)) {
        // Zero-initialised, so the record carries only the name and set copied into it.
        RtfEnumeratedFont font{};
        copy_name(font.full_name, name.c_str());
        font.charset = charset;
        result = rtf_font_enum_proc(&font, nullptr, 0, entry);
        if (result == 0)
            break;
    }
    return result;
}

const char *fixed_face(int32_t charset)
{
    switch (charset) {
    case RTF_CHARSET_SHIFTJIS: return "MS PMincho";
    case RTF_CHARSET_HANGUL: return "DotumChe";
    case RTF_CHARSET_GB2312: return "AR PL Sungtil GB";
    case RTF_CHARSET_BIG5: return "AR PL Mingti2L Big5";
    // Every set without a face of its own, ANSI included, gets this one.
    default: return "UtoPia";
    }
}

void lookup_runs(RtfRun *runs, RtfFont **list, int32_t mode, bool copy_to_chars)
{
    for (RtfRun *run = runs; run; run = run->next) {
        // Fonts keep only the low byte of the size: a run of size 268 looks for size 12.
        uint8_t size = static_cast<uint8_t>(run->font_size);
        // Without RTF_MATCH_CHARSET the lookup gets no set and answers 0 at once, so the run's
        // index becomes 0 and no font is added; size and flags take part only when their mode bits
        // ask for them.
        run->font_index = rtf_font_lookup(list, run->font_name, (mode & RTF_MATCH_CHARSET) ? &run->charset : nullptr,
                                          (mode & RTF_MATCH_SIZE) ? &size : nullptr, (mode & RTF_MATCH_FLAGS) ? &run->flags : nullptr);
        if (!copy_to_chars)
            continue;
        // The lookup may have filled an empty run name; cell runs, and only they, hand that name
        // on to their characters.
        size_t length = strnlen(run->font_name, kNameSize - 1);
        for (RtfChar *character = run->chars; character; character = character->next)
            std::memcpy(character->font_name, run->font_name, length);
    }
}

} // namespace

extern "C" {

int32_t rtf_font_enum_proc(const RtfEnumeratedFont *font, const void *, uint32_t, RtfFont *entry)
{
    // 1 means go on, 0 stop; with no preferred list nothing can match.
    if (!font || !entry || !has_preferred_list(entry->charset))
        return 1;
    const RtfPreferredFace *faces = rtf_preferred_faces[rtf_preferred_list(entry->charset)];
    // A preferred list holds at most 10 faces and ends early at an empty name; a face matches only
    // if its name equals the enumerated one and its style equals the entry's serif and fixed-pitch
    // bits, so flags RTF_BOLD | RTF_SERIF compare 0x10.
    for (int i = 0; i < 10 && faces[i].name[0]; ++i) {
        if (std::strncmp(faces[i].name, font->full_name, kNameSize) == 0 &&
            faces[i].style == (entry->flags & (RTF_SERIF | RTF_FIXED_PITCH))) {
            copy_name(entry->name, font->full_name);
            return 0;
        }
    }
    return 1;
}

uint16_t rtf_font_lookup(RtfFont **list, char *name, const int32_t *charset, const uint8_t *size, const uint32_t *flags)
{
    // 0 is also the answer when allocation fails; name must be a writable 64-byte buffer, since it
    // is terminated and overwritten in place.
    if (!list || !charset || !name)
        return 0;
    name[kNameSize - 1] = '\0';
    uint16_t count = 0;
    RtfFont **link = list;
    RtfFont *matched = nullptr;
    // count is the 1-based position of the entry being looked at, so a match returns its table
    // index directly.
    for (; *link; link = &(*link)->next) {
        RtfFont *entry = *link;
        ++count;
        if (entry->charset != *charset)
            continue;
        // With an empty name, an entry of equal flags lends its name before size is checked; if
        // size then fails, the name stays and later entries are compared by it.
        if (name[0]) {
            if (std::strncmp(name, entry->name, kNameSize) != 0)
                continue;
        } else if (flags && *flags == entry->flags) {
            copy_name(name, entry->name);
        }
        if (size && *size != entry->size)
            continue;
        if (flags && *flags != entry->flags)
            continue;
        matched = entry;
        break;
    }
    // An entry that matched but has no name does not count: a new entry is appended instead.
    if (matched && matched->name[0]) {
        copy_name(name, matched->name);
        return count;
    }
    // link is already at the end unless a nameless match stopped the walk.
    while (*link)
        link = &(*link)->next;
    // The new entry's index is the list's length plus one: after two fonts it is 3.
    uint16_t before = 0;
    for (RtfFont *entry = *list; entry; entry = entry->next)
        ++before;
    RtfFont *entry = velquin::rtf::make<RtfFont>();
    if (!entry)
        return 0;
    entry->charset = *charset;
    entry->size = size ? *size : 12;
    entry->flags = flags ? *flags : 0;
    // A name from the caller is used as given; otherwise the installed faces are tried, and when
    // none stopped the enumeration or gave a name, the first face of the set's preferred list
    // serves.
    if (name[0]) {
        copy_name(entry->name, name);
    } else if (enumerate_faces(entry) != 0 || !entry->name[0]) {
        copy_name(entry->name, rtf_preferred_faces[rtf_preferred_list(entry->charset)][0].name);
    }
    *link = entry;
    // The caller's buffer gets the final name whichever way it was chosen.
    copy_name(name, entry->name);
    return static_cast<uint16_t>(before + 1);
}

void rtf_font_by_charset(RtfFont **list, RtfRun *first)
{
    if (!list)
        return;
    // One font per set, matched by set alone: the first entry of a set serves, whatever its name,
    // size or flags.
    for (RtfRun *run = first; run; run = run->next) {
        uint16_t index = 0;
        RtfFont *found = nullptr;
        RtfFont **link = list;
        for (; *link; link = &(*link)->next) {
            ++index;
            if ((*link)->charset == run->charset) {
                found = *link;
                break;
            }
        }
        if (!found) {
            found = velquin::rtf::make<RtfFont>();
            // When allocation fails the run keeps its index and names.
            if (!found)
                continue;
            found->charset = run->charset;
            found->size = 12;
            found->flags = run->flags;
            copy_name(found->name, fixed_face(run->charset));
            *link = found;
            // The new entry stands after the entries counted, so index is its 1-based position.
            ++index;
        }
        run->font_index = index;
        copy_name(run->font_name, found->name);
        for (RtfChar *character = run->chars; character; character = character->next)
            copy_name(character->font_name, run->font_name);
    }
}

void rtf_font_table_build(RtfPage *page, RtfFont **list, int32_t mode)
{
    if (!page || !list)
        return;
    // In page-description mode only this page is visited; otherwise this page and every one after
    // it.
    if (page->flags & RTF_PAGE_DESCRIPTION) {
        for (RtfElement *element = page->elements; element; element = element->next) {
            if (element->kind == RTF_TEXT_BLOCK)
                rtf_font_by_charset(list, element->runs);
            else if (element->kind == RTF_TABLE)
                for (RtfCell *cell = element->cells; cell; cell = cell->next)
                    rtf_font_by_charset(list, cell->runs);
        }
        return;
    }
    for (; page; page = page->next) {
        for (RtfElement *element = page->elements; element; element = element->next) {
            if (element->kind == RTF_TEXT_BLOCK)
                lookup_runs(element->runs, list, mode, false);
            else if (element->kind == RTF_TABLE)
                for (RtfCell *cell = element->cells; cell; cell = cell->next)
                    lookup_runs(cell->runs, list, mode, true);
        }
    }
}

} // extern "C"
