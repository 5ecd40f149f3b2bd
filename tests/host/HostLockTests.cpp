// A state the host hands over, as a preset and as a project, to the built
// VST3 under a host that holds a non-recursive lock around setState and
// setComponentState: the plug-in must not call the host back while it holds
// it, the restart of the parameter values must come once the lock is free,
// and the controller must show the state's values as soon as
// setComponentState returns.

#include "ComponentState.h"
#include "HostStream.h"
#include "HostedPlugin.h"
#include "LockingHost.h"
#include "StateFormat.h"
#include "Vst3Module.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace brumo::host;
using namespace Steinberg;

namespace
{
// The plug-in's parameters in the host's order: plain range and skew, as the
// host is told them.
struct Parameter
{
    const char* id;
    double min, max, skew;
};

constexpr Parameter parameters[] = {
    { "wobble", 0.0, 1.0, 1.0 },
    { "rate", 0.0, 7.0, 1.0 }, // the choice index
    { "freeRate", 0.1, 12.0, 0.5 },
    { "bounce", 0.0, 1.0, 1.0 },
    { "squish", 0.0, 1.0, 1.0 },
    { "mix", 0.0, 1.0, 1.0 },
    { "gain", -24.0, 12.0, 1.0 },
};

constexpr size_t numParameters = std::size (parameters);
using Values = std::array<double, numParameters>;

// The factory preset Wiggle, and a configuration away from every default.
constexpr Values wiggle { 0.8, 6.0, 2.0, 0.15, 0.35, 1.0, 0.0 };
constexpr Values configured { 0.25, 7.0, 5.5, 0.8, 0.6, 0.5, -6.0 };

double normalised (const Parameter& p, double plain)
{
    return std::pow ((plain - p.min) / (p.max - p.min), p.skew);
}

Vst::ParamID paramId (Vst::IEditController& controller, size_t index)
{
    Vst::ParameterInfo info {};
    EXPECT_EQ (controller.getParameterInfo ((int32) index, info), kResultOk);
    return info.id;
}

juce::String textOf (Vst::IEditController& controller, Vst::ParamID id, Vst::ParamValue value)
{
    Vst::String128 text {};
    controller.getParamStringByValue (id, value, text);
    return juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (text)));
}

void setThroughController (Vst::IEditController& controller, const Values& plain)
{
    for (size_t i = 0; i < numParameters; ++i)
        controller.setParamNormalized (paramId (controller, i), normalised (parameters[i], plain[i]));
}

// The plain values the plug-in's own part of a component state holds.
std::optional<Values> valuesIn (const juce::MemoryBlock& state)
{
    const auto document = juce::parseXML (brumo::test::stateText (withoutTrailer (state)));

    if (document == nullptr)
        return std::nullopt;

    Values values {};

    for (size_t i = 0; i < numParameters; ++i)
    {
        const auto* param = document->getChildByAttribute ("id", parameters[i].id);

        if (param == nullptr || ! param->hasAttribute ("value"))
            return std::nullopt;

        values[i] = param->getDoubleAttribute ("value");
    }

    return values;
}

//==============================================================================
// A preset file of the VST3 format: "VST3", version 1, the class ID, the
// offset of the chunk list; then the component's state; then the list
// ("List", one entry: "Comp", its offset and size). Little-endian.
juce::MemoryBlock presetFile (const juce::String& classId, const juce::MemoryBlock& componentState)
{
    constexpr juce::int64 headerSize = 4 + 4 + 32 + 8;
    juce::MemoryOutputStream out;
    out.write ("VST3", 4);
    out.writeInt (1);
    out.write (classId.toRawUTF8(), 32);
    out.writeInt64 (headerSize + (juce::int64) componentState.getSize());
    out << componentState;
    out.write ("List", 4);
    out.writeInt (1);
    out.write ("Comp", 4);
    out.writeInt64 (headerSize);
    out.writeInt64 ((juce::int64) componentState.getSize());
    return out.getMemoryBlock();
}

// What a host hands the component and the controller from a preset file of
// this class: its "Comp" chunk; empty when the file is not one.
juce::MemoryBlock componentChunk (const juce::MemoryBlock& file, const juce::String& classId)
{
    juce::MemoryInputStream in (file, false);
    char magic[4] {}, id[33] {};

    if (in.read (magic, 4) != 4 || std::memcmp (magic, "VST3", 4) != 0 || in.readInt() != 1
        || in.read (id, 32) != 32 || juce::String (id) != classId)
        return {};

    const auto listOffset = in.readInt64();

    if (! in.setPosition (listOffset) || in.read (magic, 4) != 4 || std::memcmp (magic, "List", 4) != 0)
        return {};

    for (auto entries = in.readInt(); entries > 0; --entries)
    {
        in.read (magic, 4);
        const auto offset = in.readInt64();
        const auto size = in.readInt64();

        if (std::memcmp (magic, "Comp", 4) == 0 && offset >= 0 && size > 0 && offset + size <= (juce::int64) file.getSize())
            return { juce::addBytesToPointer (file.getData(), offset), (size_t) size };
    }

    return {};
}

//==============================================================================
enum class Path
{
    preset, // a .vstpreset's component chunk
    project // a state getState wrote, as a project keeps it
};

struct LockCase
{
    const char* name;
    Path path;
    LockingHost::RunLoop runLoop;
};

constexpr LockCase lockCases[] = {
    { "PresetWithTheHostsRunLoop", Path::preset, LockingHost::RunLoop::offered },
    { "PresetWithTheirMessageThread", Path::preset, LockingHost::RunLoop::withheld },
    { "ProjectWithTheHostsRunLoop", Path::project, LockingHost::RunLoop::offered },
    { "ProjectWithTheirMessageThread", Path::project, LockingHost::RunLoop::withheld },
};

void PrintTo (const LockCase& c, std::ostream* os) { *os << c.name; }

class HostLock : public ::testing::TestWithParam<LockCase>
{
};

std::string describe (const LockingHost::Call& call)
{
    return (call.method + " flags " + juce::String (call.flags) + (call.whileHeldHere ? " while held here" : "")
            + (call.afterRelease ? " after release" : "") + (call.onHostThread ? " on the host's thread" : ""))
        .toStdString();
}

bool restartsValues (const LockingHost::Call& call)
{
    return call.method == "restartComponent" && (call.flags & Vst::kParamValuesChanged) != 0;
}
} // namespace

TEST_P (HostLock, StateIsTakenWithoutCallingBackAndTheControllerFollows)
{
    const auto& c = GetParam();
    LockingHost host (c.runLoop);

    // The state another instance wrote once its values were set through its
    // controller, as a host or a preset generator would set them.
    juce::MemoryBlock handedOver;
    juce::StringArray sourceTexts;
    {
        Vst3Module source (bundle(), host.context());
        ASSERT_TRUE (source.error().isEmpty()) << source.error();
        const auto& values = c.path == Path::preset ? wiggle : configured;
        setThroughController (source.controller(), values);
        const auto state = source.componentState();
        ASSERT_FALSE (state.isEmpty());

        const auto written = valuesIn (state);
        ASSERT_TRUE (written.has_value());

        for (size_t i = 0; i < numParameters; ++i)
        {
            ASSERT_NEAR ((*written)[i], values[i], 1.0e-4) << parameters[i].id;
            const auto id = paramId (source.controller(), i);
            sourceTexts.add (textOf (source.controller(), id, source.controller().getParamNormalized (id)));
        }

        handedOver = state;

        if (c.path == Path::preset)
        {
            handedOver = componentChunk (presetFile (source.componentClass(), state), source.componentClass());
            ASSERT_EQ (handedOver, state) << "the preset file's chunk";
        }
    }

    Vst3Module target (bundle(), host.context());
    ASSERT_TRUE (target.error().isEmpty()) << target.error();
    auto& controller = target.controller();
    ASSERT_EQ (controller.setComponentHandler (&host), kResultOk);
    host.serveUntil ([] { return false; }, 100); // what opening it left to do
    host.forgetCalls();

    const auto expected = *valuesIn (handedOver);
    std::array<double, numParameters> shown {};
    juce::StringArray shownTexts;

    host.whileLocked ([&] {
        HostStream forComponent (handedOver, (int) handedOver.getSize(), true);
        HostStream forController (handedOver, (int) handedOver.getSize(), true);
        EXPECT_EQ (target.component().setState (&forComponent), kResultOk);
        EXPECT_EQ (controller.setComponentState (&forController), kResultOk);

        // What the host reads back at once, its lock still held.
        for (size_t i = 0; i < numParameters; ++i)
        {
            const auto id = paramId (controller, i);
            shown[i] = controller.getParamNormalized (id);
            shownTexts.add (textOf (controller, id, shown[i]));
        }
    });

    for (const auto& call : host.calls())
        EXPECT_FALSE (call.whileHeldHere) << describe (call);

    for (size_t i = 0; i < numParameters; ++i)
    {
        SCOPED_TRACE (parameters[i].id);
        EXPECT_NEAR (shown[i], normalised (parameters[i], expected[i]), 1.0e-6);
        EXPECT_EQ (shownTexts[(int) i], sourceTexts[(int) i]);
    }

    const auto restarted = [&host] {
        const auto calls = host.calls();
        return std::any_of (calls.begin(), calls.end(), restartsValues);
    };

    host.serveUntil (restarted, 5000);
    ASSERT_TRUE (restarted()) << "no restart of the parameter values once the lock was free";

    for (const auto& call : host.calls())
    {
        EXPECT_FALSE (call.whileHeldHere) << describe (call);
        EXPECT_TRUE (call.afterRelease) << describe (call);

        // The host's run loop is where the plug-in's messages come.
        if (c.runLoop == LockingHost::RunLoop::offered)
            EXPECT_TRUE (call.onHostThread) << describe (call);
    }

    // The restart changed nothing the host reads.
    for (size_t i = 0; i < numParameters; ++i)
        EXPECT_EQ (controller.getParamNormalized (paramId (controller, i)), shown[i]) << parameters[i].id;
}

INSTANTIATE_TEST_SUITE_P (Vst3,
                          HostLock,
                          ::testing::ValuesIn (lockCases),
                          [] (const auto& info) { return std::string (info.param.name); });

// A host that closes the plug-in as soon as it has handed the state over (a
// scan, a bounce, a quick preview): what the hand-over left for later must
// neither call the host back under its lock nor outlive the controller.
TEST (HostLockClosing, RightAfterTheStateLeavesNothingBehind)
{
    for (const auto runLoop : { LockingHost::RunLoop::offered, LockingHost::RunLoop::withheld })
    {
        LockingHost host (runLoop);
        juce::MemoryBlock state;

        {
            Vst3Module source (bundle(), host.context());
            ASSERT_TRUE (source.error().isEmpty()) << source.error();
            setThroughController (source.controller(), configured);
            state = source.componentState();
        }

        for (int round = 0; round < 50; ++round)
        {
            Vst3Module module (bundle(), host.context());
            ASSERT_TRUE (module.error().isEmpty()) << module.error();
            ASSERT_EQ (module.controller().setComponentHandler (&host), kResultOk);

            host.whileLocked ([&] {
                HostStream forComponent (state, (int) state.getSize(), true);
                HostStream forController (state, (int) state.getSize(), true);
                EXPECT_EQ (module.component().setState (&forComponent), kResultOk);
                EXPECT_EQ (module.controller().setComponentState (&forController), kResultOk);
            });

            if (round % 2 == 1)
                host.serveUntil ([] { return false; }, 1);
        }

        host.serveUntil ([] { return false; }, 100);

        for (const auto& call : host.calls())
            EXPECT_FALSE (call.whileHeldHere) << describe (call);
    }
}
