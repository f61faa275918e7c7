// The per-thread message queue: order, removal, dispatch, threads, destroyed windows.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/message_queue.h"
#include "platform/window.h"

namespace {

using namespace velquin::platform;

// This is the per-window data given to create_window. record reads it back through
// VqGetWindowData.
struct Seen {
    std::vector<unsigned> messages;
    Window *reposter = nullptr; // posts message 99 once while handling message 1
};

// record logs each message and returns twice its wParam, so a dispatch result shows which
// procedure ran: message 1 with wParam 10 gives 20.
intptr_t VELQUIN_CALL record(VqWindow *w, unsigned message, uintptr_t wParam, intptr_t)
{
    Seen *seen = static_cast<Seen *>(VqGetWindowData(w));
    seen->messages.push_back(message);
    if (message == 1 && seen->reposter)
        post_message(seen->reposter, 99, 0, 0);
    return static_cast<intptr_t>(wParam) * 2;
}

TEST(MessageQueue, PeekTakesTheOldestAndDispatchCallsTheProcedure)
{
    Seen seen;
    Window *w = create_window(record, &seen);
    EXPECT_FALSE(has_messages());
    post_message(w, 1, 10, 0);
    // A message posted without a window still takes its place in the queue. Dispatching it calls
    // no procedure and returns 0.
    post_message(nullptr, 2, 0, 0);
    post_message(w, 3, 30, 0);
    Message m;
    ASSERT_TRUE(peek_message(&m));
    EXPECT_EQ(m.message, 1u);
    EXPECT_FALSE(translate_message(m));
    EXPECT_EQ(dispatch_message(m), 20);
    ASSERT_TRUE(peek_message(&m));
    EXPECT_EQ(dispatch_message(m), 0); // no window: dropped
    // Pumping dispatches the one message still queued (3), so only 1 and 3 reach record.
    pump_messages();
    EXPECT_FALSE(peek_message(&m));
    EXPECT_EQ(seen.messages, (std::vector<unsigned>{1, 3}));
    destroy_window(w);
}

TEST(MessageQueue, PumpAlsoDispatchesWhatProceduresPost)
{
    Seen seen;
    Window *w = create_window(record, &seen);
    seen.reposter = w;
    // The C entry point posts onto the same per-thread queue as post_message.
    VqPostMessage(reinterpret_cast<VqWindow *>(w), 1, 0, 0);
    VqPostMessage(reinterpret_cast<VqWindow *>(w), 2, 0, 0);
    pump_messages();
    // Message 99 is posted while 1 is being handled, so it goes behind 2, which was already
    // queued.
    EXPECT_EQ(seen.messages, (std::vector<unsigned>{1, 2, 99}));
    EXPECT_FALSE(has_messages());
    destroy_window(w);
}

TEST(MessageQueue, EachThreadHasItsOwnQueue)
{
    Seen seen;
    Window *w = create_window(record, &seen);
    post_message(w, 1, 0, 0);
    bool otherHad = true;
    // The other thread sees an empty queue even though this thread has a message pending.
    std::thread([&] { otherHad = has_messages(); }).join();
    EXPECT_FALSE(otherHad);
    EXPECT_TRUE(has_messages());
    // The queue is drained before the window goes.
    pump_messages();
    destroy_window(w);
}

TEST(MessageQueue, DestroyingAWindowDropsItsMessages)
{
    Seen kept, gone;
    Window *a = create_window(record, &kept);
    Window *b = create_window(record, &gone);
    post_message(b, 1, 0, 0);
    post_message(a, 2, 0, 0);
    post_message(b, 3, 0, 0);
    // Destroying b drops its queued messages 1 and 3, while a's message 2 still arrives when the
    // queue is pumped.
    destroy_window(b);
    pump_messages();
    EXPECT_EQ(kept.messages, (std::vector<unsigned>{2}));
    EXPECT_TRUE(gone.messages.empty());
    destroy_window(a);
}

} // namespace
