// Bounded fuzzing of what a project and a preset file can hand the built
// bundle, through JUCE's VST3 hosting: mutated component states (the whole
// block, the wrapper's trailer, its size field, the XML text), the hostile
// documents and their mutations, and mutated preset files that a restored
// state names. Run under AddressSanitizer in CI; BRUMO_FUZZ_ITERATIONS and
// BRUMO_FUZZ_SEED give a longer or different run by hand.

#include "ComponentState.h"
#include "HostedPlugin.h"
#include "HostileDocuments.h"
#include "Mutator.h"
#include "StateFormat.h"

#include <gtest/gtest.h>

using namespace brumo::host;
using brumo::test::fuzzIterations;
using brumo::test::fuzzSeed;
using brumo::test::mutate;

namespace
{
std::unique_ptr<juce::AudioPluginInstance> load()
{
    juce::String error;
    auto plugin = loadPlugin (48000.0, 512, error);
    EXPECT_NE (plugin, nullptr) << error;
    return plugin;
}

// A component state saved with the parameters away from their defaults.
juce::MemoryBlock movedState()
{
    auto source = load();

    if (source == nullptr)
        return {};

    const auto& parameters = source->getParameters();
    parameters[0]->setValueNotifyingHost (0.3f);
    parameters[3]->setValueNotifyingHost (0.9f);
    parameters[6]->setValueNotifyingHost (0.2f);
    pumpMessages (20);
    return componentState (*source);
}

juce::MemoryBlock joined (const juce::MemoryBlock& a, const juce::MemoryBlock& b)
{
    juce::MemoryBlock both (a);
    both.append (b.getData(), b.getSize());
    return both;
}

// Whatever came in, every parameter a host sees holds a value of its range
// and shows a text.
::testing::AssertionResult parametersAreSane (juce::AudioPluginInstance& plugin)
{
    for (auto* parameter : plugin.getParameters())
    {
        const auto value = parameter->getValue();

        if (! (value >= 0.0f && value <= 1.0f) || parameter->getCurrentValueAsText().isEmpty())
            return ::testing::AssertionFailure() << parameter->getName (32) << " holds " << value;
    }

    return ::testing::AssertionSuccess();
}

// After the run the instance still works: it processes audio and its own
// state goes round through a fresh instance.
void expectStillWorking (juce::AudioPluginInstance& plugin)
{
    plugin.prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> buffer (2, 512);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 512; ++i)
            buffer.setSample (ch, i, 0.5f * std::sin ((float) i * 0.05f));

    juce::MidiBuffer midi;
    plugin.processBlock (buffer, midi);
    plugin.releaseResources();
    EXPECT_TRUE (std::isfinite (buffer.getMagnitude (0, 512)));

    const auto state = componentState (plugin);
    auto fresh = load();
    ASSERT_NE (fresh, nullptr);
    restoreComponentState (*fresh, state);
    pumpMessages (20);
    EXPECT_EQ (componentState (*fresh), state);
}
} // namespace

TEST (HostFuzz, ComponentStatesSurviveMutation)
{
    const auto real = movedState();
    const auto pluginPart = withoutTrailer (real);
    ASSERT_LT (pluginPart.getSize(), real.getSize());
    const juce::MemoryBlock trailer (juce::addBytesToPointer (real.getData(), pluginPart.getSize()), real.getSize() - pluginPart.getSize());

    std::vector<juce::MemoryBlock> texts { juce::MemoryBlock (brumo::test::stateText (pluginPart).toRawUTF8(), brumo::test::stateText (pluginPart).getNumBytesAsUTF8()) };

    for (const auto& hostile : brumo::test::hostileSeeds())
        texts.push_back (hostile);

    auto plugin = load();
    ASSERT_NE (plugin, nullptr);

    juce::Random random (fuzzSeed());
    const auto iterations = fuzzIterations (1500);

    for (int i = 0; i < iterations; ++i)
    {
        juce::MemoryBlock state;

        switch (i % 4)
        {
            case 0: // anywhere in the block
                state = mutate (real, random);
                break;

            case 1: // the wrapper's trailer
                state = joined (pluginPart, mutate (trailer, random));
                break;

            case 2: // the trailer's size field alone, at random or near the edges
            {
                const auto room = (juce::int64) real.getSize() - (juce::int64) (trailerIdentifierSize + 2 * sizeof (juce::uint64));
                const juce::int64 sizes[] = { random.nextInt64(), room + random.nextInt (5) - 2, random.nextInt (64), (juce::int64) 0x7fffffff };
                state = withTrailer (pluginPart, privateData (random.nextBool()), (juce::uint64) sizes[random.nextInt (4)]);
                break;
            }

            default: // the XML text, in a block whose header is true to it
            {
                const auto text = mutate (texts[(size_t) random.nextInt ((int) texts.size())], random);
                state = withTrailer (brumo::test::stateBlock (text.toString()), privateData (random.nextBool()));
                break;
            }
        }

        restoreComponentState (*plugin, state);

        if (i % 50 == 49)
        {
            pumpMessages (5);
            ASSERT_TRUE (parametersAreSane (*plugin)) << "iteration " << i;
        }
    }

    pumpMessages (20);
    ASSERT_TRUE (parametersAreSane (*plugin));
    expectStillWorking (*plugin);
}

TEST (HostFuzz, PresetFilesThatAStateNamesSurviveMutation)
{
    const auto real = movedState();
    const auto document = brumo::test::stateText (withoutTrailer (real));
    ASSERT_TRUE (document.contains ("presetName=\"Init\"") && document.contains ("presetIsFactory=\"1\"")) << document;

    std::vector<juce::MemoryBlock> seeds { juce::MemoryBlock (document.toRawUTF8(), document.getNumBytesAsUTF8()) };

    for (const auto& hostile : brumo::test::hostileSeeds())
        seeds.push_back (hostile);

    const auto user = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                          .getChildFile ("Application Support/Kestrand/Brumo/Presets/User");
    ASSERT_TRUE (user.createDirectory());
    const auto file = user.getChildFile ("Fuzz.brumopreset");

    // A valid state that names the file; the rebuild after it reads the file.
    const auto naming = withTrailer (brumo::test::stateBlock (document.replace ("presetName=\"Init\"", "presetName=\"Fuzz\"")
                                                                  .replace ("presetIsFactory=\"1\"", "presetIsFactory=\"0\"")),
                                     privateData (false));

    auto plugin = load();
    ASSERT_NE (plugin, nullptr);

    juce::Random random (fuzzSeed());
    const auto iterations = fuzzIterations (300);

    for (int i = 0; i < iterations; ++i)
    {
        const auto bytes = mutate (seeds[(size_t) random.nextInt ((int) seeds.size())], random);
        ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()) || bytes.isEmpty());

        restoreComponentState (*plugin, naming);
        pumpMessages (2);
        ASSERT_TRUE (parametersAreSane (*plugin)) << "iteration " << i;
    }

    pumpMessages (20);
    file.deleteFile();
    expectStillWorking (*plugin);
}
