// Pages to image files, behind the image exports: the format table, the page checks, one raster
// device per rendering thread, one kit image per page, the page loop, and the files written on
// a second thread in page order.
#include "engine/api/pages_to_images.h"

#include <PDFDoc.h>
#include <SplashOutputDev.h>
#include <splash/SplashBitmap.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "engine/api/document_handle.h"
#include "engine/api/image_page_writer.h"
#include "engine/api/memory_limit.h"
#include "engine/api/page_pipeline.h"
#include "engine/api/page_geometry.h"
#include "engine/api/page_list.h"
#include "engine/settings/engine_settings.h"
#include "imaging/image.h"
#include "imaging/tiff_writer.h"
#include "platform/file_system.h"
#include "platform/owned_file.h"
#include "platform/message_queue.h"
#include "platform/text_encoding.h"

namespace velquin {

static_assert(VQ_MAX_JPEG_SIDE == imaging::kMaxJpegSide);

namespace {

struct FormatEntry {
    int format;
    const char *ext;
    int type;
};

constexpr FormatEntry kFormats[] = {
    {kFormatBmp, ".bmp", imaging::kTypeBmp}, {kFormatJpeg, ".jpg", imaging::kTypeJpeg}, {kFormatTiff, ".tif", imaging::kTypeTiff},
    {kFormatPng, ".png", imaging::kTypePng}, {kFormatGif, ".gif", imaging::kTypeGif},   {kFormatPcx, ".pcx", imaging::kTypePcx},
    {kFormatTga, ".tga", imaging::kTypeTga},
};

// Every format number not in the table writes JPEG.
constexpr int kFallbackFormat = kFormatJpeg;

const FormatEntry *findFormat(int format)
{
    for (const FormatEntry &e : kFormats)
        if (e.format == format)
            return &e;
    return nullptr;
}

const FormatEntry &formatEntry(int format)
{
    const FormatEntry *e = findFormat(format);
    return e ? *e : *findFormat(kFallbackFormat);
}

// How the 259-character limit of names is counted: bytes for the narrow worker, UTF-16
// units for the wide one.
enum class NameUnits { Bytes, Utf16 };

bool nameFits(const std::string &name, NameUnits units)
{
    const size_t length = units == NameUnits::Bytes ? name.size() : platform::utf8_to_utf16(name).size();
    return length <= platform::kMaxPath;
}

struct RunOptions {
    std::string folder, prefix; // UTF-8
    NameUnits units;
    int format, xDpi, yDpi, bitsPerPixel, firstPage, lastPage, codecOption, quality;
    bool multiPage;
    ProgressCallback callback;
};

// Pixels of one side as the raster device sizes its bitmap: points × resolution / 72 to the
// nearest pixel, and at least one (a page smaller than a pixel still renders, as in poppler).
long long pixels(double points, int dpi)
{
    // A document may give any size: a side beyond any raster (NaN too) saturates, which the
    // size checks then refuse as too large.
    const double v = points * dpi / 72.0;
    if (!(v < 1e12))
        return std::numeric_limits<long long>::max();
    return v < 1 ? 1 : std::llround(v);
}

// What becomes of a page before it is rendered.
enum class PageCheck { Render, Unreadable, TooLarge };

// The raster of a page to render: its sides in pixels and its bytes.
struct RasterSize {
    long long width = 0, height = 0, bytes = 0;
};

// `raster`, when given, gets the size of the raster of a page to render (else zeros).
PageCheck checkPage(PDFDoc *doc, int page, const RunOptions &o, int bpp, RasterSize *raster = nullptr)
{
    if (raster)
        *raster = {};
    // A page the page tree does not yield would leave the raster device's last bitmap.
    if (!doc->getPage(page))
        return PageCheck::Unreadable;
    const long long w = pixels(getPageCropWidthRotated(doc, page), o.xDpi);
    const long long h = pixels(getPageCropHeightRotated(doc, page), o.yDpi);
    // The raster device keeps sides and row sizes in ints.
    if (w > 0x7FFFFFFF / 4 || h > 0x7FFFFFFF / 4)
        return PageCheck::TooLarge;
    const long long rowBytes = (w * bpp + 7) / 8;
    if (rowBytes > kMaxPageRasterBytes / h)
        return PageCheck::TooLarge;
    if (raster)
        *raster = {w, h, rowBytes * h};
    return PageCheck::Render;
}

// What rendering a page holds at its peak: the device's raster with its alpha plane (a byte a
// pixel but in 1-bit mode), and the kit image copied from it.
long long pageMemory(const RasterSize &raster, int bpp)
{
    return 2 * raster.bytes + (bpp == 1 ? 0 : raster.width * raster.height);
}

// Whether the device's bitmap is the page's: when its allocation fails, the raster device
// renders into a 1 x 1 bitmap instead and says only "Out of memory". A pixel apart is rounding.
bool rasterOfPage(const SplashBitmap *bitmap, const RasterSize &raster)
{
    return bitmap && std::llabs(bitmap->getWidth() - raster.width) <= 1 && std::llabs(bitmap->getHeight() - raster.height) <= 1;
}

std::string pageFileName(const RunOptions &o, int page, const char *ext)
{
    char number[16];
    std::snprintf(number, sizeof number, "%0*d", VQ_PAGE_NUMBER_DIGITS, page);
    return o.folder + o.prefix + number + ext;
}

// Whether a file the run would write is the document itself (by any name or link): then the
// run writes nothing at all.
bool writesOverDocument(PDFDoc *doc, const RunOptions &o, int first, int last, const char *ext)
{
    const platform::FileIdentity input = documentFile(doc);
    if (o.multiPage)
        return input.named_by(o.folder + o.prefix + ext);
    for (int page = first; page <= last; ++page)
        if (input.named_by(pageFileName(o, page, ext)))
            return true;
    return false;
}

// Builds the kit image of the rendered page: options, resolutions, rows, upright.
std::shared_ptr<imaging::Image> pageImage(SplashBitmap *bitmap, const RunOptions &o, int type, int bpp)
{
    auto image = std::make_shared<imaging::Image>();
    if (o.codecOption >= 0 && o.codecOption <= 5)
        image->set_codec_option(o.codecOption, type);
    if (o.quality >= 1 && o.quality <= 100 && (type == imaging::kTypeJpeg || (o.codecOption == 0 && bpp == 24)))
        image->set_jpeg_quality(o.quality);
    image->set_xdpi(o.xDpi);
    image->set_ydpi(o.yDpi);
    if (!bitmap ||
        !image->create_from_array(bitmap->getDataPtr(), bitmap->getWidth(), bitmap->getHeight(), bpp, bitmap->getRowSize(), false))
        return nullptr;
    image->flip();
    return image;
}

SplashColorMode rasterMode(int bpp)
{
    return bpp == 1 ? splashModeMono1 : bpp == 8 ? splashModeMono8 : splashModeBGR8;
}

// What the run fixes for every page: the format, the depth and the raster mode.
struct PageFormat {
    struct Format {
        int type = 0;
        char ext[kImageExtensionSize] = {};
    } fmt;
    int bpp;
    SplashColorMode mode;
    explicit PageFormat(const RunOptions &o) : bpp(o.bitsPerPixel == 1 || o.bitsPerPixel == 8 ? o.bitsPerPixel : 24), mode(rasterMode(bpp))
    {
        imageFormatInfo(o.format, &fmt.type, fmt.ext);
    }
};

// The raster device, told whether a page drew Type 3 glyphs: poppler keeps their rasters from
// page to page, and a glyph met again can come out a few pixels apart from the same glyph drawn
// afresh (fonts with wrong glyph boxes), so that a page's pixels would depend on the pages
// rendered before it on that device, which differ with the number of workers and the range.
class RasterDevice : public SplashOutputDev {
public:
    using SplashOutputDev::SplashOutputDev;
    bool beginType3Char(GfxState *state, double x, double y, double dx, double dy, CharCode code, const Unicode *u, int uLen) override
    {
        drewType3 = true;
        return SplashOutputDev::beginType3Char(state, x, y, dx, dy, code, u, uLen);
    }
    bool drewType3 = false;
};

// One raster device per thread, set up for the document it renders. A worker's device gives
// its raster back after each page, so that what a worker holds between pages is counted by the
// pipeline's budget alone; the caller's keeps it for the next page.
class PageRenderer {
public:
    PageRenderer(PDFDoc *doc, const RunOptions &o, const PageFormat &f, StopFlag *stop, bool keepsRaster)
        : doc_(doc), o_(o), f_(f), stop_(stop), keepsRaster_(keepsRaster), out_(f.mode, 1, false, paper_, true)
    {
        applyRasterSettings(&out_);
        out_.startDoc(doc);
    }
    // The page's kit image; false when the page is refused (not rendered, not counted). Throws
    // std::bad_alloc when the page's raster or its image cannot be had.
    bool render(int page, std::shared_ptr<imaging::Image> &image)
    {
        RasterSize raster;
        if (checkPage(doc_, page, o_, f_.bpp, &raster) != PageCheck::Render)
            return false;
        // Every page starts without Type 3 glyphs kept from another (startDoc forgets them).
        if (out_.drewType3) {
            out_.startDoc(doc_);
            out_.drewType3 = false;
        }
        doc_->displayPage(&out_, page, o_.xDpi, o_.yDpi, 0, false, true, false, stopRequested, stop_);
        if (!rasterOfPage(out_.getBitmap(), raster))
            throw std::bad_alloc();
        image = pageImage(out_.getBitmap(), o_, f_.fmt.type, f_.bpp);
        if (!keepsRaster_)
            std::unique_ptr<SplashBitmap>(out_.takeBitmap()); // the device keeps a 1 x 1 one
        if (!image)
            throw std::bad_alloc();
        return true;
    }

private:
    PDFDoc *doc_;
    const RunOptions &o_;
    const PageFormat &f_;
    StopFlag *stop_;
    const bool keepsRaster_;
    SplashColor paper_ = {255, 255, 255, 0};
    RasterDevice out_;
};

// One file of its own per page: GIF reduced to the kit palette first; a page whose reduction
// fails gets no file.
bool prepareSingleFile(imaging::Image &image, const RunOptions &o)
{
    return o.format != kFormatGif || image.decrease_bpp_8();
}

// The multi-page file: opened before the first page and filled page by page. Only pages in
// the file count; a page the file cannot hold is left out, and a failed write ends the run.
class MultiPageFile {
public:
    MultiPageFile(const RunOptions &o, const PageFormat::Format &fmt)
    {
        if (!o.multiPage)
            return;
        const std::string name = o.folder + o.prefix + fmt.ext;
        if (nameFits(name, o.units))
            stream_.reset(std::fopen(name.c_str(), "w+b"));
        if (stream_)
            tiff_ = std::make_unique<imaging::MultiPageTiff>(stream_.get());
        else
            failed_ = true; // no page is rendered for a file that cannot be made
    }
    // Hands the page to the writer, which appends it in turn.
    void add(ImagePageWriter &writer, std::shared_ptr<imaging::Image> image)
    {
        if (!tiff_ || collected_ >= kMaxMultiPageImages)
            return;
        ++collected_;
        writer.submit([this, image] {
            const imaging::MultiPageTiff::Appended a = tiff_->append(*image);
            if (a == imaging::MultiPageTiff::Appended::Failed)
                failed_ = true;
            else if (a == imaging::MultiPageTiff::Appended::Yes)
                ++written_;
        });
    }
    bool failed() const { return failed_; }
    // Once the writer is idle: -1 plus the pages in the file, or -1 when writing failed.
    int result()
    {
        if (tiff_ && (!tiff_->finish() || std::fflush(stream_.get()) != 0))
            failed_ = true;
        return failed_ ? -1 : written_ - 1;
    }

private:
    platform::OwnedFile stream_; // closed after the TIFF writer, declared after it, is gone
    std::unique_ptr<imaging::MultiPageTiff> tiff_;
    int collected_ = 0;
    std::atomic<int> written_{0};
    std::atomic<bool> failed_{false};
};

// What comes before each page: the progress call (false: stop) and the messages. A window
// procedure that runs here sees the files of every earlier page.
bool startPage(const RunOptions &o, ImagePageWriter &writer, int first, int last, int page)
{
    if (o.callback && o.callback(first, last, page) == 0)
        return false;
    if (platform::has_messages()) {
        writer.wait_idle();
        platform::pump_messages();
    }
    return true;
}

// A page as the loop takes it: counted or refused, and either the image for the multi-page
// file or the page's own file: encoded on a worker, or (a page of the caller's thread) still
// to be encoded by the writer, while the next page renders.
struct PreparedPage {
    bool counted = false;
    std::shared_ptr<imaging::Image> image; // multi-page, or the page's own file to encode
    enum class File { None, Encode, Write, EncodingFailed } file = File::None;
    std::string name;
    std::vector<uint8_t> bytes;
};

PreparedPage preparePage(PageRenderer &renderer, const RunOptions &o, const PageFormat &f, int page, bool encode)
{
    PreparedPage p;
    std::shared_ptr<imaging::Image> image;
    p.counted = renderer.render(page, image);
    if (!image)
        return p;
    if (o.multiPage) {
        p.image = std::move(image);
        return p;
    }
    p.name = pageFileName(o, page, f.fmt.ext);
    if (!nameFits(p.name, o.units))
        return p;
    if (!encode) {
        p.image = std::move(image);
        p.file = PreparedPage::File::Encode;
        return p;
    }
    if (!prepareSingleFile(*image, o))
        return p;
    p.file = encodePageImage(*image, f.fmt.type, p.bytes) ? PreparedPage::File::Write : PreparedPage::File::EncodingFailed;
    return p;
}

// Writes the page's own file on the writer's thread, encoding it first if it is not yet.
void writePage(PreparedPage &p, const RunOptions &o, int type)
{
    if (p.file == PreparedPage::File::Encode) {
        if (!prepareSingleFile(*p.image, o))
            return;
        p.file = encodePageImage(*p.image, type, p.bytes) ? PreparedPage::File::Write : PreparedPage::File::EncodingFailed;
    }
    writePageFile(p.name, p.file == PreparedPage::File::Write ? &p.bytes : nullptr);
}

// Renders the page range, on worker threads ahead of this one when there are workers and they
// pay (page_pipeline.h); this thread keeps the order of progress calls, messages, counting and
// files, the writer encoding and writing each page while the next one renders. What the workers' pages
// hold (a raster and its image, twice the raster) stays within a share of the memory the
// process may take, so that large pages do not multiply their memory by the number of cores;
// the page this thread takes next renders in any case.
int renderPages(PDFDoc *doc, const RunOptions &o, const PageFormat &f, int first, int last, int threads)
{
    MultiPageFile multi(o, f.fmt);
    int result = -1;
    ImagePageWriter writer;
    {
        const auto raster = [&o, &f, first](PDFDoc *d, int job) {
            RasterSize r;
            checkPage(d, first + job, o, f.bpp, &r);
            return r;
        };
        // The caller's side holds its page and the image the writer encodes.
        MemoryBudget pages{workerMemoryBudget(), [raster, &f](PDFDoc *d, int job) { return pageMemory(raster(d, job), f.bpp); },
                           [raster, &f](PDFDoc *d, int job) {
                               const RasterSize r = raster(d, job);
                               return pageMemory(r, f.bpp) + r.bytes;
                           },
                           [&writer] { writer.wait_idle(); }};
        PagePipeline<PreparedPage> pipeline(
            doc, last - first + 1, threads,
            [&](PDFDoc *d, StopFlag &stop) {
                const bool onWorker = d != doc;
                auto renderer = std::make_shared<PageRenderer>(d, o, f, &stop, !onWorker);
                return [renderer, &o, &f, first, onWorker](int job) { return preparePage(*renderer, o, f, first + job, onWorker); };
            },
            std::move(pages), last);
        PagesLeftOut leftOut(doc);
        for (int page = first; page <= last; ++page) {
            if (multi.failed() || !startPage(o, writer, first, last, page))
                break;
            PreparedPage p;
            try {
                p = pipeline.take(page - first);
            } catch (const std::bad_alloc &) {
                // Not even the caller's thread alone could have the raster: not counted, no file.
                continue;
            }
            if (leftOut.inputChanged())
                break; // this page and the later ones may read as blank or cut short
            if (!p.counted)
                continue;
            ++result;
            if (o.multiPage && p.image)
                multi.add(writer, std::move(p.image));
            else if (p.file != PreparedPage::File::None)
                writer.submit([p = std::make_shared<PreparedPage>(std::move(p)), &o, type = f.fmt.type] { writePage(*p, o, type); });
        }
    } // pages rendered ahead of a stop are dropped here, unwritten
    writer.wait_idle();
    return o.multiPage ? multi.result() : result;
}

int runPages(PDFDoc *doc, const RunOptions &o)
{
    const PageFormat f(o);
    initGlobalParams();
    const int count = doc->getNumPages();
    int first = o.firstPage < 1 ? 1 : o.firstPage;
    int last = o.lastPage > count ? count : o.lastPage;
    if (first > last) {
        first = 1;
        last = count;
    }
    if (writesOverDocument(doc, o, first, last, f.fmt.ext))
        return -1;
    return renderPages(doc, o, f, first, last, exportWorkerCount());
}

int convert(VqHandle handle, std::string folder, std::string prefix, NameUnits units, int format, int xDpi, int yDpi, int bitsPerPixel,
            int firstPage, int lastPage, ProgressCallback callback, int codecOption, int multiPage, int quality)
{
    PDFDoc *doc = documentFromHandle(handle);
    if (!doc || folder.empty() || xDpi < 1 || yDpi < 1)
        return -1;
    if (!nameFits(folder, units))
        return -1;
    // Only the last component is created: a missing parent fails.
    if (!platform::is_directory(folder) && !platform::make_directory(folder))
        return -1;
    if (folder.back() != '/')
        folder += '/';
    const RunOptions o{
        .folder = std::move(folder),
        .prefix = std::move(prefix),
        .units = units,
        .format = format,
        .xDpi = xDpi,
        .yDpi = yDpi,
        .bitsPerPixel = bitsPerPixel,
        .firstPage = firstPage,
        .lastPage = lastPage,
        .codecOption = codecOption,
        .quality = quality,
        .multiPage = multiPage != 0,
        .callback = callback,
    };
    return runPages(doc, o);
}

} // namespace

bool imageFormatInfo(int format, int *type, char *ext)
{
    const FormatEntry &e = formatEntry(format);
    if (type)
        *type = e.type;
    if (ext)
        std::memcpy(ext, e.ext, std::strlen(e.ext) + 1);
    return true;
}

bool imageFormatInfoW(int format, int *type, char16_t *ext)
{
    const FormatEntry &e = formatEntry(format);
    if (type)
        *type = e.type;
    if (ext) {
        size_t i = 0;
        for (; e.ext[i]; ++i)
            ext[i] = static_cast<char16_t>(e.ext[i]);
        ext[i] = 0;
    }
    return true;
}

int convertPagesToImages(VqHandle doc, const char *outDir, const char *prefix, int format, int xDpi, int yDpi, int bitsPerPixel,
                         int firstPage, int lastPage, ProgressCallback callback, int codecOption, int multiPage, int quality)
{
    if (!outDir)
        return -1;
    return convert(doc, outDir, prefix ? prefix : "", NameUnits::Bytes, format, xDpi, yDpi, bitsPerPixel, firstPage, lastPage, callback,
                   codecOption, multiPage, quality);
}

int convertPagesToImagesW(VqHandle doc, const VqWChar *outDir, const VqWChar *prefix, int format, int xDpi, int yDpi, int bitsPerPixel,
                          int firstPage, int lastPage, ProgressCallback callback, int codecOption, int multiPage, int quality)
{
    if (!outDir)
        return -1;
    // File names are UTF-8 here, so the wide names convert without loss and each file is
    // written under its final name directly.
    return convert(doc, platform::utf16_to_utf8(outDir), prefix ? platform::utf16_to_utf8(prefix) : std::string(), NameUnits::Utf16, format,
                   xDpi, yDpi, bitsPerPixel, firstPage, lastPage, callback, codecOption, multiPage, quality);
}

} // namespace velquin
