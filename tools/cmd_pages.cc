// velquin pages INPUT.pdf: the page count and each page's size in whole points.
#include <cstdio>

#include "cli.h"
#include "commands.h"

namespace cli {

static int runPages(const Invocation &inv)
{
    int failure = kExitFailed;
    const VqHandle doc = openInput(inv, &failure);
    if (!doc)
        return failure;
    const int pages = GetPageCount(doc);
    std::printf("pages: %d\n", pages);
    for (int i = 1; i <= pages; ++i)
        std::printf("page %d: %d x %d\n", i, GetPageWidth(doc, i), GetPageHeight(doc, i));
    ClosePDF(doc);
    return kExitOk;
}

const Command pagesCommand = {
    .name = "pages",
    .usage = "INPUT.pdf",
    .options = {},
    .minArgs = 1,
    .maxArgs = 1,
    .run = runPages,
    .summary = "Prints the page count, then each page's width and height in whole points.",
};

} // namespace cli
