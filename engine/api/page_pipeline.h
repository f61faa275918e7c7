// Pages of an export prepared ahead on worker threads, each worker with its own copy of the
// document and its own device, while the caller's thread takes the results in page order and
// does everything that must happen in order (progress, messages, counting, writing).
//
//   PagePipeline<Bytes> pipeline(doc, jobs, threads, [&](PDFDoc *copy, StopFlag &stop) {
//       return [device = ..., copy](int job) { ...; return bytes; };
//   });
//   for (int job = 0; job < jobs; ++job) { if (!progress()) break; write(pipeline.take(job)); }
//
// Worker threads start only when the pages of the call are slow enough to pay for them: when
// the jobs the caller runs first take a millisecond of processor time or more each (pages of
// text often take less than the locking and the copies they would need), and stop taking jobs
// once waiting for them has cost the caller a few jobs more than they saved it (on a busy
// machine, or where what each job costs a worker's copy outweighs what it saves).
//
// Jobs are numbered 0..jobs-1 and started in that order; at most two per worker are in flight
// (started and not yet taken), which bounds memory whatever the page count, and a memory
// budget can bound the bytes they hold when pages are large. Workers never keep the caller
// waiting: a job no worker has started when the caller comes to it runs on the caller's thread
// at once, so that the caller need not wait while a worker opens its copy and walks the page
// tree to the pages of the call (which on a long document can cost more than the pages); a
// worker walks in steps, and stops when the caller has come to the end. Copies are kept for
// the document's next export (document_source.h).
//
// Leaving the loop early (a stop) discards what was prepared ahead: the destructor stops the
// workers and waits for them. A job whose worker could not be made, or that threw, runs again
// on the caller's thread against the caller's document when it is taken. A job that runs out
// of memory (throws std::bad_alloc) also ends its worker, which gives back its device; when it
// runs out of memory on the caller's thread too, the workers still running end (and every
// later job runs on the caller's thread), the budget's giveBack runs, and it runs once more;
// a job that fails then as well throws std::bad_alloc from take(). The workers' allocator
// arenas stay with the process after them, so under an address-space or data limit only as
// many workers start as fit in what the process may still map (memory_limit.h).
//
// When poppler repairs a damaged file while reading it (rebuilds its cross-reference table),
// later pages read otherwise than a copy that was not repaired the same way: the job during
// which a worker's copy or the caller's document was repaired, and every job after it, run on
// the caller's thread, as with no workers at all.
#ifndef VELQUIN_ENGINE_API_PAGE_PIPELINE_H
#define VELQUIN_ENGINE_API_PAGE_PIPELINE_H

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "engine/api/document_source.h"

class PDFDoc;

namespace velquin {

// Threads an export prepares pages on: VELQUIN_WORKERS when it holds a whole number from 1
// (up to kMaxExportWorkers), else the number of cores. 1 means no worker threads at all.
int exportWorkerCount();
constexpr int kMaxExportWorkers = 64;

// Copies of the caller's document for other threads, of the very file it was opened from and
// decrypted as it is (document_source.h); none when the document was not opened by an open
// call, its file changed since, or poppler repaired the caller's document. Make it on the
// thread that owns doc (it reads doc's key); open() and keep() may then run on any thread.
class DocumentCopier {
public:
    explicit DocumentCopier(PDFDoc *doc);
    ~DocumentCopier();
    // Whether poppler has rebuilt the caller's cross-reference table: from then on a copy reads
    // otherwise than the caller's document.
    bool callerRepaired() const;
    WatchedDocument open() const;
    // Hands a copy back for the document's next export (a repaired one is dropped).
    void keep(WatchedDocument copy) const;

private:
    std::shared_ptr<DocumentSource> source_;
    DocumentKey key_;
    int pages_ = 0;
};

// The processor time this thread has used: what a job costs, whatever else the machine runs.
std::chrono::nanoseconds threadTime();

// Set when the pipeline is being torn down; a job may pass its address to poppler's abort
// check (only the pipeline sets it).
using StopFlag = std::atomic<bool>;
// poppler's abortCheckCbk for displayPage, with a StopFlag as its data.
bool stopRequested(void *stopFlag);

// What jobs may hold at once. `cost` tells what one job will hold while in flight (a page's
// raster), worked out on the worker's thread with its own document before the job starts; a job
// that would take the sum of the jobs in flight past `bytes` waits, except the one the caller
// takes next, which always starts (so a job larger than the budget runs alone). Without a cost
// function there is no limit but the two jobs a worker. `callerCost` tells what the caller's
// side holds at most while it runs a job (its own, and what it still has in hand of an earlier
// one; the job's cost when not given), set aside when workers are counted under a limit.
// `giveBack`, when set, frees what the caller's side holds besides its job, before a job that
// ran out of memory there runs again.
struct MemoryBudget {
    using Cost = std::function<long long(PDFDoc *doc, int job)>;
    long long bytes = 0;
    Cost cost;
    Cost callerCost = nullptr;
    std::function<void()> giveBack = nullptr;
};

// The scheduling of PagePipeline, without the result type.
class PageScheduler {
public:
    using Runner = std::function<void(int job)>;
    using MakeRunner = std::function<Runner(PDFDoc *copy, StopFlag &stop)>;

    // `lastPage`: the highest page the jobs read, to which a worker walks its copy's page tree
    // before its first job (0: no walk ahead).
    PageScheduler(PDFDoc *doc, int jobs, int threads, MakeRunner makeRunner, MemoryBudget budget = {}, int lastPage = 0);
    ~PageScheduler();
    PageScheduler(const PageScheduler &) = delete;
    PageScheduler &operator=(const PageScheduler &) = delete;

    // Waits until a worker finished `job`; false when none will (the caller runs it).
    bool await(int job);
    // Whether the caller's jobs are still timed, and that the caller ran `job` on its own
    // thread, in `time` of processor time and `wall` of the clock.
    bool timesJobs() const { return !started_ && timedJobs_ <= kSampledJobs; }
    void ranHere(int job, std::chrono::nanoseconds time, std::chrono::nanoseconds wall);

    // Worker threads start once the caller's jobs (all but the first, and but the slowest of
    // those) have taken this long on average, or the second alone far longer; 0 starts them
    // with the pipeline and keeps them however long they keep the caller waiting. Tests set 0
    // to run every export on workers.
    static std::chrono::nanoseconds workersPayFrom();
    static void setWorkersPayFrom(std::chrono::nanoseconds time);
    // The caller is done with `job` and every earlier one: its slot may take a later job.
    void release(int job);
    // Ends the workers, giving back what they hold, and runs `job` and every later job on the
    // caller's thread; no worker starts after it. False when no worker was running.
    bool endWorkers(int job);

private:
    enum class JobState : char { Pending, Finished, Failed };
    static constexpr int kSampledJobs = 16; // the jobs timed to tell whether workers pay
    // How far beyond the threshold the one job timed must be to start the workers on its own
    // (the first jobs of a call can be slow for reasons of their own: memory the process first
    // grows into, caches, a page tree read).
    static constexpr int kOneJobBeyond = 8;
    static constexpr int kLostJobs = 4;
    static std::atomic<long long> &payFromNs();
    void startWorkers();
    // How many of `wanted` workers fit in what the process may still map, each with its
    // thread, its allocator arena and a page like the next one; the budget shrinks to what
    // is left.
    int workersThatFit(int wanted);
    void work();
    // Walks the copy's page tree to lastPage_, in steps; false when it was repaired.
    bool walkPages(const WatchedDocument &copy);
    // Jobs from `job` on run on the caller's thread.
    void runHereFrom(int job);
    // With the lock held, on the caller's thread: the caller waited `waited` for `job`, which a
    // worker finished, where alone it would have spent about what the job took its worker
    // (processor time, slowed on the clock as the caller's own jobs were, by the machine's load
    // or by what the jobs wait for). Once the waits have cost the caller more than the jobs
    // saved it, by kLostJobs such jobs, workers start no further job, and the caller runs
    // those they have not finished rather than wait for them.
    void judgeWorkers(int job, std::chrono::nanoseconds waited);

    const int jobs_, window_, lastPage_;
    PDFDoc *const doc_;
    const MakeRunner makeRunner_;
    MemoryBudget budget_; // its bytes fixed before the workers start
    DocumentCopier copier_;
    StopFlag stop_{false};
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<JobState> done_;
    int next_ = 0; // next job a worker starts
    int hereFrom_; // first job of those only the caller runs
    int released_ = 0; // jobs below it are taken
    bool retired_ = false; // the workers stopped paying: the caller waits for none of them
    std::vector<long long> costs_; // per job started by a worker: what it holds until taken
    std::vector<std::chrono::nanoseconds> spent_; // per job a worker finished: its processor time
    long long bytesInFlight_ = 0;
    // The caller's thread only:
    const int wantedThreads_;
    bool started_ = false;
    int timedJobs_ = 0;
    std::chrono::nanoseconds timeHere_{0}, wallHere_{0}, slowest_{0};
    bool judged_ = false; // workers were started by the timing, and stop when they do not pay
    double slowedBy_ = 1; // the clock time of the caller's timed jobs over their processor time
    double saved_ = 0; // nanoseconds the workers saved the caller so far (less than 0: cost it)
    double handedOver_ = 0, spentOnThose_ = 0; // jobs workers handed over; their nanoseconds
    std::vector<std::thread> threads_;
};

template<typename Result>
class PagePipeline {
public:
    using Work = std::function<Result(int job)>;
    // Makes one worker's job function on its own thread, for the document it is given (a copy,
    // or on the caller's thread the caller's document). `stop` is never set for the caller's.
    using MakeWork = std::function<Work(PDFDoc *doc, StopFlag &stop)>;

    PagePipeline(PDFDoc *doc, int jobs, int threads, MakeWork makeWork, MemoryBudget budget = {}, int lastPage = 0)
        : doc_(doc), makeWork_(std::move(makeWork)), giveBack_(budget.giveBack), slots_(static_cast<size_t>(threads < 1 ? 2 : 2 * threads)),
          scheduler_(
              doc, jobs, threads,
              [this](PDFDoc *copy, StopFlag &stop) -> PageScheduler::Runner {
                  Work work = makeWork_(copy, stop);
                  return [this, work = std::move(work)](int job) { slots_[slot(job)] = work(job); };
              },
              std::move(budget), lastPage)
    { }
    ~PagePipeline() = default; // the scheduler goes first: no worker touches the slots after

    // The result of `job`; jobs are taken in increasing order. Throws what the job throws on
    // the caller's thread (std::bad_alloc once even the caller's thread alone is out of memory).
    Result take(int job)
    {
        const Released released{scheduler_, job};
        std::optional<Result> result;
        if (scheduler_.await(job))
            result.swap(slots_[slot(job)]);
        if (result)
            return std::move(*result);
        try {
            return runHere(job);
        } catch (const std::bad_alloc &) {
            // What the workers hold may be what this job lacks: go on without them.
            if (scheduler_.endWorkers(job))
                for (std::optional<Result> &s : slots_)
                    s.reset();
            if (giveBack_)
                giveBack_();
            return runHere(job);
        }
    }

private:
    struct Released {
        PageScheduler &scheduler;
        int job;
        ~Released() { scheduler.release(job); }
    };
    size_t slot(int job) const { return static_cast<size_t>(job) % slots_.size(); }
    Result runHere(int job)
    {
        if (!local_)
            local_ = makeWork_(doc_, neverStop_);
        const bool timed = scheduler_.timesJobs();
        const auto start = timed ? threadTime() : std::chrono::nanoseconds(0);
        const auto wallStart = timed ? std::chrono::steady_clock::now() : std::chrono::steady_clock::time_point();
        Result result = local_(job);
        if (timed)
            scheduler_.ranHere(job, threadTime() - start, std::chrono::steady_clock::now() - wallStart);
        else
            scheduler_.ranHere(job, start, start);
        return result;
    }

    PDFDoc *doc_;
    MakeWork makeWork_;
    std::function<void()> giveBack_;
    Work local_;
    StopFlag neverStop_{false};
    std::vector<std::optional<Result>> slots_;
    PageScheduler scheduler_; // last: started once the slots exist, stopped before they go
};

} // namespace velquin

#endif
