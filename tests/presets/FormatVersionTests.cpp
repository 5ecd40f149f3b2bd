/*
 * Checks the version attribute from both sides, writing and reading. One test gathers a saved
 * state, a saved user preset and six installed factory presets as text and parses each. The other
 * builds documents by hand for a list of versions and sends the same text through both readers,
 * applyStateInformation and loadPresetFile, each on a fresh processor, expecting the same values
 * and name from both.
 */
#include "PresetTestUtilities.h"

// Every document written carries the format version; a document of any
// version, or of none, is read as today's format.

using namespace brumo::test;

namespace
{
class FormatVersion : public PresetsFixture
{
protected:
    BrumoAudioProcessor processor;
};

TEST_F (FormatVersion, EveryDocumentIsWrittenWithIt)
{
    setAll (processor, otherValues);
    processor.installFactoryPresets();

    std::vector<std::pair<juce::String, juce::String>> documents { { "saved state", stateText (saveState (processor)) },
                                                                   { "user preset", processor.saveUserPreset ("Versioned").loadFileAsString() } };

    for (const auto* name : { "Init", "Chuckle", "Jiggle", "Slump", "Stepper", "Wiggle" })
        documents.emplace_back (name, processor.getFactoryPresetsFolder().getChildFile (juce::String (name) + ".brumopreset").loadFileAsString());

    for (const auto& [what, text] : documents)
    {
        SCOPED_TRACE (what);
        const auto document = juce::parseXML (text);
        // A factory file that was not installed loads as an empty text, which does not parse, so
        // it fails here too.
        ASSERT_NE (document, nullptr) << text;
        EXPECT_EQ (document->getStringAttribute ("formatVersion"), "1");
        // The first and last positions agree when the word occurs once; a second copy, on a child
        // for instance, would part them.
        EXPECT_EQ (text.indexOf ("formatVersion"), text.lastIndexOf ("formatVersion")) << text;
    }
}

TEST_F (FormatVersion, DocumentsOfAnyVersionAreReadAsToday)
{
    for (const auto* version : versionsReadAsToday)
    {
        SCOPED_TRACE (version != nullptr ? version : "(none)");
        std::vector<std::pair<const char*, const char*>> root { { "presetName", "Versioned" }, { "presetIsFactory", "0" } };

        // A null entry stands for a document without the attribute, so nothing is added for it.
        if (version != nullptr)
            root.emplace_back ("formatVersion", version);

        const auto document = stateDocument (root, otherValues);

        {
            SCOPED_TRACE ("a saved state");
            BrumoAudioProcessor restored;
            const auto block = stateBlock (document);
            ASSERT_TRUE (restored.applyStateInformation (block.getData(), (int) block.getSize()));
            // The restore posts a call; running it first means the checks below also cover what
            // that call leaves behind.
            drainPostedCalls();
            expectAll (restored, otherValues);
            EXPECT_EQ (restored.getCurrentPresetName(), "Versioned");
            EXPECT_FALSE (restored.isCurrentPresetFactory());

            // The document's version stays with the document: the state
            // saved next carries the current one.
            EXPECT_FALSE (restored.apvts.state.hasProperty ("formatVersion"));
            const auto saved = juce::parseXML (stateText (saveState (restored)));
            ASSERT_NE (saved, nullptr);
            EXPECT_EQ (saved->getStringAttribute ("formatVersion"), "1");
        }

        {
            SCOPED_TRACE ("a preset file");
            BrumoAudioProcessor loading;
            const auto file = writeFile (loading.getUserPresetsFolder().getChildFile ("Versioned.brumopreset"), document);
            ASSERT_TRUE (loading.loadPresetFile (file, false));
            expectAll (loading, otherValues);
            EXPECT_EQ (loading.getCurrentPresetName(), "Versioned");
            EXPECT_TRUE (loading.isPresetUnchanged());
        }
    }
}
} // namespace
