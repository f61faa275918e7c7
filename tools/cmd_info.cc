// velquin info INPUT.pdf: the information entries, one line each, empty when absent.
#include <cstdio>
#include <string>

#include "cli.h"
#include "commands.h"

namespace cli {

namespace {

// An entry of only a UTF-16 byte-order mark has no text, but two bytes do not make a UTF-16
// text for the library, which returns them read as PDFDocEncoding: "þÿ" or "ÿþ".
std::string entryText(const char *text)
{
    const std::string s = text ? text : "";
    return s == "\xC3\xBE\xC3\xBF" || s == "\xC3\xBF\xC3\xBE" ? std::string() : s; // UTF-8 of both orders
}

} // namespace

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
    int failure = kExitFailed;
    const VqHandle doc = openInput(inv, &failure);
    if (!doc)
        return failure;
    for (const auto &entry : kEntries) {
        char *text = GetInfo(doc, entry.selector);
        std::printf("%s: %s\n", entry.label, entryText(text).c_str());
        FreeMem(text);
    }
    ClosePDF(doc);
    return kExitOk;
}

const Command infoCommand = {
    .name = "info",
    .usage = "INPUT.pdf",
    .options = {},
    .minArgs = 1,
    .maxArgs = 1,
    .run = runInfo,
    .summary = "Prints the Author, Title, Keywords and Subject entries (empty when absent).",
};

} // namespace cli
