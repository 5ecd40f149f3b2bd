// Values no host should send, sent through the built VST3 as a host sends
// them, and states the plug-in refuses: nothing may crash, the audio stays
// finite, a NaN leaves the value where it was, anything beyond the range is
// limited to it, and no saved state ever holds "nan" or "inf".

#include "ComponentState.h"
#include "HostStream.h"
#include "HostedPlugin.h"
#include "StateFormat.h"
#include "Vst3Module.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace brumo::host;

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

std::unique_ptr<juce::AudioPluginInstance> load()
{
    juce::String error;
    auto plugin = loadPlugin (sampleRate, blockSize, error);
    EXPECT_NE (plugin, nullptr) << error;
    return plugin;
}

// The plug-in's parameters in the host's order, with their plain ranges.
struct ParameterRange
{
    const char* id;
    double min, max;
};

constexpr ParameterRange parameterRanges[] = {
    { "wobble", 0.0, 1.0 },
    { "rate", 0.0, 7.0 }, // the choice index
    { "freeRate", 0.1, 12.0 },
    { "bounce", 0.0, 1.0 },
    { "squish", 0.0, 1.0 },
    { "mix", 0.0, 1.0 },
    { "gain", -24.0, 12.0 },
};

// The plug-in's own state text in a component state.
juce::String savedText (const juce::MemoryBlock& state)
{
    return brumo::test::stateText (withoutTrailer (state));
}

// From the component itself (the host's copies of the values are only its own).
juce::String savedText (juce::AudioPluginInstance& plugin)
{
    return savedText (componentState (plugin));
}

double savedValue (const juce::MemoryBlock& state, const char* id)
{
    if (const auto document = juce::parseXML (savedText (state)))
        if (const auto* param = document->getChildByAttribute ("id", id))
            return param->getDoubleAttribute ("value", std::numeric_limits<double>::quiet_NaN());

    return std::numeric_limits<double>::quiet_NaN();
}

double savedValue (juce::AudioPluginInstance& plugin, const char* id)
{
    return savedValue (componentState (plugin), id);
}

// Some blocks of a sine; false when any output sample is not finite.
bool processFinite (juce::AudioPluginInstance& plugin, int numBlocks)
{
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    bool finite = true;
    static int64_t frame = 0;

    for (int b = 0; b < numBlocks; ++b)
    {
        for (int i = 0; i < blockSize; ++i, ++frame)
            for (int ch = 0; ch < 2; ++ch)
                buffer.setSample (ch, i, 0.5f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 440.0 * (double) frame / sampleRate));

        plugin.processBlock (buffer, midi);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < blockSize; ++i)
                finite = finite && std::isfinite (buffer.getSample (ch, i));
    }

    return finite;
}

bool holdsNoNonFiniteText (const juce::String& text)
{
    return ! text.containsIgnoreCase ("nan") && ! text.containsIgnoreCase ("inf");
}

// Normalised values no host should send.
struct NormalisedCase
{
    const char* what;
    double normalised;
    int expectedEnd; // -1 the present value stays, 0 the range's minimum, 1 its maximum
};

constexpr NormalisedCase normalisedCases[] = {
    { "NaN", std::numeric_limits<double>::quiet_NaN(), -1 },
    { "-NaN", -std::numeric_limits<double>::quiet_NaN(), -1 },
    { "+inf", std::numeric_limits<double>::infinity(), 1 },
    { "-inf", -std::numeric_limits<double>::infinity(), 0 },
    { "+1e30", 1.0e30, 1 },
    { "-1e30", -1.0e30, 0 },
    { "1.5", 1.5, 1 },
    { "-0.5", -0.5, 0 },
};
} // namespace

// Each non-finite or absurd normalised value for each parameter, as JUCE's
// VST3 hosting passes it on: first to the controller (setParamNormalized,
// at once, since the test runs on the message thread), then in the next
// process call's parameter changes.
TEST (HostValues, NonFiniteAndHugeNormalisedValuesAreKeptOutOrLimited)
{
    for (size_t p = 0; p < std::size (parameterRanges); ++p)
    {
        const auto& range = parameterRanges[p];

        for (const auto& c : normalisedCases)
        {
            SCOPED_TRACE (juce::String (range.id) + " " + c.what);
            auto plugin = load();
            ASSERT_NE (plugin, nullptr);
            auto* parameter = plugin->getParameters()[(int) p];

            // Away from the default and from both ends, so each outcome shows.
            parameter->setValueNotifyingHost (0.3f);
            ASSERT_TRUE (processFinite (*plugin, 2));
            pumpMessages (10);
            const auto present = savedValue (*plugin, range.id);
            ASSERT_TRUE (std::isfinite (present));
            ASSERT_GT (present, range.min);
            ASSERT_LT (present, range.max);

            parameter->setValue ((float) c.normalised);
            const auto afterController = savedValue (*plugin, range.id);
            EXPECT_TRUE (processFinite (*plugin, 2)) << "in the blocks that carry the value";
            EXPECT_TRUE (processFinite (*plugin, 10)) << "after them";
            pumpMessages (10);

            const auto expected = c.expectedEnd < 0 ? present : c.expectedEnd == 0 ? range.min
                                                                                   : range.max;
            EXPECT_NEAR (afterController, expected, 1.0e-6) << "through the controller";
            EXPECT_NEAR (savedValue (*plugin, range.id), expected, 1.0e-6) << "through the process call";
            EXPECT_TRUE (holdsNoNonFiniteText (savedText (*plugin)));

            // The parameter still moves as a host moves it.
            parameter->setValueNotifyingHost (0.0f);
            EXPECT_TRUE (processFinite (*plugin, 1));
            pumpMessages (10);
            EXPECT_NEAR (savedValue (*plugin, range.id), range.min, 1.0e-6);
        }
    }
}

// States whose values are NaN, infinite or far beyond the ranges, as a
// damaged project holds them: restored, they are kept out or limited, and
// the state saved after holds only numbers.
TEST (HostValues, NonFiniteValuesInAStateAreNeverSavedAgain)
{
    for (const auto* text : { "nan", "-nan", "inf", "-inf", "1e30", "-1e30", "1e400" })
    {
        SCOPED_TRACE (text);
        auto plugin = load();
        ASSERT_NE (plugin, nullptr);

        juce::String document ("<BrumoState presetName=\"Damaged\" presetIsFactory=\"0\">");

        for (const auto& range : parameterRanges)
            document << "<PARAM id=\"" << range.id << "\" value=\"" << text << "\"/>";

        document << "</BrumoState>";
        restoreComponentState (*plugin, withTrailer (brumo::test::stateBlock (document), privateData (false)));
        pumpMessages (20);

        EXPECT_TRUE (processFinite (*plugin, 10));
        const auto saved = savedText (*plugin);
        EXPECT_TRUE (holdsNoNonFiniteText (saved)) << saved;

        for (const auto& range : parameterRanges)
        {
            const auto value = savedValue (*plugin, range.id);
            EXPECT_GE (value, range.min) << range.id;
            EXPECT_LE (value, range.max) << range.id;
        }
    }
}

namespace
{
// The bypass flag in the trailer of a component state.
bool savedBypass (const juce::MemoryBlock& state)
{
    const auto pluginPart = withoutTrailer (state).getSize();
    constexpr auto fixedPart = trailerIdentifierSize + 2 * sizeof (juce::uint64);

    if (state.getSize() < pluginPart + fixedPart)
        return false;

    const auto* privateStart = juce::addBytesToPointer (static_cast<const char*> (state.getData()), pluginPart + sizeof (juce::uint64));
    const auto tree = juce::ValueTree::readFromData (privateStart, state.getSize() - pluginPart - fixedPart);
    return tree.getProperty ("Bypass", false);
}

bool savedBypass (juce::AudioPluginInstance& plugin) { return savedBypass (componentState (plugin)); }

// A block of the plug-in's own with every value moved from the defaults.
juce::MemoryBlock movedState()
{
    return brumo::test::stateBlock ("<BrumoState presetName=\"Moved\" presetIsFactory=\"0\">"
                                    "<PARAM id=\"wobble\" value=\"0.25\"/><PARAM id=\"rate\" value=\"7\"/>"
                                    "<PARAM id=\"freeRate\" value=\"5\"/><PARAM id=\"bounce\" value=\"0.9\"/>"
                                    "<PARAM id=\"squish\" value=\"0.1\"/><PARAM id=\"mix\" value=\"0.5\"/>"
                                    "<PARAM id=\"gain\" value=\"-6\"/></BrumoState>");
}

// Blocks the plug-in refuses: none of them is a state of its own.
struct RefusedCase
{
    const char* what;
    juce::MemoryBlock pluginPart;
};

std::vector<RefusedCase> refusedCases()
{
    const auto good = movedState();
    auto wrongMagic = good;
    static_cast<char*> (wrongMagic.getData())[0] ^= 0x55;
    auto zeroLength = good;
    std::memset (juce::addBytesToPointer (zeroLength.getData(), 4), 0, 4);

    return {
        { "bytes that are no state", juce::MemoryBlock ("no state of ours", 16) },
        { "the header alone", juce::MemoryBlock (good.getData(), 8) },
        { "a wrong magic number", wrongMagic },
        { "a text length of zero", zeroLength },
        { "text that is not XML", brumo::test::stateBlock ("<<<not xml") },
        { "another plug-in's state", brumo::test::stateBlock ("<OtherPluginState><PARAM id=\"wobble\" value=\"0.1\"/></OtherPluginState>") },
    };
}
} // namespace

// Through IComponent::setState, from a stream that reports its size and from
// one that does not (the wrapper's two readers): a refused block is reported
// as not taken and changes nothing; one of the plug-in's own is taken.
TEST (HostStateRefusal, RefusedBlocksAreReportedAndChangeNothing)
{
    for (const auto sized : { true, false })
    {
        SCOPED_TRACE (sized ? "a stream that reports its size" : "a stream that does not");

        for (const auto& c : refusedCases())
        {
            SCOPED_TRACE (c.what);
            auto plugin = load();
            ASSERT_NE (plugin, nullptr);
            plugin->getParameters()[0]->setValueNotifyingHost (0.75f);
            pumpMessages (20);
            const auto before = savedText (*plugin);
            ASSERT_TRUE (before.contains ("value=\"0.75\""));

            HostStream stream (withTrailer (c.pluginPart, privateData (false)), 100, sized);
            EXPECT_EQ (setComponentState (*plugin, stream), Steinberg::kResultFalse);
            pumpMessages (20);
            EXPECT_EQ (savedText (*plugin), before);
        }

        auto plugin = load();
        ASSERT_NE (plugin, nullptr);
        HostStream stream (withTrailer (movedState(), privateData (false)), 100, sized);
        EXPECT_EQ (setComponentState (*plugin, stream), Steinberg::kResultTrue);
        EXPECT_NEAR (savedValue (*plugin, "wobble"), 0.25, 1.0e-6);
        EXPECT_NEAR (savedValue (*plugin, "gain"), -6.0, 1.0e-6);
    }
}

// The wrapper's own part of a block, its bypass flag, goes with the block:
// taken with a block the plug-in takes, refused with one it refuses. A block
// that holds only the wrapper's part is no refusal of the plug-in's: it is
// taken, as JUCE always took it, and leaves the plug-in's values alone.
TEST (HostStateRefusal, ARefusedBlockLeavesTheBypassAlone)
{
    struct Case
    {
        const char* what;
        juce::MemoryBlock pluginPart;
        bool taken;
    };

    const Case cases[] = {
        { "a block the plug-in takes", movedState(), true },
        { "a block it refuses", juce::MemoryBlock ("no state of ours", 16), false },
        { "nothing before the trailer", juce::MemoryBlock(), true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto plugin = load();
        ASSERT_NE (plugin, nullptr);
        ASSERT_FALSE (savedBypass (*plugin));
        const auto before = savedText (*plugin);

        HostStream stream (withTrailer (c.pluginPart, privateData (true)), 1 << 16, true);
        EXPECT_EQ (setComponentState (*plugin, stream), c.taken ? Steinberg::kResultTrue : Steinberg::kResultFalse);
        EXPECT_EQ (savedBypass (*plugin), c.taken);

        if (c.pluginPart.isEmpty() || ! c.taken)
            EXPECT_EQ (savedText (*plugin), before);
    }
}

// The controller a host keeps beside the component, called directly as a
// host calls it (JUCE's hosting keeps its own to itself): whatever value it
// is sent, what it hands back is finite, a NaN leaves it where it was, all
// else is limited to 0..1, and the processor's parameter, as its state shows
// it, agrees.
TEST (HostController, NormalisedValuesItHandsBackAreFiniteAndLimited)
{
    constexpr auto present = 0.3;
    const auto numPlugInParameters = std::size (parameterRanges);

    for (const auto& c : normalisedCases)
    {
        SCOPED_TRACE (c.what);
        Vst3Module module (bundle());
        ASSERT_TRUE (module.error().isEmpty()) << module.error();
        auto& controller = module.controller();
        ASSERT_EQ (controller.getParameterCount(), (Steinberg::int32) numPlugInParameters + 1) << "the plug-in's and the wrapper's bypass";

        for (Steinberg::int32 index = 0; index < controller.getParameterCount(); ++index)
        {
            Steinberg::Vst::ParameterInfo info {};
            ASSERT_EQ (controller.getParameterInfo (index, info), Steinberg::kResultOk);
            const auto isBypass = (size_t) index == numPlugInParameters;
            ASSERT_EQ ((info.flags & Steinberg::Vst::ParameterInfo::kIsBypass) != 0, isBypass);
            const auto* id = isBypass ? "bypass" : parameterRanges[index].id;
            SCOPED_TRACE (id);

            controller.setParamNormalized (info.id, present);
            ASSERT_EQ (controller.getParamNormalized (info.id), present);
            const auto before = module.componentState();

            if (! isBypass)
            {
                ASSERT_GT (savedValue (before, id), parameterRanges[index].min);
                ASSERT_LT (savedValue (before, id), parameterRanges[index].max);
            }

            controller.setParamNormalized (info.id, c.normalised);
            const auto handedBack = controller.getParamNormalized (info.id);
            const auto after = module.componentState();
            EXPECT_TRUE (std::isfinite (handedBack)) << handedBack;

            if (c.expectedEnd < 0)
            {
                EXPECT_EQ (handedBack, present);
                EXPECT_EQ (savedText (after), savedText (before));
                EXPECT_EQ (savedBypass (after), savedBypass (before));
            }
            else
            {
                EXPECT_EQ (handedBack, (double) c.expectedEnd);

                if (isBypass)
                    EXPECT_EQ (savedBypass (after), c.expectedEnd == 1);
                else
                    EXPECT_NEAR (savedValue (after, id),
                                 c.expectedEnd == 0 ? parameterRanges[index].min : parameterRanges[index].max,
                                 1.0e-6);
            }
        }
    }
}
