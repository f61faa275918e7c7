#include "engine/api/page_pipeline.h"

#include <GfxState.h>
#include <PDFDoc.h>
#include <Page.h>

#include <time.h>

#include <cstdlib>
#include <new>
#include <system_error>

#include "engine/api/document_handle.h"
#include "engine/api/memory_limit.h"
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

DocumentCopier::DocumentCopier(PDFDoc *doc) : source_(documentSource(doc)), key_(documentKey(doc)), pages_(doc->getNumPages()) { }

DocumentCopier::~DocumentCopier() = default;

bool DocumentCopier::callerRepaired() const
{
    return !source_ || *source_->repaired();
}

WatchedDocument DocumentCopier::open() const
{
    return callerRepaired() ? WatchedDocument{} : source_->take(key_, pages_);
}

void DocumentCopier::keep(WatchedDocument copy) const
{
    if (source_)
        source_->give(std::move(copy));
}

std::chrono::nanoseconds threadTime()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
}

bool stopRequested(void *stopFlag)
{
    return static_cast<const StopFlag *>(stopFlag)->load(std::memory_order_relaxed);
}

PageScheduler::PageScheduler(PDFDoc *doc, int jobs, int threads, MakeRunner makeRunner, MemoryBudget budget, int lastPage)
    : jobs_(jobs < 0 ? 0 : jobs), window_(threads < 1 ? 2 : 2 * threads), lastPage_(lastPage), doc_(doc),
      makeRunner_(std::move(makeRunner)), budget_(std::move(budget)), copier_(doc), done_(static_cast<size_t>(jobs_), JobState::Pending),
      hereFrom_(jobs_), costs_(static_cast<size_t>(jobs_), 0), spent_(static_cast<size_t>(jobs_)), wantedThreads_(threads)
{
    if (workersPayFrom().count() == 0)
        startWorkers();
}

std::atomic<long long> &PageScheduler::payFromNs()
{
    static std::atomic<long long> ns{1000000};
    return ns;
}

std::chrono::nanoseconds PageScheduler::workersPayFrom()
{
    return std::chrono::nanoseconds(payFromNs().load());
}

void PageScheduler::setWorkersPayFrom(std::chrono::nanoseconds time)
{
    payFromNs() = time.count();
}

void PageScheduler::startWorkers()
{
    started_ = true;
    int count = wantedThreads_ < jobs_ ? wantedThreads_ : jobs_;
    if (count < 2 || copier_.callerRepaired())
        return; // one thread is the caller's own
    count = workersThatFit(count);
    if (count < 1)
        return;
    // poppler makes its process-wide colour profiles in the first page state it builds, without
    // a lock: build one here, before any worker can race another for them.
    {
        const PDFRectangle box(0, 0, 1, 1);
        const GfxState state(72, 72, &box, 0, false);
    }
    threads_.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        try {
            threads_.emplace_back([this] { work(); });
        } catch (const std::system_error &) {
            break; // fewer workers, or none: the caller does the rest
        }
    }
}

int PageScheduler::workersThatFit(int wanted)
{
    const long long left = mappableMemoryLeft();
    if (left < 0)
        return wanted; // no limit that a mapping can fail on
    int job = 0;
    {
        const std::lock_guard lock(mutex_); // no worker runs yet
        job = next_ < jobs_ ? next_ : jobs_ - 1;
    }
    // With the caller's document, on its thread: a job like the next one.
    const auto estimate = [this, job](const MemoryBudget::Cost &cost) -> long long {
        try {
            return cost ? cost(doc_, job) : 0;
        } catch (...) {
            return 0;
        }
    };
    const long long page = estimate(budget_.cost), caller = budget_.callerCost ? estimate(budget_.callerCost) : page;
    // A worker pays only with room for a page of its own; the pages share what the threads
    // leave.
    const long long thread = threadMemory(), spare = left - caller;
    const long long fit = spare <= 0 ? 0 : spare / (thread + page);
    const int count = fit < wanted ? static_cast<int>(fit) : wanted;
    const long long rest = spare - count * thread;
    if (budget_.bytes > rest)
        budget_.bytes = rest > 0 ? rest : 0;
    return count;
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
    WatchedDocument copy;
    Runner runner;
    try {
        copy = copier_.open();
        if (copy.doc && walkPages(copy))
            runner = makeRunner_(copy.doc.get(), stop_);
    } catch (...) {
        runner = nullptr;
    }
    std::unique_lock lock(mutex_);
    while (runner) {
        changed_.wait(lock, [this] { return stop_ || next_ >= hereFrom_ || next_ < released_ + window_; });
        if (stop_ || next_ >= hereFrom_)
            break;
        const int job = next_++;
        if (budget_.cost) {
            lock.unlock();
            long long cost = 0;
            try {
                cost = budget_.cost(copy.doc.get(), job);
            } catch (...) {
                cost = 0; // the job itself will fail the same way
            }
            lock.lock();
            changed_.wait(lock, [&] { return stop_ || job <= released_ || bytesInFlight_ + cost <= budget_.bytes; });
            if (stop_ || retired_)
                break; // the caller runs the job
            costs_[static_cast<size_t>(job)] = cost;
            bytesInFlight_ += cost;
        }
        lock.unlock();
        JobState state = JobState::Finished;
        bool outOfMemory = false;
        const std::chrono::nanoseconds start = threadTime();
        try {
            runner(job);
        } catch (const std::bad_alloc &) {
            state = JobState::Failed;
            outOfMemory = true;
        } catch (...) {
            state = JobState::Failed;
        }
        const std::chrono::nanoseconds spent = threadTime() - start;
        lock.lock();
        done_[static_cast<size_t>(job)] = state;
        spent_[static_cast<size_t>(job)] = spent;
        if (*copy.repaired) {
            runHereFrom(job);
            break;
        }
        changed_.notify_all();
        if (outOfMemory)
            break; // one thread fewer: its device goes, and the caller runs the job again
    }
    lock.unlock();
    // The device goes on this thread, before the pipeline's results do; the copy is kept for
    // the next export unless it was repaired.
    runner = nullptr;
    copier_.keep(std::move(copy));
}

bool PageScheduler::walkPages(const WatchedDocument &copy)
{
    // Steps short beside a call's pages, long beside the lock: about a millisecond each.
    constexpr int kStep = 256;
    for (int page = 1; page <= lastPage_; page += kStep) {
        {
            const std::lock_guard lock(mutex_);
            if (stop_ || next_ >= hereFrom_)
                break; // the caller has taken or started every job
        }
        copy.doc->getPage(page + kStep - 1 < lastPage_ ? page + kStep - 1 : lastPage_);
    }
    return !*copy.repaired;
}

void PageScheduler::runHereFrom(int job)
{
    if (job < hereFrom_)
        hereFrom_ = job;
    changed_.notify_all();
}

bool PageScheduler::await(int job)
{
    if (job < 0 || job >= jobs_)
        return false;
    const auto start = std::chrono::steady_clock::now();
    std::unique_lock lock(mutex_);
    if (job >= next_) {
        next_ = job + 1; // no worker has started it: the caller runs it rather than wait
        return false;
    }
    const JobState &state = done_[static_cast<size_t>(job)];
    // Workers that stopped paying are not waited for: the caller runs the jobs they have not
    // finished (what they make of them is never taken).
    changed_.wait(lock, [&] { return job >= hereFrom_ || state != JobState::Pending || retired_; });
    // From hereFrom_ on, what a worker made may read otherwise than the caller's document.
    if (job >= hereFrom_ || state != JobState::Finished)
        return false;
    judgeWorkers(job, std::chrono::steady_clock::now() - start);
    return true;
}

void PageScheduler::judgeWorkers(int job, std::chrono::nanoseconds waited)
{
    if (!judged_)
        return;
    const double spent = static_cast<double>(spent_[static_cast<size_t>(job)].count()) * slowedBy_;
    saved_ += spent - static_cast<double>(waited.count());
    handedOver_ += 1;
    spentOnThose_ += spent;
    if (saved_ < -kLostJobs * spentOnThose_ / handedOver_) {
        judged_ = false;
        retired_ = true;
        runHereFrom(next_);
    }
}

void PageScheduler::ranHere(int job, std::chrono::nanoseconds time, std::chrono::nanoseconds wall)
{
    if (copier_.callerRepaired()) {
        const std::lock_guard lock(mutex_);
        runHereFrom(job + 1);
        return;
    }
    // Jobs are timed until the call's first few tell: the first one also pays for what the
    // call sets up (fonts, the page tree) and is not counted.
    if (!timesJobs())
        return;
    if (timedJobs_++ == 0)
        return;
    timeHere_ += time;
    wallHere_ += wall;
    slowest_ = time > slowest_ ? time : slowest_;
    // One slow job says little of the others: the slowest is left out, and the first timed job
    // alone starts the workers only when far beyond the threshold.
    const std::chrono::nanoseconds payFrom = workersPayFrom();
    const int timed = timedJobs_ - 1;
    if (timed == 1 ? time >= kOneJobBeyond * payFrom : timeHere_ - slowest_ >= payFrom * (timed - 1)) {
        judged_ = true;
        const auto wallTime = static_cast<double>(wallHere_.count()), cpuTime = static_cast<double>(timeHere_.count());
        slowedBy_ = wallTime > cpuTime ? wallTime / cpuTime : 1.0;
        startWorkers();
    }
}

bool PageScheduler::endWorkers(int job)
{
    started_ = true; // and none start later
    if (threads_.empty())
        return false;
    {
        const std::lock_guard lock(mutex_);
        runHereFrom(job);
        stop_ = true;
    }
    changed_.notify_all();
    for (std::thread &t : threads_)
        t.join();
    threads_.clear();
    return true;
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
