// GetOutline and GetPageFormHITEM: the document's go-to outline items as tree-view items, and
// back from a tree item to its page.
#include "engine/api/outline.h"

#include <Link.h>
#include <Outline.h>
#include <PDFDoc.h>
#include <goo/GooString.h>

#include <memory>

#include "engine/api/document_handle.h"
#include "engine/api/export_guard.h"
#include "platform/text_encoding.h"
#include "platform/window.h"

namespace velquin {

OutlineItemList outlineItemList;

void OutlineItemList::add(const OutlineTreeRecord &record)
{
    records.push_back(record);
    firstRecord.emplace(record.treeItem, records.size() - 1); // an earlier record of the item stays first
}

const OutlineTreeRecord *OutlineItemList::find(const VqTreeItem *treeItem) const
{
    const auto found = firstRecord.find(treeItem);
    return found == firstRecord.end() ? nullptr : &records[found->second];
}

void OutlineItemList::clear()
{
    records.clear();
    firstRecord.clear();
    document = nullptr;
}

namespace {

constexpr size_t kMaxTitleBytes = 127; // the tree view's text buffer holds 128 with the zero

// TVM_INSERTITEMA with the fields every outline item gets.
VqTreeItem *insertOutlineTreeItem(platform::Window *treeView, const std::string &title, VqTreeItem *parent)
{
    VqTreeInsert insert{};
    insert.parent = parent;
    insert.insertAfter = VQ_TVI_LAST;
    insert.mask = VQ_TVIF_TEXT | VQ_TVIF_IMAGE | VQ_TVIF_SELECTEDIMAGE;
    insert.text = title.c_str();
    insert.image = 0;
    insert.selectedImage = 1;
    const intptr_t result = platform::send_message(treeView, VQ_TVM_INSERTITEMA, 0, reinterpret_cast<intptr_t>(&insert));
    return reinterpret_cast<VqTreeItem *>(result);
}

// Depth first, a parent before its children. Only go-to items count: any other item is left
// out with everything below it. An explicit stack keeps a deep outline off the call stack.
void addOutlineItems(const std::vector<OutlineItem *> *items, platform::Window *treeView, VqTreeItem *parent)
{
    struct Level {
        const std::vector<OutlineItem *> *items;
        size_t next;
        VqTreeItem *parent;
    };
    std::vector<Level> stack{{items, 0, parent}};
    while (!stack.empty()) {
        Level &level = stack.back();
        if (!level.items || level.next >= level.items->size()) {
            stack.pop_back();
            continue;
        }
        OutlineItem *item = (*level.items)[level.next++];
        const LinkAction *action = item ? item->getAction() : nullptr;
        if (!action || action->getKind() != actionGoTo)
            continue;
        const auto *goTo = static_cast<const LinkGoTo *>(action);
        if (!goTo->getNamedDest() && !goTo->getDest())
            continue;
        const std::string title = outlineTitleText(item->getTitle(), item->getTitleLength(), kMaxTitleBytes);
        VqTreeItem *treeItem = insertOutlineTreeItem(treeView, title, level.parent);
        outlineItemList.add({treeItem, goTo->getNamedDest(), goTo->getDest()});
        item->open();
        const std::vector<OutlineItem *> *kids = item->getKids();
        if (kids && !kids->empty())
            stack.push_back({kids, 0, treeItem}); // `level` is not used past this point
    }
}

// The 1-based page of a destination, 0 when it is not a page of the document.
int destinationPage(PDFDoc *doc, const LinkDest &dest)
{
    if (dest.isPageRef())
        return doc->findPage(dest.getPageRef());
    // A destination may give its page as a number (other documents' destinations do); poppler
    // has made it 1-based already.
    const int page = dest.getPageNum();
    return page >= 1 && page <= doc->getNumPages() ? page : 0;
}

} // namespace

std::string outlineTitleText(const Unicode *title, int length, size_t maxBytes)
{
    std::string out;
    for (int i = 0; title && i < length && title[i] != 0; ++i) {
        std::string one;
        platform::append_utf8(one, title[i]);
        if (out.size() + one.size() > maxBytes)
            break;
        out += one;
    }
    return out;
}

void forgetOutlineItems(const PDFDoc *doc)
{
    if (doc && outlineItemList.document == doc)
        outlineItemList.clear();
}

} // namespace velquin

extern "C" {

VELQUIN_API int VELQUIN_CALL GetOutline(VqHandle handle, VqWindow *treeView)
{
    return velquin::exportGuard(0, [&] {
        PDFDoc *doc = velquin::documentFromHandle(handle);
        if (!doc)
            return 0;
        velquin::outlineItemList.clear();
        velquin::outlineItemList.document = doc;
        Outline *outline = doc->getOutline();
        const std::vector<OutlineItem *> *items = outline ? outline->getItems() : nullptr;
        if (!items || items->empty())
            return 0;
        velquin::addOutlineItems(items, reinterpret_cast<velquin::platform::Window *>(treeView), VQ_TVI_ROOT);
        return 1;
    });
}

VELQUIN_API int VELQUIN_CALL GetPageFormHITEM(VqHandle handle, VqTreeItem *item)
{
    return velquin::exportGuard(0, [&] {
        PDFDoc *doc = velquin::documentFromHandle(handle);
        // A null item is no item, even where a refused insert left a record without one; and
        // the records' destinations mean something only in the document they came from.
        if (!doc || !item || doc != velquin::outlineItemList.document)
            return 0;
        const velquin::OutlineTreeRecord *record = velquin::outlineItemList.find(item);
        if (!record)
            return 0;
        if (record->namedDest) {
            const std::unique_ptr<LinkDest> named = doc->findDest(record->namedDest);
            return named ? velquin::destinationPage(doc, *named) : 0;
        }
        return velquin::destinationPage(doc, *record->dest);
    });
}

} // extern "C"
