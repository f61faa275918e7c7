// velquin bmp|png|gif|pcx|tga|jpg|tif INPUT.pdf OUTDIR [options]: one image file a page.
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "cli.h"
#include "commands.h"
#include "file_state.h"
#include "pages_left_out.h"
#include "staged_output.h"
#include "stop_signals.h"
#include "platform/file_system.h"
#include "platform/temporary_names.h"

namespace cli {

namespace {

constexpr int kDefaultDpi = 150;

struct ImageRun {
    int xDpi, yDpi, first, last;
    std::string prefix;
    int quality = -1, grey = 0; // jpg
    int compression = VQ_TIFF_BY_DEPTH, bpp = 24, multi = 0; // tif
};

bool isFolder(const std::string &path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string pageFile(const std::string &dir, const ImageRun &run, int page, const char *ext)
{
    char number[16];
    std::snprintf(number, sizeof number, "%0*d", VQ_PAGE_NUMBER_DIGITS, page);
    return dir + "/" + run.prefix + number + "." + ext;
}

// The input's file name without its folder and its .pdf extension (any letter case): the
// multi-page TIFF's default name, as a converted document is named after its source.
std::string inputStem(const std::string &input)
{
    const size_t slash = input.rfind('/');
    std::string name = slash == std::string::npos ? input : input.substr(slash + 1);
    if (name.size() > 4 && strcasecmp(name.c_str() + name.size() - 4, ".pdf") == 0)
        name.resize(name.size() - 4);
    return name;
}

// Whether an option the command was given lies outside its range; then says so.
bool outOfRange(const Invocation &inv, const std::string &name, int value, bool valid, const std::string &range)
{
    if (!inv.has(name) || valid)
        return false;
    complain("--" + name + " takes " + range + ", not " + std::to_string(value));
    return true;
}

bool readOptions(const Invocation &inv, ImageRun *run)
{
    int dpi = 0;
    if (!inv.getInt("dpi", kDefaultDpi, &dpi) || !inv.getInt("xdpi", dpi, &run->xDpi) || !inv.getInt("ydpi", dpi, &run->yDpi) ||
        !inv.getInt("first", 1, &run->first) || !inv.getInt("last", 0, &run->last) || !inv.getInt("quality", -1, &run->quality) ||
        !inv.getInt("compression", VQ_TIFF_BY_DEPTH, &run->compression) || !inv.getInt("bpp", 24, &run->bpp))
        return false;
    if (run->xDpi < 1 || run->yDpi < 1) {
        complain("resolutions must be 1 dot per inch or more");
        return false;
    }
    if (outOfRange(inv, "quality", run->quality, run->quality >= 1 && run->quality <= 100, "1 to 100") ||
        outOfRange(inv, "bpp", run->bpp, run->bpp == 1 || run->bpp == 8 || run->bpp == 24, "1, 8 or 24") ||
        outOfRange(inv, "compression", run->compression, run->compression >= VQ_TIFF_BY_DEPTH && run->compression <= VQ_TIFF_JPEG,
                   std::to_string(VQ_TIFF_BY_DEPTH) + " to " + std::to_string(VQ_TIFF_JPEG)))
        return false;
    if (isStandardOutput(inv.args.at(1))) {
        complain("- (standard output) is no folder: image files need a folder");
        return false;
    }
    run->multi = inv.has("multipage");
    run->prefix = inv.get("prefix");
    if (run->prefix.find('/') != std::string::npos) {
        complain("--prefix takes the start of a file name, not a folder: '" + run->prefix + "'");
        return false;
    }
    if (run->multi && inv.command == "tif" && inv.has("prefix") && run->prefix.empty()) {
        complain("--prefix names the multi-page file: an empty one names none");
        return false;
    }
    if (run->multi && inv.command == "tif" && !inv.has("prefix"))
        run->prefix = inputStem(inv.args.at(0));
    run->grey = inv.has("grey");
    return true;
}

int convert(const std::string &command, VqHandle doc, const std::string &dir, const ImageRun &r, ProgressCallback cb)
{
    const char *d = dir.c_str(), *p = r.prefix.c_str();
    if (command == "bmp")
        return PDF2BMP(doc, d, p, r.xDpi, r.yDpi, r.first, r.last, cb);
    if (command == "png")
        return PDF2PNG(doc, d, p, r.xDpi, r.yDpi, r.first, r.last, cb);
    if (command == "gif")
        return PDF2GIF(doc, d, p, r.xDpi, r.yDpi, r.first, r.last, cb);
    if (command == "pcx")
        return PDF2PCX(doc, d, p, r.xDpi, r.yDpi, r.first, r.last, cb);
    if (command == "tga")
        return PDF2TGA(doc, d, p, r.xDpi, r.yDpi, r.first, r.last, cb);
    if (command == "jpg")
        return PDF2JPG(doc, d, p, r.xDpi, r.yDpi, r.first, r.last, cb, r.quality, r.grey);
    return PDF2TIF(doc, d, p, r.xDpi, r.yDpi, r.first, r.last, cb, static_cast<unsigned>(r.compression), r.bpp, r.multi);
}

// The callback of the run: the progress bar, and the last page it let through.
ProgressCallback shownProgress = nullptr;
int reachedPage = 0;

int VELQUIN_CALL trackProgress(int first, int last, int page)
{
    const int go = shownProgress(first, last, page);
    if (go)
        reachedPage = page;
    return go;
}

// Bits a pixel of the raster the export renders, by the header's depth rules.
int rasterBits(const std::string &command, const ImageRun &r)
{
    if (command == "jpg")
        return r.grey ? 8 : 24;
    if (command != "tif")
        return 24;
    if (r.compression >= VQ_TIFF_CCITT_RLE && r.compression <= VQ_TIFF_CCITT_G4)
        return 1;
    if (r.compression >= VQ_TIFF_JPEG)
        return 24;
    return r.bpp == 1 || r.bpp == 8 ? r.bpp : 24;
}

// Whether the pages are JPEG-compressed, which limits their sides.
bool jpegPages(const std::string &command, const ImageRun &r)
{
    return command == "jpg" ||
        (command == "tif" && (r.compression >= VQ_TIFF_JPEG || (r.compression == VQ_TIFF_BY_DEPTH && rasterBits(command, r) == 24)));
}

enum class PageFault { None, Unreadable, TooLarge, TooLargeForJpeg };

// Why the export may have left a page out, by the header's limits. The page's size comes in
// whole points, truncated: a page that may pass a limit within that point is taken to pass it.
PageFault pageFault(VqHandle doc, int page, const std::string &command, const ImageRun &r)
{
    const int wPoints = GetPageWidth(doc, page), hPoints = GetPageHeight(doc, page);
    if (wPoints <= 0 || hPoints <= 0) // a page the document does not yield has no size
        return PageFault::Unreadable;
    const double w = std::max(1.0, std::round((wPoints + 1.0) * r.xDpi / 72)), h = std::max(1.0, std::round((hPoints + 1.0) * r.yDpi / 72));
    if (std::ceil(w * rasterBits(command, r) / 8) * h > VQ_MAX_PAGE_RASTER_BYTES)
        return PageFault::TooLarge;
    if (jpegPages(command, r) && (w > VQ_MAX_JPEG_SIDE || h > VQ_MAX_JPEG_SIDE))
        return PageFault::TooLargeForJpeg;
    return PageFault::None;
}

// Says why a page has no file, but for a page that cannot be read, which goes in `unread`
// to be named with the others; false when no limit explains it.
bool reportFault(PageFault f, int page, const ImageRun &run, std::vector<int> &unread)
{
    const std::string at = " at " + std::to_string(run.xDpi) + " x " + std::to_string(run.yDpi) + " dpi";
    if (f == PageFault::TooLarge)
        complain("page " + std::to_string(page) + " is too large" + at + " (its raster would pass 1 GiB)");
    else if (f == PageFault::TooLargeForJpeg)
        complain("page " + std::to_string(page) + " is too large for JPEG" + at + " (a side would pass " +
                 std::to_string(VQ_MAX_JPEG_SIDE) + " pixels)");
    else if (f == PageFault::Unreadable)
        unread.push_back(page);
    return f != PageFault::None;
}

struct Range {
    int first, last;
};

void complainIfAny(const std::string &message)
{
    if (!message.empty())
        complain(message);
}

// " at 600 dpi", or " at 600 x 300 dpi".
std::string atResolution(const ImageRun &run)
{
    return " at " + std::to_string(run.xDpi) + (run.xDpi == run.yDpi ? "" : " x " + std::to_string(run.yDpi)) + " dpi";
}

// Pages reached that no limit left out and that the export did not count: their rasters could
// not be had, even on one thread.
int pagesWithoutMemory(int reached, int faults, int result)
{
    return reached - faults - (result + 1);
}

// One file a page: the pages reached without a file are explained by the limits or by memory,
// or counted as not written.
int finishPageFiles(const Invocation &inv, VqHandle doc, const std::string &dir, const ImageRun &run, Range range,
                    const std::vector<FileState> &before, int result, bool stopped)
{
    int written = 0, faults = 0;
    std::vector<int> unexplained, unread;
    for (int page = range.first; page <= reachedPage; ++page) {
        if (writtenOver(before[page - range.first], fileState(pageFile(dir, run, page, inv.command.c_str()))))
            ++written;
        else if (reportFault(pageFault(doc, page, inv.command, run), page, run, unread))
            ++faults;
        else
            unexplained.push_back(page);
    }
    complainIfAny(unreadMessage(unread, written, range.last - range.first + 1));
    const int noMemory = pagesWithoutMemory(reachedPage - range.first + 1, faults, result);
    if (noMemory > 0 && noMemory == static_cast<int>(unexplained.size())) {
        for (const int page : unexplained)
            complain("page " + std::to_string(page) + ": not enough memory" + atResolution(run));
    } else if (!unexplained.empty()) {
        complain("could not write " + std::to_string(unexplained.size() - std::max(noMemory, 0)) + " of " + std::to_string(result + 1) +
                 " pages in " + dir);
        if (noMemory > 0)
            complain(pagesText(noMemory) + " not rendered: not enough memory" + atResolution(run));
    }
    if (stopped) {
        complain("stopped; " + pagesText(written) + " written to " + dir);
        return kExitStopped;
    }
    if (written > 0)
        std::printf("%s written to %s\n", pagesText(written).c_str(), dir.c_str());
    return !unexplained.empty() || faults > 0 ? kExitFailed : kExitOk;
}

// The multi-page file holds only the pages no limit left out; when it holds fewer, writing
// failed, and the earlier file stays.
int finishMultiPage(const Invocation &inv, VqHandle doc, const std::string &dir, const ImageRun &run, Range range, StagedOutput &staged,
                    int result, bool stopped)
{
    const std::string &file = staged.target();
    int fitting = 0, faults = 0;
    std::vector<int> unread;
    for (int page = range.first; page <= reachedPage; ++page) {
        if (reportFault(pageFault(doc, page, inv.command, run), page, run, unread))
            ++faults;
        else
            ++fitting;
    }
    const int written = result + 1, held = std::min(fitting, VQ_MAX_MULTIPAGE_PAGES);
    complainIfAny(unreadMessage(unread, written == held ? written : 0, range.last - range.first + 1));
    if (written != held) {
        staged.discard();
        if (written > 0 && written < held) // a sound file without some pages
            complain(pagesText(pagesWithoutMemory(held, 0, result)) + " not rendered: not enough memory" + atResolution(run) + "; " +
                     staged.whatIsLeft());
        else
            complain("could not write " + file + " (a full disk, or more than the 4 GiB a TIFF file holds); " + staged.whatIsLeft());
        return kExitFailed;
    }
    if (fitting > written) {
        complain("a multi-page file holds at most " + std::to_string(VQ_MAX_MULTIPAGE_PAGES) + " pages: the last " +
                 pagesText(fitting - written) + " are left out");
        ++faults;
    }
    if (written == 0) { // the earlier file stays
        staged.discard();
        if (stopped)
            complain("stopped before the first page; " + staged.whatIsLeft());
        return stopped ? kExitStopped : kExitFailed;
    }
    if (!staged.commit()) {
        complain(staged.problem());
        return kExitFailed;
    }
    if (stopped) {
        complain("stopped; " + pagesText(written) + " written to " + dir);
        return kExitStopped;
    }
    std::printf("%s written to %s\n", pagesText(written).c_str(), dir.c_str());
    return faults > 0 ? kExitFailed : kExitOk;
}

// The range as the export clamps it; a range that names no page is the caller's mistake, not a
// request for every page (which the export makes of it): said, and false.
bool clampRange(const Invocation &inv, const ImageRun &run, int pageCount, Range *range)
{
    range->first = std::max(run.first, 1);
    range->last = std::min(run.last, pageCount);
    if (range->first > pageCount)
        complain("wrong page range given: the first page (" + std::to_string(range->first) + ") is beyond the last page of " +
                 inv.args.at(0) + " (" + std::to_string(pageCount) + ")");
    else if (range->first > range->last)
        complain("wrong page range given: the first page (" + std::to_string(range->first) + ") comes after the last (" +
                 std::to_string(range->last) + ")");
    else
        return true;
    return false;
}

// Whether a page of the range may be written; a run without one makes nothing.
bool anyPageFits(VqHandle doc, const std::string &command, const ImageRun &run, Range range)
{
    for (int page = range.first; page <= range.last; ++page)
        if (pageFault(doc, page, command, run) == PageFault::None)
            return true;
    return false;
}

// The files the run would write, to be checked against the input.
std::vector<std::string> outputsOf(const Invocation &inv, const std::string &dir, const ImageRun &run, Range range)
{
    if (run.multi && inv.command == "tif")
        return {dir + "/" + run.prefix + ".tif"};
    std::vector<std::string> outputs;
    for (int page = range.first; page <= range.last; ++page)
        outputs.push_back(pageFile(dir, run, page, inv.command.c_str()));
    return outputs;
}

int runImages(const Invocation &inv)
{
    ImageRun run{};
    if (!readOptions(inv, &run))
        return kExitUsage;
    const velquin::platform::FileWatch input(inv.args.at(0));
    int failure = kExitFailed;
    const VqHandle doc = openInput(inv, &failure);
    if (!doc)
        return failure;
    std::string dir = inv.args.at(1);
    while (dir.size() > 1 && dir.back() == '/')
        dir.pop_back();
    const int pageCount = GetPageCount(doc);
    if (pageCount == 0) {
        complain(inv.args.at(0) + " has no pages");
        return closeWith(doc, kExitFailed);
    }
    if (!inv.has("last"))
        run.last = pageCount;
    Range range{};
    if (!clampRange(inv, run, pageCount, &range))
        return closeWith(doc, kExitUsage);
    if (complainIfInput(inv, outputsOf(inv, dir, run, range)))
        return closeWith(doc, kExitFailed);
    if (!anyPageFits(doc, inv.command, run, range)) {
        std::vector<int> unread;
        for (int page = range.first; page <= range.last; ++page)
            reportFault(pageFault(doc, page, inv.command, run), page, run, unread);
        complainIfAny(unreadMessage(unread, 0, range.last - range.first + 1));
        return closeWith(doc, kExitFailed);
    }
    // The export makes the folder too (its last component only), but the multi-page file is
    // staged in it first.
    if (!isFolder(dir) && mkdir(dir.c_str(), 0777) != 0) {
        complain("cannot create the folder " + dir);
        return closeWith(doc, kExitFailed);
    }
    const bool multi = run.multi && inv.command == "tif";
    StagedOutput staged;
    ImageRun exported = run;
    std::string exportDir = dir;
    if (multi) {
        if (!staged.stage(dir + "/" + run.prefix + ".tif", false, ".tif")) {
            complain(staged.problem());
            return closeWith(doc, kExitFailed);
        }
        // The export names its file from the folder and the prefix: a staged file's, or in
        // place the output's own.
        const std::string &path = staged.path();
        const size_t slash = path.rfind('/');
        if (!staged.inPlace() && slash != std::string::npos) {
            exportDir = velquin::platform::folder_of(path);
            exported.prefix = path.substr(slash + 1, path.size() - slash - 5);
        }
    } else {
        velquin::platform::remove_stale_temporaries(dir); // page files of killed runs
    }
    std::vector<FileState> before;
    for (int page = range.first; !multi && page <= range.last; ++page)
        before.push_back(fileState(pageFile(dir, run, page, inv.command.c_str())));
    shownProgress = progressCallback();
    reachedPage = range.first - 1;
    const int result = convert(inv.command, doc, exportDir, exported, trackProgress);
    const bool stopped = finishProgress() || terminatingSignal();
    const int pages = range.last - range.first + 1;
    if (!stopped && result + 1 < pages && input.written()) {
        // The export stopped at the page where it noticed; the files of the pages before stay.
        staged.discard();
        complain(inputChangedMessage(result + 1, pages));
        return closeWith(doc, kExitFailed);
    }
    int status = kExitFailed;
    if (result == -1 && !stopped && reachedPage < range.first) { // nothing attempted
        complain("cannot write images into " + dir);
    } else if (multi && terminatingSignal()) {
        staged.discard();
        status = stoppedWithoutOutput(&staged);
    } else if (multi) {
        status = finishMultiPage(inv, doc, dir, run, range, staged, result, stopped);
    } else {
        status = finishPageFiles(inv, doc, dir, run, range, before, result, stopped);
    }
    return closeWith(doc, status);
}

const std::vector<OptionInfo> kPlainOptions = {
    {"dpi", true, "N", "resolution in dots per inch, both directions (default 150)"},
    {"xdpi", true, "N", "horizontal resolution (default: --dpi)"},
    {"ydpi", true, "N", "vertical resolution (default: --dpi)"},
    {"first", true, "N", "first page (default 1)"},
    {"last", true, "N", "last page (default: the document's last)"},
    {"prefix", true, "P", "file names start with P, which holds no /: OUTDIR/P0001.EXT (default: none)"},
};

std::vector<OptionInfo> withOptions(std::vector<OptionInfo> extra)
{
    std::vector<OptionInfo> all = kPlainOptions;
    all.insert(all.end(), extra.begin(), extra.end());
    return all;
}

#define VELQUIN_PLAIN_USAGE "INPUT.pdf OUTDIR [--dpi N] [--xdpi N --ydpi N] [--first N] [--last N] [--prefix P]"

Command imageCommand(const char *name, const char *usage, std::vector<OptionInfo> options, const char *summary)
{
    return {.name = name, .usage = usage, .options = std::move(options), .minArgs = 2, .maxArgs = 2, .run = runImages, .summary = summary};
}

} // namespace

#define VELQUIN_IMAGE_SUMMARY(format) "Renders the pages to " format " files in OUTDIR, one file a page."

const Command bmpCommand = imageCommand("bmp", VELQUIN_PLAIN_USAGE, kPlainOptions, VELQUIN_IMAGE_SUMMARY("24-bit BMP"));
const Command pngCommand = imageCommand("png", VELQUIN_PLAIN_USAGE, kPlainOptions, VELQUIN_IMAGE_SUMMARY("24-bit PNG"));
const Command gifCommand = imageCommand("gif", VELQUIN_PLAIN_USAGE, kPlainOptions, VELQUIN_IMAGE_SUMMARY("8-bit GIF"));
const Command pcxCommand = imageCommand("pcx", VELQUIN_PLAIN_USAGE, kPlainOptions, VELQUIN_IMAGE_SUMMARY("24-bit PCX"));
const Command tgaCommand = imageCommand("tga", VELQUIN_PLAIN_USAGE, kPlainOptions, VELQUIN_IMAGE_SUMMARY("24-bit TGA"));
const Command jpgCommand = imageCommand(
    "jpg", VELQUIN_PLAIN_USAGE " [--quality N] [--grey]",
    withOptions({{"quality", true, "N", "JPEG quality, 1 to 100 (default 90)"}, {"grey", false, "", "grey files (default: colour)"}}),
    VELQUIN_IMAGE_SUMMARY("JPEG"));
const Command tifCommand =
    imageCommand("tif", VELQUIN_PLAIN_USAGE " [--compression N] [--bpp N] [--multipage]",
                 withOptions({{"compression", true, "N", "1 none, 2 to 4 CCITT, 5 LZW, 6 JPEG (default 0: by depth)"},
                              {"bpp", true, "N", "bits a pixel: 1, 8 or 24 (default 24)"},
                              {"multipage", false, "", "one file, OUTDIR/P.tif or INPUT's name (default: a file a page)"}}),
                 VELQUIN_IMAGE_SUMMARY("TIFF"));

} // namespace cli
