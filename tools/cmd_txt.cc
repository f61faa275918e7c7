// velquin txt INPUT.pdf OUTPUT.txt [--pages LIST] [--append]: the text of the pages as UTF-16LE.
#include <string>

#include "cli.h"
#include "commands.h"
#include "pages_left_out.h"
#include "staged_output.h"

namespace cli {

namespace {

int runTxt(const Invocation &inv)
{
    const velquin::platform::FileWatch input(inv.args.at(0));
    int failure = kExitFailed;
    const VqHandle doc = openInput(inv, &failure);
    if (!doc)
        return failure;
    const std::string &output = inv.args.at(1);
    const int pageCount = GetPageCount(doc);
    const bool append = inv.has("append");
    if (const int status = checkListConversion(inv, pageCount, {output}))
        return closeWith(doc, status);
    const RunPages pages = runPages(inv, doc);
    if (complainIfNoneReadable(pages))
        return closeWith(doc, kExitFailed);
    StagedOutput staged;
    if (!staged.stage(output, append)) {
        complain(staged.problem());
        return closeWith(doc, kExitFailed);
    }
    // A long document goes in several calls; the later ones append. The staged copy of an
    // existing file is appended to from the first call on.
    const bool appendFirst = append && staged.existed();
    const ListRun run = runPageLists(pages.readable, [&](const char *list, bool firstCall, ProgressCallback progress) {
        return PDF2TXT(doc, list, staged.path().c_str(), !firstCall || appendFirst, progress);
    });
    ClosePDF(doc);
    return listRunStatus(run, &staged, failureMessage(input, pages, run.converted, "cannot write " + output),
                         unreadMessage(pages, static_cast<int>(pages.readable.size())));
}

} // namespace

const Command txtCommand = {
    .name = "txt",
    .usage = "INPUT.pdf OUTPUT.txt [--pages LIST] [--append]",
    .options = {{"pages", true, "LIST", "the pages to convert, in list order: 1,3,5-9 (default: every page)"},
                {"append", false, "", "append to OUTPUT.txt (default: replace it)"}},
    .minArgs = 2,
    .maxArgs = 2,
    .run = runTxt,
    .summary = "Writes the text of the pages to OUTPUT.txt in UTF-16LE, in reading order;\n"
               "- as OUTPUT.txt writes to standard output.",
};

} // namespace cli
