/*
 * Answers the plug-in's calls to its host and notes on which thread, and under which lock, each
 * one came. Calls to the component handler all pass through enter(), which compares the calling
 * thread with the holder that whileLocked sets, then either refuses at once or waits for the same
 * lock. Event handlers and timers are merely stored when the plug-in registers them; they are
 * called from serveUntil alone, so nothing fires between two runs of it. The list of calls has its
 * own mutex, because plug-in threads may add to it while the test reads it.
 */
#include "LockingHost.h"

#include <poll.h>

#include <algorithm>

namespace brumo::host
{
using namespace Steinberg;

LockingHost::LockingHost (RunLoop loop)
    : runLoop (loop)
{
}

void LockingHost::whileLocked (const std::function<void()>& body)
{
    // The body must not call whileLocked again: this thread would then wait for itself.
    const std::lock_guard<std::mutex> guard (lock);
    // Set once the lock is held, so a thread still waiting for it is never taken for the holder.
    holder = std::this_thread::get_id();
    locked = true;
    everLocked = true;
    body();
    locked = false;
    // Cleared before the guard lets go, so a later call on this thread takes the waiting path in
    // enter(). A default id matches no running thread.
    holder = std::thread::id {};
}

void LockingHost::serveUntil (const std::function<bool()>& done, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    // A condition that already holds returns without serving anything. Time is checked between
    // rounds only, so a slow handler can overrun the timeout.
    while (! done() && juce::Time::getMillisecondCounter() < end)
    {
        if (runLoop == RunLoop::withheld)
        {
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
            continue;
        }

        // Built anew each round, since handlers come and go. With none registered, poll simply
        // waits its 5 ms, which also sets how often the timers are looked at.
        std::vector<pollfd> fds;

        for (const auto& h : fdHandlers)
            fds.push_back ({ h.fd, POLLIN, 0 });

        ::poll (fds.data(), (nfds_t) fds.size(), 5);

        // A handler may unregister itself (and others) while it runs.
        for (const auto& p : fds)
            if ((p.revents & (POLLIN | POLLHUP | POLLERR)) != 0)
                for (const auto& h : std::vector<FdHandler> (fdHandlers))
                    if (h.fd == p.fd)
                        h.handler->onFDIsSet (h.fd);

        const auto now = juce::Time::getMillisecondCounter();

        // onTimer may register or unregister timers, so the loop walks a copy and writes the new
        // due time to the live entries.
        for (auto& t : std::vector<Timer> (timers))
            if (t.due <= now)
            {
                // Moved on before the call, and counted from now: with interval 30, due 100 and
                // now 107, the next is due at 137, not 130. Missed ticks are not made up.
                for (auto& live : timers)
                    if (live.handler == t.handler)
                        live.due = now + (juce::uint32) t.interval;

                t.handler->onTimer();
            }
    }
}

std::vector<LockingHost::Call> LockingHost::calls() const
{
    const std::lock_guard<std::mutex> guard (callsLock);
    return recorded;
}

void LockingHost::forgetCalls()
{
    const std::lock_guard<std::mutex> guard (callsLock);
    recorded.clear();
}

tresult LockingHost::enter (const char* method, int32 flags)
{
    const auto here = std::this_thread::get_id();
    const auto heldHere = holder.load() == here;
    Call call { method, flags, heldHere, false, here == hostThread };

    // This host would wait here for itself for ever.
    if (heldHere)
    {
        // Only callsLock is taken here, as this thread already holds the other one.
        const std::lock_guard<std::mutex> guard (callsLock);
        recorded.push_back (call);
        return kResultFalse;
    }

    // A call from another thread is recorded after this wait, so the list shows the order in which
    // calls got the lock, not the order in which they arrived.
    const std::lock_guard<std::mutex> guard (lock);
    // everLocked is set with the lock held, so true here means that some whileLocked has already
    // finished its body.
    call.afterRelease = everLocked.load();
    // Always taken after lock, never before it, so the two cannot block each other.
    const std::lock_guard<std::mutex> recording (callsLock);
    recorded.push_back (call);
    return kResultOk;
}

tresult LockingHost::getName (Vst::String128 name)
{
    const char16_t text[] = u"Brumo locking test host";
    // std::end takes in the terminating zero: 24 units in all, well within the 128 of a String128.
    std::copy (std::begin (text), std::end (text), name);
    return kResultOk;
}

tresult LockingHost::createInstance (TUID cid, TUID iid, void** object)
{
    return factory.createInstance (cid, iid, object);
}

tresult LockingHost::beginEdit (Vst::ParamID) { return enter ("beginEdit"); }
tresult LockingHost::performEdit (Vst::ParamID, Vst::ParamValue) { return enter ("performEdit"); }
tresult LockingHost::endEdit (Vst::ParamID) { return enter ("endEdit"); }
tresult LockingHost::restartComponent (int32 flags) { return enter ("restartComponent", flags); }
tresult LockingHost::setDirty (TBool) { return enter ("setDirty"); }
tresult LockingHost::requestOpenEditor (FIDString) { return enter ("requestOpenEditor"); }
tresult LockingHost::startGroupEdit() { return enter ("startGroupEdit"); }
tresult LockingHost::finishGroupEdit() { return enter ("finishGroupEdit"); }

tresult LockingHost::registerEventHandler (Linux::IEventHandler* handler, Linux::FileDescriptor fd)
{
    if (handler == nullptr)
        return kInvalidArgument;

    fdHandlers.push_back ({ handler, fd });
    return kResultOk;
}

tresult LockingHost::unregisterEventHandler (Linux::IEventHandler* handler)
{
    // Removes the handler's entries for all its descriptors; an unknown handler changes nothing
    // and still gets kResultOk.
    fdHandlers.erase (std::remove_if (fdHandlers.begin(), fdHandlers.end(), [handler] (const auto& h) { return h.handler == handler; }),
                      fdHandlers.end());
    return kResultOk;
}

tresult LockingHost::registerTimer (Linux::ITimerHandler* handler, Linux::TimerInterval interval)
{
    if (handler == nullptr || interval == 0)
        return kInvalidArgument;

    // First due one full interval after registration.
    timers.push_back ({ handler, interval, juce::Time::getMillisecondCounter() + (juce::uint32) interval });
    return kResultOk;
}

tresult LockingHost::unregisterTimer (Linux::ITimerHandler* handler)
{
    timers.erase (std::remove_if (timers.begin(), timers.end(), [handler] (const auto& t) { return t.handler == handler; }),
                  timers.end());
    return kResultOk;
}

tresult LockingHost::queryInterface (const TUID iid, void** object)
{
    // The caller gets a counted reference, as queryInterface requires.
    const auto give = [this, object] (FUnknown* which) {
        addRef();
        *object = which;
        return kResultOk;
    };

    // FUnknown is inherited along four paths, so one must be chosen; this is the one context()
    // uses, which gives the host a single identity.
    if (FUnknownPrivate::iidEqual (iid, FUnknown::iid) || FUnknownPrivate::iidEqual (iid, Vst::IHostApplication::iid))
        return give (static_cast<Vst::IHostApplication*> (this));

    if (FUnknownPrivate::iidEqual (iid, Vst::IComponentHandler::iid))
        return give (static_cast<Vst::IComponentHandler*> (this));

    if (FUnknownPrivate::iidEqual (iid, Vst::IComponentHandler2::iid))
        return give (static_cast<Vst::IComponentHandler2*> (this));

    // When withheld, the request ends in kNoInterface like that for an unknown interface.
    if (runLoop == RunLoop::offered && FUnknownPrivate::iidEqual (iid, Linux::IRunLoop::iid))
        return give (static_cast<Linux::IRunLoop*> (this));

    *object = nullptr;
    return kNoInterface;
}
} // namespace brumo::host
