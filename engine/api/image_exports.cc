// The fourteen image exports: each fixes the format, depth, codec option, multi-page switch
// and JPEG quality, and calls a worker.
#include "engine/api/export_guard.h"
#include "engine/api/pages_to_images.h"

namespace velquin {
namespace {

// What PDF2TIF passes for a TIFF Compression value.
struct TiffArguments {
    // All three are passed on as they are: the depth replaces the caller's bitsPerPixel, and the
    // codec option and quality go to the worker's codec and quality arguments.
    int bitsPerPixel, codecOption, quality;
};

// The codec option equals the compression for 1 to 5, and only 0 and unknown values get quality
// 100. Compressions 2, 3 and 4 force 1 bit per pixel whatever the caller asked: 3 with 24 bits
// gives {1, 3, -1}. Any value past 5 ignores the caller's depth as well: 9 with 8 bits gives {24,
// 0, 100}, the same as 0 with 24 bits.
TiffArguments tiffArguments(unsigned compression, int bitsPerPixel)
{
    switch (compression) {
    case 0: return {bitsPerPixel, 0, 100};
    case 1: return {bitsPerPixel, 1, -1};
    case 2:
    case 3:
    case 4: return {1, static_cast<int>(compression), -1};
    case 5: return {bitsPerPixel, 5, -1};
    default: return {24, 0, 100};
    }
}

// The char path: all thirteen arguments reach convertPagesToImages unchanged, and -1 is given to
// exportGuard as its first argument alongside the call.
int narrow(VqHandle doc, const char *outDir, const char *prefix, int format, int xDpi, int yDpi, int bpp, int first, int last,
           ProgressCallback cb, int codec, int multi, int quality)
{
    return exportGuard(
        -1, [&] { return convertPagesToImages(doc, outDir, prefix, format, xDpi, yDpi, bpp, first, last, cb, codec, multi, quality); });
}

// The VqWChar twin of narrow: the same arguments, forwarded unchanged to convertPagesToImagesW
// under the same exportGuard call.
int wide(VqHandle doc, const VqWChar *outDir, const VqWChar *prefix, int format, int xDpi, int yDpi, int bpp, int first, int last,
         ProgressCallback cb, int codec, int multi, int quality)
{
    return exportGuard(
        -1, [&] { return convertPagesToImagesW(doc, outDir, prefix, format, xDpi, yDpi, bpp, first, last, cb, codec, multi, quality); });
}

} // namespace
} // namespace velquin

// The five formats without extra arguments: 24 bits, no codec option, one file a page.
#define VELQUIN_PLAIN_IMAGE_EXPORTS(Name, format)                                                                                       \
    VELQUIN_API int VELQUIN_CALL Name(VqHandle doc, const char *outDir, const char *prefix, int xDpi, int yDpi, int firstPage,          \
                                      int lastPage, ProgressCallback callback)                                                          \
    {                                                                                                                                   \
        return velquin::narrow(doc, outDir, prefix, format, xDpi, yDpi, 24, firstPage, lastPage, callback, -1, 0, -1);                  \
    }                                                                                                                                   \
    VELQUIN_API int VELQUIN_CALL Name##W(VqHandle doc, const VqWChar *outDir, const VqWChar *prefix, int xDpi, int yDpi, int firstPage, \
                                         int lastPage, ProgressCallback callback)                                                       \
    {                                                                                                                                   \
        return velquin::wide(doc, outDir, prefix, format, xDpi, yDpi, 24, firstPage, lastPage, callback, -1, 0, -1);                    \
    }

extern "C" {

// Each line defines two exports, Name for char paths and Name##W for VqWChar paths, so PDF2BMP
// also yields PDF2BMPW.
VELQUIN_PLAIN_IMAGE_EXPORTS(PDF2BMP, velquin::kFormatBmp)
VELQUIN_PLAIN_IMAGE_EXPORTS(PDF2PNG, velquin::kFormatPng)
VELQUIN_PLAIN_IMAGE_EXPORTS(PDF2GIF, velquin::kFormatGif)
VELQUIN_PLAIN_IMAGE_EXPORTS(PDF2PCX, velquin::kFormatPcx)
VELQUIN_PLAIN_IMAGE_EXPORTS(PDF2TGA, velquin::kFormatTga)

VELQUIN_API int VELQUIN_CALL PDF2JPG(VqHandle doc, const char *outDir, const char *prefix, int xDpi, int yDpi, int firstPage, int lastPage,
                                     ProgressCallback callback, int quality, int grey)
{
    // A nonzero grey selects 8 bits per pixel, otherwise 24. The quality goes through as the
    // caller gave it, with no codec option and one file per page.
    return velquin::narrow(doc, outDir, prefix, velquin::kFormatJpeg, xDpi, yDpi, grey ? 8 : 24, firstPage, lastPage, callback, -1, 0,
                           quality);
}

// The same mapping as PDF2JPG, for VqWChar paths.
VELQUIN_API int VELQUIN_CALL PDF2JPGW(VqHandle doc, const VqWChar *outDir, const VqWChar *prefix, int xDpi, int yDpi, int firstPage,
                                      int lastPage, ProgressCallback callback, int quality, int grey)
{
    return velquin::wide(doc, outDir, prefix, velquin::kFormatJpeg, xDpi, yDpi, grey ? 8 : 24, firstPage, lastPage, callback, -1, 0,
                         quality);
}

VELQUIN_API int VELQUIN_CALL PDF2TIF(VqHandle doc, const char *outDir, const char *prefix, int xDpi, int yDpi, int firstPage, int lastPage,
                                     ProgressCallback callback, unsigned int compression, int bitsPerPixel, int multiPage)
{
    // The compression alone decides depth, codec option and quality, while multiPage is passed
    // through untouched as the multi-page switch.
    const velquin::TiffArguments t = velquin::tiffArguments(compression, bitsPerPixel);
    return velquin::narrow(doc, outDir, prefix, velquin::kFormatTiff, xDpi, yDpi, t.bitsPerPixel, firstPage, lastPage, callback,
                           t.codecOption, multiPage, t.quality);
}

VELQUIN_API int VELQUIN_CALL PDF2TIFW(VqHandle doc, const VqWChar *outDir, const VqWChar *prefix, int xDpi, int yDpi, int firstPage,
                                      int lastPage, ProgressCallback callback, unsigned int compression, int bitsPerPixel, int multiPage)
{
    // The same mapping as PDF2TIF, for VqWChar paths.
    const velquin::TiffArguments t = velquin::tiffArguments(compression, bitsPerPixel);
    return velquin::wide(doc, outDir, prefix, velquin::kFormatTiff, xDpi, yDpi, t.bitsPerPixel, firstPage, lastPage, callback,
                         t.codecOption, multiPage, t.quality);
}

} // extern "C"
