// patch:Set of values no control would send, in each numeric atom type and
// as a string, for each parameter. NaN and what is no number keep the
// parameter's value; anything beyond the range is held at its limit; the
// audio stays finite, and no later save holds a value that is not a number.

#include "HostileHost.h"
#include "Isolated.h"
#include "StateText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <regex>

namespace brumo::hostile
{
namespace
{
    // Where the parameter must stand after the value arrives, named by limit and not by number, so
    // that one case fits parameters of different ranges.
    enum class Outcome
    {
        // The value held before the message, which is the one setAwayFromDefaults gave it and not
        // the default.
        keeps,
        maximum,
        minimum
    };

    struct ValueCase
    {
        std::string name;
        AtomValue value;
        Outcome outcome;
    };

    void PrintTo (const ValueCase& c, std::ostream* os) { *os << c.name; }

    using F = std::numeric_limits<float>;
    using D = std::numeric_limits<double>;

    // The wide types hold values that go wrong when narrowed carelessly. 1e300 is beyond a float's
    // largest, about 3.4e38, and the low 32 bits of the largest Long read as -1, which would land
    // at the wrong end of a range such as 0 to 1. The string spells a valid number, yet its type
    // alone must keep it out.
    const std::vector<ValueCase> valueCases {
        { "Float NaN", AtomValue::ofFloat (F::quiet_NaN()), Outcome::keeps },
        { "Float negative NaN", AtomValue::ofFloat (-F::quiet_NaN()), Outcome::keeps },
        { "Float signalling NaN", AtomValue::ofFloat (F::signaling_NaN()), Outcome::keeps },
        { "Float inf", AtomValue::ofFloat (F::infinity()), Outcome::maximum },
        { "Float -inf", AtomValue::ofFloat (-F::infinity()), Outcome::minimum },
        { "Float 1e30", AtomValue::ofFloat (1.0e30f), Outcome::maximum },
        { "Float -1e30", AtomValue::ofFloat (-1.0e30f), Outcome::minimum },
        { "Double NaN", AtomValue::ofDouble (D::quiet_NaN()), Outcome::keeps },
        { "Double inf", AtomValue::ofDouble (D::infinity()), Outcome::maximum },
        { "Double -inf", AtomValue::ofDouble (-D::infinity()), Outcome::minimum },
        { "Double 1e300", AtomValue::ofDouble (1.0e300), Outcome::maximum },
        { "Double -1e300", AtomValue::ofDouble (-1.0e300), Outcome::minimum },
        { "Int max", AtomValue::ofInt (std::numeric_limits<int32_t>::max()), Outcome::maximum },
        { "Int min", AtomValue::ofInt (std::numeric_limits<int32_t>::min()), Outcome::minimum },
        { "Long max", AtomValue::ofLong (std::numeric_limits<int64_t>::max()), Outcome::maximum },
        { "Long min", AtomValue::ofLong (std::numeric_limits<int64_t>::min()), Outcome::minimum },
        { "String 1e30", AtomValue::ofString ("1e30"), Outcome::keeps },
    };

    // The parameter ID comes first and the value case second; the binding in the test and the name
    // generator rely on that order.
    class UntrustedValue : public ::testing::TestWithParam<std::tuple<std::string, ValueCase>>
    {
    };

    TEST_P (UntrustedValue, IsKeptInRangeAndNeverStored)
    {
        const auto& [id, c] = GetParam();

        // The captures are spelt out because C++17 does not let a lambda capture structured
        // bindings by name alone.
        expectInOwnProcess (id + ", " + c.name, [&id = id, &c = c] {
            Bundle bundle;
            Instance instance (bundle);
            const auto range = bundle.range (id);
            auto expected = instance.setAwayFromDefaults();

            // Only the parameter under test gets a new expectation. The rest of the map stays as
            // it was set, so a value that spills into another parameter fails too.
            if (c.outcome != Outcome::keeps)
                expected[id] = c.outcome == Outcome::maximum ? range.maximum : range.minimum;

            instance.setParameter (id, c.value);
            // Must come before the save, so that the change has been worked through when the state
            // is read.
            instance.runUntilQuiet();
            expectWorking (instance);

            const auto xml = instance.savedXml();
            const auto values = parameterValues (xml);
            // Looks for nan or inf anywhere inside a value's quotes, in either case, so
            // value="-nan" and value="Inf" both match. The [^"]* keeps the match from running past
            // the closing quote into the next attribute. It works on the raw text, before any
            // parsing could smooth such a value over.
            EXPECT_FALSE (std::regex_search (xml, std::regex ("value=\"[^\"]*(nan|inf)", std::regex::icase))) << xml;
            // Fatal, because the loop only walks the expected IDs and would not notice an extra
            // one in the save.
            ASSERT_EQ (values.size(), expected.size());

            for (const auto& [other, value] : expected)
            {
                const auto otherRange = bundle.range (other);
                EXPECT_NEAR (values.at (other), value, 1.0e-6 * (otherRange.maximum - otherRange.minimum)) << other;
            }
        });
    }

    // Combine pairs each parameter with each of the 17 values, so one more parameter adds 17
    // processes. The names join both parts: wobble with "Float -inf" becomes wobble_Float__inf.
    INSTANTIATE_TEST_SUITE_P (Lv2,
                              UntrustedValue,
                              ::testing::Combine (::testing::ValuesIn (parameterIds()), ::testing::ValuesIn (valueCases)),
                              [] (const auto& info) { return caseName (std::get<0> (info.param) + " " + std::get<1> (info.param).name); });

    // The parameters above are the plug-in's, as its description lists them.
    TEST (UntrustedValue, CoversEveryDescribedParameter)
    {
        // The cases above draw on parameterIds(), so a parameter missing from that list would go
        // untested without a sign; this comparison fails instead.
        expectInOwnProcess ("the described parameters", [] { EXPECT_EQ (Bundle().describedParameterIds(), parameterIds()); });
    }
} // namespace
} // namespace brumo::hostile
