#include "PresetTestUtilities.h"

#include <cmath>

using namespace brumo::test;

// Bounded fuzzing of the two parsers of outside data, the saved state and
// preset files: valid inputs mutated in the manner of a coverage fuzzer
// (byte flips, tokens of the format spliced in, cuts, repeats), with a fixed
// seed so that a failure can be replayed.
namespace
{
// A longer or different run by hand: BRUMO_FUZZ_ITERATIONS, BRUMO_FUZZ_SEED.
juce::int64 fuzzSeed() { return juce::SystemStats::getEnvironmentVariable ("BRUMO_FUZZ_SEED", "24301").getLargeIntValue(); }

int fuzzIterations (int byDefault)
{
    return juce::SystemStats::getEnvironmentVariable ("BRUMO_FUZZ_ITERATIONS", juce::String (byDefault)).getIntValue();
}

// Pieces of the format and of number syntax that random bytes rarely make.
const char* const dictionary[] = {
    "nan",
    "-nan",
    "inf",
    "-inf",
    "1e39",
    "-1e39",
    "1e-45",
    "1e308",
    "-0",
    "0x1p3",
    "3.",
    ".5e",
    "<",
    ">",
    "/>",
    "</",
    "\"",
    "'",
    "=",
    "&",
    "&amp;",
    "&#0;",
    "&#x110000;",
    "&bogus;",
    "<!--",
    "-->",
    "<![CDATA[",
    "]]>",
    "<?xml version=\"1.0\"?>",
    "<!DOCTYPE x>",
    "<PARAM id=\"wobble\" value=\"",
    "<PARAM id=\"rate\" value=\"9\"/>",
    "id=\"gain\"",
    "value=\"",
    "presetName=\"",
    "presetIsFactory=\"",
    "BrumoState",
    "PARAM",
    "\xC3",
    "\xFF\xFE",
    "\xE2\x80",
};

juce::String randomToken (juce::Random& random)
{
    return juce::CharPointer_UTF8 (dictionary[random.nextInt ((int) std::size (dictionary))]);
}

juce::MemoryBlock mutate (const juce::MemoryBlock& seed, juce::Random& random)
{
    juce::MemoryBlock data (seed);
    const auto rounds = 1 + random.nextInt (4);

    for (int round = 0; round < rounds; ++round)
    {
        const auto size = (int) data.getSize();
        const auto at = size > 0 ? random.nextInt (size) : 0;

        switch (random.nextInt (6))
        {
            case 0: // flip bits
                if (size > 0)
                    data[(size_t) at] ^= (char) (1 << random.nextInt (8));
                break;

            case 1: // a random byte
                if (size > 0)
                    data[(size_t) at] = (char) random.nextInt (256);
                break;

            case 2: // splice in a token
            {
                const auto token = randomToken (random);
                data.insert (token.toRawUTF8(), token.getNumBytesAsUTF8(), (size_t) at);
                break;
            }

            case 3: // replace a number the format holds with a token
            {
                auto text = juce::String::fromUTF8 (static_cast<const char*> (data.getData()), size);
                const auto value = text.indexOf (random.nextInt (juce::jmax (1, size)), "value=\"");

                if (value >= 0)
                {
                    const auto start = value + 7;
                    const auto end = text.indexOfChar (start, '"');
                    text = text.replaceSection (start, end >= 0 ? end - start : 0, randomToken (random));
                    data.replaceAll (text.toRawUTF8(), text.getNumBytesAsUTF8());
                }
                break;
            }

            case 4: // cut
                data.setSize ((size_t) at);
                break;

            default: // repeat a slice
            {
                const auto length = juce::jmin (size - at, 1 + random.nextInt (64));

                if (length > 0)
                {
                    const juce::MemoryBlock slice (juce::addBytesToPointer (data.getData(), at), (size_t) length);
                    data.insert (slice.getData(), slice.getSize(), (size_t) random.nextInt (size + 1));
                }
                break;
            }
        }
    }

    return data;
}

juce::MemoryBlock garbage (juce::Random& random)
{
    juce::MemoryBlock data ((size_t) random.nextInt (300));

    for (size_t i = 0; i < data.getSize(); ++i)
        data[i] = (char) random.nextInt (256);

    // Now and then with a valid header, so the text gets parsed.
    if (data.getSize() >= 8 && random.nextBool())
    {
        const juce::uint32 header[] = { 0x21324356, (juce::uint32) data.getSize() - 8 };
        data.copyFrom (header, 0, sizeof (header));
    }

    return data;
}

// Whatever came in, each parameter holds a value of its range, and the
// preset bookkeeping holds numbers.
::testing::AssertionResult parametersAreSane (const BrumoAudioProcessor& processor)
{
    for (const auto* id : parameterIDs)
    {
        const auto* parameter = processor.apvts.getParameter (id);
        const auto& range = parameter->getNormalisableRange();
        const auto value = plain (processor, id);

        if (! std::isfinite (value) || value < range.start || value > range.end)
            return ::testing::AssertionFailure() << id << " holds " << value;

        if (! std::isfinite (processor.getPresetValue (id)))
            return ::testing::AssertionFailure() << id << " stores " << processor.getPresetValue (id);
    }

    return ::testing::AssertionSuccess();
}

class Fuzz : public PresetsFixture
{
protected:
    BrumoAudioProcessor processor;
};
} // namespace

TEST_F (Fuzz, SetStateInformationSurvivesBadBlocks)
{
    std::vector<juce::MemoryBlock> seeds;
    seeds.push_back (saveState (processor));
    setAll (processor, otherValues);
    ASSERT_TRUE (processor.saveUserPreset ("Seed Preset").existsAsFile());
    seeds.push_back (saveState (processor));
    seeds.push_back (stateBlock (presetDocument ({ { "presetName", "Hand" }, { "extra", "kept" } },
                                                 { { "rate", "7" }, { "freeRate", "11.5" }, { "gain", "-24" } })));

    juce::Random random (fuzzSeed());
    const auto iterations = fuzzIterations (3000);

    for (int i = 0; i < iterations; ++i)
    {
        const auto block = random.nextInt (10) == 0 ? garbage (random)
                                                    : mutate (seeds[(size_t) random.nextInt ((int) seeds.size())], random);

        // Mostly keep the header true to the text, so the XML parser is what
        // gets exercised.
        juce::MemoryBlock input (block);

        if (input.getSize() > 8 && random.nextInt (4) != 0)
        {
            const auto length = (juce::uint32) input.getSize() - 8;
            input.copyFrom (&length, 4, 4);
        }

        processor.setStateInformation (input.getData(), (int) input.getSize());
        ASSERT_TRUE (parametersAreSane (processor)) << "iteration " << i;

        if (i % 100 == 99)
        {
            drainPostedCalls();
            ASSERT_TRUE (parametersAreSane (processor)) << "iteration " << i;
        }
    }

    // Still a working processor: its own state goes round.
    drainPostedCalls();
    const auto document = juce::parseXML (stateText (saveState (processor)));
    ASSERT_NE (document, nullptr);
    EXPECT_TRUE (document->hasTagName ("BrumoState"));
}

TEST_F (Fuzz, PresetFilesSurviveBadText)
{
    processor.installFactoryPresets();
    setAll (processor, otherValues);
    const auto userSeed = processor.saveUserPreset ("Seed Preset");
    ASSERT_TRUE (userSeed.existsAsFile());

    std::vector<juce::MemoryBlock> seeds;

    for (const auto& file : { userSeed,
                              processor.getFactoryPresetsFolder().getChildFile ("Stepper.brumopreset"),
                              processor.getFactoryPresetsFolder().getChildFile ("Chuckle.brumopreset") })
    {
        juce::MemoryBlock data;
        ASSERT_TRUE (file.loadFileAsData (data));
        seeds.push_back (data);
    }

    const auto target = processor.getUserPresetsFolder().getChildFile ("Fuzz.brumopreset");
    juce::Random random (fuzzSeed());
    const auto iterations = fuzzIterations (2000);

    for (int i = 0; i < iterations; ++i)
    {
        const auto text = mutate (seeds[(size_t) random.nextInt ((int) seeds.size())], random);
        ASSERT_TRUE (target.replaceWithData (text.getData(), text.getSize()) || text.isEmpty());

        if (processor.loadPresetFile (target, random.nextBool()))
        {
            EXPECT_TRUE (processor.getCurrentPresetName().isNotEmpty()) << "iteration " << i;
        }

        ASSERT_TRUE (parametersAreSane (processor)) << "iteration " << i;

        // The rebuild reads the same file by name, unsnapped.
        processor.restorePresetSnapshot ("Fuzz");
        processor.isPresetUnchanged();
        ASSERT_TRUE (parametersAreSane (processor)) << "iteration " << i;
    }
}
