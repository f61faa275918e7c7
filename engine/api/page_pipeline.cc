#include "engine/api/page_pipeline.h"

#include <GfxState.h>
#include <PDFDoc.h>
#include <Page.h>
#include <goo/GooString.h>

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <system_error>

#include "engine/poppler_replacements/font_file_cache.h"
#include "pubsec/encryption_copy.h"

namespace velquin {

int exportWorkerCount()
{
    if (const char *value = std::getenv("VELQUIN_WORKERS")) {
        char *end = nullptr;
        const long n = std::strtol(value, &end, 10);
        if (end != value && *end == '\0' && n >= 1)
            return n > kMaxExportWorkers ? kMaxExportWorkers : static_cast<int>(n);
    }
    const unsigned cores = std::thread::hardware_concurrency();
    if (cores < 1)
        return 1;
    return cores > static_cast<unsigned>(kMaxExportWorkers) ? kMaxExportWorkers : static_cast<int>(cores);
}

long long workerMemoryBudget(long long floor)
{
    const long pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGESIZE);
    const long long quarter = pages > 0 && pageSize > 0 ? static_cast<long long>(pages) / 4 * pageSize : 0;
    return quarter > floor ? quarter : floor;
}

struct DocumentCopier::State {
    std::string fileName;
    DocumentKey key;
    int pages = 0;
};

DocumentCopier::DocumentCopier(PDFDoc *doc) : state_(std::make_unique<State>())
{
    if (const GooString *name = doc->getFileName())
        state_->fileName = name->toStr();
    state_->key = documentKey(doc);
    state_->pages = doc->getNumPages();
}

DocumentCopier::~DocumentCopier() = default;

std::unique_ptr<PDFDoc> DocumentCopier::open() const
{
    if (state_->fileName.empty())
        return nullptr;
    const KeyForOpening sameKey(&state_->key);
    auto copy = std::make_unique<PDFDoc>(std::make_unique<GooString>(state_->fileName));
    // A file replaced since the caller opened it is not the caller's document.
    if (!copy->isOk() || copy->getNumPages() != state_->pages)
        return nullptr;
    return copy;
}

bool stopRequested(void *stopFlag)
{
    return static_cast<const StopFlag *>(stopFlag)->load(std::memory_order_relaxed);
}

namespace {
constexpr char kPending = 0, kFinished = 1, kFailed = 2;
} // namespace

PageScheduler::PageScheduler(PDFDoc *doc, int jobs, int threads, MakeRunner makeRunner, MemoryBudget budget)
    : jobs_(jobs < 0 ? 0 : jobs), window_(threads < 1 ? 2 : 2 * threads), makeRunner_(std::move(makeRunner)), budget_(std::move(budget)),
      copier_(doc), done_(static_cast<size_t>(jobs_), kPending), costs_(static_cast<size_t>(jobs_), 0)
{
    const int count = threads < jobs_ ? threads : jobs_;
    if (count < 2)
        return; // one thread is the caller's own
    // poppler makes its process-wide colour profiles in the first page state it builds, without
    // a lock: build one here, before any worker can race another for them.
    {
        const PDFRectangle box(0, 0, 1, 1);
        const GfxState state(72, 72, &box, 0, false);
    }
    threads_.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        try {
            {
                const std::lock_guard lock(mutex_);
                ++working_;
            }
            threads_.emplace_back([this] { work(); });
        } catch (const std::system_error &) {
            const std::lock_guard lock(mutex_);
            --working_;
            break; // fewer workers, or none: the caller does the rest
        }
    }
}

PageScheduler::~PageScheduler()
{
    {
        const std::lock_guard lock(mutex_);
        stop_ = true;
    }
    changed_.notify_all();
    for (std::thread &t : threads_)
        t.join();
}

void PageScheduler::work()
{
    const FontFileCache fonts; // this worker's, as the caller's thread has its own
    std::unique_ptr<PDFDoc> copy;
    Runner runner;
    try {
        copy = copier_.open();
        if (copy)
            runner = makeRunner_(copy.get(), stop_);
    } catch (...) {
        runner = nullptr;
    }
    std::unique_lock lock(mutex_);
    while (runner) {
        changed_.wait(lock, [this] { return stop_ || next_ >= jobs_ || next_ < released_ + window_; });
        if (stop_ || next_ >= jobs_)
            break;
        const int job = next_++;
        if (budget_.cost) {
            lock.unlock();
            long long cost = 0;
            try {
                cost = budget_.cost(copy.get(), job);
            } catch (...) {
                cost = 0; // the job itself will fail the same way
            }
            lock.lock();
            changed_.wait(lock, [&] { return stop_ || job <= released_ || bytesInFlight_ + cost <= budget_.bytes; });
            if (stop_)
                break;
            costs_[static_cast<size_t>(job)] = cost;
            bytesInFlight_ += cost;
        }
        lock.unlock();
        char state = kFinished;
        try {
            runner(job);
        } catch (...) {
            state = kFailed;
        }
        lock.lock();
        done_[static_cast<size_t>(job)] = state;
        changed_.notify_all();
    }
    --working_;
    changed_.notify_all();
    lock.unlock();
    // The device and the copy go on this thread, before the pipeline's results do.
    runner = nullptr;
    copy.reset();
}

bool PageScheduler::await(int job)
{
    if (job < 0 || job >= jobs_)
        return false;
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return done_[static_cast<size_t>(job)] != kPending || (job >= next_ && working_ == 0); });
    if (done_[static_cast<size_t>(job)] == kPending)
        next_ = job + 1 > next_ ? job + 1 : next_; // no worker left: the caller takes it
    return done_[static_cast<size_t>(job)] == kFinished;
}

void PageScheduler::release(int job)
{
    {
        const std::lock_guard lock(mutex_);
        for (const int end = job < jobs_ ? job + 1 : jobs_; released_ < end; ++released_)
            bytesInFlight_ -= costs_[static_cast<size_t>(released_)];
    }
    changed_.notify_all();
}

} // namespace velquin
