// What a sloppy host leaves NULL: ports, the extension URI, the feature list
// or a feature's URI. The plug-in survives each; a block it cannot serve
// gives silence and writes nothing.

#include "HostileHost.h"
#include "Isolated.h"

#include <gtest/gtest.h>

#include <lv2/patch/patch.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace brumo::hostile
{
namespace
{
    // A body makes whatever instances it needs from the bundle it is handed, since some cases
    // expect none to exist or only ask the descriptor.
    struct NullCase
    {
        std::string name;
        std::function<void (const Bundle&)> body;
    };

    void PrintTo (const NullCase& c, std::ostream* os) { *os << c.name; }

    // Compares exactly, with no threshold: the smallest residue counts as sound, and so does NaN,
    // which is unequal to 0. Negative zero passes as silence.
    bool isSilent (const Instance& instance)
    {
        for (int ch = 0; ch < 2; ++ch)
            for (uint32_t i = 0; i < instance.getOffer().blockFrames; ++i)
                if (instance.output (ch)[i] != 0.0f)
                    return false;

        return true;
    }

    // A block run with one port left NULL, then connected again, after which
    // the plug-in must work as before.
    template <typename Check>
    std::function<void (const Bundle&)> withPortNull (std::vector<const char*> symbols, Check check)
    {
        // Both captures are copies because the function returned is kept in the table below, long
        // after the arguments of withPortNull are gone. The symbols are string literals, so
        // copying their pointers is enough.
        return [symbols, check] (const Bundle& bundle) {
            Instance instance (bundle);
            // These blocks run with the ports still connected, so the NULL reaches an instance
            // already in use and not a fresh one.
            instance.runBlocks (8);

            for (const auto* symbol : symbols)
                instance.connect (symbol, nullptr);

            // No run() stands between this call and the check, so the check sees the output
            // buffers as this call leaves them.
            instance.setParameter ("mix", AtomValue::ofFloat (0.5f));
            check (instance);

            // The buffers must be back before expectWorking, which judges the instance as a fully
            // connected one.
            for (const auto* symbol : symbols)
                instance.connectToItsBuffer (symbol);

            expectWorking (instance);
        };
    }

    const auto silenceOut = [] (const Instance& instance) { EXPECT_TRUE (isSilent (instance)) << "a block without its input was not silent"; };
    // Nothing to compare: a crash or a hang in the block is caught by expectInOwnProcess, and
    // expectWorking still follows.
    const auto survived = [] (const Instance&) {};

    const std::vector<NullCase> nullCases {
        { "audio input 1 NULL", withPortNull ({ "audio_in_1" }, silenceOut) },
        { "audio input 2 NULL", withPortNull ({ "audio_in_2" }, silenceOut) },
        { "out atom port NULL", withPortNull ({ "out" }, survived) },
        { "in atom port NULL", withPortNull ({ "in" }, survived) },
        { "audio output 1 NULL",
          withPortNull ({ "audio_out_1" }, [] (const Instance& instance) {
              // Channels count from 0, so output (1) is the second one, whose port is still
              // connected. It has its input and need not be silent, only finite.
              EXPECT_TRUE (std::all_of (instance.output (1), instance.output (1) + instance.getOffer().blockFrames, [] (float x) { return std::isfinite (x); }));
          }) },
        { "control ports NULL", withPortNull ({ "latency", "freeWheeling", "enabled" }, survived) },
        { "every port NULL", withPortNull ({ "audio_in_1", "audio_in_2", "audio_out_1", "audio_out_2", "in", "out", "latency", "freeWheeling", "enabled" }, survived) },
        { "extension_data (NULL)", [] (const Bundle& bundle) {
             // LV2 lets a plug-in answer NULL for an extension it does not know; a NULL URI gets
             // the same answer. No instance is needed, as extension_data belongs to the
             // descriptor.
             EXPECT_EQ (bundle.getDescriptor().extension_data (nullptr), nullptr);
             EXPECT_EQ (bundle.getDescriptor().extension_data ("urn:brumo:test:no-such-extension"), nullptr);
         } },
        { "NULL feature list", [] (const Bundle& bundle) { EXPECT_FALSE (Instance (bundle, nullptr, defaultSampleRate).exists()); } },
        { "feature with a NULL URI", [] (const Bundle& bundle) {
             // Unlike a missing feature list, which is refused in the case above, one odd entry
             // among good features must not stop the instance from being made.
             HostOffer offer;
             offer.withNullUriFeature = true;
             Instance instance (bundle, offer);
             expectWorking (instance);
         } },
        { "port index beyond the ports", [] (const Bundle& bundle) {
             Instance instance (bundle);
             float value = 0.0f;
             // Ports are numbered from 0, so the port count is itself the first index out of
             // range. The second call takes the largest 32-bit index, which reads as -1 if it is
             // turned into a signed int.
             bundle.getDescriptor().connect_port (instance.getHandle(), bundle.getNumPorts(), &value);
             bundle.getDescriptor().connect_port (instance.getHandle(), 0xFFFFFFFFu, &value);
             expectWorking (instance);
         } },
    };

    class NullFromTheHost : public ::testing::TestWithParam<NullCase>
    {
    };

    TEST_P (NullFromTheHost, IsSurvived)
    {
        const auto& c = GetParam();

        // The bundle is loaded inside the child, so nothing a case does to it reaches the next
        // one.
        expectInOwnProcess (c.name, [&c] {
            Bundle bundle;
            c.body (bundle);
        });
    }

    INSTANTIATE_TEST_SUITE_P (Lv2, NullFromTheHost, ::testing::ValuesIn (nullCases), [] (const auto& info) { return caseName (info.param.name); });
} // namespace
} // namespace brumo::hostile
