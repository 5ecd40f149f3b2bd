// An instance's whole life, over and over, as a preset browser or a quick
// project close lives it: instantiate, restore, activate, run one block,
// clean up. The restore has the processor post work to JUCE's message
// thread, which is the wrapper's own, so the work races the cleanup; every
// other instance is cleaned up on a thread of its own, as hosts may. Run
// under AddressSanitizer and ThreadSanitizer, any work that outlives its
// instance is a report.

#include "HostileHost.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

namespace brumo::hostile
{
namespace
{
    constexpr int cycles = 1000;

    struct LifetimeCase
    {
        std::string name;
        // Another instance lives through all the cycles, so that the message
        // thread keeps running instead of ending with each instance.
        bool withAnotherInstance;
    };

    void PrintTo (const LifetimeCase& c, std::ostream* os) { *os << c.name; }

    class Lv2Lifetime : public ::testing::TestWithParam<LifetimeCase>
    {
    };

    TEST_P (Lv2Lifetime, RestoreRacingCleanup)
    {
        Bundle bundle;
        std::string state;
        std::map<std::string, double> values;

        {
            Instance source (bundle);
            values = source.setAwayFromDefaults();
            state = source.savedState().value_or ("");
        }

        ASSERT_FALSE (state.empty());
        const auto other = GetParam().withAnotherInstance ? std::make_unique<Instance> (bundle) : nullptr;
        HostOffer offer;
        offer.activate = false;

        for (int cycle = 0; cycle < cycles; ++cycle)
        {
            auto instance = std::make_unique<Instance> (bundle, offer);
            ASSERT_TRUE (instance->exists());
            ASSERT_EQ (instance->restoreStateString (state), LV2_STATE_SUCCESS);
            instance->activate();
            instance->run();

            if (cycle == cycles - 1)
                EXPECT_EQ (instance->parameterValues(), values) << "the restored state was not taken";

            if (cycle % 2 == 0)
                instance.reset();
            else
                std::thread ([&instance] { instance.reset(); }).join();
        }
    }

    INSTANTIATE_TEST_SUITE_P (Cycles,
                              Lv2Lifetime,
                              ::testing::Values (LifetimeCase { "theOnlyInstance", false }, LifetimeCase { "besideAnotherInstance", true }),
                              [] (const auto& info) { return info.param.name; });
} // namespace
} // namespace brumo::hostile
