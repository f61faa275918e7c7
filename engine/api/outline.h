// The outline-item list: which tree item that GetOutline inserted stands for which
// destination. Process-wide, it holds the records of one document at a time.
#ifndef VELQUIN_ENGINE_API_OUTLINE_H
#define VELQUIN_ENGINE_API_OUTLINE_H

#include <string>
#include <unordered_map>
#include <vector>

#include <CharTypes.h>

#include "velquin.h"

class GooString;
class LinkDest;
class PDFDoc;

namespace velquin {

struct OutlineTreeRecord {
    VqTreeItem *treeItem; // null when the tree view refused the item
    const GooString *namedDest; // owned by the document's outline
    const LinkDest *dest; // owned by the document's outline
};

struct OutlineItemList {
    const PDFDoc *document = nullptr; // whose outline the records point into
    std::vector<OutlineTreeRecord> records; // depth first, a parent before its children
    // Which record is the first, in list order, of each tree item: a caller that asks for every
    // item of a large outline must not walk the list each time.
    std::unordered_map<const VqTreeItem *, size_t> firstRecord;

    void add(const OutlineTreeRecord &record);
    // The first record of the tree item; null when there is none.
    const OutlineTreeRecord *find(const VqTreeItem *treeItem) const;
    void clear();
};

extern OutlineItemList outlineItemList;

// Drops the records when they belong to `doc` (run before the document is deleted).
void forgetOutlineItems(const PDFDoc *doc);

// A title in UTF-8, at most `maxBytes` bytes and never part of a character; it ends at a zero
// code point.
std::string outlineTitleText(const Unicode *title, int length, size_t maxBytes);

} // namespace velquin

#endif
