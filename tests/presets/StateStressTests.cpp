#include "PresetTestUtilities.h"
#include "processor/PostedCallGuard.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

using namespace brumo::test;

namespace
{
class StateStress : public PresetsFixture
{
protected:
    BrumoAudioProcessor processor;
};

// Every name the test makes current, with the kind it is made current as: a
// saved state whose name and flag disagree was torn between two writers.
const std::map<juce::String, bool> kindOf {
    { "Init", true },
    { "Alpha", true },
    { "Beta", false },
    { "Saved", false },
};

void expectConsistent (const juce::String& name, bool isFactory)
{
    const auto found = kindOf.find (name);
    ASSERT_NE (found, kindOf.end()) << name;
    EXPECT_EQ (isFactory, found->second) << name;
}

// A host whose save thread holds the host's own lock while it asks for the
// state, and whose edit callback (a VST3 host's performEdit, which the
// wrapper calls from this listener callback on the message thread) takes the
// same lock. A lock of ours held around the edit deadlocks it: the message
// thread waits for the host's lock, the save thread for ours. The callback
// gives up after a while instead of waiting for ever, and says so.
class LockingHost : public juce::AudioProcessorListener
{
public:
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override
    {
        editArrived = true;

        if (gaveUp)
            return;

        // Polled rather than a timed wait, which ThreadSanitizer cannot follow.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (2);

        while (! hostLock.try_lock())
        {
            if (std::chrono::steady_clock::now() > deadline)
            {
                gaveUp = true;
                return;
            }

            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }

        hostLock.unlock();
    }

    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    std::mutex hostLock;
    std::atomic<bool> editArrived { false }, gaveUp { false };
};
} // namespace

TEST_F (StateStress, NoLockOfOursIsHeldWhileTheHostHearsOfAnEdit)
{
    const auto preset = writeFile (processor.getUserPresetsFolder().getChildFile ("Beta.brumopreset"),
                                   presetDocument ({ { "presetName", "Beta" } }, { { "wobble", "0.9" }, { "gain", "-12" } }));
    const auto state = stateBlock (presetDocument ({ { "presetName", "Alpha" } }, { { "wobble", "0.2" }, { "mix", "0.5" } }));

    struct Case
    {
        const char* what;
        std::function<void()> edit; // on the message thread
    };

    const Case cases[] = {
        { "loading a preset", [&] { EXPECT_TRUE (processor.loadPresetFile (preset, false)); } },
        { "restoring a state", [&] { restoreState (processor, state); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        setAll (processor, otherValues);

        LockingHost host;
        processor.addListener (&host);
        std::atomic<bool> hostLocked { false };
        juce::MemoryBlock saved;

        std::thread saveThread ([&] {
            const std::lock_guard<std::mutex> lock (host.hostLock);
            hostLocked = true;

            // Ask for the state once the message thread is telling the host
            // of an edit, as a host's autosave may at any moment.
            for (int i = 0; i < 5000 && ! host.editArrived; ++i)
                std::this_thread::sleep_for (std::chrono::milliseconds (1));

            saved = saveState (processor);
        });

        while (! hostLocked)
            std::this_thread::yield();

        c.edit();
        saveThread.join();
        processor.removeListener (&host);
        drainPostedCalls();

        EXPECT_TRUE (host.editArrived.load());
        EXPECT_FALSE (host.gaveUp.load()) << "the message thread waited for the host while the host waited for us";
        EXPECT_NE (juce::parseXML (stateText (saved)), nullptr);
    }
}

TEST_F (StateStress, HostStateCallsMeetPresetWorkOnTheMessageThread)
{
    const auto alpha = writeFile (processor.getFactoryPresetsFolder().getChildFile ("Alpha.brumopreset"),
                                  presetDocument ({ { "presetName", "Alpha" } }, { { "wobble", "0.1" }, { "rate", "7" } }));
    const auto beta = writeFile (processor.getUserPresetsFolder().getChildFile ("Beta.brumopreset"),
                                 presetDocument ({ { "presetName", "Beta" } }, { { "wobble", "0.9" }, { "gain", "-12" } }));

    const juce::MemoryBlock states[] = {
        stateBlock (presetDocument ({ { "presetName", "Alpha" }, { "presetIsFactory", "1" } }, { { "wobble", "0.2" }, { "mix", "0.5" } })),
        stateBlock (presetDocument ({ { "presetName", "Beta" }, { "presetIsFactory", "0" } }, { { "wobble", "0.8" }, { "squish", "0.9" } })),
    };

    constexpr int hostIterations = 600;
    constexpr int messageIterations = 300;

    std::atomic<bool> hostDone { false };
    std::vector<juce::MemoryBlock> saved;

    // The host's state thread: save, restore, look at the current preset.
    const auto hostThread = [&] {
        for (int i = 0; i < hostIterations; ++i)
        {
            if (i % 3 == 0)
                saved.push_back (saveState (processor));

            restoreState (processor, states[i % 2]);
            processor.getCurrentPresetName();
            processor.isCurrentPresetFactory();
        }

        hostDone = true;
    };
    std::thread host (hostThread);

    // The message thread: what the editor does meanwhile, posted rebuilds
    // included.
    for (int i = 0; i < messageIterations || ! hostDone; ++i)
    {
        switch (i % 4)
        {
            case 0:
                EXPECT_TRUE (processor.loadPresetFile (alpha, true));
                break;
            case 1:
                EXPECT_TRUE (processor.loadPresetFile (beta, false));
                break;
            case 2:
                EXPECT_TRUE (processor.saveUserPreset ("Saved").existsAsFile());
                break;
            default:
                processor.isPresetUnchanged();
                processor.getPresetValue ("wobble");
                pumpMessages (1);
                break;
        }
    }

    host.join();
    drainPostedCalls();

    ASSERT_EQ (saved.size(), (size_t) hostIterations / 3);

    for (const auto& block : saved)
    {
        const auto document = juce::parseXML (stateText (block));
        ASSERT_NE (document, nullptr);
        ASSERT_EQ (storedValues (*document).size(), 7u);
        expectConsistent (document->getStringAttribute ("presetName"), document->getBoolAttribute ("presetIsFactory"));
    }

    expectConsistent (processor.getCurrentPresetName(), processor.isCurrentPresetFactory());
}

namespace
{
// Waits, polling, for a flag another thread sets (ThreadSanitizer follows
// atomics, not timed waits); false after ten seconds.
bool waitFor (const std::atomic<bool>& flag)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (10);

    while (! flag)
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;

        std::this_thread::sleep_for (std::chrono::microseconds (200));
    }

    return true;
}
} // namespace

// A call posted and then closed before the message thread reaches it never
// runs; one posted to a guard already closed is not even queued.
TEST (PostedCallGuardTest, AClosedGuardRunsNothing)
{
    bool ran = false;

    {
        PostedCallGuard guard;
        EXPECT_TRUE (guard.post ([&ran] { ran = true; }));
        guard.close();
        EXPECT_FALSE (guard.post ([&ran] { ran = true; }));
    }

    drainPostedCalls();
    EXPECT_FALSE (ran);
}

// Closed from another thread while a call runs on the message thread: close
// returns only after the call has ended, and a call that closes its own
// guard does not wait for itself.
TEST (PostedCallGuardTest, CloseWaitsForARunningCallButNotForItself)
{
    PostedCallGuard guard;
    std::atomic<bool> started { false }, release { false }, closed { false }, closedWhileRunning { false };

    ASSERT_TRUE (guard.post ([&] {
        started = true;

        // Held until the closing thread has had ample time to return early.
        while (! release)
            std::this_thread::sleep_for (std::chrono::microseconds (200));
    }));

    std::thread closer ([&] {
        if (waitFor (started))
        {
            guard.close();
            closed = true;
        }
    });

    std::thread releaser ([&] {
        if (waitFor (started))
        {
            std::this_thread::sleep_for (std::chrono::milliseconds (50));
            closedWhileRunning = closed.load();
        }

        release = true;
    });

    drainPostedCalls();
    releaser.join();
    closer.join();

    EXPECT_TRUE (started);
    EXPECT_FALSE (closedWhileRunning);
    EXPECT_TRUE (closed);

    // Closing from inside a call of its own.
    auto own = std::make_unique<PostedCallGuard>();
    bool returned = false;
    ASSERT_TRUE (own->post ([&] {
        own->close();
        returned = true;
    }));
    drainPostedCalls();
    EXPECT_TRUE (returned);
}

// On the message thread the call runs at once; from another thread it runs on
// the message thread, and the caller goes on only after it. Where no message
// thread answers, the caller goes on at the timeout, and once the guard is
// closed the call never runs.
TEST (PostedCallGuardTest, CallAndWaitRunsOnTheMessageThreadOrNotAtAll)
{
    const auto messageThread = std::this_thread::get_id();
    PostedCallGuard guard;
    std::thread::id ranOn;

    EXPECT_TRUE (guard.callAndWait ([&] { ranOn = std::this_thread::get_id(); }, 1000));
    EXPECT_EQ (ranOn, messageThread);

    ranOn = {};
    std::atomic<bool> answered { false }, callerDone { false };
    std::thread caller ([&] {
        answered = guard.callAndWait ([&] { ranOn = std::this_thread::get_id(); }, 10000);
        callerDone = true;
    });

    while (! callerDone)
        pumpMessages (1);

    caller.join();
    EXPECT_TRUE (answered);
    EXPECT_EQ (ranOn, messageThread);

    std::atomic<bool> ranLate { false };
    std::thread unanswered ([&] { answered = guard.callAndWait ([&] { ranLate = true; }, 50); });
    unanswered.join();
    EXPECT_FALSE (answered);

    guard.close();
    drainPostedCalls();
    EXPECT_FALSE (ranLate);
}

// A host that restores a state and destroys the instance on its own thread
// while JUCE's message thread dispatches (as an LV2 host does, JUCE running
// its message thread beside the host's). What the instance leaves to the
// message thread must never run during or after the destructor: the
// snapshot rebuild posted by each restore, which reads the named preset's
// file, and the parameter tree's timer, which writes the values into the
// tree ten times a second and more often while they change. Short lives
// meet the rebuild, lives of about a tenth of a second the timer. The
// ThreadSanitizer run sees a call that overlaps the destructor; the
// AddressSanitizer run one that outlives it.
TEST_F (StateStress, RestoreAndDestroyOnAHostThreadWhileMessagesAreDispatched)
{
    BrumoAudioProcessor presetsOwner;
    writeFile (presetsOwner.getUserPresetsFolder().getChildFile ("Beta.brumopreset"),
               presetDocument ({ { "presetName", "Beta" } }, { { "wobble", "0.9" }, { "gain", "-12" } }));
    const auto state = stateBlock (presetDocument ({ { "presetName", "Beta" }, { "presetIsFactory", "0" } }, { { "wobble", "0.8" } }));

    struct Lives
    {
        const char* what;
        int rounds;
        int shortestMicroseconds, spreadMicroseconds;
    };

    const Lives cases[] = {
        { "spread over the rebuild's run", 300, 0, 400 },
        { "across the tree timer's ticks", 24, 90000, 30000 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        std::atomic<bool> hostDone { false };
        std::atomic<int> roundsDone { 0 };

        std::thread host ([&] {
            for (int i = 0; i < c.rounds; ++i)
            {
                auto instance = std::make_unique<BrumoAudioProcessor>();
                instance->prepareToPlay (48000.0, 512);
                restoreState (*instance, state);

                std::this_thread::sleep_for (std::chrono::microseconds (c.shortestMicroseconds + (i * 3797) % c.spreadMicroseconds));
                instance.reset();
                ++roundsDone;
            }

            hostDone = true;
        });

        while (! hostDone)
            pumpMessages (1);

        host.join();
        drainPostedCalls();
        EXPECT_EQ (roundsDone.load(), c.rounds);
    }
}
