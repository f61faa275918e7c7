/*
 * Caches the bytes of embedded font programs so that a font read more than once comes from the
 * file once. Each FontFileCache becomes its thread's current cache when built and restores the
 * previous one when destroyed, so caches nest and must be destroyed in reverse order. The replaced
 * GfxFont::readEmbFontFile asks the current cache first and stores what poppler's original
 * returns, in a most-recently-used list kept within a byte budget.
 */
#include "engine/settings/font_file_cache.h"

#include <GfxFont.h>
#include <XRef.h>

#include <optional>

#include "engine/settings/poppler_replacements.h"

namespace velquin {

namespace {

// Per thread, so a read finds only the cache that its own thread made current.
thread_local FontFileCache *tCurrent = nullptr;
thread_local long tOriginalReads = 0;

// The key of a font's program in `xref`, or nothing when its object cannot be placed (no
// program, a number outside the table, an object changed in memory).
std::optional<FontFileCache::Key> keyOf(const GfxFont *font, XRef *xref)
{
    Ref id;
    if (!xref || !font->getEmbeddedFontID(&id) || id.num < 0 || id.num >= xref->getNumObjects())
        return std::nullopt;
    const XRefEntry *entry = xref->getEntry(id.num, false);
    if (!entry || entry->type == xrefEntryNone || entry->getFlag(XRefEntry::Updated))
        return std::nullopt;
    // The entry's type, generation and offset belong to the key, so that a table reloaded or
    // rebuilt at another offset never matches old bytes.
    return FontFileCache::Key{xref, id.num, id.gen, static_cast<int>(entry->type), entry->gen, static_cast<long long>(entry->offset)};
}

} // namespace

bool FontFileCache::Key::operator==(const Key &other) const
{
    return xref == other.xref && num == other.num && gen == other.gen && entryType == other.entryType && entryGen == other.entryGen &&
        entryOffset == other.entryOffset;
}

FontFileCache::FontFileCache(size_t budget) : previous_(tCurrent), budget_(budget)
{
    tCurrent = this;
}

FontFileCache::~FontFileCache()
{
    tCurrent = previous_;
}

FontFileCache *FontFileCache::current()
{
    return tCurrent;
}

const std::vector<unsigned char> *FontFileCache::find(const Key &key)
{
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (it->key == key) {
            // A hit moves to the front, so the back holds the least recently used entry, the first
            // to be evicted.
            entries_.splice(entries_.begin(), entries_, it);
            return &entries_.front().bytes;
        }
    }
    return nullptr;
}

void FontFileCache::keep(const Key &key, const std::vector<unsigned char> &bytes)
{
    // A program larger than the whole budget is never kept, so the eviction loop always ends with
    // room; a duplicate key only moves to the front.
    if (bytes.size() > budget_ || find(key))
        return;
    while (!entries_.empty() && bytes_ + bytes.size() > budget_) {
        bytes_ -= entries_.back().bytes.size();
        entries_.pop_back();
    }
    entries_.push_front({key, bytes});
    bytes_ += bytes.size();
}

long fontFileReadsForTesting()
{
    return tOriginalReads;
}

} // namespace velquin

// Replaces poppler's exported definition (see font_file_cache.h and poppler_replacements.h).
std::optional<std::vector<unsigned char>> GfxFont::readEmbFontFile(XRef *xref)
{
    using Original = std::optional<std::vector<unsigned char>> (*)(GfxFont *, XRef *);
    const auto original = velquin::popplerOriginalAs<Original>(velquin::Replaced::ReadEmbFontFile);
    if (!original)
        return std::nullopt;
    velquin::FontFileCache *cache = velquin::FontFileCache::current();
    if (cache) {
        if (const auto key = velquin::keyOf(this, xref)) {
            if (const std::vector<unsigned char> *bytes = cache->find(*key))
                return *bytes;
        }
    }
    ++velquin::tOriginalReads;
    std::optional<std::vector<unsigned char>> bytes = original(this, xref);
    // Placed after the read: reading can load or rebuild the cross-reference table.
    if (cache && bytes) {
        if (const auto key = velquin::keyOf(this, xref))
            cache->keep(*key, *bytes);
    }
    return bytes;
}
