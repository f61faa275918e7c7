#include "engine/api/document_source.h"

#include <PDFDoc.h>
#include <goo/GooString.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velquin {

namespace {

bool sameTime(const timespec &a, const timespec &b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

} // namespace

std::function<void()> noteRepair(const std::shared_ptr<std::atomic<bool>> &repaired)
{
    return [repaired] { repaired->store(true); };
}

DocumentSource::DocumentSource(const std::string &path) : fd_(open(path.c_str(), O_RDONLY | O_CLOEXEC))
{
    struct stat st;
    if (fd_ < 0 || fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
        if (fd_ >= 0)
            close(fd_);
        fd_ = -1;
        return;
    }
    device_ = st.st_dev;
    inode_ = st.st_ino;
    size_ = st.st_size;
    modified_ = st.st_mtim;
    changed_ = st.st_ctim;
}

DocumentSource::~DocumentSource()
{
    spare_.clear();
    if (fd_ >= 0)
        close(fd_);
}

void DocumentSource::confirm(const std::string &path)
{
    struct stat st;
    if (fd_ >= 0 && (stat(path.c_str(), &st) != 0 || st.st_dev != device_ || st.st_ino != inode_)) {
        close(fd_);
        fd_ = -1;
    }
}

bool DocumentSource::unchanged() const
{
    struct stat st;
    return fd_ >= 0 && fstat(fd_, &st) == 0 && st.st_size == size_ && sameTime(st.st_mtim, modified_) && sameTime(st.st_ctim, changed_);
}

WatchedDocument DocumentSource::take(const DocumentKey &key, int pages)
{
    // Also a kept copy: it reads lazily from a file that must not have changed.
    if (!unchanged())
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
    const std::string self = "/proc/self/fd/" + std::to_string(fd_);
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
