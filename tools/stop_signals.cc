#include "stop_signals.h"

#include <unistd.h>

#include <atomic>
#include <climits>
#include <csignal>
#include <cstring>

namespace cli {

namespace {

volatile std::sig_atomic_t converting = 0, interrupted = 0, terminated = 0;
// While the output is put in place, a signal waits until it is.
volatile std::sig_atomic_t puttingInPlace = 0, deferred = 0;

// A file name the handler removes, which may run on any thread: the name is written to the
// buffer not in use, then `current` switches to it; -1 for none.
struct RemovedFile {
    char names[2][PATH_MAX + 1];
    std::atomic<int> current{-1};

    void set(const std::string &path)
    {
        if (path.empty() || path.size() > PATH_MAX) {
            current.store(-1, std::memory_order_release);
            return;
        }
        const int next = current.load(std::memory_order_relaxed) == 0 ? 1 : 0;
        std::memcpy(names[next], path.c_str(), path.size() + 1);
        current.store(next, std::memory_order_release);
    }
    void remove() const
    {
        const int file = current.load(std::memory_order_acquire);
        if (file >= 0)
            unlink(names[file]);
    }
};

RemovedFile stagedFile, createdFile;

[[noreturn]] void dieBy(int signal)
{
    stagedFile.remove();
    createdFile.remove();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
    _exit(128 + signal);
}

void onSignal(int signal)
{
    if (puttingInPlace) {
        deferred = signal;
        return;
    }
    // A second terminating signal does not wait for the conversion to reach its next page.
    if (!converting || terminated)
        dieBy(signal);
    if (signal == SIGINT)
        interrupted = 1;
    else
        terminated = signal;
}

} // namespace

void watchStopSignals()
{
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction before;
        // A hang-up or termination the caller had ignored (nohup) stays ignored; Ctrl-C is
        // the user's way to stop a conversion, even in a job started in the background.
        if (signal == SIGINT || (sigaction(signal, nullptr, &before) == 0 && before.sa_handler != SIG_IGN))
            sigaction(signal, &action, nullptr);
    }
}

void beginConversion()
{
    converting = 1;
}

void endConversion()
{
    converting = 0;
}

bool interruptRequested()
{
    return interrupted != 0;
}

int terminatingSignal()
{
    return terminated;
}

void setStagedFile(const std::string &path)
{
    stagedFile.set(path);
}

void setCreatedFile(const std::string &path)
{
    createdFile.set(path);
}

void beginPuttingInPlace()
{
    puttingInPlace = 1;
}

void endPuttingInPlace()
{
    puttingInPlace = 0;
    if (deferred)
        dieBy(deferred);
}

void endIfTerminated()
{
    if (terminated)
        dieBy(terminated);
}

} // namespace cli
