// velquin htm INPUT.pdf OUTPUT.html [--pages LIST] [--flow] [--per-page]: the pages as HTML,
// positioned in one file by default, with their images in the Images folder beside it.
#include <algorithm>
#include <string>

#include "cli.h"
#include "commands.h"

namespace cli {

namespace {

// A list holds at most this many pages; without --pages, longer documents go in several calls.
constexpr int kListCapacity = 2048;

ProgressCallback shownProgress = nullptr;
int convertedPages = 0;

int VELQUIN_CALL countProgress(int first, int last, int current)
{
    const int go = shownProgress(first, last, current);
    if (go)
        ++convertedPages;
    return go;
}

int runHtm(const Invocation &inv)
{
    const VqHandle doc = openInput(inv);
    if (!doc)
        return kExitFailed;
    const std::string &output = inv.args.at(1);
    const int pageCount = GetPageCount(doc);
    const int flow = inv.has("flow");
    const int perPage = inv.has("per-page");
    if (!inv.has("pages") && pageCount > kListCapacity && !flow && !perPage) {
        // Several calls would stack several documents in the one file.
        ClosePDF(doc);
        complain(inv.args.at(0) + " has more than " + std::to_string(kListCapacity) +
                 " pages: give --pages or --per-page");
        return kExitFailed;
    }
    shownProgress = progressCallback();
    convertedPages = 0;

    int result = 0;
    if (inv.has("pages")) {
        result = PDF2HTM(doc, inv.get("pages").c_str(), output.c_str(), flow, perPage, countProgress);
    } else {
        int first = 1;
        do {
            const int last = std::max(first, std::min(pageCount, first + kListCapacity - 1));
            const std::string list = std::to_string(first) + "-" + std::to_string(last);
            result = PDF2HTM(doc, list.c_str(), output.c_str(), flow, perPage, countProgress);
            first = last + 1;
        } while (result == 0 && first <= pageCount && convertedPages == first - 1);
    }
    const bool stopped = finishProgress();
    ClosePDF(doc);

    if (result != 0) {
        complain("cannot write " + output + " or the Images folder beside it");
        return kExitFailed;
    }
    if (stopped) {
        complain("stopped; the pages converted so far stay");
        return kExitStopped;
    }
    if (convertedPages == 0 && pageCount > 0) {
        complain("the page list names no page of " + inv.args.at(0) + " (it has " + std::to_string(pageCount) + " pages)");
        return kExitFailed;
    }
    return kExitOk;
}

} // namespace

const Command htmCommand = {"htm", "INPUT.pdf OUTPUT.html [--pages LIST] [--flow] [--per-page]",
                            {{"pages", true}, {"flow", false}, {"per-page", false}}, 2, 2, runHtm};

} // namespace cli
