// velquin txt INPUT.pdf OUTPUT.txt [--pages LIST] [--append]: the text of the pages as UTF-16LE.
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

int runTxt(const Invocation &inv)
{
    const VqHandle doc = openInput(inv);
    if (!doc)
        return kExitFailed;
    const std::string &output = inv.args.at(1);
    const int pageCount = GetPageCount(doc);
    shownProgress = progressCallback();
    convertedPages = 0;

    int result = 0;
    if (inv.has("pages")) {
        result = PDF2TXT(doc, inv.get("pages").c_str(), output.c_str(), inv.has("append"), countProgress);
    } else {
        int first = 1;
        do {
            const int last = std::min(pageCount, first + kListCapacity - 1);
            const std::string list = std::to_string(first) + "-" + std::to_string(last);
            result = PDF2TXT(doc, list.c_str(), output.c_str(), first > 1 || inv.has("append"), countProgress);
            first = last + 1;
        } while (result == 0 && first <= pageCount && convertedPages == first - 1);
    }
    const bool stopped = finishProgress();
    ClosePDF(doc);

    if (result != 0) {
        complain("cannot write " + output);
        return kExitFailed;
    }
    if (stopped) {
        complain("stopped; " + output + " holds the pages converted so far");
        return kExitStopped;
    }
    if (convertedPages == 0 && pageCount > 0) {
        complain("the page list names no page of " + inv.args.at(0) + " (it has " + std::to_string(pageCount) + " pages)");
        return kExitFailed;
    }
    return kExitOk;
}

} // namespace

const Command txtCommand = {"txt", "INPUT.pdf OUTPUT.txt [--pages LIST] [--append]", {{"pages", true}, {"append", false}}, 2, 2, runTxt};

} // namespace cli
