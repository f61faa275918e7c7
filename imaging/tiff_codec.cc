/*
 * Writes TIFF files through libtiff over a caller's stdio stream, either a single page
 * (encode_tiff) or pages appended one by one (MultiPageTiff). openStream binds libtiff to the FILE
 * through the stream procedures below and silences its diagnostics. writeDirectory derives each
 * page's tags from the image's depth, palette and compression choice, writes the rows and ends the
 * directory. MultiPageTiff::append opens the TIFF lazily on the first page and records the file
 * size after each flushed page. On failure, cutBack frees the TIFF unwritten, truncates to that
 * size and clears the dangling link to the broken directory.
 */
#include <stdio_ext.h>
#include <sys/stat.h>
#include <tiffio.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "imaging/codecs.h"
#include "imaging/tiff_writer.h"

namespace velquin::imaging {

namespace {

// libtiff's procedures over a borrowed stdio stream.
tmsize_t readProc(thandle_t h, void *buf, tmsize_t n)
{
    return static_cast<tmsize_t>(std::fread(buf, 1, static_cast<size_t>(n), static_cast<FILE *>(h)));
}

tmsize_t writeProc(thandle_t h, void *buf, tmsize_t n)
{
    return static_cast<tmsize_t>(std::fwrite(buf, 1, static_cast<size_t>(n), static_cast<FILE *>(h)));
}

// Returns the new offset, or -1 as toff_t, which libtiff takes as a failed seek.
toff_t seekProc(thandle_t h, toff_t off, int whence)
{
    FILE *f = static_cast<FILE *>(h);
    if (fseeko(f, static_cast<off_t>(off), whence) != 0)
        return static_cast<toff_t>(-1);
    return static_cast<toff_t>(ftello(f));
}

// Does not close the stream, so TIFFClose and TIFFCleanup leave the FILE open for its owner.
int closeProc(thandle_t)
{
    return 0;
}

// Seeks to the end to measure, then back to where it was, so libtiff's next read or write lands at
// the same place.
toff_t sizeProc(thandle_t h)
{
    FILE *f = static_cast<FILE *>(h);
    const off_t here = ftello(f);
    fseeko(f, 0, SEEK_END);
    const off_t size = ftello(f);
    fseeko(f, here, SEEK_SET);
    return static_cast<toff_t>(size);
}

// Returning 0 refuses memory mapping; libtiff then reads through readProc.
int mapProc(thandle_t, void **, toff_t *)
{
    return 0;
}

void unmapProc(thandle_t, void *, toff_t) { }

// Keeps libtiff's diagnostics off the caller's stderr.
int quietHandler(TIFF *, void *, const char *, const char *, va_list)
{
    return 1;
}

// The options are only needed during TIFFClientOpenExt, so they are freed right after it, whether
// or not the open succeeded.
TIFF *openStream(FILE *out)
{
    TIFFOpenOptions *options = TIFFOpenOptionsAlloc();
    if (!options)
        return nullptr;
    TIFFOpenOptionsSetErrorHandlerExtR(options, quietHandler, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, quietHandler, nullptr);
    TIFF *tif = TIFFClientOpenExt("velquin", "w", out, readProc, writeProc, seekProc, closeProc, sizeProc, mapProc, unmapProc, options);
    TIFFOpenOptionsFree(options);
    return tif;
}

// A codec option of 1 to 5 passes through unchanged. Any other value chooses by depth: 1 bit gives
// Group 4, 8 bits LZW, and anything else JPEG.
int compressionFor(const Image &image)
{
    const int option = image.codec_option(kTypeTiff);
    if (option >= 1 && option <= 5)
        return option; // the TIFF Compression values 1 to 5
    return image.bpp() == 1 ? COMPRESSION_CCITTFAX4 : image.bpp() == 8 ? COMPRESSION_LZW : COMPRESSION_JPEG;
}

// One image as the current directory; `position` 0 for a single-page file, else the 1-based
// page of a multi-page file.
bool writeDirectory(TIFF *tif, const Image &image, int position)
{
    const int bpp = image.bpp(), w = image.width(), h = image.height();
    const int compression = compressionFor(image);
    const bool ccitt = compression >= COMPRESSION_CCITTRLE && compression <= COMPRESSION_CCITTFAX4;
    // CCITT values are 2 to 4; an 8-bit image with option 4, for example, is refused here before
    // any tag is set.
    if (ccitt && bpp != 1)
        return false;
    const bool grey = image.is_grey();
    // Fax data is white-is-zero; a 1-bit image whose palette is not black and white is
    // written through its palette as 8 bits.
    const bool asMono = bpp == 1 && grey;
    if (ccitt && !asMono)
        return false;
    const int samples = bpp == 24 ? 3 : 1;
    const int bits = asMono ? 1 : 8;
    TIFFSetField(tif, TIFFTAG_SUBFILETYPE, position > 0 ? FILETYPE_PAGE : 0);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(w));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(h));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, bits);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, compression);
    TIFFSetField(tif, TIFFTAG_XRESOLUTION, static_cast<float>(image.xdpi()));
    TIFFSetField(tif, TIFFTAG_YRESOLUTION, static_cast<float>(image.ydpi()));
    TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    // Palette output covers 8-bit colour images and 1-bit images that are not grey, which are
    // written as 8-bit indexes.
    const bool paletted = bpp != 24 && !grey && !asMono;
    std::vector<uint16_t> map[3];
    if (bpp == 24) {
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, compression == COMPRESSION_JPEG ? PHOTOMETRIC_YCBCR : PHOTOMETRIC_RGB);
    } else if (asMono) {
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    } else if (paletted) {
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_PALETTE);
        for (auto &m : map)
            m.assign(256, 0);
        for (size_t i = 0; i < image.palette().size() && i < 256; ++i) {
            // Scales 8-bit components to libtiff's 16-bit colour map: 255 × 257 = 65535 and 0
            // stays 0.
            map[0][i] = static_cast<uint16_t>(image.palette()[i].r * 257);
            map[1][i] = static_cast<uint16_t>(image.palette()[i].g * 257);
            map[2][i] = static_cast<uint16_t>(image.palette()[i].b * 257);
        }
        TIFFSetField(tif, TIFFTAG_COLORMAP, map[0].data(), map[1].data(), map[2].data());
    } else {
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    }
    // Only 8-bit samples get the predictor; 1-bit LZW pages do not.
    if (compression == COMPRESSION_LZW && bits == 8)
        TIFFSetField(tif, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
    // Rows per strip are left to libtiff's default for this width and depth.
    uint32_t rowsPerStrip = TIFFDefaultStripSize(tif, 0);
    if (compression == COMPRESSION_JPEG) {
        TIFFSetField(tif, TIFFTAG_JPEGQUALITY, image.jpeg_quality());
        TIFFSetField(tif, TIFFTAG_YCBCRSUBSAMPLING, 1, 1);
        TIFFSetField(tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
        // Rounded up to whole 8-row JPEG blocks, e.g. 13 rows become 16.
        rowsPerStrip = (rowsPerStrip + 7) / 8 * 8;
    }
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, rowsPerStrip);
    if (position > 0) {
        const std::string name = "Page " + std::to_string(position);
        TIFFSetField(tif, TIFFTAG_PAGENAME, name.c_str());
        TIFFSetField(tif, TIFFTAG_PAGENUMBER, static_cast<uint16_t>(position), static_cast<uint16_t>(position));
    }

    // One byte per sample per pixel, plus 8 spare bytes.
    std::vector<uint8_t> line(static_cast<size_t>(w) * samples + 8);
    for (int y = 0; y < h; ++y) {
        const uint8_t *row = image.row(y);
        // Reverses the three bytes of each pixel into the RGB order the tags declare.
        if (bpp == 24) {
            for (int x = 0; x < w; ++x) {
                line[3 * x] = row[3 * x + 2];
                line[3 * x + 1] = row[3 * x + 1];
                line[3 * x + 2] = row[3 * x];
            }
        } else if (asMono) {
            // Packed bytes are inverted for the white-is-zero photometric; a 10-pixel row takes
            // (10+7)/8 = 2 bytes.
            for (int i = 0; i < (w + 7) / 8; ++i)
                line[i] = static_cast<uint8_t>(~row[i]);
        } else if (bpp == 1) {
            // Unpacks most significant bit first into one palette index (0 or 1) per byte.
            for (int x = 0; x < w; ++x)
                line[x] = (row[x >> 3] >> (7 - (x & 7))) & 1;
        } else {
            std::copy(row, row + w, line.begin());
        }
        if (TIFFWriteScanline(tif, line.data(), static_cast<uint32_t>(y), 0) < 0)
            return false;
    }
    // Writing the directory also links it from the previous one, which is the link cutBack may
    // have to clear.
    return TIFFWriteDirectory(tif) != 0;
}

} // namespace

bool encode_tiff(const Image &image, FILE *out)
{
    TIFF *tif = openStream(out);
    if (!tif)
        return false;
    const bool ok = writeDirectory(tif, image, 0);
    TIFFClose(tif);
    return ok;
}

// Repeats writeDirectory's CCITT refusal and adds the JPEG side limit, so append can refuse a page
// before anything is written.
bool tiff_page_fits(const Image &image)
{
    const int compression = compressionFor(image);
    if (compression >= COMPRESSION_CCITTRLE && compression <= COMPRESSION_CCITTFAX4)
        return image.bpp() == 1 && image.is_grey();
    return compression != COMPRESSION_JPEG || (image.width() <= kMaxJpegSide && image.height() <= kMaxJpegSide);
}

MultiPageTiff::Appended MultiPageTiff::append(const Image &image)
{
    // Once failed_ is set, every later append fails.
    if (failed_ || !out_)
        return Appended::Failed;
    if (!image.is_valid() || !tiff_page_fits(image))
        return Appended::Refused;
    // Opened only on the first page, so a run without pages writes nothing.
    if (!tif_)
        tif_ = openStream(out_);
    // Each finished page reaches the file at once, so that readers see the file grow.
    struct stat st;
    // The flush lets fstat measure the file with the whole page in it.
    if (!tif_ || !writeDirectory(tif_, image, pages_ + 1) || std::fflush(out_) != 0 || fstat(fileno(out_), &st) != 0) {
        cutBack();
        return Appended::Failed;
    }
    ++pages_;
    completeEnd_ = st.st_size;
    return Appended::Yes;
}

namespace {

// A 2- or 4-byte number of the file in its byte order.
uint32_t readNumber(int fd, off_t at, bool little, int bytes)
{
    // A short read yields 0, which ends the directory walk in cutBack.
    uint8_t b[4] = {};
    if (pread(fd, b, static_cast<size_t>(bytes), at) != bytes)
        return 0;
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v = v << 8 | b[little ? bytes - 1 - i : i];
    return v;
}

} // namespace

void MultiPageTiff::cutBack()
{
    failed_ = true;
    if (tif_) {
        TIFFCleanup(tif_); // frees without writing the broken page's directory
        tif_ = nullptr;
    }
    // Buffered bytes are dropped rather than flushed, so they never reach the truncated file.
    __fpurge(out_); // what the stream still buffers belongs to the broken page
    const int fd = fileno(out_);
    if (ftruncate(fd, completeEnd_) != 0)
        return;
    fseeko(out_, completeEnd_, SEEK_SET);
    // Without a complete page there is no directory chain to repair.
    if (pages_ == 0)
        return;
    // The last complete directory may already link to the broken one: it becomes the last.
    uint8_t order[2] = {};
    if (pread(fd, order, 2, 0) != 2)
        return;
    // 'I' marks the little-endian "II" header; anything else is read as big-endian.
    const bool little = order[0] == 'I';
    off_t directory = readNumber(fd, 4, little, 4);
    for (int page = 0; page < pages_ && directory > 0; ++page) {
        // A directory holds a 2-byte entry count, 12 bytes per entry, then the 4-byte offset of
        // the next one. With 15 entries at offset 1000, the link lies at 1000 + 2 + 180 = 1182.
        const off_t link = directory + 2 + 12 * static_cast<off_t>(readNumber(fd, directory, little, 2));
        const off_t next = readNumber(fd, link, little, 4);
        if (next == 0)
            return;
        // A next directory whose entry count would lie past the cut points into removed bytes, so
        // this directory becomes the last.
        if (next + 2 > completeEnd_) {
            const uint8_t zero[4] = {};
            (void)!pwrite(fd, zero, 4, link);
            return;
        }
        directory = next;
    }
}

// TIFFClose writes whatever directory is still pending. Because tif_ is cleared, repeated calls
// (and the destructor's) only report failed_.
bool MultiPageTiff::finish()
{
    if (tif_) {
        TIFFClose(tif_);
        tif_ = nullptr;
    }
    return !failed_;
}

} // namespace velquin::imaging
