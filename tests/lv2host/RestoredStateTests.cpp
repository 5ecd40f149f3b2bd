// A state restored through the plug-in's state interface, as a host loads a
// project or applies a preset: the next block's output sequence carries one
// patch:Set for each of the seven parameters, holding the state's value, so
// that a host's own controls follow, whether or not the state changed them.

#include "HostileHost.h"
#include "Isolated.h"
#include "StateText.h"

#include <gtest/gtest.h>

#include <lv2/patch/patch.h>

#include <optional>

namespace brumo::hostile
{
namespace
{
    struct RestoreCase
    {
        const char* name;
        bool configuredSource; // the state's values away from the defaults
        bool sameInstance;     // restored into the instance that saved it
        bool configuredTarget; // the instance's values away from the defaults before
    };

    void PrintTo (const RestoreCase& c, std::ostream* os) { *os << c.name; }

    constexpr RestoreCase restoreCases[] = {
        { "a configured state into a fresh instance", true, false, false },
        { "a fresh state into a configured instance", false, false, true },
        { "a configured state into an instance configured alike", true, false, true },
        { "a fresh state into a fresh instance", false, false, false },
        { "its own state into the instance that saved it", true, true, false },
    };

    class RestoredState : public ::testing::TestWithParam<RestoreCase>
    {
    };

    TEST_P (RestoredState, SendsEveryParameterInTheNextBlock)
    {
        const auto& c = GetParam();

        expectInOwnProcess (c.name, [&c] {
            Bundle bundle;
            Instance source (bundle);

            if (c.configuredSource)
                source.setAwayFromDefaults();

            const auto text = source.savedState();
            ASSERT_TRUE (text.has_value());
            const auto block = fromJuceBase64 (*text);
            ASSERT_TRUE (block.has_value());
            const auto xml = xmlOf (*block);
            ASSERT_TRUE (xml.has_value());
            const auto stateValues = parameterValues (*xml);
            ASSERT_EQ (stateValues.size(), parameterIds().size());

            std::optional<Instance> other;
            auto& target = c.sameInstance ? source : other.emplace (bundle);

            if (c.configuredTarget)
                target.setAwayFromDefaults();

            target.runUntilQuiet();
            ASSERT_EQ (target.restoreStateString (*text), LV2_STATE_SUCCESS);
            target.run();

            auto& urids = target.getUrids();
            std::map<std::string, double> sent;

            for (const auto& m : target.patchMessages())
            {
                ASSERT_EQ (m.kind, urids.map (LV2_PATCH__Set));
                const std::string uri = urids.unmap (m.property) != nullptr ? urids.unmap (m.property) : "";
                const auto id = uri.substr (std::min (uri.size(), bundle.getUri().size() + 1));
                ASSERT_EQ (uri, bundle.parameterUri (id));
                ASSERT_TRUE (m.value.has_value()) << id;
                EXPECT_EQ (sent.count (id), 0u) << id << " sent twice";
                sent[id] = *m.value;
            }

            ASSERT_EQ (sent.size(), parameterIds().size()) << "a patch:Set for each parameter";

            for (const auto& [id, value] : stateValues)
            {
                const auto range = bundle.range (id);
                EXPECT_NEAR (sent.at (id), value, 1.0e-6 * (range.maximum - range.minimum)) << id;
            }

            EXPECT_EQ (target.parameterValues(), stateValues);
            expectWorking (target);
        });
    }

    INSTANTIATE_TEST_SUITE_P (Lv2, RestoredState, ::testing::ValuesIn (restoreCases), [] (const auto& info) { return caseName (info.param.name); });
} // namespace
} // namespace brumo::hostile
