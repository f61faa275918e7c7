/*
 * Ties a TreeView to its window through userData. treeViewProc finds it only for windows with that
 * procedure, and it answers only the insert-item message by storing a copy of the item.
 */
#include "platform/tree_view.h"

namespace velquin::platform {

namespace {

intptr_t VELQUIN_CALL treeViewProc(VqWindow *window, unsigned message, uintptr_t, intptr_t lParam)
{
    TreeView *view = TreeView::from(reinterpret_cast<Window *>(window));
    if (!view || message != VQ_TVM_INSERTITEMA || !lParam)
        return 0;
    try {
        return reinterpret_cast<intptr_t>(view->insert_item(*reinterpret_cast<const VqTreeInsert *>(lParam)));
    } catch (...) {
        return 0; // out of memory: the control refuses the item
    }
}

} // namespace

Window *TreeView::create()
{
    auto view = std::make_unique<TreeView>();
    Window *window = create_window(treeViewProc, view.get());
    // Ownership passes to the window only after create_window returns, so a throw there still
    // frees the view.
    view.release();
    return window;
}

void TreeView::destroy(Window *window)
{
    delete from(window);
    destroy_window(window);
}

TreeView *TreeView::from(Window *window)
{
    if (!window || window->proc != treeViewProc)
        return nullptr;
    return static_cast<TreeView *>(window->userData);
}

VqTreeItem *TreeView::insert_item(const VqTreeInsert &insert)
{
    auto item = std::make_unique<Item>();
    item->insert = insert;
    if (insert.text) {
        item->text = insert.text;
        // The copy's text pointer is moved to the owned string, so it stays valid after the
        // caller's buffer is gone.
        item->insert.text = item->text.c_str();
    }
    // Items are held by pointer, so each address, and with it each handle, stays put when the
    // vector reallocates.
    items_.push_back(std::move(item));
    return handle(*items_.back());
}

VqTreeItem *TreeView::handle(const Item &item)
{
    return reinterpret_cast<VqTreeItem *>(const_cast<Item *>(&item));
}

} // namespace velquin::platform
