/*
 * Plays an audio file through the plug-in's processor block by block, as a host would, and writes
 * the result to a new file. The checks come first, then the bus layout, the parameter values and
 * the preparation, since each step relies on the one before. Blocks then pass from reader to
 * processor to writer through one shared buffer, with the play head moved along beside them. The
 * output grows in a temporary file that takes the real name only after it has been closed and
 * checked. Failures come back as a message, success as an empty string.
 */
#include "FileRenderer.h"

#include "processor/BrumoAudioProcessor.h"

#include <cmath>
#include <cstdio>

namespace
{
// The output check, the writer and the size check all choose between these two depths, so they
// have to agree on them.
constexpr int integerBits = 24;
constexpr int floatBits = 32;

// The tempo a host's transport would report while it plays the file.
class FixedTempoPlayHead final : public juce::AudioPlayHead
{
public:
    explicit FixedTempoPlayHead (double tempo)
        : bpm (tempo)
    {
    }

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (bpm);
        info.setIsPlaying (true);
        info.setTimeInSamples (position);
        return info;
    }

    // Moved by the render loop before each block, so that it names the first sample of the block
    // being processed.
    juce::int64 position = 0; // samples
    const double bpm;
};

// Prepared to play with the play head for as long as it lives. A caller's
// processor outlives the render: whichever way that ends, the processor is
// left released, without the play head that ends with it.
class PreparedProcessor
{
public:
    // The play head is set first, so that it is already there if prepareToPlay asks for it. Every
    // block passed later must hold at most blockSize samples.
    PreparedProcessor (juce::AudioProcessor& processorToPrepare, juce::AudioPlayHead& playHead, double sampleRate)
        : processor (processorToPrepare)
    {
        processor.setPlayHead (&playHead);
        processor.setRateAndBufferSizeDetails (sampleRate, FileRenderer::blockSize);
        processor.prepareToPlay (sampleRate, FileRenderer::blockSize);
    }

    ~PreparedProcessor()
    {
        processor.releaseResources();
        processor.setPlayHead (nullptr);
    }

private:
    juce::AudioProcessor& processor;

    JUCE_DECLARE_NON_COPYABLE (PreparedProcessor)
};

juce::String quoted (const juce::File& file) { return "'" + file.getFullPathName() + "'"; }

// Null if no registered format can open the file. JUCE picks the format by extension, which also
// works for the partial file because a TemporaryFile keeps its target's extension.
std::unique_ptr<juce::AudioFormatReader> openReader (const juce::File& input)
{
    return std::unique_ptr<juce::AudioFormatReader> (FileRenderer::formats().createReaderFor (input));
}

void applyValues (BrumoAudioProcessor& processor, const FileRenderer::Settings& settings)
{
    // Values pair with table entries by index, so both must keep the same order. A value left
    // unset keeps what the processor already has; the others are in the parameter's own units and
    // are normalised here.
    for (size_t i = 0; i < settings.values.size(); ++i)
        if (auto* parameter = processor.apvts.getParameter (ParameterTable::entries[i].id); parameter != nullptr && settings.values[i].has_value())
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (*settings.values[i]));
}
// An uncompressed file cut short by a full disk shows as a short file,
// although its header counts every sample; a header that could not be
// completed reads back as less than the whole render.
bool completelyWritten (const juce::File& file, juce::AudioFormat& format, juce::int64 frames, int channels, const FileRenderer::Settings& settings)
{
    // 3 bytes for 24 bits, 4 for 32. One second of stereo at 48 kHz and 24 bits thus needs at
    // least 48000 * 2 * 3 = 288000 bytes, before any header. Compressed files may be smaller, so
    // they skip this test.
    const auto sampleBytes = (juce::int64) (settings.floatingPoint ? floatBits : integerBits) / 8;

    if (! format.isCompressed() && file.getSize() < frames * channels * sampleBytes)
        return false;

    const auto written = openReader (file);
    return written != nullptr && written->lengthInSamples == frames && (int) written->numChannels == channels;
}
} // namespace

juce::AudioFormatManager& FileRenderer::formats()
{
    // WAV, AIFF and FLAC; this JUCE is built without its Ogg codec.
    static juce::AudioFormatManager manager;
    // A static initialiser runs once, even with several threads calling, so the formats are
    // registered a single time. The manager owns them.
    static const auto registered = [] {
        manager.registerFormat (new juce::WavAudioFormat(), true);
        manager.registerFormat (new juce::AiffAudioFormat(), false);
        manager.registerFormat (new juce::FlacAudioFormat(), false);
        return true;
    }();

    juce::ignoreUnused (registered);
    return manager;
}

juce::String FileRenderer::checkInput (const juce::File& input)
{
    if (! input.existsAsFile())
        return "no input file " + quoted (input);

    if (! input.hasReadAccess())
        return "cannot read " + quoted (input) + ": permission denied";

    const auto reader = openReader (input);

    if (reader == nullptr)
        return "cannot read " + quoted (input) + ": not a WAV, AIFF or FLAC file";

    if (reader->numChannels != 1 && reader->numChannels != 2)
        return quoted (input) + " has " + juce::String (reader->numChannels) + " channels; Brumo takes mono or stereo";

    // Written as a negation so that a NaN rate is refused too.
    if (! (reader->sampleRate > 0.0))
        return quoted (input) + " gives no sample rate";

    return {};
}

juce::String FileRenderer::checkOutput (const juce::File& output, const Settings& settings)
{
    auto* format = formats().findFormatForFileExtension (output.getFileExtension());

    if (format == nullptr)
        return "cannot write " + quoted (output) + ": the extension must be .wav, .aif, .aiff or .flac";

    const auto bits = settings.floatingPoint ? floatBits : integerBits;

    if (! format->getPossibleBitDepths().contains (bits))
        return "cannot write " + quoted (output) + ": " + format->getFormatName() + " takes no " + (settings.floatingPoint ? "32-bit float" : "24-bit") + " samples";

    return {};
}

juce::String FileRenderer::render (const juce::File& input,
                                   const juce::File& output,
                                   const Settings& settings,
                                   const std::function<void (double)>& progress,
                                   const std::atomic<bool>& cancel)
{
    BrumoAudioProcessor processor;
    return render (processor, input, output, settings, progress, cancel);
}

// Values applied here stay in the caller's processor after the render.
juce::String FileRenderer::render (BrumoAudioProcessor& processor,
                                   const juce::File& input,
                                   const juce::File& output,
                                   const Settings& settings,
                                   const std::function<void (double)>& progress,
                                   const std::atomic<bool>& cancel)
{
    if (const auto problem = checkInput (input); problem.isNotEmpty())
        return problem;

    if (const auto problem = checkOutput (output, settings); problem.isNotEmpty())
        return problem;

    const auto reader = openReader (input);
    const auto channels = (int) reader->numChannels;
    const auto sampleRate = reader->sampleRate;

    const auto set = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);

    if (! processor.setBusesLayout (layout))
        return "the plug-in refused the layout of " + quoted (input);

    applyValues (processor, settings);
    // Declared before the prepared processor and so destroyed after it: the processor has let go
    // of the play head by the time that ends.
    FixedTempoPlayHead playHead (settings.bpm);
    const PreparedProcessor prepared (processor, playHead, sampleRate);

    // Removed again when it goes out of scope, unless it was renamed first.
    const juce::TemporaryFile temporary (output, juce::TemporaryFile::useHiddenFile);
    const auto& partial = temporary.getFile();
    // Declared after the temporary file, so an early return closes the stream before the file is
    // deleted.
    auto stream = std::make_unique<juce::FileOutputStream> (partial);

    if (stream->failedToOpen())
        return "cannot write in folder " + quoted (output.getParentDirectory()) + ": " + stream->getStatus().getErrorMessage();

    auto* format = formats().findFormatForFileExtension (output.getFileExtension());
    // The writer takes over the stream only on success. Until the null check has passed, the
    // unique_ptr must keep it, or a failure would leak it.
    std::unique_ptr<juce::AudioFormatWriter> writer (
        format->createWriterFor (stream.get(), sampleRate, (unsigned int) channels, settings.floatingPoint ? floatBits : integerBits, {}, 0));

    if (writer == nullptr)
        return "cannot write " + quoted (output) + " as " + format->getFormatName();

    stream.release(); // the writer owns it now

    const auto inputLength = reader->lengthInSamples;
    // Rounded up so that a fraction of a sample is not cut off: 441.4 samples of tail become 442.
    const auto tailLength = settings.tail ? (juce::int64) std::ceil (processor.getTailLengthSeconds() * sampleRate) : 0;
    const auto total = inputLength + tailLength;

    juce::AudioBuffer<float> buffer (channels, blockSize);
    juce::MidiBuffer midi;

    for (juce::int64 start = 0; start < total; start += blockSize)
    {
        // Leaving here drops the partial file, and an output from an earlier render stays as it
        // was.
        if (cancel.load())
            return "interrupted";

        const auto length = (int) juce::jmin ((juce::int64) blockSize, total - start);
        // The last block may be shorter. The final argument lets the buffer shrink without
        // allocating again.
        buffer.setSize (channels, length, false, false, true);
        // The buffer still holds the previous block's output. Whatever the file does not fill must
        // be silence, for the tail to ring out over.
        buffer.clear();

        if (start < inputLength)
        {
            // With blocks of 512, say, 1000 input samples and a tail of 500, the second block
            // takes 488 samples from the file and 24 of silence, and the third is 476 of silence.
            const auto fromFile = (int) juce::jmin ((juce::int64) length, inputLength - start);

            if (! reader->read (&buffer, 0, fromFile, start, true, true))
                return "cannot read " + quoted (input) + " at sample " + juce::String (start);
        }

        playHead.position = start;
        processor.processBlock (buffer, midi);

        if (! writer->writeFromAudioSampleBuffer (buffer, 0, length))
            return "cannot write " + quoted (partial) + " (is the disk full?)";

        // The total is above zero inside the loop, and the last block reports exactly 1.
        if (progress)
            progress ((double) (start + length) / (double) total);
    }

    writer.reset(); // completes the header and closes the file

    // Closing the writer reports no error, so a failure in its last writes shows only here, before
    // the rename can replace a good output.
    if (! completelyWritten (partial, *format, total, channels, settings))
        return "cannot write " + quoted (partial) + " (is the disk full?)";

    // rename() replaces an existing output in one step, never leaving it half.
    if (std::rename (partial.getFullPathName().toRawUTF8(), output.getFullPathName().toRawUTF8()) != 0)
        return "cannot rename " + quoted (partial) + " to " + quoted (output);

    // The temporary name no longer exists after the rename, so the clean-up finds nothing to
    // delete.
    return {};
}
