// Embedded font programs read once per document and thread, not once per page.
//
// poppler makes every font of a page's resources again for each page it interprets, and making
// a font decodes the start of its embedded program to tell its kind (GfxFont::getFontType) and,
// for a simple font, the whole program to learn its built-in encoding (readEmbFontFile). On
// text, most of a page's time can go there. The engine defines these again, and makeFont to
// know which font is being made (redirection.h): while a FontFileCache lives on the
// calling thread, what poppler's originals found for the engine's own documents is kept,
// keyed by the document (a number given at its opening, never reused), the object (the font
// program, or the font) and where that object lies in the file, and a later call for the same
// object gets the same answer. On a thread with no cache, for a host's document, for a font
// that is not an object of its own, and for a read that fails, the originals run as if the
// engine were not there.
//
// Every export keeps one on its thread (exportGuard) and every page worker one of its own, so
// a cache never outlives the documents it has seen and is never shared between threads.
//
//   { const FontFileCache fonts; doc->displayPage(...); doc->displayPage(...); }
#ifndef VELQUIN_ENGINE_POPPLER_REPLACEMENTS_FONT_FILE_CACHE_H
#define VELQUIN_ENGINE_POPPLER_REPLACEMENTS_FONT_FILE_CACHE_H

#include <GfxFont.h>

#include <cstddef>
#include <list>
#include <unordered_map>
#include <vector>

class XRef;

namespace velquin {

class FontFileCache {
public:
    // Where a font program's object lies: the document it was read from, its number and
    // generation, and its cross-reference entry (type and offset, or object stream and index).
    struct Key {
        unsigned long long document;
        int num, gen;
        int entryType, entryGen;
        long long entryOffset;
        bool operator==(const Key &other) const;
    };
    struct KeyHash {
        size_t operator()(const Key &key) const;
    };

    // Up to `budget` bytes of programs are kept; beyond it the least recently read go first.
    static constexpr size_t kDefaultBudget = size_t(16) << 20;
    // The kinds of up to this many fonts are kept; later fonts are checked each time.
    static constexpr size_t kMaxKinds = 65536;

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

    // A font's kind and embedded program as getFontType found them.
    struct FontKind {
        GfxFontType type;
        Ref program;
    };
    const FontKind *findKind(const Key &font) const;
    void keepKind(const Key &font, const FontKind &kind);

private:
    struct Entry {
        Key key;
        std::vector<unsigned char> bytes;
    };

    FontFileCache *previous_;
    size_t budget_;
    size_t bytes_ = 0;
    std::list<Entry> entries_; // most recently read first
    std::unordered_map<Key, std::list<Entry>::iterator, KeyHash> index_;
    std::unordered_map<Key, FontKind, KeyHash> kinds_;
};

// Gives the document whose cross-reference table is `xref` a number of its own, and says
// whether it is one of the engine's (only those are cached). Poppler's opening of every
// document calls it, so a table at the address of one deleted earlier is a new document.
void noteDocumentOpened(const XRef *xref, bool engines);

// How many times poppler's own readEmbFontFile and getFontType ran on this thread; for tests.
long fontFileReadsForTesting();
long fontKindChecksForTesting();

} // namespace velquin

#endif
