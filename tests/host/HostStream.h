/*
 * Serves a block of bytes to a VST3 component as a host's state stream and passes that stream
 * straight to the component's setState. Reads and seeks share one position, which stays between
 * zero and the size of the data. The piece limit forces a reader to loop, and the size flag
 * decides whether a query for the size interface succeeds, so both ways of reading can be driven
 * from the same bytes. A separate high-water mark outlives the call, to show how far the reader
 * went.
 */
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_processors/format_types/VST3_SDK/pluginterfaces/base/ibstream.h>
#include <juce_audio_processors/format_types/VST3_SDK/pluginterfaces/vst/ivstcomponent.h>

#include <atomic>
#include <cstring>

namespace brumo::host
{
// A host's read-only stream over some bytes, handing out at most
// piece bytes per read, with or without a reported size.
class HostStream final : public Steinberg::IBStream, public Steinberg::ISizeableStream
{
public:
    HostStream (const juce::MemoryBlock& bytes, int pieceSize, bool reportsSize)
        : data (bytes)
        , piece (pieceSize)
        , sized (reportsSize)
    {
    }

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** object) override
    {
        // Both bases derive from FUnknown, so a query for it is answered through IBStream to give
        // one unambiguous pointer.
        if (Steinberg::FUnknownPrivate::iidEqual (iid, Steinberg::IBStream::iid) || Steinberg::FUnknownPrivate::iidEqual (iid, Steinberg::FUnknown::iid))
        {
            addRef();
            *object = static_cast<Steinberg::IBStream*> (this);
            return Steinberg::kResultOk;
        }

        // Without the flag this query falls through to kNoInterface, which is how a caller learns
        // that it must read without knowing the size.
        if (sized && Steinberg::FUnknownPrivate::iidEqual (iid, Steinberg::ISizeableStream::iid))
        {
            addRef();
            *object = static_cast<Steinberg::ISizeableStream*> (this);
            return Steinberg::kResultOk;
        }

        *object = nullptr;
        return Steinberg::kNoInterface;
    }

    // Lives on the test's stack; the counts only keep the interface honest.
    Steinberg::uint32 PLUGIN_API addRef() override { return (Steinberg::uint32) ++references; }
    // Reaching zero deletes nothing: the object's owner must keep it alive while the component
    // uses it.
    Steinberg::uint32 PLUGIN_API release() override { return (Steinberg::uint32) --references; }

    Steinberg::tresult PLUGIN_API read (void* buffer, Steinberg::int32 numBytes, Steinberg::int32* numBytesRead) override
    {
        const auto available = (Steinberg::int64) data.getSize() - position;
        // With 250 bytes and a piece of 100, repeated requests for 4096 give 100, 100, 50, then 0.
        // The end shows only as a zero count, since the result is kResultTrue even then. The lower
        // bound keeps a negative request from becoming a huge size_t.
        const auto n = (Steinberg::int32) juce::jmax ((Steinberg::int64) 0, juce::jmin ((Steinberg::int64) numBytes, (Steinberg::int64) piece, available));
        std::memcpy (buffer, juce::addBytesToPointer (data.getData(), position), (size_t) n);
        position += n;
        // Rereading after a seek back does not lower this or count twice.
        handedOut = juce::jmax (handedOut, position);

        if (numBytesRead != nullptr)
            *numBytesRead = n;

        return Steinberg::kResultTrue;
    }

    Steinberg::tresult PLUGIN_API write (void*, Steinberg::int32, Steinberg::int32*) override { return Steinberg::kNotImplemented; }

    Steinberg::tresult PLUGIN_API seek (Steinberg::int64 pos, Steinberg::int32 mode, Steinberg::int64* result) override
    {
        const auto base = mode == kIBSeekCur ? position : mode == kIBSeekEnd ? (Steinberg::int64) data.getSize()
                                                                             : 0;
        // A target outside the data is clamped, not refused: in 250 bytes, 10 past the end lands
        // on 250.
        position = juce::jlimit ((Steinberg::int64) 0, (Steinberg::int64) data.getSize(), base + pos);

        if (result != nullptr)
            *result = position;

        return Steinberg::kResultTrue;
    }

    Steinberg::tresult PLUGIN_API tell (Steinberg::int64* pos) override
    {
        if (pos != nullptr)
            *pos = position;

        return Steinberg::kResultTrue;
    }

    Steinberg::tresult PLUGIN_API getStreamSize (Steinberg::int64& size) override
    {
        size = (Steinberg::int64) data.getSize();
        return Steinberg::kResultTrue;
    }

    Steinberg::tresult PLUGIN_API setStreamSize (Steinberg::int64) override { return Steinberg::kNotImplemented; }

    Steinberg::int64 handedOut = 0; // the furthest byte the component has read

private:
    juce::MemoryBlock data;
    int piece;
    bool sized;
    Steinberg::int64 position = 0;
    std::atomic<int> references { 1 };
};

// The component, handed the stream directly as a host does.
inline Steinberg::tresult setComponentState (juce::AudioPluginInstance& plugin, HostStream& stream)
{
    // The pointer comes back untyped, so the plugin must be a hosted VST3 instance.
    auto* component = static_cast<Steinberg::Vst::IComponent*> (plugin.getPlatformSpecificData());
    // Nothing rewinds the stream, so reading starts at its current position.
    return component != nullptr ? component->setState (&stream) : Steinberg::kInternalError;
}
} // namespace brumo::host
