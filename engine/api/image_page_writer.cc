#include "engine/api/image_page_writer.h"

#include <system_error>
#include <utility>

namespace velquin {

ImagePageWriter::ImagePageWriter()
{
    try {
        thread_ = std::thread([this] { run(); });
    } catch (const std::system_error &) {
        // No second thread: jobs run on the caller's.
    }
}

ImagePageWriter::~ImagePageWriter()
{
    {
        std::unique_lock lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

void ImagePageWriter::submit(std::function<void()> job)
{
    if (!thread_.joinable()) {
        try {
            job();
        } catch (...) {
        }
        return;
    }
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !pending_; });
    pending_ = std::move(job);
    changed_.notify_all();
}

void ImagePageWriter::wait_idle()
{
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !pending_ && !busy_; });
}

void ImagePageWriter::run()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return pending_ || stopping_; });
        if (!pending_)
            return; // stopping with nothing left
        std::function<void()> job = std::move(pending_);
        pending_ = nullptr;
        busy_ = true;
        changed_.notify_all();
        lock.unlock();
        try {
            job();
        } catch (...) {
            // A page that cannot be written (out of memory) is not reported, like any other.
        }
        lock.lock();
        busy_ = false;
        changed_.notify_all();
    }
}

} // namespace velquin
