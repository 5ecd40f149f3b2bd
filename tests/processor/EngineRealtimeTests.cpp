#include "AllocationCounting.h"
#include "EngineTestSupport.h"
#include "TestSupport.h"

namespace
{
volatile void* sink = nullptr;

TEST (EngineRealtime, CountersSeeAllocationsAndLocks)
{
    int allocationsSeen = 0, locksSeen = 0;

    {
        const CountingScope scope;

        sink = malloc (16);
        free (const_cast<void*> (sink));
        auto* object = new std::vector<float> (100);
        sink = object;
        delete object;

        juce::CriticalSection section;
        {
            const juce::ScopedLock lock (section);
        }

        allocationsSeen = allocations.load();
        locksSeen = locks.load();
    }

    // malloc, the vector and its storage
    EXPECT_GE (allocationsSeen, 3);
    EXPECT_GE (locksSeen, 1);
}

TEST (EngineRealtime, ProcessingAllocatesNothingAndTakesNoLock)
{
    struct Case
    {
        double sampleRate;
        int announcedBlockSize;
        int numChannels;
    };

    const Case cases[] = { { 44100.0, 512, 2 }, { 48000.0, 64, 1 }, { 96000.0, 4096, 2 }, { 48000.0, 1, 2 } };
    const int blockSizes[] = { 1, 63, 64, 512, 513, 4096, 10000 };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.sampleRate << " Hz, announced " << c.announcedBlockSize << ", channels " << c.numChannels);

        BrumoAudioProcessor processor;
        brumo::test::TempoPlayHead playHead;
        playHead.bpm = 128.0;
        processor.setPlayHead (&playHead);
        processor.prepareToPlay (c.sampleRate, c.announcedBlockSize);

        juce::MidiBuffer midi;
        brumo::reference::Settings s;

        for (const auto blockSize : blockSizes)
        {
            // Now and then bypassed, so both crossfades run too.
            const auto bypassed = blockSize % 2 == 1;
            SCOPED_TRACE (testing::Message() << blockSize << (bypassed ? ", bypassed" : ""));

            // Parameter moves between blocks, so the smoothers ramp inside them.
            s.wobble = s.wobble > 0.5f ? 0.2f : 0.9f;
            s.rate = (s.rate + 3) % 8;
            s.gainDb = -s.gainDb + 3.0f;
            brumo::test::applySettings (processor, s);

            juce::AudioBuffer<float> buffer (c.numChannels, blockSize);
            brumo::test::fillTestSignal (buffer, c.sampleRate);

            int allocationsSeen = 0, locksSeen = 0;

            {
                const CountingScope scope;

                if (bypassed)
                    processor.processBlockBypassed (buffer, midi);
                else
                    processor.processBlock (buffer, midi);

                allocationsSeen = allocations.load();
                locksSeen = locks.load();
            }

            EXPECT_EQ (allocationsSeen, 0);
            EXPECT_EQ (locksSeen, 0);

            EXPECT_TRUE (std::isfinite (buffer.getMagnitude (0, blockSize)));
        }

        processor.setPlayHead (nullptr);
    }
}
} // namespace
