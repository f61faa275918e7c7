// velquin bmp|png|gif|pcx|tga|jpg|tif INPUT.pdf OUTDIR [options]: one image file a page.
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "cli.h"
#include "commands.h"

namespace cli {

namespace {

constexpr int kDefaultDpi = 150;

struct ImageRun {
    int xDpi, yDpi, first, last;
    std::string prefix;
    int quality = -1, grey = 0;              // jpg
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
    run->prefix = inv.get("prefix");
    run->grey = inv.has("grey");
    run->multi = inv.has("multipage");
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
    // The range as the export clamps it, to name the files it writes.
    int first = run.first < 1 ? 1 : run.first, last = run.last > pageCount ? pageCount : run.last;
    if (first > last) {
        first = 1;
        last = pageCount;
    }
    const int result = convert(inv.command, doc, dir, run, progressCallback());
    const bool stopped = finishProgress();
    ClosePDF(doc);

    const int processed = result + 1;
    if (result == -1 && !stopped) {
        std::vector<std::string> outputs;
        if (run.multi && inv.command == "tif")
            outputs.push_back(dir + "/" + run.prefix + ".tif");
        else
            for (int page = first; page <= last; ++page)
                outputs.push_back(pageFile(dir, run, page, inv.command.c_str()));
        if (complainIfInput(inv, outputs))
            return kExitFailed;
        if (!isFolder(dir))
            complain("cannot create the folder " + dir);
        else if (pageCount == 0)
            complain(inv.args.at(0) + " has no pages");
        else
            complain("no page rendered: the pages are too large at this resolution");
        return kExitFailed;
    }
    int written = 0;
    if (run.multi && inv.command == "tif") {
        written = isFile(dir + "/" + run.prefix + ".tif", true) ? processed : 0;
    } else {
        for (int page = first; page < first + processed && page <= last; ++page)
            written += isFile(pageFile(dir, run, page, inv.command.c_str()), true);
    }
    if (written < processed) {
        complain("could not write " + std::to_string(processed - written) + " of " + std::to_string(processed) + " pages in " + dir);
        return kExitFailed;
    }
    if (stopped) {
        complain("stopped; " + std::to_string(processed) + " pages written to " + dir);
        return kExitStopped;
    }
    std::printf("%d pages written to %s\n", processed, dir.c_str());
    return kExitOk;
}

const std::vector<OptionSpec> kPlainOptions = {{"dpi", true}, {"xdpi", true}, {"ydpi", true}, {"first", true}, {"last", true}, {"prefix", true}};

std::vector<OptionSpec> withOptions(std::vector<OptionSpec> extra)
{
    std::vector<OptionSpec> all = kPlainOptions;
    all.insert(all.end(), extra.begin(), extra.end());
    return all;
}

#define VELQUIN_PLAIN_USAGE "INPUT.pdf OUTDIR [--dpi N] [--xdpi N --ydpi N] [--first N] [--last N] [--prefix P]"

} // namespace

const Command bmpCommand = {"bmp", VELQUIN_PLAIN_USAGE, kPlainOptions, 2, 2, runImages};
const Command pngCommand = {"png", VELQUIN_PLAIN_USAGE, kPlainOptions, 2, 2, runImages};
const Command gifCommand = {"gif", VELQUIN_PLAIN_USAGE, kPlainOptions, 2, 2, runImages};
const Command pcxCommand = {"pcx", VELQUIN_PLAIN_USAGE, kPlainOptions, 2, 2, runImages};
const Command tgaCommand = {"tga", VELQUIN_PLAIN_USAGE, kPlainOptions, 2, 2, runImages};
const Command jpgCommand = {"jpg", VELQUIN_PLAIN_USAGE " [--quality N] [--grey]", withOptions({{"quality", true}, {"grey", false}}), 2, 2, runImages};
const Command tifCommand = {"tif", VELQUIN_PLAIN_USAGE " [--compression N] [--bpp N] [--multipage]",
                            withOptions({{"compression", true}, {"bpp", true}, {"multipage", false}}), 2, 2, runImages};

} // namespace cli
