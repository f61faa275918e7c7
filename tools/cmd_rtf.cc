// velquin rtf INPUT.pdf OUTPUT.rtf [--pages LIST]: the pages as one RTF document.
#include <string>

#include "cli.h"
#include "commands.h"
#include "pages_left_out.h"
#include "staged_output.h"
#include "stop_signals.h"
#include "platform/text_encoding.h"

namespace cli {

namespace {

// The export calls back twice a page: while it converts the pages, with their positions in the
// list, and again from 1 while it writes the document. Which of the two it got to tells why a
// run that wrote nothing failed. Ctrl-C stops the converting only: the pages converted by then
// are all written.
ProgressCallback shownProgress = nullptr;
int lastPosition = 0, converted = 0;
bool converting = false, writing = false;

int VELQUIN_CALL watchProgress(int first, int last, int current)
{
    if (converting && current <= lastPosition)
        writing = true;
    converting = true;
    lastPosition = current;
    const int go = shownProgress(first, last, current);
    if (go && !writing)
        ++converted;
    return writing && !terminatingSignal() ? 1 : go;
}

int runRtf(const Invocation &inv)
{
    const velquin::platform::FileWatch input(inv.args.at(0));
    int failure = kExitFailed;
    const VqHandle doc = openInput(inv, &failure);
    if (!doc)
        return failure;
    const std::string &output = inv.args.at(1);
    const int pageCount = GetPageCount(doc);
    if (const int status = checkListConversion(inv, pageCount, {output}))
        return closeWith(doc, status);
    const std::string list =
        inv.has("pages") ? inv.get("pages") : "1-" + std::to_string(pageCount < kListCapacity ? pageCount : kListCapacity);
    if (!inv.has("pages") && pageCount > kListCapacity)
        complain("converting the first " + std::to_string(kListCapacity) + " pages; give --pages for others");
    const RunPages pages = runPages(doc, listedPages(list, pageCount));
    if (complainIfNoneReadable(pages))
        return closeWith(doc, kExitFailed);
    StagedOutput staged;
    // The document is written when the pages are converted: standard output gets it whole.
    if (!staged.stage(output, false, "", StandardOutput::Whole)) {
        complain(staged.problem());
        return closeWith(doc, kExitFailed);
    }

    // The wide export replaces the file and writes the writer's bytes unchanged.
    const std::u16string wide = velquin::platform::utf8_to_utf16(staged.path());
    shownProgress = progressCallback();
    const int result = PDF2RTFW(doc, pageListText(pages.readable).c_str(), wide.c_str(), watchProgress);
    const bool stopped = finishProgress();
    ClosePDF(doc);
    if (terminatingSignal() || (result != 0 && stopped && !writing)) {
        staged.discard();
        return stoppedWithoutOutput(&staged);
    }
    if (result != 0) {
        staged.discard();
        complain(failureMessage(input, pages, converted, "cannot write " + output));
        return kExitFailed;
    }
    if (!staged.commit()) {
        complain(staged.problem());
        return kExitFailed;
    }
    if (stopped) {
        complain("stopped; " + output + " holds the pages converted so far");
        return kExitStopped;
    }
    const std::string leftOut = unreadMessage(pages, static_cast<int>(pages.readable.size()));
    if (!leftOut.empty())
        complain(leftOut);
    return leftOut.empty() ? kExitOk : kExitFailed;
}

} // namespace

const Command rtfCommand = {
    .name = "rtf",
    .usage = "INPUT.pdf OUTPUT.rtf [--pages LIST]",
    .options = {{"pages", true, "LIST", "the pages to convert, in list order: 1,3,5-9 (default: every page, at most 2048)"}},
    .minArgs = 2,
    .maxArgs = 2,
    .run = runRtf,
    .summary = "Writes the pages as one RTF document, replacing OUTPUT.rtf;\n"
               "- as OUTPUT.rtf writes it to standard output.",
};

} // namespace cli
