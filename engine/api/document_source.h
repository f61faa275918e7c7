// What the page workers of an export need to read an open document on threads of their own:
// the very file the document was opened from, held open by a descriptor (a name may meanwhile
// name another file, or the file may have been written over), and whether poppler has rebuilt
// the document's cross-reference table while reading it (a fresh copy of a damaged file reads
// other objects than a repaired document until it is repaired the same way). The copies the
// workers made are kept for the next export of the same document, which then does not walk
// the page tree again; they go with the document.
#ifndef VELQUIN_ENGINE_API_DOCUMENT_SOURCE_H
#define VELQUIN_ENGINE_API_DOCUMENT_SOURCE_H

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/file_watch.h"
#include "pubsec/encryption_copy.h"

class PDFDoc;

namespace velquin {

// A document opened with a flag that poppler sets when it rebuilds the cross-reference table.
struct WatchedDocument {
    std::unique_ptr<PDFDoc> doc;
    std::shared_ptr<std::atomic<bool>> repaired;
};

// poppler's xrefReconstructedCallback for a document watched through `repaired`.
std::function<void()> noteRepair(const std::shared_ptr<std::atomic<bool>> &repaired);

class DocumentSource {
public:
    // Holds `path` open; call just before the document is opened from the same name, and
    // confirm() just after.
    explicit DocumentSource(const std::string &path);
    ~DocumentSource();
    DocumentSource(const DocumentSource &) = delete;
    DocumentSource &operator=(const DocumentSource &) = delete;

    // Keeps the descriptor only when `path` still names the file it reads: else the document
    // poppler opened may be another file, and no copy is made.
    void confirm(const std::string &path);

    // Whether the file was written over in place since the document was opened: pages read
    // after that may come out empty or cut short. False when it cannot be told (the name
    // named another file by the time the document was opened).
    bool writtenOver() const { return file_.written(); }

    // Set by poppler (through noteRepair) when the caller's document was repaired.
    const std::shared_ptr<std::atomic<bool>> &repaired() const { return repaired_; }

    // A copy of the caller's document for another thread: a kept one, or a new one of the
    // same file, decrypted with `key`, with `pages` pages; empty when the file is not the one
    // opened any more (replaced in place) or the copy does not open alike. Any thread.
    WatchedDocument take(const DocumentKey &key, int pages);
    // Keeps a copy that was not repaired for a later export.
    void give(WatchedDocument copy);

private:
    platform::FileWatch file_;
    std::shared_ptr<std::atomic<bool>> repaired_ = std::make_shared<std::atomic<bool>>(false);
    std::mutex mutex_;
    std::vector<WatchedDocument> spare_;
};

} // namespace velquin

#endif
