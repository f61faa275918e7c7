// One BMP file of the image pipeline being written: the zero-filled pixel array built whole in
// memory, rows bottom-up, and the opened file with its headers; the array is written with one
// write when the rows are done. An unfinished file is removed.
#ifndef VELQUIN_ENGINE_DEVICES_DEVICE_IMAGE_BMP_H
#define VELQUIN_ENGINE_DEVICES_DEVICE_IMAGE_BMP_H

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/whole_file.h"

namespace velquin {

class BmpTarget {
public:
    // Allocates the array first, so that a failure leaves the image data unread and no file
    // behind; then creates the file and writes the headers. False for an empty size or a file
    // over the pipeline's limit.
    bool open(const std::string &path, int width, int height, int bitsPerPixel, uint32_t pixelOffset);

    FILE *file() const { return file_.get(); }
    // Array row of image row y (the top row is the file's last).
    uint8_t *row(int y) { return array_.get() + static_cast<size_t>(height_ - 1 - y) * stride_; }

    // Writes the array and keeps the file when everything before it was written too.
    bool finishWith(bool written);

private:
    struct FreeDeleter {
        void operator()(uint8_t *p) const { std::free(p); }
    };
    platform::WholeFile file_;
    std::unique_ptr<uint8_t, FreeDeleter> array_;
    uint32_t stride_ = 0, imageSize_ = 0;
    int height_ = 0;
    bool headersWritten_ = false;
};

} // namespace velquin

#endif
