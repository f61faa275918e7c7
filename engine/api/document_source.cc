#include "engine/api/document_source.h"

#include <PDFDoc.h>
#include <goo/GooString.h>

namespace velquin {

std::function<void()> noteRepair(const std::shared_ptr<std::atomic<bool>> &repaired)
{
    return [repaired] { repaired->store(true); };
}

DocumentSource::DocumentSource(const std::string &path) : file_(path) { }

DocumentSource::~DocumentSource()
{
    spare_.clear(); // the copies read through the descriptor
}

void DocumentSource::confirm(const std::string &path)
{
    if (!file_.named_by(path))
        file_.close();
}

WatchedDocument DocumentSource::take(const DocumentKey &key, int pages)
{
    // Also a kept copy: it reads lazily from a file that must not have changed.
    if (file_.descriptor() < 0 || file_.written())
        return {};
    {
        const std::lock_guard lock(mutex_);
        if (!spare_.empty()) {
            WatchedDocument copy = std::move(spare_.back());
            spare_.pop_back();
            return copy;
        }
    }
    // The descriptor's own entry reaches the opened file whatever its name names now.
    const std::string self = "/proc/self/fd/" + std::to_string(file_.descriptor());
    WatchedDocument copy{nullptr, std::make_shared<std::atomic<bool>>(false)};
    const KeyForOpening sameKey(&key);
    copy.doc = std::make_unique<PDFDoc>(std::make_unique<GooString>(self), std::nullopt, std::nullopt, nullptr, noteRepair(copy.repaired));
    if (!copy.doc->isOk() || copy.doc->getNumPages() != pages || *copy.repaired)
        return {};
    return copy;
}

void DocumentSource::give(WatchedDocument copy)
{
    if (!copy.doc || *copy.repaired)
        return;
    const std::lock_guard lock(mutex_);
    spare_.push_back(std::move(copy));
}

} // namespace velquin
