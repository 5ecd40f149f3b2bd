#include "PostedCallGuard.h"

#include <condition_variable>
#include <mutex>
#include <thread>

struct PostedCallGuard::State
{
    std::mutex mutex;
    std::condition_variable callEnded;
    bool open = true;
    int running = 0;        // posted calls between their start and end
    std::thread::id runner; // the thread they run on, while one runs
};

PostedCallGuard::PostedCallGuard()
    : state (std::make_shared<State>())
{
}

PostedCallGuard::~PostedCallGuard() { close(); }

bool PostedCallGuard::post (std::function<void()> call)
{
    {
        const std::scoped_lock lock (state->mutex);

        if (! state->open)
            return false;
    }

    // The message holds the state, not the guard, so it may outlive both.
    return juce::MessageManager::callAsync ([shared = state, call = std::move (call)] { runIfOpen (*shared, call); });
}

bool PostedCallGuard::callAndWait (std::function<void()> call, int timeoutMs)
{
    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();

    if (messageManager == nullptr)
        return false;

    if (messageManager->isThisTheMessageThread() || messageManager->currentThreadHasLockedMessageManager())
    {
        call();
        return true;
    }

    // Shared with the message, which may run, or be dropped, after the wait.
    const auto ran = std::make_shared<juce::WaitableEvent> (true);

    if (! post ([ran, call = std::move (call)] {
            call();
            ran->signal();
        }))
        return false;

    return ran->wait (timeoutMs);
}

void PostedCallGuard::runIfOpen (State& shared, const std::function<void()>& call)
{
    {
        const std::scoped_lock lock (shared.mutex);

        if (! shared.open)
            return;

        ++shared.running;
        shared.runner = std::this_thread::get_id();
    }

    // Told of the end even should the call throw (none of ours does).
    struct EndOfCall
    {
        State& shared;

        ~EndOfCall()
        {
            const std::scoped_lock lock (shared.mutex);

            if (--shared.running == 0)
                shared.runner = {};

            shared.callEnded.notify_all();
        }
    } endOfCall { shared };

    call();
}

void PostedCallGuard::close()
{
    std::unique_lock lock (state->mutex);
    state->open = false;

    // A call running on this very thread is the one that closes.
    if (state->running > 0 && state->runner == std::this_thread::get_id())
        return;

    state->callEnded.wait (lock, [this] { return state->running == 0; });
}
