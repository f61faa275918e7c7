// velquin rtf INPUT.pdf OUTPUT.rtf [--pages LIST]: the pages as one RTF document.
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "cli.h"
#include "commands.h"
#include "platform/text_encoding.h"

namespace cli {

namespace {

// The export calls back twice a page: while it converts the pages, with their positions in the
// list, and again from 1 while it writes the document. Which of the two it got to tells why a
// run that wrote nothing failed.
ProgressCallback shownProgress = nullptr;
int lastPosition = 0;
bool converting = false, writing = false;

int VELQUIN_CALL watchProgress(int first, int last, int current)
{
    if (converting && current <= lastPosition)
        writing = true;
    converting = true;
    lastPosition = current;
    return shownProgress(first, last, current);
}

// Whether the output could be opened for writing at all, for the message only.
bool writable(const std::string &path)
{
    struct stat st;
    if (stat(path.c_str(), &st) == 0)
        return !S_ISDIR(st.st_mode) && access(path.c_str(), W_OK) == 0;
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    return access(folder.c_str(), W_OK | X_OK) == 0;
}

int runRtf(const Invocation &inv)
{
    const VqHandle doc = openInput(inv);
    if (!doc)
        return kExitFailed;
    const std::string &input = inv.args.at(0), &output = inv.args.at(1);
    const int pageCount = GetPageCount(doc);
    const std::string list =
        inv.has("pages") ? inv.get("pages") : "1-" + std::to_string(pageCount < kListCapacity ? pageCount : kListCapacity);
    if (!inv.has("pages") && pageCount > kListCapacity)
        complain("converting the first " + std::to_string(kListCapacity) + " pages; give --pages for others");

    // The wide export replaces the file and writes the writer's bytes unchanged.
    const std::u16string wide = velquin::platform::utf8_to_utf16(output);
    shownProgress = progressCallback();
    const int result = PDF2RTFW(doc, list.c_str(), wide.c_str(), watchProgress);
    const bool stopped = finishProgress();
    ClosePDF(doc);
    if (result != 0) {
        if (complainIfInput(inv, {output}))
            return kExitFailed;
        if (stopped && !writing) {
            complain("stopped before the first page; nothing written");
            return kExitStopped;
        }
        if (pageCount == 0)
            complain(input + " has no pages");
        else if (!converting)
            complain("the page list names no page of " + input + " (it has " + std::to_string(pageCount) + " pages)");
        else if (writing || !writable(output))
            complain("cannot write " + output);
        else
            complain("no listed page of " + input + " could be read");
        return kExitFailed;
    }
    if (stopped) {
        complain("stopped; " + output + " holds the pages converted so far");
        return kExitStopped;
    }
    return kExitOk;
}

} // namespace

const Command rtfCommand = {"rtf",
                            "INPUT.pdf OUTPUT.rtf [--pages LIST]",
                            {{"pages", true, "LIST", "the pages to convert, in list order: 1,3,5-9 (default: every page, at most 2048)"}},
                            2,
                            2,
                            runRtf,
                            "Writes the pages as one RTF document, replacing OUTPUT.rtf."};

} // namespace cli
