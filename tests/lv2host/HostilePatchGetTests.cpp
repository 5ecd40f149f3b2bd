// patch:Get, as generic host controls send it to learn the plug-in's values:
// answered with a patch:Set of the present value for the parameter named, or
// for every parameter when none is, and not at all for what is not the
// plug-in's to answer.

#include "HostileHost.h"
#include "Isolated.h"

#include <gtest/gtest.h>

#include <lv2/patch/patch.h>

#include <set>

namespace brumo::hostile
{
namespace
{
    // A question put to the plug-in and the parameters it must answer for. An empty list means
    // that silence is the right answer.
    struct GetCase
    {
        std::string name;
        // Gets the instance's own URID map, because a URID only has meaning in the map that gave
        // it out; the cases therefore hold URIs and map them when asked.
        std::function<void (SequenceWriter&, UridMap&, const Bundle&)> ask;
        std::vector<std::string> answered; // parameter IDs
    };

    void PrintTo (const GetCase& c, std::ostream* os) { *os << c.name; }

    // The ID is copied into the inner function, which outlives this call inside the list of cases.
    const auto namedGet = [] (std::string id) {
        return [id] (SequenceWriter& s, UridMap& urids, const Bundle& bundle) {
            s.patchGet (AtomValue::ofUrid (urids.map (bundle.parameterUri (id).c_str())));
        };
    };

    // Built by a function because the list grows with the plug-in: five fixed questions, then one
    // for each entry of parameterIds().
    std::vector<GetCase> getCases()
    {
        std::vector<GetCase> cases {
            { "none named", [] (SequenceWriter& s, UridMap&, const Bundle&) { s.patchGet(); }, parameterIds() },
            { "none named, the plug-in as subject",
              [] (SequenceWriter& s, UridMap& urids, const Bundle& bundle) { s.patchGet ({}, urids.map (bundle.getUri().c_str())); },
              parameterIds() },
            { "another subject",
              [] (SequenceWriter& s, UridMap& urids, const Bundle&) { s.patchGet ({}, urids.map ("urn:brumo:test:another-plugin")); },
              {} },
            { "a property that is no parameter",
              [] (SequenceWriter& s, UridMap& urids, const Bundle&) { s.patchGet (AtomValue::ofUrid (urids.map ("urn:brumo:test:no-parameter"))); },
              {} },
            { "a property given as an Int",
              [] (SequenceWriter& s, UridMap& urids, const Bundle& bundle) {
            // The number is the right URID for a real parameter and only the atom type is wrong,
            // so an answer here would mean the type went unchecked.
            s.patchGet (AtomValue::ofInt ((int32_t) urids.map (bundle.parameterUri ("wobble").c_str())));
             },
              {} },
            };

        for (const auto& id : parameterIds())
            cases.push_back ({ id + " named", namedGet (id), { id } });

        return cases;
    }

    class PatchGet : public ::testing::TestWithParam<GetCase>
    {
    };

    TEST_P (PatchGet, IsAnsweredWithThePresentValues)
    {
        const auto& c = GetParam();

        expectInOwnProcess (c.name, [&c] {
            Bundle bundle;
            Instance instance (bundle);
            auto& urids = instance.getUrids();
            // Away from the defaults, an answer that gave default values in place of the present
            // ones would fail the comparison below.
            const auto values = instance.setAwayFromDefaults();

            {
                // The inner scope ends the writer before run() gives the sequence to the plug-in.
                auto sequence = instance.writeSequence();
                c.ask (sequence, urids, bundle);
            }

            // The answer comes with the block that carries the question, or the one after it.
            instance.run();
            // Read after each block and joined, so an answer split over the two blocks is still
            // counted whole.
            auto messages = instance.patchMessages();
            instance.run();
            const auto later = instance.patchMessages();
            messages.insert (messages.end(), later.begin(), later.end());

            // A multiset, so that a repeated answer shows: wobble sent twice gives two entries
            // where one is expected, which a set would hide.
            std::multiset<std::string> answered;

            for (const auto& m : messages)
            {
                ASSERT_EQ (m.kind, urids.map (LV2_PATCH__Set));
                // unmap gives NULL for a URID it does not know, and a std::string must not be made
                // from NULL.
                const std::string uri = urids.unmap (m.property) != nullptr ? urids.unmap (m.property) : "";
                // Skips the plug-in's URI and one separator: after a URI of 20 characters the ID
                // starts at index 20 + 1 = 21. A URI shorter than the plug-in's makes substr
                // throw, which the child reports as a failure.
                const auto id = uri.substr (bundle.getUri().size() + 1);
                // The cut above goes by length alone; building the URI again from the ID proves
                // that the part skipped was right.
                ASSERT_EQ (uri, bundle.parameterUri (id));
                ASSERT_TRUE (m.value.has_value()) << id;

                const auto range = bundle.range (id);
                // The tolerance follows the range, a millionth of it: 0.000001 for a range of 0 to
                // 1, 0.0001 for 0 to 100.
                EXPECT_NEAR (*m.value, values.at (id), 1.0e-6 * (range.maximum - range.minimum)) << id;
                answered.insert (id);
            }

            // Also the check for questions that deserve no answer: the expected set is then empty,
            // and a single message breaks the equality.
            EXPECT_EQ (answered, std::multiset<std::string> (c.answered.begin(), c.answered.end()));
            expectWorking (instance);
        });
    }

    INSTANTIATE_TEST_SUITE_P (Lv2, PatchGet, ::testing::ValuesIn (getCases()), [] (const auto& info) { return caseName (info.param.name); });
} // namespace
} // namespace brumo::hostile
