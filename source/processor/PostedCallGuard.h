#pragma once

#include <juce_events/juce_events.h>

#include <functional>
#include <memory>

// Posts calls to the message thread that never run during or after their
// owner's destruction, whichever thread destroys it. A weak reference cannot
// promise that: checked on the message thread, it says nothing of a
// destructor that starts on another thread a moment later. Each posted call
// shares a small state with the guard; the call runs only while the guard is
// open and holds it open while it runs, and close() shuts it and waits for a
// running call to end. A call that closes its own guard (its owner destroyed
// from inside it) does not wait for itself. The calls take no lock of their
// owner's while the guard's own is held, so closing cannot deadlock.
class PostedCallGuard
{
public:
    PostedCallGuard();

    // Closes.
    ~PostedCallGuard();

    // Queues call on the message thread; false when there is none to run it
    // or the guard is closed. Any thread.
    bool post (std::function<void()> call);

    // Runs call on the message thread and waits for it: at once where that
    // is this thread (or this thread holds the message manager's lock), else
    // posted. False when it did not run within the timeout (no message
    // thread answered); close() then keeps it from running later. Any thread
    // but a real-time one.
    bool callAndWait (std::function<void()> call, int timeoutMs);

    // From its return on, no posted call runs and none is running (but one
    // that called it). Any thread; the owner calls it first in its
    // destructor, before any member that a call uses is gone.
    void close();

private:
    struct State;
    static void runIfOpen (State&, const std::function<void()>& call);

    std::shared_ptr<State> state;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PostedCallGuard)
};
