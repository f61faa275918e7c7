// A ready tree-view control (the Windows tree view, as far as the engine's callers need one):
// a window that answers the insert-item message (TVM_INSERTITEMA) with a new item handle and
// keeps every inserted item, so that a caller without a user interface can read the tree back.
#ifndef VELQUIN_PLATFORM_TREE_VIEW_H
#define VELQUIN_PLATFORM_TREE_VIEW_H

#include <memory>
#include <string>
#include <vector>

#include "platform/window.h"

namespace velquin::platform {

class TreeView {
public:
    struct Item {
        VqTreeInsert insert; // as inserted; text points at `text`
        std::string text;
    };

    // A new tree-view window; the window owns the TreeView (destroy it with destroy()).
    static Window *create();
    static void destroy(Window *window);
    // The tree view behind a window that create() made; null for any other window.
    static TreeView *from(Window *window);

    // TVM_INSERTITEMA: copies the item and returns its handle (never null).
    VqTreeItem *insert_item(const VqTreeInsert &insert);

    size_t size() const { return items_.size(); }
    const Item &item(size_t index) const { return *items_[index]; }
    // An item's handle is the address of its record, unique while the tree view lives.
    static VqTreeItem *handle(const Item &item);

private:
    std::vector<std::unique_ptr<Item>> items_;
};

} // namespace velquin::platform

#endif
