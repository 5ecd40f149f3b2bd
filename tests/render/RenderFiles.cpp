/*
 * Builds test signals, writes them as WAV, runs a renderer as a child process and decodes the
 * audio files given to it into interleaved float samples. testSignal fills an Audio, writeWav
 * stores it and encodeFlac can convert the stored file. On the way back, readAudio picks a reader
 * by the file's first bytes. WAV and AIFF both go through walkChunks, which hands each chunk to
 * the reader's visitor, while FLAC is first decoded to WAV by the external flac tool. Unreadable
 * input gives an empty optional.
 */
#include "RenderFiles.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace brumo::render::test
{
namespace
{
    // Writes the low byte first, and just the lowest bytes of value: a sample of -2, cast to
    // unsigned, goes out in two bytes as fe ff.
    void putLE (juce::MemoryOutputStream& out, juce::uint32 value, int bytes)
    {
        for (int i = 0; i < bytes; ++i)
            out.writeByte ((char) ((value >> (8 * i)) & 0xff));
    }

    // Copies the bytes rather than casting a pointer, which the aliasing rules of C++ would not
    // allow.
    template <typename To, typename From>
    To sameBits (From from)
    {
        static_assert (sizeof (To) == sizeof (From));
        To to;
        std::memcpy (&to, &from, sizeof (to));
        return to;
    }

    // Goes from the last byte down, as that one is the most significant. The caller must make sure
    // that many bytes can be read at p.
    juce::uint32 readLE (const juce::uint8* p, int bytes)
    {
        juce::uint32 v = 0;
        for (int i = bytes; --i >= 0;)
            v = (v << 8) | p[i];
        return v;
    }

    juce::uint32 readBE (const juce::uint8* p, int bytes)
    {
        juce::uint32 v = 0;
        for (int i = 0; i < bytes; ++i)
            v = (v << 8) | p[i];
        return v;
    }

    // A signed integer sample of this many bytes, in -1 .. 1.
    float integerSample (juce::uint32 raw, int bytes)
    {
        // Moves the sample's sign bit up to bit 31, so that the shift back down extends the sign.
        // For 16 bits the shift is 16: 0xffff becomes 0xffff0000, then -1, and the result is
        // -1/32768.
        const auto shift = 32 - 8 * bytes;
        const auto value = (juce::int32) (raw << shift) >> shift;
        return (float) value / (float) (1u << (8 * bytes - 1));
    }

    // Walks the chunks after a RIFF or FORM header until visit returns true;
    // false when the file ends first or a chunk runs past its end.
    template <typename Visit>
    bool walkChunks (const juce::MemoryBlock& data, bool bigEndian, Visit&& visit)
    {
        const auto* bytes = static_cast<const juce::uint8*> (data.getData());
        const auto size = data.getSize();

        // Starts after the 12 bytes of form name, size and kind, and goes on while a whole 8-byte
        // chunk header is left.
        for (size_t pos = 12; pos + 8 <= size;)
        {
            const juce::String id ((const char*) bytes + pos, 4);
            const auto length = bigEndian ? readBE (bytes + pos + 4, 4) : readLE (bytes + pos + 4, 4);

            // Checked before visit runs, so a visitor may read length bytes from its body pointer.
            if (pos + 8 + length > size)
                return false;

            if (visit (id, bytes + pos + 8, length))
                return true;

            // Chunks start at even positions: a body of 5 bytes is followed by a padding byte, so
            // the step is 8 + 5 + 1 = 14.
            pos += 8 + length + (length & 1);
        }

        return false;
    }

    std::optional<Audio> readWav (const juce::MemoryBlock& data)
    {
        Audio audio;
        int format = 0;
        bool readable = true;

        // Returning false asks for the next chunk and true ends the walk. A data chunk met before
        // the format is skipped, because channels is still 0.
        const auto found = walkChunks (data, false, [&] (const juce::String& id, const juce::uint8* body, juce::uint32 length) {
            if (id == "fmt ")
            {
                format = (int) readLE (body, 2);
                audio.channels = (int) readLE (body + 2, 2);
                audio.sampleRate = (double) readLE (body + 4, 4);
                audio.bits = (int) readLE (body + 14, 2);

                if (format == 0xfffe) // extensible: the format is the sub-format's first field
                    format = (int) readLE (body + 24, 2);

                return false;
            }

            if (id != "data" || audio.channels <= 0)
                return false;

            const auto width = audio.bits / 8;

            for (size_t i = 0; i + (size_t) width <= length; i += (size_t) width)
            {
                const auto raw = readLE (body + i, width);

                // Format 3 holds floats, taken bit for bit, and format 1 integers. Anything else
                // clears readable, which rejects the file even though its data chunk was found.
                if (format == 3 && width == 4)
                    audio.samples.push_back (sameBits<float> (raw));
                else if (format == 1)
                    audio.samples.push_back (integerSample (raw, width));
                else
                    readable = false;
            }

            return true;
        });

        return found && readable ? std::optional<Audio> (audio) : std::nullopt;
    }

    // The 80-bit extended float of an AIFF sample rate.
    double extendedToDouble (const juce::uint8* p)
    {
        // Drops the sign bit and the exponent's bias of 16383, then 63 more because the mantissa
        // is read as a 64-bit integer. For 48000 the field is 16398, giving -48, and the mantissa
        // is 48000 * 2^48.
        const auto exponent = (int) (readBE (p, 2) & 0x7fff) - 16383 - 63;
        const auto mantissa = ((juce::uint64) readBE (p + 2, 4) << 32) | readBE (p + 6, 4);
        return std::ldexp ((double) mantissa, exponent);
    }

    std::optional<Audio> readAiff (const juce::MemoryBlock& data)
    {
        Audio audio;

        const auto found = walkChunks (data, true, [&] (const juce::String& id, const juce::uint8* body, juce::uint32 length) {
            if (id == "COMM")
            {
                audio.channels = (int) readBE (body, 2);
                audio.bits = (int) readBE (body + 6, 2);
                audio.sampleRate = extendedToDouble (body + 8);
                return false;
            }

            if (id != "SSND" || audio.channels <= 0)
                return false;

            const auto width = audio.bits / 8;
            // The sound chunk opens with two 4-byte fields, the first being this offset, so
            // samples begin at 8 + offset.
            const auto offset = readBE (body, 4);

            for (size_t i = 8 + offset; i + (size_t) width <= length; i += (size_t) width)
                audio.samples.push_back (integerSample (readBE (body + i, width), width));

            return true;
        });

        return found ? std::optional<Audio> (audio) : std::nullopt;
    }
} // namespace

// Each channel has its own low tone (110 Hz, 220 Hz and so on), so channels can be told apart. The
// peaks add up to at most about 0.5 + 0.3 + 0.1 = 0.9, below full scale. The noise is drawn sample
// by sample across the channels, so it depends on the channel count too.
Audio testSignal (int channels, double sampleRate, double seconds)
{
    Audio audio { channels, sampleRate, 32, {} };
    const auto frames = (int) std::lround (seconds * sampleRate);
    juce::Random random (1234); // the engine tests' signal, seed included

    for (int i = 0; i < frames; ++i)
    {
        const auto t = (double) i / sampleRate;

        for (int ch = 0; ch < channels; ++ch)
        {
            const auto tone = 0.5 * std::sin (juce::MathConstants<double>::twoPi * 110.0 * (ch + 1) * t)
                              + 0.3 * std::sin (juce::MathConstants<double>::twoPi * 1375.0 * t);
            audio.samples.push_back ((float) tone + 0.1f * (random.nextFloat() * 2.0f - 1.0f));
        }
    }

    return audio;
}

// The sample width follows floatingPoint; audio.bits is not used.
void writeWav (const juce::File& file, const Audio& audio, bool floatingPoint)
{
    const auto width = floatingPoint ? 4 : 2;
    const auto dataBytes = (juce::uint32) (audio.samples.size() * (size_t) width);
    juce::MemoryOutputStream out;
    out.write ("RIFF", 4);
    // Counts what follows this field besides the samples: 4 bytes for WAVE, 24 for the format
    // chunk and 8 for the data chunk's header.
    putLE (out, 36 + dataBytes, 4);
    out.write ("WAVEfmt ", 8);
    putLE (out, 16, 4);
    putLE (out, floatingPoint ? 3 : 1, 2);
    putLE (out, (juce::uint32) audio.channels, 2);
    putLE (out, (juce::uint32) audio.sampleRate, 4);
    putLE (out, (juce::uint32) (audio.sampleRate * audio.channels * width), 4);
    putLE (out, (juce::uint32) (audio.channels * width), 2);
    putLE (out, (juce::uint32) (8 * width), 2);
    out.write ("data", 4);
    putLE (out, dataBytes, 4);

    for (const auto sample : audio.samples)
    {
        // Integers are clamped first, so that louder samples do not wrap round. Scaling by 32767
        // while integerSample divides by 32768 means 1.0 reads back as about 0.99997.
        if (floatingPoint)
            putLE (out, sameBits<juce::uint32> (sample), 4);
        else
            putLE (out, (juce::uint32) (juce::int32) std::lround (juce::jlimit (-1.0f, 1.0f, sample) * 32767.0f), 2);
    }

    file.replaceWithData (out.getData(), out.getDataSize());
}

std::optional<Audio> readAudio (const juce::File& file)
{
    juce::MemoryBlock data;

    if (! file.loadFileAsData (data) || data.getSize() < 12)
        return std::nullopt;

    const juce::String form (static_cast<const char*> (data.getData()), 4);
    const juce::String kind (static_cast<const char*> (data.getData()) + 8, 4);

    if (form == "RIFF" && kind == "WAVE")
        return readWav (data);

    if (form == "FORM" && kind == "AIFF")
        return readAiff (data);

    // FLAC is decoded by the reference tool, to WAV.
    if (form == "fLaC")
    {
        juce::ChildProcess flac;
        juce::MemoryOutputStream wav;

        if (! flac.start (juce::StringArray { "flac", "--decode", "--silent", "--stdout", file.getFullPathName() }, juce::ChildProcess::wantStdOut))
            return std::nullopt;

        char buffer[65536];

        // Drains the pipe before waiting, since the tool would block on a full pipe and never
        // finish.
        for (int read; (read = flac.readProcessOutput (buffer, sizeof (buffer))) > 0;)
            wav.write (buffer, (size_t) read);

        if (! flac.waitForProcessToFinish (30000) || flac.getExitCode() != 0)
            return std::nullopt;

        return readWav (wav.getMemoryBlock());
    }

    return std::nullopt;
}

// No output stream is requested, so there is nothing to drain before waiting. An existing flacFile
// is overwritten.
bool encodeFlac (const juce::File& wav, const juce::File& flacFile)
{
    juce::ChildProcess flac;
    return flac.start (juce::StringArray { "flac", "--silent", "--force", "-o", flacFile.getFullPathName(), wav.getFullPathName() }, 0)
           && flac.waitForProcessToFinish (30000) && flac.getExitCode() == 0 && flacFile.existsAsFile();
}

// The child inherits this process's environment, so HOME and DISPLAY are changed just around the
// start and put back at once, whether or not it succeeded.
Run runRenderer (const juce::String& tool, const juce::StringArray& arguments, const juce::File& home)
{
    const auto savedHome = juce::SystemStats::getEnvironmentVariable ("HOME", {});
    const auto savedDisplay = juce::SystemStats::getEnvironmentVariable ("DISPLAY", {});
    ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    ::unsetenv ("DISPLAY");

    juce::StringArray command { tool };
    command.addArray (arguments);
    juce::ChildProcess process;
    const auto started = process.start (command);

    ::setenv ("HOME", savedHome.toRawUTF8(), 1);
    if (savedDisplay.isNotEmpty())
        ::setenv ("DISPLAY", savedDisplay.toRawUTF8(), 1);

    // Stays as constructed when the tool cannot be started.
    Run run;

    if (started)
    {
        run.output = process.readAllProcessOutput();
        process.waitForProcessToFinish (60000);
        run.exitCode = (int) process.getExitCode();
    }

    return run;
}
} // namespace brumo::render::test
