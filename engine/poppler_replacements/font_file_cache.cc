#include "engine/poppler_replacements/font_file_cache.h"

#include <GfxFont.h>
#include <XRef.h>

#include <mutex>
#include <optional>
#include <unordered_map>

#include "engine/poppler_replacements/redirection.h"

namespace velquin {

namespace {

thread_local FontFileCache *tCurrent = nullptr;
thread_local long tOriginalReads = 0, tOriginalKindChecks = 0;
// The font makeFont is making on this thread, for getFontType, which is not told.
thread_local Ref tFontBeingMade = Ref::INVALID();

// The number of each opened document, by the address of its cross-reference table, for the
// engine's documents; a host's document at an address replaces the entry with none.
struct OpenedDocuments {
    std::mutex mutex;
    unsigned long long last = 0;
    std::unordered_map<const XRef *, unsigned long long> numbers; // 0: a host's document
};

OpenedDocuments &openedDocuments()
{
    static OpenedDocuments opened;
    return opened;
}

unsigned long long engineDocumentNumber(const XRef *xref)
{
    OpenedDocuments &opened = openedDocuments();
    const std::lock_guard lock(opened.mutex);
    const auto it = opened.numbers.find(xref);
    return it == opened.numbers.end() ? 0 : it->second;
}

// Generations of real objects have at most five digits; poppler names a font that is not an
// object of its own with a generation above them.
constexpr int kMaxObjectGeneration = 99999;

// The key of object `id` in `xref`, or nothing when it cannot be placed (a host's document, a
// number outside the table, a made-up reference, an object changed in memory).
std::optional<FontFileCache::Key> keyOf(XRef *xref, Ref id)
{
    if (!xref || id.num < 0 || id.num >= xref->getNumObjects() || id.gen < 0 || id.gen > kMaxObjectGeneration)
        return std::nullopt;
    const unsigned long long document = engineDocumentNumber(xref);
    if (document == 0)
        return std::nullopt;
    const XRefEntry *entry = xref->getEntry(id.num, false);
    if (!entry || entry->type == xrefEntryNone || entry->getFlag(XRefEntry::Updated))
        return std::nullopt;
    return FontFileCache::Key{document, id.num, id.gen, static_cast<int>(entry->type), entry->gen, static_cast<long long>(entry->offset)};
}

std::optional<FontFileCache::Key> programKey(const GfxFont *font, XRef *xref)
{
    Ref id;
    if (!font->getEmbeddedFontID(&id))
        return std::nullopt;
    return keyOf(xref, id);
}

} // namespace

void noteDocumentOpened(const XRef *xref, bool engines)
{
    OpenedDocuments &opened = openedDocuments();
    const std::lock_guard lock(opened.mutex);
    opened.numbers[xref] = engines ? ++opened.last : 0;
}

bool FontFileCache::Key::operator==(const Key &other) const
{
    return document == other.document && num == other.num && gen == other.gen && entryType == other.entryType &&
        entryGen == other.entryGen && entryOffset == other.entryOffset;
}

size_t FontFileCache::KeyHash::operator()(const Key &key) const
{
    size_t h = std::hash<unsigned long long>()(key.document);
    for (const long long v : {static_cast<long long>(key.num), static_cast<long long>(key.gen), key.entryOffset})
        h = h * 1000003u ^ std::hash<long long>()(v);
    return h;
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
    const auto it = index_.find(key);
    if (it == index_.end())
        return nullptr;
    entries_.splice(entries_.begin(), entries_, it->second);
    return &entries_.front().bytes;
}

void FontFileCache::keep(const Key &key, const std::vector<unsigned char> &bytes)
{
    if (bytes.size() > budget_ || find(key))
        return;
    while (!entries_.empty() && bytes_ + bytes.size() > budget_) {
        bytes_ -= entries_.back().bytes.size();
        index_.erase(entries_.back().key);
        entries_.pop_back();
    }
    entries_.push_front({key, bytes});
    index_[key] = entries_.begin();
    bytes_ += bytes.size();
}

const FontFileCache::FontKind *FontFileCache::findKind(const Key &font) const
{
    const auto it = kinds_.find(font);
    return it == kinds_.end() ? nullptr : &it->second;
}

void FontFileCache::keepKind(const Key &font, const FontKind &kind)
{
    if (kinds_.size() < kMaxKinds)
        kinds_.emplace(font, kind);
}

long fontFileReadsForTesting()
{
    return tOriginalReads;
}

long fontKindChecksForTesting()
{
    return tOriginalKindChecks;
}

} // namespace velquin

// Replaces poppler's exported definition (see font_file_cache.h and redirection.h).
std::optional<std::vector<unsigned char>> GfxFont::readEmbFontFile(XRef *xref)
{
    using Original = std::optional<std::vector<unsigned char>> (*)(GfxFont *, XRef *);
    const auto original = velquin::popplerOriginalAs<Original>(velquin::Replaced::ReadEmbFontFile);
    if (!original)
        return std::nullopt;
    velquin::FontFileCache *cache = velquin::FontFileCache::current();
    if (cache) {
        if (const auto key = velquin::programKey(this, xref)) {
            if (const std::vector<unsigned char> *bytes = cache->find(*key))
                return *bytes;
        }
    }
    ++velquin::tOriginalReads;
    std::optional<std::vector<unsigned char>> bytes = original(this, xref);
    // Placed after the read: reading can load or rebuild the cross-reference table.
    if (cache && bytes) {
        if (const auto key = velquin::programKey(this, xref))
            cache->keep(*key, *bytes);
    }
    return bytes;
}

// Replaces poppler's exported definition: tells getFontType which font it looks at.
std::unique_ptr<GfxFont> GfxFont::makeFont(XRef *xref, const char *tagA, Ref idA, Dict *fontDict)
{
    using Original = std::unique_ptr<GfxFont> (*)(XRef *, const char *, Ref, Dict *);
    const auto original = velquin::popplerOriginalAs<Original>(velquin::Replaced::MakeFont);
    if (!original)
        return nullptr;
    const Ref outer = velquin::tFontBeingMade;
    velquin::tFontBeingMade = idA;
    struct Restore {
        Ref value;
        ~Restore() { velquin::tFontBeingMade = value; }
    } restore{outer};
    return original(xref, tagA, idA, fontDict);
}

// Replaces poppler's exported definition (see font_file_cache.h).
GfxFontType GfxFont::getFontType(XRef *xref, Dict *fontDict, Ref *embID)
{
    using Original = GfxFontType (*)(XRef *, Dict *, Ref *);
    const auto original = velquin::popplerOriginalAs<Original>(velquin::Replaced::GetFontType);
    if (!original) {
        *embID = Ref::INVALID();
        return fontUnknownType;
    }
    velquin::FontFileCache *cache = velquin::FontFileCache::current();
    const auto key = cache ? velquin::keyOf(xref, velquin::tFontBeingMade) : std::nullopt;
    if (key) {
        if (const velquin::FontFileCache::FontKind *kind = cache->findKind(*key)) {
            *embID = kind->program;
            return kind->type;
        }
    }
    ++velquin::tOriginalKindChecks;
    const GfxFontType type = original(xref, fontDict, embID);
    if (key)
        cache->keepKind(*key, {type, *embID});
    return type;
}
