// velquin bmp|png|gif|pcx|tga|jpg|tif INPUT.pdf OUTDIR [options]: one image file a page.
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "cli.h"
#include "commands.h"

namespace cli {

namespace {

constexpr int kDefaultDpi = 150;
// The exports' limits: the largest page raster they render, the most pages of a multi-page TIFF.
constexpr double kMaxPageRasterBytes = 1 << 30;
constexpr int kMaxMultiPages = 10240;

struct ImageRun {
    int xDpi, yDpi, first, last;
    std::string prefix;
    int quality = -1, grey = 0; // jpg
    int compression = 0, bpp = 24, multi = 0; // tif
};

bool isFolder(const std::string &path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool isFile(const std::string &path, bool nonEmpty)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (!nonEmpty || st.st_size > 0);
}

std::string pageFile(const std::string &dir, const ImageRun &run, int page, const char *ext)
{
    char number[16];
    std::snprintf(number, sizeof number, "%04d", page);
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

bool readOptions(const Invocation &inv, ImageRun *run)
{
    int dpi = 0;
    if (!inv.getInt("dpi", kDefaultDpi, &dpi) || !inv.getInt("xdpi", dpi, &run->xDpi) || !inv.getInt("ydpi", dpi, &run->yDpi) ||
        !inv.getInt("first", 1, &run->first) || !inv.getInt("last", 0, &run->last) || !inv.getInt("quality", -1, &run->quality) ||
        !inv.getInt("compression", 0, &run->compression) || !inv.getInt("bpp", 24, &run->bpp))
        return false;
    if (run->xDpi < 1 || run->yDpi < 1) {
        complain("resolutions must be 1 dot per inch or more");
        return false;
    }
    if (run->compression < 0) {
        complain("--compression takes 0 to 5");
        return false;
    }
    run->multi = inv.has("multipage");
    run->prefix = inv.get("prefix");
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

// Bits a pixel of the raster the export renders, as it maps the options.
int rasterBits(const std::string &command, const ImageRun &r)
{
    if (command == "jpg")
        return r.grey ? 8 : 24;
    if (command != "tif")
        return 24;
    if (r.compression >= 2 && r.compression <= 4)
        return 1;
    if (r.compression > 5)
        return 24;
    return r.bpp == 1 || r.bpp == 8 ? r.bpp : 24;
}

// Whether a page of at most these points surely renders within the export's raster limit.
bool surelyFits(double widthPoints, double heightPoints, const std::string &command, const ImageRun &r)
{
    const double w = std::max(1.0, std::round(widthPoints * r.xDpi / 72)), h = std::max(1.0, std::round(heightPoints * r.yDpi / 72));
    return std::ceil(w * rasterBits(command, r) / 8) * h <= kMaxPageRasterBytes;
}

enum class PageFault { NotWritten, TooLarge, Unreadable };

// Why a page the run reached has no file. The export only counts, so a page it may have
// refused is converted again, alone, into a scratch folder; refusing costs no rendering. The
// media box, which holds the crop box that is rendered, rules most pages out beforehand.
class FaultFinder {
public:
    FaultFinder(const std::string &command, VqHandle doc, const ImageRun &run) : command_(command), doc_(doc), run_(run) { }
    ~FaultFinder()
    {
        if (!scratch_.empty())
            std::filesystem::remove_all(scratch_);
    }

    PageFault fault(int page)
    {
        const int w = GetPageWidth(doc_, page), h = GetPageHeight(doc_, page); // whole points, truncated
        if (w > 0 && h > 0 && surelyFits(w + 1.0, h + 1.0, command_, run_))
            return PageFault::NotWritten;
        ImageRun alone = run_;
        alone.first = alone.last = page;
        alone.prefix.clear();
        alone.multi = 0;
        if (!makeScratch() || convert(command_, doc_, scratch_, alone, nullptr) == 0)
            return PageFault::NotWritten;
        // A page the document does not yield has no size; any other refused page is too large.
        return w == 0 || h == 0 ? PageFault::Unreadable : PageFault::TooLarge;
    }

private:
    bool makeScratch()
    {
        if (scratch_.empty()) {
            const char *tmp = std::getenv("TMPDIR");
            std::string path = std::string(tmp && *tmp ? tmp : "/tmp") + "/velquin-probe-XXXXXX";
            if (mkdtemp(path.data()))
                scratch_ = path;
        }
        return !scratch_.empty();
    }

    const std::string &command_;
    VqHandle doc_;
    const ImageRun &run_;
    std::string scratch_;
};

// Says why each reached page is missing; returns how many were refused.
int reportRefusedPages(FaultFinder &finder, const std::vector<int> &pages, const ImageRun &run)
{
    int refused = 0;
    for (int page : pages) {
        const PageFault f = finder.fault(page);
        if (f == PageFault::TooLarge)
            complain("page " + std::to_string(page) + " is too large at " + std::to_string(run.xDpi) + " x " + std::to_string(run.yDpi) +
                     " dpi (its raster would pass 1 GiB)");
        else if (f == PageFault::Unreadable)
            complain("page " + std::to_string(page) + " cannot be read");
        refused += f != PageFault::NotWritten;
    }
    return refused;
}

int runImages(const Invocation &inv)
{
    ImageRun run{};
    if (!readOptions(inv, &run))
        return kExitUsage;
    const VqHandle doc = openInput(inv);
    if (!doc)
        return kExitFailed;
    std::string dir = inv.args.at(1);
    while (dir.size() > 1 && dir.back() == '/')
        dir.pop_back();
    const int pageCount = GetPageCount(doc);
    if (!inv.has("last"))
        run.last = pageCount;
    // The range as the export clamps it, to name the files it writes. A range that names no
    // page is the caller's mistake, not a request for every page (which the export makes of it).
    const int first = run.first < 1 ? 1 : run.first, last = run.last > pageCount ? pageCount : run.last;
    if (pageCount > 0 && (first > pageCount || first > last)) {
        ClosePDF(doc);
        if (first > pageCount)
            complain("wrong page range given: the first page (" + std::to_string(first) + ") is beyond the last page of " + inv.args.at(0) +
                     " (" + std::to_string(pageCount) + ")");
        else
            complain("wrong page range given: the first page (" + std::to_string(first) + ") comes after the last (" +
                     std::to_string(last) + ")");
        return kExitUsage;
    }
    shownProgress = progressCallback();
    reachedPage = first - 1;
    const int result = convert(inv.command, doc, dir, run, trackProgress);
    const bool stopped = finishProgress();

    if (result == -1 && !stopped && reachedPage < first) { // nothing attempted
        std::vector<std::string> outputs;
        if (run.multi && inv.command == "tif")
            outputs.push_back(dir + "/" + run.prefix + ".tif");
        else
            for (int page = first; page <= last; ++page)
                outputs.push_back(pageFile(dir, run, page, inv.command.c_str()));
        ClosePDF(doc);
        if (complainIfInput(inv, outputs))
            return kExitFailed;
        if (!isFolder(dir))
            complain("cannot create the folder " + dir);
        else if (pageCount == 0)
            complain(inv.args.at(0) + " has no pages");
        else
            complain("cannot write images into " + dir);
        return kExitFailed;
    }
    const bool multi = run.multi && inv.command == "tif";
    const int processed = result + 1;
    int written = 0;
    std::vector<int> missing; // reached pages that may have been refused
    if (multi) {
        written = isFile(dir + "/" + run.prefix + ".tif", true) ? std::min(processed, kMaxMultiPages) : 0;
        if (processed < reachedPage - first + 1)
            for (int page = first; page <= reachedPage; ++page)
                missing.push_back(page);
    } else {
        for (int page = first; page <= reachedPage; ++page) {
            if (isFile(pageFile(dir, run, page, inv.command.c_str()), true))
                ++written;
            else
                missing.push_back(page);
        }
    }
    FaultFinder finder(inv.command, doc, run);
    const int refused = reportRefusedPages(finder, missing, run);
    ClosePDF(doc);

    if (written < processed)
        complain("could not write " + std::to_string(processed - written) + " of " + std::to_string(processed) + " pages in " + dir);
    if (stopped) {
        complain("stopped; " + std::to_string(written) + " pages written to " + dir);
        return kExitStopped;
    }
    if (written > 0)
        std::printf("%d pages written to %s\n", written, dir.c_str());
    return written < processed || refused > 0 ? kExitFailed : kExitOk;
}

const std::vector<OptionInfo> kPlainOptions = {
    {"dpi", true, "N", "resolution in dots per inch, both directions (default 150)"},
    {"xdpi", true, "N", "horizontal resolution (default: --dpi)"},
    {"ydpi", true, "N", "vertical resolution (default: --dpi)"},
    {"first", true, "N", "first page (default 1)"},
    {"last", true, "N", "last page (default: the document's last)"},
    {"prefix", true, "P", "file names start with P: OUTDIR/P0001.EXT (default: none)"},
};

std::vector<OptionInfo> withOptions(std::vector<OptionInfo> extra)
{
    std::vector<OptionInfo> all = kPlainOptions;
    all.insert(all.end(), extra.begin(), extra.end());
    return all;
}

#define VELQUIN_PLAIN_USAGE "INPUT.pdf OUTDIR [--dpi N] [--xdpi N --ydpi N] [--first N] [--last N] [--prefix P]"

} // namespace

#define VELQUIN_IMAGE_SUMMARY(format) "Renders the pages to " format " files in OUTDIR, one file a page."

const Command bmpCommand = {"bmp", VELQUIN_PLAIN_USAGE, kPlainOptions, 2, 2, runImages, VELQUIN_IMAGE_SUMMARY("24-bit BMP")};
const Command pngCommand = {"png", VELQUIN_PLAIN_USAGE, kPlainOptions, 2, 2, runImages, VELQUIN_IMAGE_SUMMARY("24-bit PNG")};
const Command gifCommand = {"gif", VELQUIN_PLAIN_USAGE, kPlainOptions, 2, 2, runImages, VELQUIN_IMAGE_SUMMARY("8-bit GIF")};
const Command pcxCommand = {"pcx", VELQUIN_PLAIN_USAGE, kPlainOptions, 2, 2, runImages, VELQUIN_IMAGE_SUMMARY("24-bit PCX")};
const Command tgaCommand = {"tga", VELQUIN_PLAIN_USAGE, kPlainOptions, 2, 2, runImages, VELQUIN_IMAGE_SUMMARY("24-bit TGA")};
const Command jpgCommand = {
    "jpg",
    VELQUIN_PLAIN_USAGE " [--quality N] [--grey]",
    withOptions({{"quality", true, "N", "JPEG quality, 1 to 100 (default 90)"}, {"grey", false, "", "grey files (default: colour)"}}),
    2,
    2,
    runImages,
    VELQUIN_IMAGE_SUMMARY("JPEG")};
const Command tifCommand = {"tif",
                            VELQUIN_PLAIN_USAGE " [--compression N] [--bpp N] [--multipage]",
                            withOptions({{"compression", true, "N", "1 none, 2 to 4 CCITT, 5 LZW, 6 JPEG (default 0: by depth)"},
                                         {"bpp", true, "N", "bits a pixel: 1, 8 or 24 (default 24)"},
                                         {"multipage", false, "", "one file, OUTDIR/P.tif or INPUT's name (default: a file a page)"}}),
                            2,
                            2,
                            runImages,
                            VELQUIN_IMAGE_SUMMARY("TIFF")};

} // namespace cli
