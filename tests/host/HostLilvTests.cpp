// Brumo.lv2 in a second LV2 host, our own on lilv (tests/lv2host), which
// shares no code with JUCE: its port list, and a render that matches both the
// engine's reference model and what the VST3 renders for the same input and
// settings.

#include "HostedPlugin.h"
#include "WobbleReference.h"

#include <gtest/gtest.h>

using namespace brumo::host;

namespace
{
// The model and the VST3 take the rate from this constant, but the LV2 render is handed it as the
// literal "48000" in its argument list, so the two must change together. The block size is passed
// to all three renders from its constant.
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;

// Returns what the child printed. A child that can't be started gives exit code -1 and an empty
// string, so callers check the code before they use the text.
juce::String runLilvHost (const juce::StringArray& arguments, int& exitCode)
{
    juce::ChildProcess host;
    juce::StringArray command { BRUMO_LILV_HOST };
    command.addArray (arguments);

    if (! host.start (command))
    {
        exitCode = -1;
        return {};
    }

    // Reading comes before waiting: it drains the pipe until the output ends, so a child with much
    // to print can't block on a full pipe while this side waits for its exit.
    const auto output = host.readAllProcessOutput();
    host.waitForProcessToFinish (60000);
    exitCode = (int) host.getExitCode();
    return output;
}

// Settings away from the defaults: the plug-in's parameter ID and value in
// its own units (LV2), and the name and text a VST3 host uses for them.
struct Setting
{
    const char* id;
    float value;
    const char* name;
    const char* vst3Text;
};

// These values must stay equal to those in referenceSettings(), or the renders no longer match the
// model. Rate is given by its choice index for LV2 and by that choice's text for the VST3: 5 is
// "1/8T" in the scale points listed below. The ID and the name can differ, as "gain" and "Output"
// do.
const Setting settings[] = {
    { "wobble", 0.8f, "Wobble", "0.8" },
    { "rate", 5.0f, "Rate", "1/8T" },
    { "bounce", 0.6f, "Bounce", "0.6" },
    { "squish", 0.7f, "Squish", "0.7" },
    { "mix", 0.75f, "Mix", "0.75" },
    { "gain", -3.0f, "Output", "-3" },
};

brumo::reference::Settings referenceSettings()
{
    brumo::reference::Settings s;
    s.wobble = 0.8f;
    s.rate = 5;
    s.bounce = 0.6f;
    s.squish = 0.7f;
    s.mix = 0.75f;
    s.gainDb = -3.0f;
    return s;
}

// Interleaved stereo: a sine on the left, another an octave up on the right.
std::vector<float> testSignal (int frames)
{
    std::vector<float> samples ((size_t) frames * 2);

    // Frame i sits at 2i (left) and 2i + 1 (right). The factor ch + 1 gives 220 Hz and 440 Hz, so
    // swapped or duplicated channels show up in the comparison.
    for (int i = 0; i < frames; ++i)
        for (int ch = 0; ch < 2; ++ch)
            samples[(size_t) i * 2 + (size_t) ch] = 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * 220.0 * (ch + 1) * i / sampleRate);

    return samples;
}

// The samples come by value and are overwritten block by block, so the caller's input stays intact
// for the other renders and for the final comparisons.
std::vector<float> renderWithTheModel (std::vector<float> samples)
{
    // The plug-in starts at its defaults; the settings arrive with the first
    // block and ramp from there, as the model's smoothers do.
    brumo::reference::WobbleModel model;
    model.prepare (sampleRate, {});
    const auto s = referenceSettings();
    const auto frames = (int) samples.size() / 2;
    std::vector<float> left ((size_t) blockSize), right ((size_t) blockSize);

    for (int start = 0; start < frames; start += blockSize)
    {
        const auto count = std::min (blockSize, frames - start);

        for (int i = 0; i < count; ++i)
        {
            left[(size_t) i] = samples[(size_t) (start + i) * 2];
            right[(size_t) i] = samples[(size_t) (start + i) * 2 + 1];
        }

        // One model instance runs through all the blocks, so its state carries over from one to
        // the next. Only the first count samples are passed, since the last block may leave older
        // samples at the end of both vectors.
        model.process (left.data(), right.data(), count, s, {});

        for (int i = 0; i < count; ++i)
        {
            samples[(size_t) (start + i) * 2] = left[(size_t) i];
            samples[(size_t) (start + i) * 2 + 1] = right[(size_t) i];
        }
    }

    return samples;
}

// When the plug-in can't be loaded, the result is empty and error says why; the caller notices by
// comparing sizes.
std::vector<float> renderWithTheVst3 (std::vector<float> samples, juce::String& error)
{
    auto plugin = loadPlugin (sampleRate, blockSize, error);

    if (plugin == nullptr)
        return {};

    plugin->prepareToPlay (sampleRate, blockSize);

    // Set after prepareToPlay and before the first block, so the values ramp from the defaults as
    // in the model. getValueForText turns the text into the host's 0 to 1 range: "-3" on -24 to 12
    // becomes 21/36, about 0.583.
    for (const auto& s : settings)
        for (auto* p : plugin->getParameters())
            if (p->getName (100) == s.name)
                p->setValueNotifyingHost (p->getValueForText (s.vst3Text));

    const auto frames = (int) samples.size() / 2;
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;

    for (int start = 0; start < frames; start += blockSize)
    {
        const auto count = std::min (blockSize, frames - start);
        // The plug-in processes as many samples as the buffer holds, so the last block must shrink
        // it. The old content isn't kept, which is fine because the loop below fills both
        // channels.
        buffer.setSize (2, count, false, false, true);

        for (int i = 0; i < count; ++i)
            for (int ch = 0; ch < 2; ++ch)
                buffer.setSample (ch, i, samples[(size_t) (start + i) * 2 + (size_t) ch]);

        plugin->processBlock (buffer, midi);

        for (int i = 0; i < count; ++i)
            for (int ch = 0; ch < 2; ++ch)
                samples[(size_t) (start + i) * 2 + (size_t) ch] = buffer.getSample (ch, i);
    }

    plugin->releaseResources();
    return samples;
}

float largestDifference (const std::vector<float>& a, const std::vector<float>& b)
{
    float largest = 0.0f;

    for (size_t i = 0; i < std::min (a.size(), b.size()); ++i)
        largest = std::max (largest, std::abs (a[i] - b[i]));

    return largest;
}
} // namespace

TEST (HostLilv, ListsThePortsAndParameters)
{
    int exitCode = 0;
    const auto output = runLilvHost ({ "ports", bundle (Format::lv2).getFullPathName() }, exitCode);
    ASSERT_EQ (exitCode, 0) << output;

    // Trimming drops the final line break; an empty last line would otherwise be counted as a
    // parameter below.
    const auto lines = juce::StringArray::fromLines (output.trim());
    const auto uri = juce::String (BRUMO_VENDOR_WEBSITE) + "/plugins/brumo:";

    // The ports of JUCE's LV2 wrapper for a stereo effect without MIDI, then
    // Brumo's parameters as LV2 parameters (lv2:Parameter, set by patch
    // messages through the "in" port), in no order LV2 defines; Rate lists
    // its eight choices as scale points.
    const juce::StringArray ports { "port 0 audio_in_1 audio in Audio In 1",
                                    "port 1 audio_in_2 audio in Audio In 2",
                                    "port 2 audio_out_1 audio out Audio Out 1",
                                    "port 3 audio_out_2 audio out Audio Out 2",
                                    "port 4 in atom in In",
                                    "port 5 out atom out Out",
                                    "port 6 latency control out Latency",
                                    "port 7 freeWheeling control in Free Wheeling",
                                    "port 8 enabled control in Enabled" };
    const juce::StringArray parameters { "parameter " + uri + "wobble \"Wobble\" 0 1 0.6",
                                         "parameter " + uri + "rate \"Rate\" 0 7 3 0=1/1 1=1/2 2=1/4 3=1/8 4=1/16 5=1/8T 6=1/16T 7=Free",
                                         "parameter " + uri + "freeRate \"Free Rate\" 0.1 12 2",
                                         "parameter " + uri + "bounce \"Bounce\" 0 1 0.35",
                                         "parameter " + uri + "squish \"Squish\" 0 1 0.4",
                                         "parameter " + uri + "mix \"Mix\" 0 1 1",
                                         "parameter " + uri + "gain \"Output\" -24 12 0" };

    juce::StringArray listedPorts, listedParameters;

    // Whatever doesn't start with "port " lands among the parameters, so an unexpected line makes
    // the count check fail.
    for (const auto& line : lines)
        (line.startsWith ("port ") ? listedPorts : listedParameters).add (line);

    EXPECT_EQ (listedPorts, ports);
    EXPECT_EQ (listedParameters.size(), parameters.size()) << output;

    // The expected lines are all different, so finding each of them in a list of the same size
    // proves that the lists match in any order.
    for (const auto& p : parameters)
        EXPECT_TRUE (listedParameters.contains (p)) << p << "\n"
                                                    << output;
}

TEST (HostLilv, RendersLikeTheEngineModelAndLikeTheVst3)
{
    // 24100 frames make 94 blocks of 256 (24064 frames) and a last one of 36.
    const auto frames = (int) (0.5 * sampleRate) + 100; // a last block that is not full
    const auto input = testSignal (frames);

    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("brumo-lilv-", "", false);
    ASSERT_TRUE (folder.createDirectory());
    const auto in = folder.getChildFile ("in.f32"), out = folder.getChildFile ("out.f32");
    ASSERT_TRUE (in.replaceWithData (input.data(), input.size() * sizeof (float)));

    juce::StringArray arguments { "render", bundle (Format::lv2).getFullPathName(), in.getFullPathName(), out.getFullPathName(), "48000", juce::String (blockSize) };

    for (const auto& s : settings)
        arguments.add (juce::String (s.id) + "=" + juce::String (s.value));

    int exitCode = 0;
    const auto log = runLilvHost (arguments, exitCode);
    ASSERT_EQ (exitCode, 0) << log;

    juce::MemoryBlock rendered;
    ASSERT_TRUE (out.loadFileAsData (rendered));
    folder.deleteRecursively();
    // The copy below takes its length from the file, so a longer file would write past the end of
    // the vector.
    ASSERT_EQ (rendered.getSize(), input.size() * sizeof (float));
    std::vector<float> lv2 (input.size());
    std::memcpy (lv2.data(), rendered.getData(), rendered.getSize());

    const auto expected = renderWithTheModel (input);
    juce::String error;
    const auto vst3 = renderWithTheVst3 (input, error);
    ASSERT_EQ (vst3.size(), input.size()) << error;

    // Rules out that the renders agree merely because the signal passed through unchanged.
    EXPECT_GT (largestDifference (lv2, input), 0.1f) << "the plug-in changed the signal";
    EXPECT_LE (largestDifference (lv2, expected), 1.0e-5f);
    EXPECT_LE (largestDifference (vst3, expected), 1.0e-5f);
    // The two checks above would still let the formats differ from each other by 2.0e-5; this one
    // halves that.
    EXPECT_LE (largestDifference (lv2, vst3), 1.0e-5f);
}
