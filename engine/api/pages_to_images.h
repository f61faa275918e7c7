// Pages to image files: the two workers behind the image exports (narrow and wide names) and
// the table of output formats.
#ifndef VELQUIN_ENGINE_API_PAGES_TO_IMAGES_H
#define VELQUIN_ENGINE_API_PAGES_TO_IMAGES_H

#include "velquin.h"

namespace velquin {

// Format numbers of the workers.
enum ImageFormat : int {
    kFormatBmp = 1,
    kFormatJpeg = 2, // also every number not listed
    kFormatTiff = 3,
    kFormatPng = 4,
    kFormatGif = 5,
    kFormatPcx = 6,
    kFormatTga = 7,
};

// Largest page raster, in bytes, that a worker renders; a page whose raster would be larger
// is refused (not rendered, not counted, no file).
constexpr long long kMaxPageRasterBytes = VQ_MAX_PAGE_RASTER_BYTES;
// Most pages of a multi-page file; later pages are left out and not counted.
constexpr int kMaxMultiPageImages = VQ_MAX_MULTIPAGE_PAGES;

// Size of an extension buffer: the dot, three letters and the terminator.
constexpr int kImageExtensionSize = 5;

// Stores the format's kit image type and copies its extension with the dot into `ext` (at
// least kImageExtensionSize characters). Every number not listed is JPEG.
// Always true. The workers take their extension from the narrow form, since names are UTF-8
// on disk; the wide form stays for callers that form UTF-16 names.
bool imageFormatInfo(int format, int *type, char *ext);
bool imageFormatInfoW(int format, int *type, char16_t *ext);

// Renders pages firstPage..lastPage (clamped) of `doc` into files in `outDir` and returns -1
// plus the number of pages processed; -1 when nothing was attempted. `prefix` may be null.
int convertPagesToImages(VqHandle doc, const char *outDir, const char *prefix, int format, int xDpi, int yDpi, int bitsPerPixel,
                         int firstPage, int lastPage, ProgressCallback callback, int codecOption, int multiPage, int quality);
// As convertPagesToImages with UTF-16 folder and prefix: the same names, in UTF-8 on disk;
// the limit of 259 characters counts UTF-16 units.
int convertPagesToImagesW(VqHandle doc, const VqWChar *outDir, const VqWChar *prefix, int format, int xDpi, int yDpi, int bitsPerPixel,
                          int firstPage, int lastPage, ProgressCallback callback, int codecOption, int multiPage, int quality);

} // namespace velquin

#endif
