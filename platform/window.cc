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

extern "C" {

VELQUIN_API VqWindow *VELQUIN_CALL VqCreateWindow(VqWindowProc proc, void *userData)
{
    try {
        return reinterpret_cast<VqWindow *>(velquin::platform::create_window(proc, userData));
    } catch (...) {
        return nullptr;
    }
}

VELQUIN_API void VELQUIN_CALL VqDestroyWindow(VqWindow *window)
{
    velquin::platform::destroy_window(reinterpret_cast<velquin::platform::Window *>(window));
}

VELQUIN_API void *VELQUIN_CALL VqGetWindowData(VqWindow *window)
{
    return window ? reinterpret_cast<velquin::platform::Window *>(window)->userData : nullptr;
}

VELQUIN_API intptr_t VELQUIN_CALL VqSendMessage(VqWindow *window, unsigned message, uintptr_t wParam, intptr_t lParam)
{
    try {
        return velquin::platform::send_message(reinterpret_cast<velquin::platform::Window *>(window), message, wParam, lParam);
    } catch (...) {
        return 0;
    }
}

} // extern "C"
