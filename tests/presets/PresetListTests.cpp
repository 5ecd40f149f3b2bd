#include "presets/PresetList.h"
#include "TestSupport.h"

using namespace brumo::test;

namespace
{
const juce::StringArray factoryNames { "Init", "Chuckle", "Jiggle", "Slump", "Stepper", "Wiggle" };

class PresetListing : public PresetsFixture
{
protected:
    juce::File factory = presetsRoot.configHome().getChildFile ("Factory");
    juce::File user = presetsRoot.configHome().getChildFile ("User");

    static void touch (const juce::File& file)
    {
        file.getParentDirectory().createDirectory();
        file.replaceWithText ("<BrumoState/>");
    }

    static juce::StringArray namesOf (const juce::Array<juce::File>& files)
    {
        juce::StringArray names;

        for (const auto& f : files)
            names.add (PresetList::displayName (f));

        return names;
    }
};

// Files named A, B, C, D in a folder that need not exist: stepping only
// looks at the names.
juce::Array<juce::File> filesNamed (const juce::StringArray& names)
{
    juce::Array<juce::File> files;

    for (const auto& name : names)
        files.add (juce::File ("/presets").getChildFile (name + ".brumopreset"));

    return files;
}
} // namespace

TEST_F (PresetListing, FactoryByTableOrderThenUsersIgnoringCase)
{
    // Factory: three of the table's names written out of order, plus files
    // that are not in the table or lack the extension.
    for (const auto* name : { "Wiggle.brumopreset", "Init.brumopreset", "Slump.brumopreset", "Extra.brumopreset", "Chuckle.txt" })
        touch (factory.getChildFile (name));

    // User: mixed case, another extension, a folder and a crash-left temporary.
    for (const auto* name : { "beta.brumopreset", "Zed.brumopreset", "Alpha.brumopreset", "alpha2.brumopreset", "gamma.brumopreset", "notes.txt", ".Mine.brumopreset.tmp" })
        touch (user.getChildFile (name));
    user.getChildFile ("Folder.brumopreset").createDirectory();
    touch (user.getChildFile ("Folder.brumopreset/Nested.brumopreset"));

    const auto listing = PresetList::build (factory, user, factoryNames);

    EXPECT_EQ (listing.numFactory, 3);
    EXPECT_EQ (namesOf (listing.files),
               juce::StringArray ({ "Init", "Slump", "Wiggle", "Alpha", "alpha2", "beta", "gamma", "Zed" }));
    EXPECT_EQ (listing.files[0], factory.getChildFile ("Init.brumopreset"));
    EXPECT_EQ (listing.files[3], user.getChildFile ("Alpha.brumopreset"));
}

TEST_F (PresetListing, MissingFoldersGiveWhatExists)
{
    struct Case
    {
        const char* what;
        bool withFactory, withUser;
        int size, numFactory;
    };

    const Case cases[] = {
        { "nothing on disk", false, false, 0, 0 },
        { "factory only", true, false, 2, 2 },
        { "user only", false, true, 1, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        factory.deleteRecursively();
        user.deleteRecursively();

        if (c.withFactory)
            for (const auto* name : { "Jiggle.brumopreset", "Chuckle.brumopreset" })
                touch (factory.getChildFile (name));

        if (c.withUser)
            touch (user.getChildFile ("Mine.brumopreset"));

        const auto listing = PresetList::build (factory, user, factoryNames);
        EXPECT_EQ (listing.files.size(), c.size);
        EXPECT_EQ (listing.numFactory, c.numFactory);

        if (c.withFactory)
        {
            EXPECT_EQ (namesOf (listing.files), juce::StringArray ({ "Chuckle", "Jiggle" }));
        }
    }
}

TEST (PresetListRules, CurrentEntryIsTheFirstExactMatchOfTheLegalNameOfItsKind)
{
    // Two factory entries, then three of the user's.
    const auto files = filesNamed ({ "Init", "Jiggle", "BassLead", "Init", "Jiggle" });
    constexpr int numFactory = 2;

    struct Case
    {
        const char* presetName;
        bool isFactory;
        int expected;
    };

    const Case cases[] = {
        { "Init", true, 0 },
        { "Init", false, 3 }, // the user's "Init", not the factory one before it
        { "Jiggle", false, 4 },
        { "Jiggle", true, 1 },
        { "Bass/Lead", false, 2 }, // matched by its legal file name
        { "Bass/Lead", true, 2 },  // no factory entry of that name: the user's
        { "init", true, -1 },      // case-sensitive
        { "Jiggle ", false, -1 },  // no trimming
        { "Nothing here", false, -1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message() << c.presetName << (c.isFactory ? " (factory)" : " (user)"));
        EXPECT_EQ (PresetList::findCurrent (files, numFactory, { c.presetName, c.isFactory }), c.expected);
    }

    // A user preset found among the factory entries where the user has none
    // of that name; and a count past the list's end means every entry is a
    // factory one.
    const auto factoryOnly = filesNamed ({ "Init", "Jiggle" });
    EXPECT_EQ (PresetList::findCurrent (factoryOnly, 2, { "Jiggle", false }), 1);
    EXPECT_EQ (PresetList::findCurrent (factoryOnly, 5, { "Jiggle", true }), 1);
    EXPECT_EQ (PresetList::findCurrent ({}, 0, { "Init", true }), -1);
}

TEST (PresetListRules, SteppingWrapsBothWays)
{
    // A and B factory entries, C, D and a second B the user's.
    const auto files = filesNamed ({ "A", "B", "C", "D", "B" });
    constexpr int numFactory = 2;

    struct Case
    {
        const char* current;
        bool isFactory;
        int delta;
        int expected;
    };

    // target = ((current + delta) mod n + n) mod n, with entry 0 standing in
    // for a name that matches nothing.
    const Case cases[] = {
        { "A", true, 1, 1 },
        { "B", false, 1, 0 }, // from the user's B, the last entry
        { "B", true, 1, 2 },
        { "A", true, -1, 4 },
        { "C", false, -1, 1 },
        { "B", true, 6, 2 },
        { "B", false, -7, 2 },
        { "nomatch", false, 1, 1 },
        { "nomatch", true, -1, 4 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.current) + (c.isFactory ? " (factory) " : " (user) ") + juce::String (c.delta));
        EXPECT_EQ (PresetList::stepTarget (files, numFactory, { c.current, c.isFactory }, c.delta), c.expected);
    }

    const auto single = filesNamed ({ "Only" });
    EXPECT_EQ (PresetList::stepTarget (single, 1, { "Only", true }, 1), 0);
    EXPECT_EQ (PresetList::stepTarget (single, 0, { "Only", false }, -1), 0);

    EXPECT_EQ (PresetList::stepTarget ({}, 0, { "A", true }, 1), -1);
    EXPECT_EQ (PresetList::stepTarget ({}, 0, { "A", false }, -1), -1);
}

TEST (PresetListRules, FileNameForAPresetName)
{
    EXPECT_EQ (presetFileNameFor ("Deep Wub"), "Deep Wub.brumopreset");
    EXPECT_EQ (presetFileNameFor ("a/b:c?"), "abc.brumopreset");
    EXPECT_EQ (PresetList::displayName (juce::File ("/x/Deep Wub.brumopreset")), "Deep Wub");
}
