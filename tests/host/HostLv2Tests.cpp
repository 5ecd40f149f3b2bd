// What an LV2 host sees of the built Brumo.lv2, through JUCE's LV2 hosting.
// LV2 describes a plug-in in Turtle rather than through calls, so some answers
// differ from the VST3's by the format's nature; each such case says so.

#include "HostedPlugin.h"
#include "HostileDocuments.h"
#include "Mutator.h"
#include "StateFormat.h"
#include "TolerantXErrors.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace brumo::host;

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;

const juce::String pluginUri = juce::String (BRUMO_VENDOR_WEBSITE) + "/plugins/brumo";

// A prepared instance, as a DAW holds one while its audio runs.
std::unique_ptr<juce::AudioPluginInstance> loadLv2()
{
    juce::String error;
    auto plugin = loadPlugin (sampleRate, blockSize, error, Format::lv2);
    EXPECT_NE (plugin, nullptr) << error;

    if (plugin != nullptr)
        plugin->prepareToPlay (sampleRate, blockSize);

    return plugin;
}

// LV2 hands parameter changes and the plug-in's answers over in the atom
// ports of a run() call, so a host only sees them once audio has flowed.
void runABlock (juce::AudioPluginInstance& plugin)
{
    juce::AudioBuffer<float> buffer (2, blockSize);
    buffer.clear();
    juce::MidiBuffer midi;
    plugin.processBlock (buffer, midi);
    pumpMessages (20);
    plugin.processBlock (buffer, midi);
}

// What the host saves once the latest changes have reached the plug-in.
juce::MemoryBlock savedState (juce::AudioPluginInstance& plugin)
{
    runABlock (plugin);
    juce::MemoryBlock state;
    plugin.getStateInformation (state);
    return state;
}

juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& plugin, const juce::String& name)
{
    for (auto* p : plugin.getParameters())
        if (p->getName (100) == name)
            return p;

    return nullptr;
}

// The parameters as an LV2 host maps them: linearly from lv2:minimum to
// lv2:maximum, since LV2 has no skew.
struct ParameterCase
{
    const char* name;
    float minimum, maximum, plainDefault;
    float plainSet; // a value the state tests set
};

const ParameterCase parameterCases[] = {
    { "Wobble", 0.0f, 1.0f, 0.6f, 0.25f },
    // LV2 describes a parameter's choices by scale points only (the lilv host
    // test reads them), which JUCE's LV2 hosting shows as a plain number.
    { "Rate", 0.0f, 7.0f, 3.0f, 6.0f },
    { "Free Rate", 0.1f, 12.0f, 2.0f, 3.08f },
    { "Bounce", 0.0f, 1.0f, 0.35f, 0.125f },
    { "Squish", 0.0f, 1.0f, 0.4f, 0.75f },
    { "Mix", 0.0f, 1.0f, 1.0f, 0.5f },
    { "Output", -24.0f, 12.0f, 0.0f, -6.0f },
};

float normalised (const ParameterCase& c, float plain) { return (plain - c.minimum) / (c.maximum - c.minimum); }

// The plug-in's own state block inside the host's saved LV2 state: JUCE's
// wrapper stores it as one string property in JUCE's base-64 form.
const juce::String stateProperty = pluginUri + ":StateString";

juce::MemoryBlock pluginBlockOf (const juce::MemoryBlock& hostState)
{
    const auto text = hostState.toString();
    const auto value = text.fromFirstOccurrenceOf (stateProperty + "> \"", false, false).upToFirstOccurrenceOf ("\"", false, false);
    juce::MemoryBlock block;
    block.fromBase64Encoding (value);
    return block;
}

// A saved host state whose plug-in block is replaced, as a damaged or
// crafted project delivers it.
juce::MemoryBlock withPluginBlock (const juce::MemoryBlock& hostState, const juce::MemoryBlock& pluginBlock)
{
    const auto text = hostState.toString();
    const auto start = text.indexOf (stateProperty + "> \"") + stateProperty.length() + 3;
    const auto end = text.indexOfChar (start, '"');
    const auto replaced = text.replaceSection (start, end - start, pluginBlock.toBase64Encoding());
    return { replaced.toRawUTF8(), replaced.getNumBytesAsUTF8() };
}
} // namespace

TEST (HostLv2Description, BundleHasTheLv2Layout)
{
    const auto lv2 = bundle (Format::lv2);
    ASSERT_TRUE (lv2.isDirectory()) << lv2.getFullPathName();
    EXPECT_EQ (lv2.getFileName(), "Brumo.lv2");

    for (const auto* name : { "manifest.ttl", "dsp.ttl", "ui.ttl", "libBrumo.so" })
        EXPECT_TRUE (lv2.getChildFile (name).existsAsFile()) << name;
}

TEST (HostLv2Description, HostSeesTheIdentity)
{
    auto found = scanBundle (Format::lv2);
    ASSERT_EQ (found.size(), 1);
    const auto& d = *found.getFirst();

    // Hosts store this URI in their projects: it must never change.
    EXPECT_EQ (d.fileOrIdentifier, pluginUri);
    EXPECT_TRUE (pluginUri.startsWith ("https://")) << pluginUri;
    EXPECT_EQ (d.name, "Brumo");
    EXPECT_EQ (d.manufacturerName, "Kestrand");
    EXPECT_EQ (d.pluginFormatName, "LV2");
    EXPECT_EQ (d.category, "Modulator Plugin");
    EXPECT_FALSE (d.isInstrument);
    EXPECT_EQ (d.numInputChannels, 2);
    EXPECT_EQ (d.numOutputChannels, 2);
}

TEST (HostLv2Description, ParametersWithNamesRangesAndDefaults)
{
    auto plugin = loadLv2();
    ASSERT_NE (plugin, nullptr);

    // The seven parameters and the host's bypass (the plug-in's lv2:enabled
    // port); JUCE's LV2 hosting lists them in the order of their URIs.
    EXPECT_EQ (plugin->getParameters().size(), 8);
    ASSERT_NE (plugin->getBypassParameter(), nullptr);
    EXPECT_EQ (plugin->getBypassParameter()->getName (100), "Bypass");

    for (const auto& c : parameterCases)
    {
        SCOPED_TRACE (c.name);
        auto* p = findParameter (*plugin, c.name);
        ASSERT_NE (p, nullptr);

        EXPECT_TRUE (p->isAutomatable());
        EXPECT_NEAR (p->getDefaultValue(), normalised (c, c.plainDefault), 1.0e-5f);
        EXPECT_NEAR (p->getValue(), normalised (c, c.plainDefault), 1.0e-5f);

        // The host writes the numbers itself: LV2 has no text of the plug-in's.
        EXPECT_NEAR (p->getText (0.0f, 100).getFloatValue(), c.minimum, 1.0e-5f);
        EXPECT_NEAR (p->getText (1.0f, 100).getFloatValue(), c.maximum, 1.0e-5f);
        EXPECT_NEAR (p->getCurrentValueAsText().getFloatValue(), c.plainDefault, 1.0e-5f);
        EXPECT_FALSE (p->isDiscrete());
    }
}

TEST (HostLv2Description, FixedAnswersAndTheOneLayout)
{
    auto plugin = loadLv2();
    ASSERT_NE (plugin, nullptr);

    EXPECT_EQ (plugin->getName(), "Brumo");
    EXPECT_FALSE (plugin->acceptsMidi());
    EXPECT_FALSE (plugin->producesMidi());
    EXPECT_TRUE (plugin->hasEditor());
    EXPECT_EQ (plugin->getLatencySamples(), 0);
    // LV2 has no way to declare a tail, so a host knows none.
    EXPECT_EQ (plugin->getTailLengthSeconds(), 0.0);
    EXPECT_EQ (plugin->getTotalNumInputChannels(), 2);
    EXPECT_EQ (plugin->getTotalNumOutputChannels(), 2);

    // An LV2 plug-in has one fixed set of ports: Brumo's default, stereo.
    using Set = juce::AudioChannelSet;
    expectLayouts (*plugin,
                   { { "stereo", Set::stereo(), Set::stereo(), true },
                     { "mono", Set::mono(), Set::mono(), false },
                     { "mono to stereo", Set::mono(), Set::stereo(), false },
                     { "5.1", Set::create5point1(), Set::create5point1(), false } });
}

TEST (HostLv2State, StateRoundTripsIntoAFreshInstanceAsThePluginsDocument)
{
    auto source = loadLv2();
    ASSERT_NE (source, nullptr);

    for (const auto& c : parameterCases)
        findParameter (*source, c.name)->setValueNotifyingHost (normalised (c, c.plainSet));

    const auto state = savedState (*source);

    // Inside the host's state is the plug-in's own document, as the VST3 stores it.
    const auto xml = juce::parseXML (brumo::test::stateText (pluginBlockOf (state)));
    ASSERT_NE (xml, nullptr) << state.toString();
    EXPECT_EQ (xml->getTagName(), "BrumoState");
    EXPECT_EQ (xml->getStringAttribute ("presetName"), "Init");

    const struct
    {
        const char* id;
        double value;
    } stored[] = { { "wobble", 0.25 }, { "rate", 6.0 }, { "freeRate", 3.08 }, { "bounce", 0.125 }, { "squish", 0.75 }, { "mix", 0.5 }, { "gain", -6.0 } };

    for (const auto& s : stored)
    {
        SCOPED_TRACE (s.id);
        const auto* param = xml->getChildByAttribute ("id", s.id);
        ASSERT_NE (param, nullptr);
        EXPECT_NEAR (param->getDoubleAttribute ("value"), s.value, 1.0e-4);
    }

    auto restored = loadLv2();
    ASSERT_NE (restored, nullptr);
    ASSERT_NEAR (findParameter (*restored, "Wobble")->getValue(), 0.6f, 1.0e-5f);

    restored->setStateInformation (state.getData(), (int) state.getSize());
    runABlock (*restored);

    for (const auto& c : parameterCases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_NEAR (findParameter (*restored, c.name)->getValue(), normalised (c, c.plainSet), 1.0e-4f);
    }

    EXPECT_EQ (pluginBlockOf (savedState (*restored)), pluginBlockOf (state));
}

// A project saved by an earlier build (with the values the test above sets)
// restores to the same values, and the restored instance saves the same
// document.
TEST (HostLv2State, AProjectOfAnEarlierBuildRestoresAlike)
{
    juce::MemoryBlock project;
    ASSERT_TRUE (juce::File (BRUMO_FIXTURES_DIR).getChildFile ("host-lv2-project.state").loadFileAsData (project));

    auto plugin = loadLv2();
    ASSERT_NE (plugin, nullptr);
    plugin->setStateInformation (project.getData(), (int) project.getSize());
    runABlock (*plugin);

    for (const auto& c : parameterCases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_NEAR (findParameter (*plugin, c.name)->getValue(), normalised (c, c.plainSet), 1.0e-4f);
    }

    const auto saved = brumo::test::stateText (pluginBlockOf (savedState (*plugin)));
    const auto earlier = brumo::test::stateText (pluginBlockOf (project));
    EXPECT_TRUE (brumo::test::holdsEarlierDocument (saved, earlier)) << saved << "\ninstead of\n"
                                                                     << earlier;
}

// A project's state of any format version, or of none, is read as today's
// format, and the instance then saves the current one.
TEST (HostLv2State, ProjectsOfAnyFormatVersionAreRestored)
{
    for (const auto* version : brumo::test::versionsReadAsToday)
    {
        SCOPED_TRACE (version != nullptr ? version : "(none)");
        auto plugin = loadLv2();
        ASSERT_NE (plugin, nullptr);
        auto* wobble = findParameter (*plugin, "Wobble");
        ASSERT_NEAR (wobble->getValue(), 0.6f, 1.0e-5f);

        const auto project = withPluginBlock (savedState (*plugin), brumo::test::stateBlock (brumo::test::documentWithVersion (version)));
        plugin->setStateInformation (project.getData(), (int) project.getSize());
        runABlock (*plugin);
        EXPECT_NEAR (wobble->getValue(), 0.25f, 1.0e-5f);

        const auto saved = juce::parseXML (brumo::test::stateText (pluginBlockOf (savedState (*plugin))));
        ASSERT_NE (saved, nullptr);
        EXPECT_EQ (saved->getStringAttribute ("formatVersion"), "1");
    }
}

// What a damaged or crafted project can hand the plug-in: no LV2 state at all,
// states whose plug-in block is not ours, and the hostile documents and
// mutations that the VST3 is tried with. None may crash the host, and none
// may change the instance.
TEST (HostLv2State, BadAndHostileStatesLeaveTheInstanceAsItWas)
{
    auto plugin = loadLv2();
    ASSERT_NE (plugin, nullptr);

    const auto& wobble = parameterCases[0];
    findParameter (*plugin, wobble.name)->setValueNotifyingHost (normalised (wobble, wobble.plainSet));
    const auto before = savedState (*plugin);
    ASSERT_FALSE (pluginBlockOf (before).isEmpty());

    struct BadState
    {
        juce::String what;
        juce::MemoryBlock data;
    };

    const auto text = [] (const char* s) { return juce::MemoryBlock (s, std::strlen (s)); };
    std::vector<BadState> states = {
        { "not Turtle", text ("definitely not a plug-in state") },
        { "a plug-in block that is not a state block", withPluginBlock (before, text ("definitely not a plug-in state")) },
        { "a state block of another plug-in", withPluginBlock (before, brumo::test::stateBlock ("<OtherState><PARAM id=\"wobble\" value=\"0.9\"/></OtherState>")) },
    };

    for (const auto& document : brumo::test::hostileDocuments())
        states.push_back ({ document.what, withPluginBlock (before, brumo::test::stateBlock (document.text)) });

    for (const auto& bad : states)
    {
        SCOPED_TRACE (bad.what);
        plugin->setStateInformation (bad.data.getData(), (int) bad.data.getSize());
        runABlock (*plugin);

        EXPECT_NEAR (findParameter (*plugin, wobble.name)->getValue(), normalised (wobble, wobble.plainSet), 1.0e-4f);
    }

    EXPECT_EQ (pluginBlockOf (savedState (*plugin)), pluginBlockOf (before));
}

// Mutations of a real state may still be valid states, so these only have to
// leave an instance that works and saves a state of its own.
TEST (HostLv2State, MutatedStatesNeverCrashTheHost)
{
    auto plugin = loadLv2();
    ASSERT_NE (plugin, nullptr);
    const auto saved = savedState (*plugin);
    const auto seed = pluginBlockOf (saved);
    ASSERT_FALSE (seed.isEmpty());

    juce::Random random (brumo::test::fuzzSeed());

    for (int i = 0; i < brumo::test::fuzzIterations (40); ++i)
    {
        SCOPED_TRACE (i);
        const auto mutated = withPluginBlock (saved, brumo::test::mutate (seed, random));
        plugin->setStateInformation (mutated.getData(), (int) mutated.getSize());
        const auto xml = juce::parseXML (brumo::test::stateText (pluginBlockOf (savedState (*plugin))));
        ASSERT_NE (xml, nullptr);
        EXPECT_EQ (xml->getTagName(), "BrumoState");
    }
}

namespace
{
// True when a window of another X client (the plug-in's own connection) of
// this size lies among the component's native window's descendants.
bool hasForeignChildWindow (juce::Component& component, int width, int height)
{
    const auto id = (juce::uint64) (juce::pointer_sized_uint) component.getPeer()->getNativeHandle();
    juce::ChildProcess xwininfo;

    if (! xwininfo.start (juce::StringArray { "xwininfo", "-tree", "-id", juce::String (id) }))
        return false;

    constexpr auto clientBits = ~(juce::uint64) 0x1fffff; // outside the X server's resource-id mask
    const auto size = juce::String (width) + "x" + juce::String (height) + "+";

    for (const auto& line : juce::StringArray::fromLines (xwininfo.readAllProcessOutput()))
    {
        const auto trimmed = line.trim();

        if (trimmed.startsWith ("0x") && trimmed.contains (size)
            && (trimmed.upToFirstOccurrenceOf (" ", false, false).getHexValue64() & clientBits) != (id & clientBits))
            return true;
    }

    return false;
}
} // namespace

// The editor is the plug-in's X11 UI, which the host embeds in its window.
// JUCE's LV2 hosting embeds it through a window of its own that it leaves at
// 1 x 1 pixels on a display without a window manager, which hides the UI's
// pixels from a screen capture (the VST3 test takes the picture); what the
// host shows is checked instead: the plug-in's own window at the editor's size.
TEST (HostLv2Editor, EditorOpensAsThePluginsOwnWindowAndClosesCleanly)
{
    auto plugin = loadLv2();
    ASSERT_NE (plugin, nullptr);
    brumo::test::installTolerantXErrorHandler();

    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        editor->addToDesktop (0);
        editor->setTopLeftPosition (20, 20);
        editor->setVisible (true);

        for (int i = 0; i < 20; ++i)
        {
            runABlock (*plugin);
            pumpMessages (20);
        }

        EXPECT_EQ (editor->getWidth(), 500);
        EXPECT_EQ (editor->getHeight(), 420);
        EXPECT_FALSE (editor->isResizable());
        EXPECT_TRUE (editor->isShowing());
        EXPECT_TRUE (hasForeignChildWindow (*editor, 500, 420));
    }

    pumpMessages (50);
    EXPECT_FALSE (pluginBlockOf (savedState (*plugin)).isEmpty());
}
