/*
 * Windows are plain heap records of a procedure and user data. send_message calls the procedure
 * directly, and destroy_window discards the window's queued messages before freeing it.
 */
#include "platform/window.h"

#include "platform/message_queue.h"

namespace velquin::platform {

Window *create_window(VqWindowProc proc, void *userData)
{
    return new Window{proc, userData};
}

void destroy_window(Window *window)
{
    if (window)
        discard_messages(window);
    delete window;
}

intptr_t send_message(Window *window, unsigned message, uintptr_t wParam, intptr_t lParam)
{
    if (!window || !window->proc)
        return 0;
    return window->proc(reinterpret_cast<VqWindow *>(window), message, wParam, lParam);
}

} // namespace velquin::platform
