// Embedded font programs read once per document and thread, not once per page.
//
// poppler makes every font of a page's resources again for each page it interprets, and making
// a simple font reads its embedded program (GfxFont::readEmbFontFile: fetch the FontFile stream
// and decode it whole) to learn its built-in encoding. On text, most of a page's time can go
// there. The engine defines readEmbFontFile again (poppler_replacements.h): while a
// FontFileCache lives on the calling thread, the bytes poppler's original read are kept, keyed
// by the document's cross-reference table, the object and where that object lies in the file,
// and a later read of the same object gets the same bytes. On a thread with no cache, and for
// a read that fails, the original runs as if the engine were not there.
//
// Every export keeps one on its thread (exportGuard) and every page worker one of its own, so
// a cache never outlives the documents it has seen and is never shared between threads.
//
//   { const FontFileCache fonts; doc->displayPage(...); doc->displayPage(...); }
#ifndef VELQUIN_ENGINE_SETTINGS_FONT_FILE_CACHE_H
#define VELQUIN_ENGINE_SETTINGS_FONT_FILE_CACHE_H

#include <cstddef>
#include <list>
#include <vector>

class XRef;

namespace velquin {

class FontFileCache {
public:
    // Where a font program's object lies: the table it was read through, its number and
    // generation, and its cross-reference entry (type and offset, or object stream and index).
    struct Key {
        const XRef *xref;
        int num, gen;
        int entryType, entryGen;
        long long entryOffset;
        bool operator==(const Key &other) const;
    };

    // Up to `budget` bytes of programs are kept; beyond it the least recently read go first.
    static constexpr size_t kDefaultBudget = size_t(16) << 20;

    explicit FontFileCache(size_t budget = kDefaultBudget);
    ~FontFileCache();
    FontFileCache(const FontFileCache &) = delete;
    FontFileCache &operator=(const FontFileCache &) = delete;

    // The innermost cache that lives on this thread, or null.
    static FontFileCache *current();

    // The bytes kept for `key`, now the most recently read; null when none are.
    const std::vector<unsigned char> *find(const Key &key);
    // Keeps a copy of `bytes` for `key`, unless they alone pass the budget.
    void keep(const Key &key, const std::vector<unsigned char> &bytes);

    size_t bytesKept() const { return bytes_; }
    size_t entries() const { return entries_.size(); }

private:
    struct Entry {
        Key key;
        std::vector<unsigned char> bytes;
    };

    FontFileCache *previous_;
    size_t budget_;
    size_t bytes_ = 0;
    std::list<Entry> entries_; // most recently read first; a document has few font programs
};

// How many times poppler's own readEmbFontFile ran on this thread; for tests.
long fontFileReadsForTesting();

} // namespace velquin

#endif
