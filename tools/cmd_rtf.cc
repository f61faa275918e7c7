// velquin rtf INPUT.pdf OUTPUT.rtf [--pages LIST]: the pages as one RTF document.
#include <string>

#include "cli.h"
#include "commands.h"
#include "platform/text_encoding.h"

namespace cli {

namespace {

int runRtf(const Invocation &inv)
{
    const VqHandle doc = openInput(inv);
    if (!doc)
        return kExitFailed;
    const std::string &output = inv.args.at(1);
    const int pageCount = GetPageCount(doc);
    const std::string list = inv.has("pages") ? inv.get("pages") : "1-" + std::to_string(pageCount < kListCapacity ? pageCount : kListCapacity);
    if (!inv.has("pages") && pageCount > kListCapacity)
        complain("converting the first " + std::to_string(kListCapacity) + " pages; give --pages for others");

    // The wide export replaces the file and writes the writer's bytes unchanged.
    const std::u16string wide = velquin::platform::utf8_to_utf16(output);
    const int result = PDF2RTFW(doc, list.c_str(), wide.c_str(), progressCallback());
    const bool stopped = finishProgress();
    ClosePDF(doc);
    if (result != 0 && complainIfInput(inv, {output}))
        return kExitFailed;
    FILE *check = std::fopen(output.c_str(), "rb");
    if (result != 0 || !check) {
        complain("cannot write " + output);
        return kExitFailed;
    }
    std::fclose(check);
    if (stopped) {
        complain("stopped; " + output + " holds the pages converted so far");
        return kExitStopped;
    }
    return kExitOk;
}

} // namespace

const Command rtfCommand = {"rtf", "INPUT.pdf OUTPUT.rtf [--pages LIST]",
                            {{"pages", true, "LIST", "the pages to convert, in list order: 1,3,5-9 (default: every page, at most 2048)"}},
                            2, 2, runRtf, "Writes the pages as one RTF document, replacing OUTPUT.rtf."};

} // namespace cli
