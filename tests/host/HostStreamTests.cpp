// The state stream a host hands the component, as a host's own stream: one
// that gives its data in pieces, one that reports its size or not, and one far
// longer than any state of the plug-in's.

#include "ComponentState.h"
#include "HostedPlugin.h"
#include "StateFormat.h"

#include <juce_audio_processors/format_types/VST3_SDK/pluginterfaces/base/ibstream.h>
#include <juce_audio_processors/format_types/VST3_SDK/pluginterfaces/vst/ivstcomponent.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>

using namespace brumo::host;

namespace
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
        if (Steinberg::FUnknownPrivate::iidEqual (iid, Steinberg::IBStream::iid) || Steinberg::FUnknownPrivate::iidEqual (iid, Steinberg::FUnknown::iid))
        {
            addRef();
            *object = static_cast<Steinberg::IBStream*> (this);
            return Steinberg::kResultOk;
        }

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
    Steinberg::uint32 PLUGIN_API release() override { return (Steinberg::uint32) --references; }

    Steinberg::tresult PLUGIN_API read (void* buffer, Steinberg::int32 numBytes, Steinberg::int32* numBytesRead) override
    {
        const auto available = (Steinberg::int64) data.getSize() - position;
        const auto n = (Steinberg::int32) juce::jmax ((Steinberg::int64) 0, juce::jmin ((Steinberg::int64) numBytes, (Steinberg::int64) piece, available));
        std::memcpy (buffer, juce::addBytesToPointer (data.getData(), position), (size_t) n);
        position += n;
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

std::unique_ptr<juce::AudioPluginInstance> load()
{
    juce::String error;
    auto plugin = loadPlugin (48000.0, 512, error);
    EXPECT_NE (plugin, nullptr) << error;
    return plugin;
}

// What the component itself holds: the host's own copies of the parameters
// are refreshed only by its own restore path, which these tests go around.
double storedWobble (juce::AudioPluginInstance& plugin)
{
    const auto document = juce::parseXML (brumo::test::stateText (withoutTrailer (componentState (plugin))));

    if (document != nullptr)
        if (const auto* param = document->getChildByAttribute ("id", "wobble"))
            return param->getDoubleAttribute ("value");

    return -1.0;
}

juce::MemoryBlock stateWithWobbleAtAQuarter()
{
    auto source = load();
    source->getParameters()[0]->setValueNotifyingHost (0.25f);
    pumpMessages (20);
    return componentState (*source);
}

// The component, handed the stream directly as a host does.
Steinberg::tresult setComponentState (juce::AudioPluginInstance& plugin, HostStream& stream)
{
    auto* component = static_cast<Steinberg::Vst::IComponent*> (plugin.getPlatformSpecificData());
    return component != nullptr ? component->setState (&stream) : Steinberg::kInternalError;
}
} // namespace

TEST (HostStream, AStateReadInPiecesIsRestoredWhole)
{
    const auto state = stateWithWobbleAtAQuarter();
    ASSERT_GT (state.getSize(), 300u);

    for (const auto sized : { true, false })
    {
        SCOPED_TRACE (sized ? "a stream that reports its size" : "a stream that does not");
        auto plugin = load();
        ASSERT_NE (plugin, nullptr);
        ASSERT_NE (storedWobble (*plugin), 0.25);

        HostStream stream (state, 100, sized);
        EXPECT_EQ (setComponentState (*plugin, stream), Steinberg::kResultTrue);
        EXPECT_EQ (storedWobble (*plugin), 0.25);
    }
}

TEST (HostStream, AStateBeyondTheLimitIsRefusedUnread)
{
    constexpr Steinberg::int64 limit = 2 * 1024 * 1024; // JUCE_VST3_MAX_STATE_BYTES of the build

    // The plug-in's own state first, then megabytes that it would ignore:
    // only the limit can refuse this.
    auto state = stateWithWobbleAtAQuarter();
    juce::MemoryBlock filler ((size_t) (3 * limit / 2), true);
    state.append (filler.getData(), filler.getSize());

    for (const auto sized : { true, false })
    {
        SCOPED_TRACE (sized ? "a stream that reports its size" : "a stream that does not");
        auto plugin = load();
        ASSERT_NE (plugin, nullptr);
        const auto before = storedWobble (*plugin);
        ASSERT_NE (before, 0.25);

        HostStream stream (state, 1 << 20, sized);
        EXPECT_NE (setComponentState (*plugin, stream), Steinberg::kResultTrue);
        EXPECT_EQ (storedWobble (*plugin), before);
        EXPECT_LE (stream.handedOut, limit + 4096) << "read no further than the limit";
    }
}
