// What a host can offer at instantiation: a rate or a block length the
// plug-in cannot serve is refused (instantiate returns NULL), every rate a
// host really uses gives finite audio.

#include "HostileHost.h"
#include "Isolated.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace brumo::hostile
{
namespace
{
    // One offer a host makes and whether the plug-in should take it. The test copies the rate and
    // the block length into a HostOffer, and served picks between the two outcomes: no instance at
    // all, or one that works.
    struct InstantiationCase
    {
        std::string name;
        double sampleRate = defaultSampleRate;
        // Empty stands for a host that gives no maxBlockLength, which is a different case from
        // giving a bad one such as 0 or -1.
        std::optional<AtomValue> maxBlockLength = AtomValue::ofInt ((int32_t) defaultBlockFrames);
        bool served = false;
    };

    // GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
    // type. Without it a failing case is printed as raw bytes.
    void PrintTo (const InstantiationCase& c, std::ostream* os) { *os << c.name; }

    InstantiationCase atRate (const std::string& name, double rate, bool served)
    {
        // The block length stays at the default, so a refusal can only come from the rate.
        return { name, rate, AtomValue::ofInt ((int32_t) defaultBlockFrames), served };
    }

    InstantiationCase withBlockLength (const std::string& name, std::optional<AtomValue> length)
    {
        // The rate is one that is served elsewhere in the table, and served is fixed to false: a
        // length the plug-in should take cannot be described with this helper.
        return { name, defaultSampleRate, std::move (length), false };
    }

    // NaN needs a case of its own because it compares false with any bound, so a check such as
    // rate < low || rate > high lets it through. INT64_MAX is sent as a Long because its low 32
    // bits alone read as -1.
    const std::vector<InstantiationCase> instantiations {
        atRate ("rate 0", 0.0, false),
        atRate ("rate -1", -1.0, false),
        atRate ("rate -48000", -48000.0, false),
        atRate ("rate 1", 1.0, false),
        atRate ("rate NaN", std::numeric_limits<double>::quiet_NaN(), false),
        atRate ("rate inf", std::numeric_limits<double>::infinity(), false),
        atRate ("rate -inf", -std::numeric_limits<double>::infinity(), false),
        atRate ("rate 1e9", 1.0e9, false),
        atRate ("rate 1e300", 1.0e300, false),
        atRate ("rate 8000", 8000.0, true),
        atRate ("rate 44100", 44100.0, true),
        atRate ("rate 48000", 48000.0, true),
        atRate ("rate 96000", 96000.0, true),
        atRate ("rate 192000", 192000.0, true),
        atRate ("rate 384000", 384000.0, true),
        atRate ("rate 768000", 768000.0, true),
        withBlockLength ("maxBlockLength -1", AtomValue::ofInt (-1)),
        withBlockLength ("maxBlockLength 0", AtomValue::ofInt (0)),
        withBlockLength ("maxBlockLength INT32_MAX", AtomValue::ofInt (std::numeric_limits<int32_t>::max())),
        withBlockLength ("maxBlockLength INT64_MAX as a Long", AtomValue::ofLong (std::numeric_limits<int64_t>::max())),
        withBlockLength ("no maxBlockLength", std::nullopt),
    };

    class Instantiation : public ::testing::TestWithParam<InstantiationCase>
    {
    };

    TEST_P (Instantiation, RefusesWhatCannotBeServedAndServesTheRest)
    {
        const auto& c = GetParam();

        expectInOwnProcess (c.name, [&c] {
            Bundle bundle;
            HostOffer offer;
            offer.sampleRate = c.sampleRate;
            offer.maxBlockLength = c.maxBlockLength;
            Instance instance (bundle, offer);

            if (! c.served)
            {
                // The return matters: expectWorking below needs an instance to run.
                EXPECT_FALSE (instance.exists()) << "instantiate made an instance it cannot serve";
                return;
            }

            expectWorking (instance);
        });
    }

    // GoogleTest wants unique names of letters, digits and underscores. The minus sign becomes an
    // underscore too, so "rate -1" gives rate__1 and stays apart from rate_1.
    INSTANTIATE_TEST_SUITE_P (Lv2, Instantiation, ::testing::ValuesIn (instantiations), [] (const auto& info) { return caseName (info.param.name); });
} // namespace
} // namespace brumo::hostile
