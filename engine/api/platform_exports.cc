// The C interface of the platform services a caller without a window system needs: windows
// and their messages, the ready tree view, device contexts over the caller's pixels, and the
// message box's handler. The services live in platform/; here each export only converts the
// handles and runs inside exceptionGuard, without the engine's settings or font cache.
#include "engine/api/export_guard.h"
#include "platform/device_context.h"
#include "platform/message_box.h"
#include "platform/message_queue.h"
#include "platform/tree_view.h"
#include "platform/window.h"

using velquin::exceptionGuard;
using velquin::exportGuard;
using velquin::platform::DeviceContext;
using velquin::platform::TreeView;
using velquin::platform::Window;

namespace {

// Handles are the platform Window pointers themselves, cast in both directions with no lookup or
// check, so a null handle stays null.
Window *fromHandle(VqWindow *window)
{
    return reinterpret_cast<Window *>(window);
}

VqWindow *toHandle(Window *window)
{
    return reinterpret_cast<VqWindow *>(window);
}

// Same cast for device contexts; VqDC handles are DeviceContext pointers.
DeviceContext *fromHandle(VqDC *dc)
{
    return reinterpret_cast<DeviceContext *>(dc);
}

} // namespace

extern "C" {

VELQUIN_API VqWindow *VELQUIN_CALL VqCreateWindow(VqWindowProc proc, void *userData)
{
    // An exception from window creation becomes a null handle instead of crossing the C boundary.
    return exceptionGuard(static_cast<VqWindow *>(nullptr), [&] { return toHandle(velquin::platform::create_window(proc, userData)); });
}

VELQUIN_API void VELQUIN_CALL VqDestroyWindow(VqWindow *window)
{
    exportGuard([&] { velquin::platform::destroy_window(fromHandle(window)); });
}

VELQUIN_API void *VELQUIN_CALL VqGetWindowData(VqWindow *window)
{
    // A null handle gives null rather than a read through it; otherwise the window's userData
    // field is returned as stored.
    return exceptionGuard(static_cast<void *>(nullptr), [&] { return window ? fromHandle(window)->userData : nullptr; });
}

VELQUIN_API intptr_t VELQUIN_CALL VqSendMessage(VqWindow *window, unsigned message, uintptr_t wParam, intptr_t lParam)
{
    return exceptionGuard(intptr_t{0}, [&] { return velquin::platform::send_message(fromHandle(window), message, wParam, lParam); });
}

VELQUIN_API int VELQUIN_CALL VqPostMessage(VqWindow *window, unsigned message, uintptr_t wParam, intptr_t lParam)
{
    // post_message gives no result here, so 1 only means it returned without throwing, and 0 means
    // it threw.
    return exceptionGuard(0, [&] {
        velquin::platform::post_message(fromHandle(window), message, wParam, lParam);
        return 1;
    });
}

VELQUIN_API VqWindow *VELQUIN_CALL VqCreateTreeView(void)
{
    return exceptionGuard(static_cast<VqWindow *>(nullptr), [] { return toHandle(TreeView::create()); });
}

VELQUIN_API void VELQUIN_CALL VqDestroyTreeView(VqWindow *treeView)
{
    // Only a handle that TreeView::from accepts is destroyed; any other window handle, or null, is
    // left alone.
    exportGuard([&] {
        if (TreeView::from(fromHandle(treeView)))
            TreeView::destroy(fromHandle(treeView));
    });
}

VELQUIN_API int VELQUIN_CALL VqTreeViewItemCount(VqWindow *treeView)
{
    // -1 marks a handle that is not a tree view, or an exception, so it cannot be confused with an
    // empty view's 0.
    return exceptionGuard(-1, [&] {
        const TreeView *view = TreeView::from(fromHandle(treeView));
        return view ? static_cast<int>(view->size()) : -1;
    });
}

VELQUIN_API int VELQUIN_CALL VqTreeViewGetItem(VqWindow *treeView, int index, VqTreeViewItem *item)
{
    return exceptionGuard(0, [&] {
        const TreeView *view = TreeView::from(fromHandle(treeView));
        // The index must lie in 0..size()-1: with 3 items, index 3 returns 0 and leaves *item
        // unwritten.
        if (!view || !item || index < 0 || static_cast<size_t>(index) >= view->size())
            return 0;
        const TreeView::Item &found = view->item(static_cast<size_t>(index));
        // The caller receives the found item's handle and its insert field; nothing else of the
        // item is copied out.
        item->item = TreeView::handle(found);
        item->insert = found.insert;
        return 1;
    });
}

VELQUIN_API VqDC *VELQUIN_CALL VqCreateDC(void *pixels, int width, int height, int rowSize, int bitsPerPixel)
{
    return exceptionGuard(static_cast<VqDC *>(nullptr), [&] {
        // The handle is the DeviceContext pointer cast to VqDC; an exception gives null.
        return reinterpret_cast<VqDC *>(velquin::platform::create_device_context(pixels, width, height, rowSize, bitsPerPixel));
    });
}

VELQUIN_API void VELQUIN_CALL VqDeleteDC(VqDC *dc)
{
    exportGuard([&] { velquin::platform::delete_device_context(fromHandle(dc)); });
}

VELQUIN_API int VELQUIN_CALL VqSetStretchBltMode(VqDC *dc, int mode)
{
    // An exception gives 0; otherwise set_stretch_mode's own result is passed through.
    return exceptionGuard(0, [&] { return velquin::platform::set_stretch_mode(fromHandle(dc), mode); });
}

VELQUIN_API void VELQUIN_CALL VqSetMessageBoxHandler(VqMessageBoxHandler handler, void *userData)
{
    // Exceptions are swallowed, and the caller gets no sign of failure.
    exportGuard([&] { velquin::platform::set_message_box_handler(handler, userData); });
}

} // extern "C"
