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

// Most pixels a side of a JPEG-compressed page (libjpeg's limit).
constexpr int kMaxJpegSide = 65500;

// Whether a page of this size and depth can be written with the image's TIFF compression.
bool tiff_page_fits(const Image &image);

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

    enum class Appended {
        Yes,
        Refused, // a page the file cannot hold (too large for its compression): nothing written
        Failed, // writing failed: the file ends with the pages before, and takes no more
    };
    Appended append(const Image &image);
    // Completes the file; false when writing failed. Further calls do nothing.
    bool finish();
    int pages() const { return pages_; }

private:
    // Cuts the file back to its complete pages.
    void cutBack();

    FILE *out_;
    TIFF *tif_ = nullptr;
    int pages_ = 0;
    bool failed_ = false;
    long long completeEnd_ = 0; // the file's size after its last complete page
};

} // namespace velquin::imaging

#endif
