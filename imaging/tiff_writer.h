// TIFF files through libtiff, one page or many. The Compression field comes from the
// image's TIFF codec option when it is 1 to 5 (none, CCITT modified Huffman, CCITT Group 3,
// CCITT Group 4, LZW); otherwise from the depth: 1 bit Group 4, 8 bits LZW, 24 bits JPEG at
// the image's JPEG quality. CCITT compressions take 1-bit images only.
#ifndef VELQUIN_IMAGING_TIFF_WRITER_H
#define VELQUIN_IMAGING_TIFF_WRITER_H

#include <cstdio>

#include "imaging/image.h"

typedef struct tiff TIFF;

namespace velquin::imaging {

// Pages appended one at a time to a multi-page file: each page is written to the stream as
// soon as it is appended (subfile type 2, page name "Page N", page number N in both halves).
// Nothing at all is written before the first page, so a file without pages stays empty.
class MultiPageTiff {
public:
    // Borrows the stream, opened for reading and writing ("w+b"); the caller closes it.
    explicit MultiPageTiff(FILE *out) : out_(out) { }
    ~MultiPageTiff() { finish(); }
    MultiPageTiff(const MultiPageTiff &) = delete;
    MultiPageTiff &operator=(const MultiPageTiff &) = delete;

    // False when the page could not be written; later pages are still tried.
    bool append(const Image &image);
    // Completes the file; false when anything failed. Further calls do nothing.
    bool finish();
    int pages() const { return pages_; }

private:
    FILE *out_;
    TIFF *tif_ = nullptr;
    int pages_ = 0;
    bool failed_ = false;
};

} // namespace velquin::imaging

#endif
