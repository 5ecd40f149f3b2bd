// Listeners of a parameter join and leave on the message thread while a
// host's audio thread changes its value, which calls them without a lock:
// once removeListener has returned, a listener is never called again, and on
// the message thread a listener may still remove itself from its callback.
// Also run under ThreadSanitizer.

#include "BrumoAudioProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace
{
class ParameterListenerStress : public ::testing::Test
{
protected:
    juce::RangedAudioParameter& parameter (const char* id) { return *processor.apvts.getParameter (id); }

    BrumoAudioProcessor processor;
};
} // namespace

TEST_F (ParameterListenerStress, ARemovedListenerIsNeverCalledAgain)
{
    // Each listener says it is gone once removeListener has returned; a call
    // after that is a call into a listener its owner may have destroyed.
    struct WatchedListener final : juce::AudioProcessorParameter::Listener
    {
        void parameterValueChanged (int, float) override
        {
            ++calls;

            if (removed.load())
                ++callsAfterRemoval;
        }

        void parameterGestureChanged (int, bool) override {}

        std::atomic<bool> removed { false };
        std::atomic<int> calls { 0 }, callsAfterRemoval { 0 };
    };

    auto& p = parameter ("mix");
    std::atomic<bool> running { true };
    std::thread audio ([&] {
        for (int i = 0; running.load(); ++i)
            p.setValueNotifyingHost ((float) (i % 100) / 100.0f);
    });

    std::vector<std::unique_ptr<WatchedListener>> listeners;

    for (int round = 0; round < 2000; ++round)
    {
        listeners.push_back (std::make_unique<WatchedListener>());
        auto& l = *listeners.back();
        p.addListener (&l);

        while (l.calls.load() == 0 && round % 10 == 0)
            std::this_thread::yield();

        p.removeListener (&l);
        l.removed = true;
    }

    running = false;
    audio.join();

    int heard = 0, late = 0;

    for (const auto& l : listeners)
    {
        heard += l->calls.load() > 0 ? 1 : 0;
        late += l->callsAfterRemoval.load();
    }

    EXPECT_GE (heard, 200) << "the audio thread called listeners throughout";
    EXPECT_EQ (late, 0);
}

TEST_F (ParameterListenerStress, OnTheMessageThreadAListenerMayRemoveItselfWhenCalled)
{
    struct LeavingListener final : juce::AudioProcessorParameter::Listener
    {
        explicit LeavingListener (juce::AudioProcessorParameter& p)
            : parameter (p)
        {
            parameter.addListener (this);
        }

        void parameterValueChanged (int, float) override
        {
            ++calls;
            parameter.removeListener (this);
        }

        void parameterGestureChanged (int, bool) override {}

        juce::AudioProcessorParameter& parameter;
        int calls = 0;
    };

    auto& p = parameter ("bounce");
    LeavingListener leaving (p);
    struct CountingListener final : juce::AudioProcessorParameter::Listener
    {
        void parameterValueChanged (int, float) override { ++calls; }
        void parameterGestureChanged (int, bool) override {}
        std::atomic<int> calls { 0 };
    } staying;
    p.addListener (&staying);

    p.setValueNotifyingHost (0.2f);
    p.setValueNotifyingHost (0.4f);

    EXPECT_EQ (leaving.calls, 1);
    EXPECT_EQ (staying.calls.load(), 2);
    p.removeListener (&staying);
}
