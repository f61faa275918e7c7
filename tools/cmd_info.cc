// velquin info INPUT.pdf: the information entries, one line each, empty when absent.
#include <cstdio>

#include "cli.h"
#include "commands.h"

namespace cli {

static int runInfo(const Invocation &inv)
{
    static const struct {
        int selector;
        const char *label;
    } kEntries[] = {
        {VQ_INFO_AUTHOR, "Author"},
        {VQ_INFO_TITLE, "Title"},
        {VQ_INFO_KEYWORDS, "Keywords"},
        {VQ_INFO_SUBJECT, "Subject"},
    };
    const VqHandle doc = openInput(inv);
    if (!doc)
        return kExitFailed;
    for (const auto &entry : kEntries) {
        char *text = GetInfo(doc, entry.selector);
        std::printf("%s: %s\n", entry.label, text ? text : "");
        FreeMem(text);
    }
    ClosePDF(doc);
    return kExitOk;
}

const Command infoCommand = {
    "info", "INPUT.pdf", {}, 1, 1, runInfo, "Prints the Author, Title, Keywords and Subject entries (empty when absent)."};

} // namespace cli
