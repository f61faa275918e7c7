/*
 * Keeps one thread_local deque per thread: posting appends, peeking takes from the front, and
 * pump_messages drains it in arrival order through send_message.
 */
#include "platform/message_queue.h"

#include <algorithm>
#include <deque>

namespace velquin::platform {

namespace {

std::deque<Message> &threadQueue()
{
    thread_local std::deque<Message> queue;
    return queue;
}

} // namespace

void post_message(Window *window, unsigned message, uintptr_t wParam, intptr_t lParam)
{
    threadQueue().push_back({window, message, wParam, lParam});
}

bool peek_message(Message *out)
{
    std::deque<Message> &queue = threadQueue();
    if (queue.empty())
        return false;
    *out = queue.front();
    queue.pop_front();
    return true;
}

bool has_messages()
{
    return !threadQueue().empty();
}

bool translate_message(const Message &)
{
    return false;
}

intptr_t dispatch_message(const Message &message)
{
    if (!message.window)
        return 0;
    return send_message(message.window, message.message, message.wParam, message.lParam);
}

void discard_messages(Window *window)
{
    std::deque<Message> &queue = threadQueue();
    // Erase-remove drops every queued message for the window while the rest keep their order.
    queue.erase(std::remove_if(queue.begin(), queue.end(), [window](const Message &m) { return m.window == window; }), queue.end());
}

void pump_messages()
{
    Message message;
    // peek_message is called again after each dispatch, so messages posted by a window procedure
    // meanwhile are drained in the same loop.
    while (peek_message(&message)) {
        translate_message(message);
        dispatch_message(message);
    }
}

} // namespace velquin::platform
