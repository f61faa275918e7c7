// Windows as the engine's callers know them: a handle with a window procedure. Sending a
// message calls the procedure at once (SendMessage); the per-thread message queue and the
// tree view build on this.
#ifndef VELQUIN_PLATFORM_WINDOW_H
#define VELQUIN_PLATFORM_WINDOW_H

#include <cstdint>

#include "velquin.h"

namespace velquin::platform {

// A live window; VqWindow of the public header.
struct Window {
    VqWindowProc proc;
    void *userData;
};

Window *create_window(VqWindowProc proc, void *userData);
void destroy_window(Window *window);
// Calls the window's procedure; 0 for a null window or one without a procedure.
intptr_t send_message(Window *window, unsigned message, uintptr_t wParam, intptr_t lParam);

} // namespace velquin::platform

#endif
