// The factory presets the build wrote for the hosts' own menus (presets.ttl
// in Brumo.lv2, the .vstpreset files) hold exactly the state a fresh instance
// saves once that preset is chosen in its preset bar; and that state, handed
// back as a host hands it over, shows the preset in the pill, unchanged.

#include "ComponentState.h"
#include "EditorTestSupport.h"
#include "StateFormat.h"

#include <regex>

using namespace brumo::test;

namespace
{
// The state text that presets.ttl gives the preset of this label.
juce::String lv2StateText (const juce::String& label)
{
    const auto description = juce::File (BRUMO_LV2_PRESETS_TTL).loadFileAsString().toStdString();
    const std::regex preset ("rdfs:label \"" + label.toStdString() + "\" ;\\s*state:state \\[\\s*<[^>]*:StateString> \"([^\"]*)\"");
    std::smatch match;
    return std::regex_search (description, match, preset) ? juce::String (match[1].str()) : juce::String();
}

juce::MemoryBlock lv2State (const juce::String& label)
{
    juce::MemoryBlock block;
    EXPECT_TRUE (block.fromBase64Encoding (lv2StateText (label))) << label;
    return block;
}

// The 'Comp' chunk of the preset's file, found through its chunk list.
juce::MemoryBlock vst3ComponentChunk (const juce::String& name)
{
    juce::MemoryBlock file;
    EXPECT_TRUE (juce::File (BRUMO_VST3_PRESETS_DIR).getChildFile (name + ".vstpreset").loadFileAsData (file)) << name;

    if (file.getSize() < 48)
        return {};

    const auto* bytes = static_cast<const char*> (file.getData());
    const auto word64 = [&] (size_t at) { return (size_t) juce::ByteOrder::littleEndianInt64 (bytes + at); };
    const auto list = word64 (40);

    if (list + 8 > file.getSize() || juce::String (bytes + list, 4) != "List")
        return {};

    const auto count = (size_t) juce::ByteOrder::littleEndianInt (bytes + list + 4);

    for (size_t i = 0, entry = list + 8; i < count && entry + 20 <= file.getSize(); ++i, entry += 20)
        if (juce::String (bytes + entry, 4) == "Comp" && word64 (entry + 4) + word64 (entry + 12) <= file.getSize())
            return { bytes + word64 (entry + 4), word64 (entry + 12) };

    return {};
}

class ChosenInTheBar : public EditorFixture, public ::testing::WithParamInterface<const char*>
{
protected:
    void SetUp() override { openShownEditor(); }
    void TearDown() override { closeMenus(); }

    juce::MemoryBlock savedState()
    {
        juce::MemoryBlock block;
        processor.getStateInformation (block);
        return block;
    }
};

const char* const factoryNames[] = { "Init", "Chuckle", "Jiggle", "Slump", "Stepper", "Wiggle" };
} // namespace

TEST_P (ChosenInTheBar, SavesWhatTheHostPresetsHold)
{
    const juce::String name (GetParam());

    // Away from the preset first, so that choosing it has work to do.
    setPlain ("wobble", 0.05f);
    setPlain ("gain", -20.0f);

    chooseFromPresetMenu (name);
    ASSERT_EQ (processor.getCurrentPresetName(), name);

    const auto state = savedState();
    ASSERT_TRUE (stateText (state).contains ("presetName=\"" + name + "\"")) << stateText (state);

    EXPECT_TRUE (lv2State (name) == state) << "presets.ttl:\n"
                                           << stateText (lv2State (name)) << "\nchosen:\n"
                                           << stateText (state);

    // The VST3 wrapper's trailer follows the processor's block (bypass off).
    EXPECT_TRUE (vst3ComponentChunk (name) == brumo::host::withTrailer (state, brumo::host::privateData (false)));
}

TEST_P (ChosenInTheBar, TheHostPresetStateShowsThePresetUnchanged)
{
    const juce::String name (GetParam());
    const juce::String other (name == "Init" ? "Slump" : "Init");

    chooseFromPresetMenu (other);
    setPlain ("squish", 0.01f);

    // As the LV2 wrapper hands over the preset's state.
    const auto state = lv2State (name);
    processor.setStateInformation (state.getData(), (int) state.getSize());

    EXPECT_TRUE (pumpUntil ([&] { return pill().presetName == name.toUpperCase() && pill().presetUnchanged; }))
        << pill().presetName << (pill().presetUnchanged ? " unchanged" : " changed");
    EXPECT_TRUE (processor.isCurrentPresetFactory());
    EXPECT_TRUE (savedState() == state);
}

INSTANTIATE_TEST_SUITE_P (EachFactoryPreset, ChosenInTheBar, ::testing::ValuesIn (factoryNames), [] (const auto& info) { return std::string (info.param); });
