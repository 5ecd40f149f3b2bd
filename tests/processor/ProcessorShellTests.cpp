/*
 * Checks what the processor shows a host apart from its sound: the bus layouts it takes, its fixed
 * answers, its single program and the factory that creates it. Each test builds its own processor,
 * so no state passes from one to the next. The two layout tests share makeLayout, which puts one
 * input and one output set into a bus layout. No test here calls prepareToPlay, and the
 * pass-through test depends on that.
 */
#include "processor/BrumoAudioProcessor.h"
#include "TestSupport.h"

namespace
{
using Set = juce::AudioChannelSet;

struct LayoutCase
{
    const char* name;
    Set input;
    Set output;
    bool supported;
};

juce::AudioProcessor::BusesLayout makeLayout (const Set& in, const Set& out)
{
    juce::AudioProcessor::BusesLayout layout;
    // A disabled set is added like any other, so the layout still has one bus each way and the
    // disabled cases test an empty bus, not an absent one.
    layout.inputBuses.add (in);
    layout.outputBuses.add (out);
    return layout;
}
} // namespace

TEST (ProcessorShell, BusLayoutRule)
{
    // Matching sides are not enough: 5.1 and LCR are refused, and so are two discrete channels,
    // although they count the same as stereo. A rule that compared only channel counts would fail
    // here.
    const LayoutCase cases[] = {
        { "mono to mono", Set::mono(), Set::mono(), true },
        { "stereo to stereo", Set::stereo(), Set::stereo(), true },
        { "mono to stereo", Set::mono(), Set::stereo(), false },
        { "stereo to mono", Set::stereo(), Set::mono(), false },
        { "disabled input", Set::disabled(), Set::stereo(), false },
        { "disabled output", Set::stereo(), Set::disabled(), false },
        { "both disabled", Set::disabled(), Set::disabled(), false },
        { "5.1 to 5.1", Set::create5point1(), Set::create5point1(), false },
        { "LCR to LCR", Set::createLCR(), Set::createLCR(), false },
        { "discrete 2 to discrete 2", Set::discreteChannels (2), Set::discreteChannels (2), false },
    };

    BrumoAudioProcessor processor;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (processor.checkBusesLayoutSupported (makeLayout (c.input, c.output)), c.supported);
    }
}

TEST (ProcessorShell, DefaultBusesAreStereoAndNamed)
{
    BrumoAudioProcessor processor;

    // Asserted, because the lines below dereference bus 0 in each direction.
    ASSERT_EQ (processor.getBusCount (true), 1);
    ASSERT_EQ (processor.getBusCount (false), 1);
    EXPECT_EQ (processor.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (processor.getBus (true, 0)->getCurrentLayout(), Set::stereo());
    EXPECT_EQ (processor.getBus (false, 0)->getCurrentLayout(), Set::stereo());
    EXPECT_TRUE (processor.getBus (true, 0)->isEnabledByDefault());
    EXPECT_TRUE (processor.getBus (false, 0)->isEnabledByDefault());

    EXPECT_TRUE (processor.setBusesLayout (makeLayout (Set::mono(), Set::mono())));
    EXPECT_EQ (processor.getTotalNumInputChannels(), 1);
    // A refused layout must change nothing: the output count stays at the 1 set just above, not
    // the 2 asked for here.
    EXPECT_FALSE (processor.setBusesLayout (makeLayout (Set::mono(), Set::stereo())));
    EXPECT_EQ (processor.getTotalNumOutputChannels(), 1);
}

TEST (ProcessorShell, FixedAnswers)
{
    BrumoAudioProcessor processor;

    EXPECT_EQ (processor.getName(), "Brumo");
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_DOUBLE_EQ (processor.getTailLengthSeconds(), 0.1);
    EXPECT_EQ (processor.getLatencySamples(), 0);
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_FALSE (processor.supportsDoublePrecisionProcessing());
    EXPECT_EQ (processor.getBypassParameter(), nullptr);
}

TEST (ProcessorShell, OneProgramWithEmptyNameThatIgnoresChanges)
{
    BrumoAudioProcessor processor;

    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_TRUE (processor.getProgramName (0).isEmpty());

    // Both calls must be harmless: the index stays 0 and the name stays empty instead of becoming
    // "Renamed".
    processor.setCurrentProgram (0);
    processor.changeProgramName (0, "Renamed");

    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_TRUE (processor.getProgramName (0).isEmpty());
}

TEST (ProcessorShell, WeakReferenceIsClearedOnDestruction)
{
    auto processor = std::make_unique<BrumoAudioProcessor>();
    const juce::WeakReference<BrumoAudioProcessor> ref (processor.get());

    // Proves the reference was set, so the null after reset comes from the destruction.
    ASSERT_EQ (ref.get(), processor.get());
    processor.reset();
    EXPECT_EQ (ref.get(), nullptr);
}

TEST (ProcessorShell, UnpreparedProcessorLeavesAudioUntouched)
{
    BrumoAudioProcessor processor;

    juce::AudioBuffer<float> buffer (2, 256);
    // The second channel runs one radian ahead (sample 0 is 0 on the left, about 0.84 on the
    // right), so swapped or silenced channels would show.
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (ch, i, std::sin (0.05f * (float) i + (float) ch));

    // processBlock works in place, so the input has to be copied first.
    juce::AudioBuffer<float> original;
    original.makeCopyOf (buffer);

    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            ASSERT_EQ (buffer.getSample (ch, i), original.getSample (ch, i));
}

TEST (ProcessorShell, CreatePluginFilterMakesAFreshProcessor)
{
    // The factory returns a raw pointer that the caller owns.
    std::unique_ptr<juce::AudioProcessor> processor (createPluginFilter());

    ASSERT_NE (dynamic_cast<BrumoAudioProcessor*> (processor.get()), nullptr);
    EXPECT_EQ (processor->getName(), "Brumo");
}
