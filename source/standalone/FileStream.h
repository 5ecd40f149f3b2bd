#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <array>
#include <atomic>
#include <memory>

// An audio file read ahead on a thread of its own into a ring of chunks, so
// that the audio thread only copies samples: it takes no lock, allocates
// nothing and never waits for the disk. Seeking, looping, starting and
// pausing are asked for on the message thread and take effect at the audio
// thread's next block; chunks read for an earlier position are skipped.
// When the device runs at another rate than the file, the reading thread
// resamples, so the audio thread still only copies.
class FileStream final : private juce::Thread
{
public:
    FileStream();
    ~FileStream() override;

    static constexpr int chunkFrames = 2048;
    static constexpr int chunkCount = 32; // about 1.4 s at 48 kHz
    static constexpr int maxChannels = 2;

    //==============================================================================
    // Message thread.

    // Plays this reader's audio from its start, paused, in place of any
    // earlier one. The reader must give one or two channels.
    void open (std::unique_ptr<juce::AudioFormatReader> reader);
    void close();

    // The rate the audio thread's blocks are at (the device's).
    void setOutputRate (double sampleRate);

    void setPlaying (bool shouldPlay);
    void setLooping (bool shouldLoop);
    void seek (juce::int64 filePosition); // samples of the file

    bool isOpen() const noexcept { return opened.load(); }
    bool isPlaying() const noexcept { return playing.load(); }
    bool isLooping() const noexcept { return looping.load(); }
    int getNumChannels() const noexcept { return numChannels.load(); }
    juce::int64 getLength() const noexcept { return length.load(); } // samples of the file
    double getFileRate() const noexcept { return fileRate.load(); }

    // Where playing is, or will be at the next block after a seek.
    juce::int64 getPosition() const noexcept;

    // True once the reading thread has filled the ring, or read to the end,
    // for the latest position asked (after the audio thread has let go of
    // what was read for an earlier one).
    bool isReadAhead() const noexcept { return filledGeneration.load() == requestedGeneration.load(); }

    // True once after playing stopped at the end (without looping).
    bool takeEndReached() noexcept { return endReached.exchange (false); }

    //==============================================================================
    // Audio thread.

    // Fills numSamples of each destination channel (up to the file's
    // channels) with the next samples, silence while paused, short of data or
    // past the end. Returns the file position of the block's first sample.
    juce::int64 read (float* const* destination, int numDestinationChannels, int numSamples) noexcept;

private:
    struct Chunk
    {
        juce::AudioBuffer<float> samples { maxChannels, chunkFrames };
        juce::uint32 generation = 0;
        double position = 0.0; // of the first frame, in samples of the file
        int frames = 0;
        int channels = 0;
    };

    void run() override;
    bool fillOneChunk(); // reading thread, under sourceLock
    void requestSeek (juce::int64 filePosition);
    void endPlaying() noexcept;

    // The fifo hands out every index of its size but holds one item fewer.
    std::array<Chunk, chunkCount + 1> chunks;
    juce::AbstractFifo fifo { chunkCount + 1 };

    // Whatever reads the file, touched by the reading thread and, to replace
    // it, the message thread: never by the audio thread.
    juce::CriticalSection sourceLock;
    std::unique_ptr<juce::AudioFormatReaderSource> source;
    std::unique_ptr<juce::ResamplingAudioSource> resampler;
    double sourceOutputRate = 0.0;
    juce::uint32 readGeneration = 0;
    double readPosition = 0.0; // samples of the file
    std::atomic<juce::uint32> filledGeneration { 0 };

    // Asked for by the message thread.
    std::atomic<juce::uint32> requestedGeneration { 1 };
    std::atomic<juce::int64> seekTarget { 0 };
    std::atomic<double> outputRate { 44100.0 };
    std::atomic<bool> opened { false }, playing { false }, looping { false }, endReached { false };
    std::atomic<int> numChannels { 0 };
    std::atomic<juce::int64> length { 0 };
    std::atomic<double> fileRate { 0.0 };

    // The audio thread's own, but for the position it publishes.
    juce::uint32 playedGeneration = 0;
    int offsetInChunk = 0;
    double expectedPosition = -1.0;
    std::atomic<juce::uint32> publishedGeneration { 0 };
    std::atomic<juce::int64> playedPosition { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FileStream)
};
