#include "HostileDocuments.h"
#include "PresetTestUtilities.h"
#include "presets/DocumentGate.h"
#include "presets/PresetFile.h"

using namespace brumo::test;

namespace
{
class HostileInput : public PresetsFixture
{
protected:
    void SetUp() override
    {
        PresetsFixture::SetUp();
        setAll (processor, otherValues);
        ASSERT_TRUE (processor.saveUserPreset ("Mine").existsAsFile());
    }

    // Nothing moved: the values, the current preset and its snapshot.
    void expectUntouched (const juce::String& currentName)
    {
        expectAll (processor, otherValues);
        EXPECT_EQ (processor.getCurrentPresetName(), currentName);
        EXPECT_TRUE (processor.isPresetUnchanged());
    }

    juce::File userFile (const juce::String& name) const
    {
        return processor.getUserPresetsFolder().getChildFile (name + ".brumopreset");
    }

    BrumoAudioProcessor processor;
};

// A document of ours with room for filler inside the root element.
juce::String documentWith (const juce::String& filler)
{
    return presetDocument ({ { "presetName", "Neighbour" } }, { { "wobble", "0.3" } }).replace ("</BrumoState>", filler + "</BrumoState>");
}

int countTags (const juce::String& text)
{
    int tags = 0;

    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
        tags += *p == '<' ? 1 : 0;

    return tags;
}
} // namespace

// Through the saved state, through a preset file, and through the snapshot
// rebuild after a restore that names such a file: one bad file must not take
// down every project that names it.
TEST_F (HostileInput, HostileDocumentsAreRefusedOnEveryPath)
{
    for (const auto& document : hostileDocuments())
    {
        SCOPED_TRACE (document.what);

        restoreState (processor, stateBlock (document.text));
        drainPostedCalls();
        expectUntouched ("Mine");

        const auto file = writeFile (userFile ("Hostile"), document.text);
        EXPECT_FALSE (processor.loadPresetFile (file, false));
        expectUntouched ("Mine");

        // The restore names the file; its rebuild falls back to the values.
        restoreState (processor, stateBlock (stateDocument ({ { "presetName", "Hostile" }, { "presetIsFactory", "0" } }, otherValues)));
        drainPostedCalls();
        expectUntouched ("Hostile");

        ASSERT_TRUE (processor.loadPresetFile (userFile ("Mine"), false));
    }
}

TEST_F (HostileInput, DocumentsOfOursAndTheirNeighboursAreStillRead)
{
    const auto ours = documentWith ({});
    const auto tagsToFill = DocumentGate::maxTags - countTags (ours);
    ASSERT_GT (tagsToFill, 0);

    // Comments are tags too: "<!---->" is one.
    const auto fullOfTags = documentWith (juce::String::repeatedString ("<!---->", tagsToFill));
    const auto bytesToFill = (int) DocumentGate::maxDocumentBytes - (int) ours.getNumBytesAsUTF8();
    const auto fullOfBytes = documentWith (juce::String::repeatedString (" ", bytesToFill));
    ASSERT_EQ (countTags (fullOfTags), DocumentGate::maxTags);
    ASSERT_EQ (fullOfBytes.getNumBytesAsUTF8(), DocumentGate::maxDocumentBytes);

    struct Case
    {
        const char* what;
        juce::String text;
        bool isRead;
    };

    const Case cases[] = {
        { "as we write it", ours, true },
        { "with a comment and a CDATA section", documentWith ("<!-- by hand --><![CDATA[ kept ]]>"), true },
        { "with a byte-order mark", juce::String::fromUTF8 ("\xef\xbb\xbf") + ours, true },
        { "as many tags as allowed", fullOfTags, true },
        { "one tag more", documentWith (juce::String::repeatedString ("<!---->", tagsToFill + 1)), false },
        { "as many bytes as allowed", fullOfBytes, true },
        { "one byte more", documentWith (juce::String::repeatedString (" ", bytesToFill + 1)), false },
        { "a declaration that never ends", "<?xml version=\"1.0\"" + ours.fromFirstOccurrenceOf ("?>", false, false), false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);

        ASSERT_TRUE (processor.loadPresetFile (userFile ("Mine"), false));
        EXPECT_EQ (processor.loadPresetFile (writeFile (userFile ("Neighbour"), c.text), false), c.isRead);
        EXPECT_NEAR (plain (processor, "wobble"), c.isRead ? 0.3f : otherValues[0], valueTolerance);

        ASSERT_TRUE (processor.loadPresetFile (userFile ("Mine"), false));
        restoreState (processor, stateBlock (c.text));
        EXPECT_NEAR (plain (processor, "wobble"), c.isRead ? 0.3f : otherValues[0], valueTolerance);
        EXPECT_EQ (processor.getCurrentPresetName(), c.isRead ? "Neighbour" : "Mine");
        drainPostedCalls();
    }
}

// The tag limit bounds the parser's recursion: the deepest document it lets
// through parses on a quarter of the stack a Windows host thread gets.
TEST (DocumentGateLimits, TheDeepestDocumentAdmittedParsesOnASmallStack)
{
    const auto levels = DocumentGate::maxTags - 1; // under the root
    const auto unclosed = "<BrumoState>" + juce::String::repeatedString ("<a>", levels);
    const auto closed = "<BrumoState>" + juce::String::repeatedString ("<a>", levels / 2)
                        + juce::String::repeatedString ("</a>", levels / 2) + "</BrumoState>";

    ASSERT_TRUE (DocumentGate::admits (unclosed));
    ASSERT_TRUE (DocumentGate::admits (closed));
    ASSERT_FALSE (DocumentGate::admits (unclosed + "<a>"));

    struct Parse : public juce::Thread
    {
        explicit Parse (const juce::String& t)
            : juce::Thread ("parse", 256 * 1024)
            , text (t)
        {
        }

        void run() override { parsed = PresetFile::parse (text.toRawUTF8(), text.getNumBytesAsUTF8()) != nullptr; }

        juce::String text;
        std::atomic<bool> parsed { false };
    };

    Parse parseUnclosed (unclosed), parseClosed (closed);
    ASSERT_TRUE (parseUnclosed.startThread());
    ASSERT_TRUE (parseClosed.startThread());
    EXPECT_TRUE (parseUnclosed.waitForThreadToExit (10000));
    EXPECT_TRUE (parseClosed.waitForThreadToExit (10000));

    EXPECT_FALSE (parseUnclosed.parsed); // unmatched tags, refused by the parser itself
    EXPECT_TRUE (parseClosed.parsed);
}
