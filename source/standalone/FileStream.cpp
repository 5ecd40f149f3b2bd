/*
 * Streams a file from a reading thread to the audio thread through a single-writer, single-reader
 * ring of chunks, with positions agreed on by a generation number. A seek stores its target and
 * then raises requestedGeneration; the reading thread starts again at the target and stamps its
 * chunks with that number, and read() drops chunks that carry another. Opening, closing and a
 * change of output rate go the same way, so the ring never has to be emptied from outside.
 * Positions are in samples of the file, chunk lengths in samples of the output.
 */
#include "FileStream.h"

#include <cmath>

FileStream::FileStream()
    : juce::Thread ("Brumo file reader")
{
    startThread();
}

FileStream::~FileStream()
{
    // The thread uses the members, so it has to end before they are destroyed; it gets two seconds
    // to do so.
    stopThread (2000);
}

//==============================================================================
void FileStream::open (std::unique_ptr<juce::AudioFormatReader> reader)
{
    jassert (reader != nullptr && reader->numChannels >= 1 && reader->numChannels <= (unsigned int) maxChannels);

    playing = false;
    endReached = false;

    {
        const juce::ScopedLock lock (sourceLock);
        // The resampler points at the source without owning it, so it goes first.
        resampler.reset();
        numChannels = (int) reader->numChannels;
        length = reader->lengthInSamples;
        fileRate = reader->sampleRate;
        source = std::make_unique<juce::AudioFormatReaderSource> (reader.release(), true);
        sourceOutputRate = 0.0; // prepared again at the first chunk
    }

    opened = true;
    // Raised after the new source is in place, so chunks still queued from the earlier file are
    // skipped.
    requestSeek (0);
}

void FileStream::close()
{
    playing = false;
    opened = false;

    {
        const juce::ScopedLock lock (sourceLock);
        resampler.reset();
        source.reset();
        numChannels = 0;
        length = 0;
    }

    requestSeek (0);
}

void FileStream::setOutputRate (double sampleRate)
{
    // Zero, negative and NaN rates are ignored. Chunks already queued were made for the old rate,
    // so the current position is asked for again and they are replaced.
    if (sampleRate > 0.0 && ! juce::exactlyEqual (sampleRate, outputRate.load()))
    {
        const auto position = getPosition();
        outputRate = sampleRate;
        requestSeek (position);
    }
}

void FileStream::setPlaying (bool shouldPlay)
{
    playing = shouldPlay && opened.load();
}

void FileStream::setLooping (bool shouldLoop)
{
    looping = shouldLoop;
    notify();
}

void FileStream::seek (juce::int64 filePosition)
{
    // An end not yet taken is dropped, or the rewind that follows it would undo this seek.
    endReached = false;
    requestSeek (filePosition);
}

void FileStream::requestSeek (juce::int64 filePosition)
{
    // Stored before the number is raised with release order, so a thread that sees the new number
    // also sees this target or a later one. With a length of 1000, asking for 1500 gives 1000.
    seekTarget = juce::jlimit ((juce::int64) 0, length.load(), filePosition);
    requestedGeneration.fetch_add (1, std::memory_order_release);
    notify();
}

juce::int64 FileStream::getPosition() const noexcept
{
    // Until the audio thread has taken up the latest request, its own position is that of the
    // earlier one, so the target is returned.
    if (publishedGeneration.load (std::memory_order_acquire) != requestedGeneration.load (std::memory_order_acquire))
        return seekTarget.load();

    return playedPosition.load();
}

//==============================================================================
void FileStream::run()
{
    while (! threadShouldExit())
    {
        bool filled = false;

        {
            // Held for one chunk at a time, so that open() and close() can get in between chunks.
            const juce::ScopedLock lock (sourceLock);
            filled = fillOneChunk();
        }

        // Full, at the end or without a file: a chunk lasts about 40 ms, and
        // the ring holds many.
        if (! filled)
            wait (5);
    }
}

bool FileStream::fillOneChunk()
{
    if (source == nullptr)
        return false;

    // Loaded before the target: if a seek comes in between, the chunk bears the old number and is
    // skipped, and the next pass starts again.
    const auto generation = requestedGeneration.load (std::memory_order_acquire);
    const auto rate = outputRate.load();
    const auto sourceRate = fileRate.load();
    const auto ratio = sourceRate / rate; // file samples per output sample

    if (generation != readGeneration)
    {
        readGeneration = generation;
        readPosition = (double) seekTarget.load();

        // Prepared only for a new source or rate; at equal rates the source is read directly,
        // without a resampler.
        if (! juce::exactlyEqual (rate, sourceOutputRate))
        {
            source->prepareToPlay (chunkFrames, sourceRate);
            resampler.reset();

            if (! juce::exactlyEqual (ratio, 1.0))
            {
                resampler = std::make_unique<juce::ResamplingAudioSource> (source.get(), false, maxChannels);
                resampler->setResamplingRatio (ratio);
                resampler->prepareToPlay (chunkFrames, rate);
            }

            sourceOutputRate = rate;
        }

        source->setNextReadPosition ((juce::int64) readPosition);

        // Samples held from the earlier position would otherwise sound at the start of the new
        // one.
        if (resampler != nullptr)
            resampler->flushBuffers();
    }

    const auto shouldLoop = looping.load();
    const auto fileLength = (double) length.load();

    if (! shouldLoop && readPosition >= fileLength)
    {
        // Nothing is left to read, so the stream counts as read ahead even if the ring is not
        // full.
        filledGeneration = generation;
        return false;
    }

    if (source->isLooping() != shouldLoop)
    {
        source->setLooping (shouldLoop);
        source->setNextReadPosition ((juce::int64) readPosition);
    }

    int start1 = 0, size1 = 0, start2 = 0, size2 = 0;
    fifo.prepareToWrite (1, start1, size1, start2, size2);

    if (size1 < 1)
    {
        // Full: read ahead once the audio thread has let go of every chunk
        // read for an earlier position (the oldest one is of this position).
        int oldest = 0, oldestSize = 0, unused1 = 0, unused2 = 0;
        fifo.prepareToRead (1, oldest, oldestSize, unused1, unused2);

        if (oldestSize > 0 && chunks[(size_t) oldest].generation == generation)
            filledGeneration = generation;

        return false;
    }

    // A chunk ends at the file's end (looping starts the next one at the
    // file's start), so its samples are one stretch of the file.
    auto& chunk = chunks[(size_t) start1];
    // At 44.1 kHz into 48 kHz the ratio is 0.91875, so 1000 remaining file samples need 1088.4
    // frames, rounded up to 1089. The lower limit keeps a chunk from being empty.
    const auto frames = (int) juce::jlimit (1.0, (double) chunkFrames, std::ceil ((fileLength - readPosition) / ratio));

    const juce::AudioSourceChannelInfo info (&chunk.samples, 0, frames);

    if (resampler != nullptr)
        resampler->getNextAudioBlock (info);
    else
        source->getNextAudioBlock (info);

    chunk.generation = generation;
    chunk.position = readPosition;
    chunk.frames = frames;
    chunk.channels = numChannels.load();
    // Hands the chunk to the audio thread, so its fields have to be complete before this.
    fifo.finishedWrite (1);

    readPosition += frames * ratio;

    // Rounding up can overshoot the end: those 1089 frames reach 1000.52, which wraps to 0.52 in a
    // file 1000 samples long.
    if (shouldLoop && fileLength > 0.0)
        readPosition = std::fmod (readPosition, fileLength);

    return true;
}

//==============================================================================
void FileStream::endPlaying() noexcept
{
    playing = false;
    endReached = true;
}

juce::int64 FileStream::read (float* const* destination, int numDestinationChannels, int numSamples) noexcept
{
    const auto generation = requestedGeneration.load (std::memory_order_acquire);

    if (generation != playedGeneration)
    {
        // What was begun belongs to an earlier position.
        playedGeneration = generation;
        offsetInChunk = 0;
        expectedPosition = -1.0;
        playedPosition = seekTarget.load();
        // Published after the position, so getPosition() cannot pair the new number with the old
        // position.
        publishedGeneration.store (generation, std::memory_order_release);
    }

    const auto blockStart = playedPosition.load();
    const auto shouldPlay = playing.load();
    const auto shouldLoop = looping.load();
    const auto ratio = fileRate.load() / outputRate.load();
    const auto fileLength = (double) length.load();
    auto done = 0;

    while (true)
    {
        int start1 = 0, size1 = 0, start2 = 0, size2 = 0;
        fifo.prepareToRead (1, start1, size1, start2, size2);

        if (size1 < 1)
            break;

        const auto& chunk = chunks[(size_t) start1];

        // Tested before the pause below, so stale chunks are let go even while paused; otherwise
        // they would keep the ring full and block reading ahead.
        if (chunk.generation != generation)
        {
            fifo.finishedRead (1);
            offsetInChunk = 0;
            continue;
        }

        if (! shouldPlay || done == numSamples)
            break;

        // Read on past the end while looping, which has been switched off since.
        if (! shouldLoop && offsetInChunk == 0 && expectedPosition >= 0.0 && chunk.position + 0.5 < expectedPosition)
        {
            endPlaying();
            break;
        }

        // A block may span chunks: 512 samples from offset 1800 of a 2048-frame chunk take 248
        // here and 264 from the next.
        const auto count = juce::jmin (numSamples - done, chunk.frames - offsetInChunk);

        for (int channel = 0; channel < numDestinationChannels; ++channel)
            if (channel < chunk.channels)
                juce::FloatVectorOperations::copy (destination[channel] + done, chunk.samples.getReadPointer (channel, offsetInChunk), count);
            else
                juce::FloatVectorOperations::clear (destination[channel] + done, count);

        done += count;
        offsetInChunk += count;

        auto position = chunk.position + offsetInChunk * ratio;

        if (fileLength > 0.0 && position >= fileLength)
            position = shouldLoop ? std::fmod (position, fileLength) : fileLength;

        playedPosition = (juce::int64) std::llround (position);

        if (offsetInChunk == chunk.frames)
        {
            // Where the next chunk begins if the file simply goes on. One that starts lower has
            // wrapped round, which ends playing if looping is off by then.
            expectedPosition = chunk.position + chunk.frames * ratio;
            offsetInChunk = 0;
            fifo.finishedRead (1);
        }
    }

    for (int channel = 0; channel < numDestinationChannels; ++channel)
        juce::FloatVectorOperations::clear (destination[channel] + done, numSamples - done);

    // Running short in mid-file only gives silence and playing goes on; it ends when the position
    // has also reached the file's length.
    if (shouldPlay && ! shouldLoop && done < numSamples && (double) playedPosition.load() >= fileLength)
        endPlaying();

    return blockStart;
}
