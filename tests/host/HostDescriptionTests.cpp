/*
 * Checks what a host learns about the built bundle before any audio is played: its files on disk,
 * the result of a scan, the module info JSON, and the parameters and layouts of a loaded instance.
 * The last two tests each load an instance of their own, so neither sees values the other may have
 * left. Name, vendor, version and category are pinned both for the scan and for the JSON, so
 * changing one of them means changing both tests.
 */
#include "HostedPlugin.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace brumo::host;

TEST (HostDescription, BundleHasTheLinuxLayout)
{
    ASSERT_TRUE (bundle().isDirectory()) << bundle().getFullPathName();
    EXPECT_EQ (bundle().getFileName(), "Brumo.vst3");
    EXPECT_TRUE (bundle().getChildFile ("Contents/x86_64-linux/Brumo.so").existsAsFile());
    EXPECT_TRUE (bundle().getChildFile ("Contents/Resources/moduleinfo.json").existsAsFile());
}

// Run by the package test with the installed bundle's path: JUCE's scan of
// its default folders must find that one.
TEST (HostDescription, InstalledBundleIsWhereHostsLook)
{
    const auto* expected = std::getenv ("BRUMO_VST3_INSTALLED");

    // Only an unset variable skips the test; one set to an empty string still reaches the
    // comparison.
    if (expected == nullptr)
        GTEST_SKIP() << "BRUMO_VST3_INSTALLED is not set: the built bundle is hosted";

    EXPECT_EQ (installedVst3Bundle().getFullPathName(), juce::String (expected));
}

TEST (HostDescription, HostSeesTheIdentity)
{
    auto found = scanBundle();
    // Stops here on an empty result, since getFirst would then give a null pointer to dereference.
    ASSERT_EQ (found.size(), 1);
    const auto& d = *found.getFirst();

    EXPECT_EQ (d.name, "Brumo");
    EXPECT_EQ (d.descriptiveName, "Brumo");
    EXPECT_EQ (d.manufacturerName, "Kestrand");
    EXPECT_EQ (d.version, "1.1.0");
    EXPECT_EQ (d.pluginFormatName, "VST3");
    EXPECT_FALSE (d.isInstrument);
    // Substring checks leave order and separator open here; the module info test pins the exact
    // order.
    EXPECT_TRUE (d.category.contains ("Fx")) << d.category;
    EXPECT_TRUE (d.category.contains ("Modulation")) << d.category;
}

TEST (HostDescription, ModuleInfoCarriesTheClasses)
{
    const auto json = juce::JSON::parse (bundle().getChildFile ("Contents/Resources/moduleinfo.json"));
    // A missing or malformed file parses to a void value, which ends the test here.
    ASSERT_TRUE (json.isObject());

    EXPECT_EQ (json["Name"].toString(), "Brumo");
    EXPECT_EQ (json["Version"].toString(), "1.1.0");
    EXPECT_EQ (json["Factory Info"]["Vendor"].toString(), "Kestrand");

    const auto* classes = json["Classes"].getArray();
    ASSERT_NE (classes, nullptr);

    int audioModules = 0;
    for (const auto& c : *classes)
    {
        EXPECT_EQ (c["Name"].toString(), "Brumo");
        EXPECT_EQ (c["Vendor"].toString(), "Kestrand");
        EXPECT_EQ (c["Version"].toString(), "1.1.0");

        if (c["Category"].toString() == "Audio Module Class")
        {
            ++audioModules;
            const auto* sub = c["Sub Categories"].getArray();
            // Returns from the whole test, not just this pass of the loop.
            ASSERT_NE (sub, nullptr);
            juce::StringArray names;
            for (const auto& s : *sub)
                names.add (s.toString());
            EXPECT_EQ (names.joinIntoString ("|"), "Fx|Modulation");
        }
    }

    // Also catches an empty class list, for which the loop above would check nothing.
    EXPECT_EQ (audioModules, 1);
}

TEST (HostDescription, ParametersInOrderWithNamesAndDefaultTexts)
{
    juce::String error;
    auto plugin = loadPlugin (48000.0, 512, error);
    ASSERT_NE (plugin, nullptr) << error;

    // A row's position is the parameter's index, so reordering parameters fails even if the names
    // stay the same.
    struct Expected
    {
        const char* name;
        const char* text;
    };

    // The wrapper appends its own bypass parameter after the plug-in's seven.
    const Expected expected[] = {
        { "Wobble", "0.6000" },
        { "Rate", "1/8" },
        { "Free Rate", "2.00" },
        { "Bounce", "0.3500" },
        { "Squish", "0.4000" },
        { "Mix", "1.0000" },
        { "Output", "0.0" },
    };

    const auto& params = plugin->getParameters();
    // Seven plus the bypass; must hold before index 7 is read below.
    ASSERT_EQ (params.size(), 8);

    for (int i = 0; i < 7; ++i)
    {
        SCOPED_TRACE (expected[i].name);
        EXPECT_EQ (params[i]->getName (100), expected[i].name);
        // Nothing has been set since loading, so these are the default texts, compared exactly:
        // "0.6" would not match "0.6000".
        EXPECT_EQ (params[i]->getCurrentValueAsText(), expected[i].text);
        EXPECT_TRUE (params[i]->isAutomatable());
    }

    EXPECT_EQ (params[1]->getNumSteps(), 8);
    EXPECT_EQ (params[7]->getName (100), "Bypass");
}

TEST (HostDescription, FixedAnswersAndLayouts)
{
    juce::String error;
    auto plugin = loadPlugin (48000.0, 512, error);
    ASSERT_NE (plugin, nullptr) << error;

    EXPECT_EQ (plugin->getName(), "Brumo");
    EXPECT_NEAR (plugin->getTailLengthSeconds(), 0.1, 1.0e-9);
    EXPECT_FALSE (plugin->acceptsMidi());
    EXPECT_FALSE (plugin->producesMidi());
    EXPECT_TRUE (plugin->hasEditor());
    EXPECT_EQ (plugin->getLatencySamples(), 0);
    EXPECT_EQ (plugin->getTotalNumInputChannels(), 2);
    EXPECT_EQ (plugin->getTotalNumOutputChannels(), 2);

    using Set = juce::AudioChannelSet;
    // Each row ends with the expected answer: 5.1 is refused although its input and output match.
    expectLayouts (*plugin,
                   { { "stereo", Set::stereo(), Set::stereo(), true },
                     { "mono", Set::mono(), Set::mono(), true },
                     { "mono to stereo", Set::mono(), Set::stereo(), false },
                     { "stereo to mono", Set::stereo(), Set::mono(), false },
                     { "5.1", Set::create5point1(), Set::create5point1(), false } });
}
