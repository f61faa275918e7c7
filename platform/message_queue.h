// The per-thread message queue: messages posted for windows wait in the queue of the thread
// that posted them until that thread pumps them (PeekMessage, TranslateMessage,
// DispatchMessage). Each thread has its own queue; nothing is shared between threads.
#ifndef VELQUIN_PLATFORM_MESSAGE_QUEUE_H
#define VELQUIN_PLATFORM_MESSAGE_QUEUE_H

#include <cstdint>

#include "platform/window.h"

namespace velquin::platform {

struct Message {
    Window *window = nullptr; // null: a message for the thread itself
    unsigned message = 0;
    uintptr_t wParam = 0;
    intptr_t lParam = 0;
};

// Appends a message to the calling thread's queue (PostMessage, PostThreadMessage).
void post_message(Window *window, unsigned message, uintptr_t wParam, intptr_t lParam);

// Takes the oldest message of the calling thread's queue, for any window (PeekMessage with
// PM_REMOVE). False when the queue is empty.
bool peek_message(Message *out);

// Whether the calling thread's queue holds a message.
bool has_messages();

// Turns key messages into character messages (TranslateMessage). This platform's windows get
// no keyboard input, so there is nothing to translate: always false.
bool translate_message(const Message &message);

// Calls the window procedure of the message's window (DispatchMessage) and returns its
// result; a message without a window is dropped and gives 0.
intptr_t dispatch_message(const Message &message);

// Removes the calling thread's messages for a window that is going away.
void discard_messages(Window *window);

// Dispatches every message of the calling thread's queue, including those that the window
// procedures post meanwhile, until the queue is empty.
void pump_messages();

} // namespace velquin::platform

#endif
