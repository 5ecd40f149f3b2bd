#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_processors/format_types/VST3_SDK/pluginterfaces/gui/iplugview.h>
#include <juce_audio_processors/format_types/VST3_SDK/pluginterfaces/vst/ivsteditcontroller.h>
#include <juce_audio_processors/format_types/VST3_SDK/pluginterfaces/vst/ivsthostapplication.h>
#include <juce_audio_processors/format_types/VST3_SDK/public.sdk/source/vst/hosting/hostclasses.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace brumo::host
{
// A VST3 host that, as some do around a preset or a project load, holds a
// non-recursive lock while it hands a state to the component and the
// controller, and takes that lock again in its component handler. A call
// back on the thread that holds it would deadlock such a host: here it is
// recorded instead and answered at once. A call from another thread waits
// for the lock, as it would there. On Linux it can offer the plug-in its run
// loop, whose file descriptors and timers it serves only when asked to.
class LockingHost final : public Steinberg::Vst::IHostApplication,
                          public Steinberg::Vst::IComponentHandler,
                          public Steinberg::Vst::IComponentHandler2,
                          public Steinberg::Linux::IRunLoop
{
public:
    enum class RunLoop
    {
        offered, // the plug-in's messages come on the thread that serves it
        withheld // the plug-in runs a message thread of its own
    };

    explicit LockingHost (RunLoop);

    struct Call
    {
        juce::String method;
        Steinberg::int32 flags; // restartComponent's; 0 for the others
        bool whileHeldHere;     // on the thread that held the lock: a deadlock
        bool afterRelease;      // after the last whileLocked returned
        bool onHostThread;      // the thread that created this host
    };

    // What the factory, the component and the controller are given.
    Steinberg::FUnknown& context() { return *static_cast<Steinberg::Vst::IHostApplication*> (this); }

    // Runs this with the lock held on the calling thread.
    void whileLocked (const std::function<void()>&);

    // Serves the run loop (when offered) for up to this long, or until done
    // says so; without the run loop it only waits.
    void serveUntil (const std::function<bool()>& done, int timeoutMs);

    std::vector<Call> calls() const;
    void forgetCalls();

    // IHostApplication
    Steinberg::tresult PLUGIN_API getName (Steinberg::Vst::String128 name) override;
    Steinberg::tresult PLUGIN_API createInstance (Steinberg::TUID cid, Steinberg::TUID iid, void** object) override;

    // IComponentHandler and IComponentHandler2
    Steinberg::tresult PLUGIN_API beginEdit (Steinberg::Vst::ParamID) override;
    Steinberg::tresult PLUGIN_API performEdit (Steinberg::Vst::ParamID, Steinberg::Vst::ParamValue) override;
    Steinberg::tresult PLUGIN_API endEdit (Steinberg::Vst::ParamID) override;
    Steinberg::tresult PLUGIN_API restartComponent (Steinberg::int32 flags) override;
    Steinberg::tresult PLUGIN_API setDirty (Steinberg::TBool) override;
    Steinberg::tresult PLUGIN_API requestOpenEditor (Steinberg::FIDString) override;
    Steinberg::tresult PLUGIN_API startGroupEdit() override;
    Steinberg::tresult PLUGIN_API finishGroupEdit() override;

    // Linux::IRunLoop
    Steinberg::tresult PLUGIN_API registerEventHandler (Steinberg::Linux::IEventHandler*, Steinberg::Linux::FileDescriptor) override;
    Steinberg::tresult PLUGIN_API unregisterEventHandler (Steinberg::Linux::IEventHandler*) override;
    Steinberg::tresult PLUGIN_API registerTimer (Steinberg::Linux::ITimerHandler*, Steinberg::Linux::TimerInterval) override;
    Steinberg::tresult PLUGIN_API unregisterTimer (Steinberg::Linux::ITimerHandler*) override;

    // Lives on the test's stack, longer than every module it hosts: the
    // counts only keep the interfaces honest.
    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** object) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return (Steinberg::uint32) ++references; }
    Steinberg::uint32 PLUGIN_API release() override { return (Steinberg::uint32) --references; }

private:
    Steinberg::tresult enter (const char* method, Steinberg::int32 flags = 0);

    struct FdHandler
    {
        Steinberg::Linux::IEventHandler* handler;
        Steinberg::Linux::FileDescriptor fd;
    };

    struct Timer
    {
        Steinberg::Linux::ITimerHandler* handler;
        Steinberg::Linux::TimerInterval interval;
        juce::uint32 due;
    };

    const RunLoop runLoop;
    const std::thread::id hostThread = std::this_thread::get_id();
    // For the messages and attribute lists the plug-in asks for.
    Steinberg::Vst::HostApplication factory;

    std::mutex lock; // never taken twice by one thread: std::mutex is not recursive
    std::atomic<std::thread::id> holder {};
    std::atomic<bool> everLocked { false }, locked { false };

    mutable std::mutex callsLock;
    std::vector<Call> recorded;

    // Touched only on the host's thread, as a run loop is.
    std::vector<FdHandler> fdHandlers;
    std::vector<Timer> timers;

    std::atomic<int> references { 1 };

    JUCE_DECLARE_NON_COPYABLE (LockingHost)
};
} // namespace brumo::host
