// A host's audio thread changes parameter values (every automated value goes
// through setValueNotifyingHost there): the parameters' listeners, the value
// tree state's adapters and their listeners are reached without a lock or an
// allocation, and an editor's attachments still hear of each change, on the
// message thread. AllocationCounting.h counts allocations and locks
// (try-locks too) on the counted thread. ParameterListenerStressTests.cpp
// has the listeners coming and going meanwhile.

#if ! defined(__SANITIZE_ADDRESS__) && ! defined(__SANITIZE_THREAD__)

#include "AllocationCounting.h"
#include "BrumoAudioProcessor.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{
const char* const parameterIDs[] = { "wobble", "rate", "freeRate", "bounce", "squish", "mix", "gain" };

struct RecordingListener final : juce::AudioProcessorParameter::Listener
{
    void parameterValueChanged (int index, float value) override
    {
        lastIndex = index;
        lastValue = value;
        ++calls;
    }

    void parameterGestureChanged (int, bool) override {}

    std::atomic<int> lastIndex { -1 }, calls { 0 };
    std::atomic<float> lastValue { -1.0f };
};

struct RecordingStateListener final : juce::AudioProcessorValueTreeState::Listener
{
    void parameterChanged (const juce::String&, float value) override
    {
        lastValue = value;
        ++calls;
    }

    std::atomic<int> calls { 0 };
    std::atomic<float> lastValue { -1.0f };
};

class ParameterListeners : public ::testing::Test
{
protected:
    juce::RangedAudioParameter& parameter (const char* id) { return *processor.apvts.getParameter (id); }

    // Runs fn on a thread of its own, as a host's audio thread would, and
    // counts what it did there.
    template <typename Fn>
    static Counted onAnotherThread (Fn&& fn)
    {
        Counted counted;
        std::thread other ([&] { counted = countWhile (fn); });
        other.join();
        return counted;
    }

    BrumoAudioProcessor processor;
};
} // namespace

TEST_F (ParameterListeners, AudioThreadChangeReachesEveryListenerWithoutALockOrAllocation)
{
    // Values off the defaults, a step apart, in the normalised range.
    for (const auto* id : parameterIDs)
    {
        SCOPED_TRACE (id);
        auto& p = parameter (id);
        RecordingListener listener;
        RecordingStateListener stateListener;
        p.addListener (&listener);
        processor.apvts.addParameterListener (id, &stateListener);

        const auto target = p.getValue() < 0.5f ? 0.75f : 0.25f;
        const auto before = processor.apvts.getRawParameterValue (id)->load();
        const auto counted = onAnotherThread ([&] { p.setValueNotifyingHost (target); });
        EXPECT_EQ (counted.allocations, 0);
        EXPECT_EQ (counted.locks, 0);
        EXPECT_EQ (listener.calls.load(), 1);
        EXPECT_EQ (listener.lastIndex.load(), p.getParameterIndex());
        EXPECT_FLOAT_EQ (listener.lastValue.load(), target);
        // The plain value the audio code reads, and the state's listeners hear.
        const auto expected = p.convertFrom0to1 (p.getValue());
        EXPECT_NE (expected, before);
        EXPECT_FLOAT_EQ (processor.apvts.getRawParameterValue (id)->load(), expected);
        EXPECT_EQ (stateListener.calls.load(), 1);
        EXPECT_FLOAT_EQ (stateListener.lastValue.load(), expected);

        processor.apvts.removeParameterListener (id, &stateListener);
        p.removeListener (&listener);
    }
}

TEST_F (ParameterListeners, AnEditorsAttachmentFollowsAnAudioThreadChangeOnTheMessageThread)
{
    struct Case
    {
        const char* id;
        float normalised;
    };

    const Case cases[] = { { "wobble", 0.8f }, { "mix", 0.1f }, { "gain", 0.65f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        auto& p = parameter (c.id);
        juce::Slider slider;
        juce::AudioProcessorValueTreeState::SliderAttachment attachment (processor.apvts, c.id, slider);
        const auto before = slider.getValue();
        std::atomic<bool> sliderTouchedOffTheMessageThread { false };
        slider.onValueChange = [&] {
            if (! juce::MessageManager::getInstance()->isThisTheMessageThread())
                sliderTouchedOffTheMessageThread = true;
        };

        const auto counted = onAnotherThread ([&] { p.setValueNotifyingHost (c.normalised); });
        EXPECT_EQ (counted.allocations, 0);
        EXPECT_EQ (counted.locks, 0);
        EXPECT_DOUBLE_EQ (slider.getValue(), before) << "nothing reaches the control before the message thread runs";

        // Within a few frames of the attachment's 30 Hz timer.
        for (int i = 0; i < 40 && juce::approximatelyEqual (slider.getValue(), before); ++i)
            brumo::test::pumpMessages (10);

        EXPECT_FLOAT_EQ ((float) slider.getValue(), p.convertFrom0to1 (p.getValue()));
        EXPECT_FALSE (sliderTouchedOffTheMessageThread.load());
    }
}

#endif
