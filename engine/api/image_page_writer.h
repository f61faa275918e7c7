// Writes the page images of an image export on a second thread, so that encoding a page
// overlaps rendering the next one. Jobs run one at a time in the order submitted; at most
// one waits while another runs, so memory stays at a couple of pages whatever the page count.
#ifndef VELQUIN_ENGINE_API_IMAGE_PAGE_WRITER_H
#define VELQUIN_ENGINE_API_IMAGE_PAGE_WRITER_H

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace velquin::imaging {
class Image;
}

namespace velquin {

class ImagePageWriter {
public:
    ImagePageWriter();
    // Finishes every submitted job.
    ~ImagePageWriter();
    ImagePageWriter(const ImagePageWriter &) = delete;
    ImagePageWriter &operator=(const ImagePageWriter &) = delete;

    // Hands a job over, waiting while an earlier one still waits for its turn. Runs it here
    // and now when no thread could be started. What a job throws is dropped.
    void submit(std::function<void()> job);
    // Returns once every submitted job has run.
    void wait_idle();

private:
    void run();

    std::mutex mutex_;
    std::condition_variable changed_;
    std::function<void()> pending_;
    bool busy_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

// The bytes Image::save would write for `type`, encoded in memory (a worker encodes, the
// writer only writes). False when the image cannot be encoded.
bool encodePageImage(const imaging::Image &image, int type, std::vector<uint8_t> &bytes);

// Writes encoded bytes as Image::save writes a file: replacing an existing one, and leaving no
// file when writing fails. With null bytes (encoding failed), does what save does then: the
// file is truncated and removed.
bool writePageFile(const std::string &path, const std::vector<uint8_t> *bytes);

} // namespace velquin

#endif
