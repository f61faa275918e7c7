// velquin htm INPUT.pdf OUTPUT.html [--pages LIST] [--flow] [--per-page]: the pages as HTML,
// positioned in one file by default, with their images in the Images folder beside it.
#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include "cli.h"
#include "commands.h"

namespace cli {

namespace {

// The HTML files a run writes: the one file, or one per page named after it.
std::vector<std::string> htmlFiles(const std::string &output, int pageCount, bool perPage)
{
    if (!perPage)
        return {output};
    const size_t slash = output.rfind('/'), dot = output.rfind('.');
    const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    const std::string base = hasExtension ? output.substr(0, dot) : output;
    std::vector<std::string> files;
    for (int page = 1; page <= pageCount; ++page) {
        char number[16];
        std::snprintf(number, sizeof number, "%04d.html", page);
        files.push_back(base + number);
    }
    return files;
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
    // Without --pages, a long document goes in several calls (one file per page, or flowing).
    const ListRun run = runPageLists(inv, pageCount, [&](const char *list, bool, ProgressCallback progress) {
        return PDF2HTM(doc, list, output.c_str(), flow, perPage, progress);
    });
    ClosePDF(doc);
    if (run.result != 0) {
        const std::vector<std::string> files = htmlFiles(output, pageCount, flow || perPage);
        if (complainIfInput(inv, files))
            return kExitFailed;
        const std::string &last = files.empty() ? output : files.back();
        if ((flow || perPage) && last.size() - (last.rfind('/') == std::string::npos ? 0 : last.rfind('/') + 1) > NAME_MAX) {
            complain("the page files named after " + output + " would have names too long for the file system");
            return kExitFailed;
        }
    }
    return listRunStatus(inv, run, pageCount, "cannot write " + output + " or the Images folder beside it");
}

} // namespace

const Command htmCommand = {"htm", "INPUT.pdf OUTPUT.html [--pages LIST] [--flow] [--per-page]",
                            {{"pages", true}, {"flow", false}, {"per-page", false}}, 2, 2, runHtm};

} // namespace cli
