// velquin txt INPUT.pdf OUTPUT.txt [--pages LIST] [--append]: the text of the pages as UTF-16LE.
#include <string>

#include "cli.h"
#include "commands.h"

namespace cli {

namespace {

int runTxt(const Invocation &inv)
{
    const VqHandle doc = openInput(inv);
    if (!doc)
        return kExitFailed;
    const std::string &output = inv.args.at(1);
    const int pageCount = GetPageCount(doc);
    const bool append = inv.has("append");
    // Without --pages, a long document goes in several calls; the later ones append.
    const ListRun run = runPageLists(inv, pageCount, [&](const char *list, bool firstCall, ProgressCallback progress) {
        return PDF2TXT(doc, list, output.c_str(), !firstCall || append, progress);
    });
    ClosePDF(doc);
    if (run.result != 0 && complainIfInput(inv, {output}))
        return kExitFailed;
    return listRunStatus(inv, run, pageCount, "cannot write " + output);
}

} // namespace

const Command txtCommand = {"txt",
                            "INPUT.pdf OUTPUT.txt [--pages LIST] [--append]",
                            {{"pages", true, "LIST", "the pages to convert, in list order: 1,3,5-9 (default: every page)"},
                             {"append", false, "", "append to OUTPUT.txt (default: replace it)"}},
                            2,
                            2,
                            runTxt,
                            "Writes the text of the pages to OUTPUT.txt in UTF-16LE, in reading order."};

} // namespace cli
