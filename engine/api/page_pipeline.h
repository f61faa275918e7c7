// Pages of an export prepared ahead on worker threads, each worker with its own copy of the
// document and its own device, while the caller's thread takes the results in page order and
// does everything that must happen in order (progress, messages, counting, writing).
//
//   PagePipeline<Bytes> pipeline(doc, jobs, threads, [&](PDFDoc *copy, const StopFlag &stop) {
//       return [device = ..., copy](int job) { ...; return bytes; };
//   });
//   for (int job = 0; job < jobs; ++job) { if (!progress()) break; write(pipeline.take(job)); }
//
// Jobs are numbered 0..jobs-1 and started in that order; at most two per worker are in flight
// (started and not yet taken), which bounds memory whatever the page count, and a memory
// budget can bound the bytes they hold when pages are large. Leaving the loop
// early (a stop) discards what was prepared ahead: the destructor stops the workers and waits
// for them. A job whose worker could not be made, or that threw, runs again on the caller's
// thread against the caller's document when it is taken.
#ifndef VELQUIN_ENGINE_API_PAGE_PIPELINE_H
#define VELQUIN_ENGINE_API_PAGE_PIPELINE_H

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

class PDFDoc;

namespace velquin {

// Threads an export prepares pages on: VELQUIN_WORKERS when it holds a whole number from 1
// (up to kMaxExportWorkers), else the number of cores. 1 means no worker threads at all.
int exportWorkerCount();
constexpr int kMaxExportWorkers = 64;

// What the pages in flight on the workers may hold at once: a quarter of the machine's memory,
// and never less than `floor` (what one page may take).
long long workerMemoryBudget(long long floor);

// A second PDFDoc of the same file that decrypts as `doc` does, for another thread; null when
// the document has no file name or the file no longer opens. Call on the thread that owns doc
// (it reads doc's key); the copy may then be used on any one thread.
class DocumentCopier {
public:
    explicit DocumentCopier(PDFDoc *doc);
    ~DocumentCopier();
    std::unique_ptr<PDFDoc> open() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

// Set when the pipeline is being torn down; a worker may pass it to poppler's abort check.
using StopFlag = std::atomic<bool>;
// poppler's abortCheckCbk for displayPage, with a StopFlag as its data.
bool stopRequested(void *stopFlag);

// What jobs may hold at once. `cost` tells what one job will hold while in flight (a page's
// raster), worked out on the worker's thread with its own document before the job starts; a job
// that would take the sum of the jobs in flight past `bytes` waits, except the one the caller
// takes next, which always starts (so a job larger than the budget runs alone). Without a cost
// function there is no limit but the two jobs a worker.
struct MemoryBudget {
    long long bytes = 0;
    std::function<long long(PDFDoc *doc, int job)> cost;
};

// The scheduling of PagePipeline, without the result type.
class PageScheduler {
public:
    using Runner = std::function<void(int job)>;
    using MakeRunner = std::function<Runner(PDFDoc *copy, const StopFlag &stop)>;

    PageScheduler(PDFDoc *doc, int jobs, int threads, MakeRunner makeRunner, MemoryBudget budget = {});
    ~PageScheduler();
    PageScheduler(const PageScheduler &) = delete;
    PageScheduler &operator=(const PageScheduler &) = delete;

    // Waits until a worker finished `job`; false when none will (the caller runs it).
    bool await(int job);
    // The caller is done with `job` and every earlier one: its slot may take a later job.
    void release(int job);

private:
    void work();

    const int jobs_, window_;
    const MakeRunner makeRunner_;
    const MemoryBudget budget_;
    DocumentCopier copier_;
    StopFlag stop_{false};
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<char> done_; // per job: 0 pending, 1 finished, 2 failed
    int next_ = 0; // next job a worker starts
    int released_ = 0; // jobs below it are taken
    int working_ = 0; // workers that can still start jobs
    std::vector<long long> costs_; // per job started by a worker: what it holds until taken
    long long bytesInFlight_ = 0;
    std::vector<std::thread> threads_;
};

template<typename Result>
class PagePipeline {
public:
    using Work = std::function<Result(int job)>;
    // Makes one worker's job function on its own thread, for the document it is given (a copy,
    // or on the caller's thread the caller's document). `stop` is never set for the caller's.
    using MakeWork = std::function<Work(PDFDoc *doc, const StopFlag &stop)>;

    PagePipeline(PDFDoc *doc, int jobs, int threads, MakeWork makeWork, MemoryBudget budget = {})
        : doc_(doc), makeWork_(std::move(makeWork)), slots_(static_cast<size_t>(threads < 1 ? 2 : 2 * threads)),
          scheduler_(
              doc, jobs, threads,
              [this](PDFDoc *copy, const StopFlag &stop) -> PageScheduler::Runner {
                  Work work = makeWork_(copy, stop);
                  return [this, work = std::move(work)](int job) { slots_[slot(job)] = work(job); };
              },
              std::move(budget))
    { }
    ~PagePipeline() = default; // the scheduler goes first: no worker touches the slots after

    // The result of `job`; jobs are taken in increasing order.
    Result take(int job)
    {
        std::optional<Result> result;
        if (scheduler_.await(job))
            result.swap(slots_[slot(job)]);
        if (!result) {
            if (!local_)
                local_ = makeWork_(doc_, neverStop_);
            result.emplace(local_(job));
        }
        scheduler_.release(job);
        return std::move(*result);
    }

private:
    size_t slot(int job) const { return static_cast<size_t>(job) % slots_.size(); }

    PDFDoc *doc_;
    MakeWork makeWork_;
    Work local_;
    StopFlag neverStop_{false};
    std::vector<std::optional<Result>> slots_;
    PageScheduler scheduler_; // last: started once the slots exist, stopped before they go
};

} // namespace velquin

#endif
