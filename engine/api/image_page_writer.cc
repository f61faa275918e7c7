#include "engine/api/image_page_writer.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>

#include <system_error>
#include <utility>

#include "imaging/image.h"
#include "platform/whole_file.h"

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
        } catch (...) { }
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

namespace {

// A seekable stream in memory (the TIFF encoder seeks and reads back); a temporary file when
// memory files are not available.
FILE *memoryStream()
{
    const int fd = memfd_create("velquin-page", MFD_CLOEXEC);
    if (fd < 0)
        return std::tmpfile();
    FILE *stream = fdopen(fd, "w+b");
    if (!stream)
        close(fd);
    return stream;
}

} // namespace

bool encodePageImage(const imaging::Image &image, int type, std::vector<uint8_t> &bytes)
{
    bytes.clear();
    if (!image.is_valid())
        return false;
    FILE *stream = memoryStream();
    if (!stream)
        return false;
    bool ok = image.encode(stream, type) && std::fflush(stream) == 0 && !std::ferror(stream);
    // The end, not the position: the TIFF encoder seeks back to patch its header.
    ok = ok && std::fseek(stream, 0, SEEK_END) == 0;
    const long size = ok ? std::ftell(stream) : -1;
    ok = ok && size >= 0 && std::fseek(stream, 0, SEEK_SET) == 0;
    if (ok) {
        bytes.resize(static_cast<size_t>(size));
        ok = std::fread(bytes.data(), 1, bytes.size(), stream) == bytes.size();
    }
    std::fclose(stream);
    if (!ok)
        bytes.clear();
    return ok;
}

bool writePageFile(const std::string &path, const std::vector<uint8_t> *bytes)
{
    return platform::write_whole_file(
        path, [bytes](FILE *out) { return bytes && std::fwrite(bytes->data(), 1, bytes->size(), out) == bytes->size(); });
}

} // namespace velquin
