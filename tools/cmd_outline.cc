// velquin outline INPUT.pdf: the outline as the tree view receives it, two spaces of indent
// per level, each title with the page it goes to ("  Chapter 2 -> 14").
#include <cstdio>
#include <map>

#include "cli.h"
#include "commands.h"

namespace cli {

static int runOutline(const Invocation &inv)
{
    int failure = kExitFailed;
    const VqHandle doc = openInput(inv, &failure);
    if (!doc)
        return failure;
    VqWindow *tree = VqCreateTreeView();
    if (!tree) {
        complain("out of memory");
        ClosePDF(doc);
        return kExitFailed;
    }
    GetOutline(doc, tree);
    std::map<VqTreeItem *, int> depth; // parents come before their children
    const int count = VqTreeViewItemCount(tree);
    for (int i = 0; i < count; ++i) {
        VqTreeViewItem item;
        if (!VqTreeViewGetItem(tree, i, &item))
            continue;
        const auto parent = depth.find(item.insert.parent);
        const int level = parent == depth.end() ? 0 : parent->second + 1;
        depth[item.item] = level;
        std::printf("%*s%s -> %d\n", 2 * level, "", item.insert.text, GetPageFormHITEM(doc, item.item));
    }
    VqDestroyTreeView(tree);
    ClosePDF(doc);
    return kExitOk;
}

const Command outlineCommand = {
    .name = "outline",
    .usage = "INPUT.pdf",
    .options = {},
    .minArgs = 1,
    .maxArgs = 1,
    .run = runOutline,
    .summary = "Prints the outline, two spaces a level, each title with its page.",
};

} // namespace cli
