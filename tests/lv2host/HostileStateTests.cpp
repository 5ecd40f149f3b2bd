// What a damaged or hostile project can hand the plug-in's state interface.
// A refused state must come back as an LV2 state error, leave every value as
// it was, and let the plug-in go on working.

#include "HostileHost.h"
#include "Isolated.h"
#include "StateText.h"

#include <gtest/gtest.h>

namespace brumo::hostile
{
namespace
{
    std::vector<uint8_t> bytesOf (const std::string& text, bool withClosingZero = true)
    {
        std::vector<uint8_t> bytes (text.begin(), text.end());

        if (withClosingZero)
            bytes.push_back (0);

        return bytes;
    }

    // The state text with its byte count replaced.
    std::string withSizePrefix (const std::string& text, const std::string& prefix)
    {
        return prefix + text.substr (text.find ('.'));
    }

    struct RefusedStateCase
    {
        std::string name;
        // What the host stores, made from a state the plug-in would take (the
        // saved state of a fresh instance, whose values all differ from those
        // the instance under test holds).
        std::function<std::vector<Instance::StoredValue> (const Bundle&, const std::string& takenText)> stored;
        std::optional<LV2_State_Status> status; // when not given, any error
    };

    void PrintTo (const RefusedStateCase& c, std::ostream* os) { *os << c.name; }

    const auto stringValue = [] (const std::string& text) {
        return [text] (const Bundle& b, const std::string&) {
            return std::vector<Instance::StoredValue> { { b.stateKey(), LV2_ATOM__String, bytesOf (text) } };
        };
    };

    const auto damagedPrefix = [] (const char* prefix) {
        return [prefix] (const Bundle& b, const std::string& taken) {
            return std::vector<Instance::StoredValue> { { b.stateKey(), LV2_ATOM__String, bytesOf (withSizePrefix (taken, prefix)) } };
        };
    };

    const std::vector<RefusedStateCase> refusedStates {
        { "size prefix -1", damagedPrefix ("-1") },
        { "size prefix 4294967295", damagedPrefix ("4294967295") },
        { "size prefix -2147483648", damagedPrefix ("-2147483648") },
        // Nothing may be read through the pointer: it is an inaccessible page.
        { "zero-length value at a page end",
          [] (const Bundle& b, const std::string&) {
        return std::vector<Instance::StoredValue> { { b.stateKey(), LV2_ATOM__String, {} } };
         } },
        { "value typed as an Int",
          [] (const Bundle& b, const std::string& taken) {
        return std::vector<Instance::StoredValue> { { b.stateKey(), LV2_ATOM__Int, bytesOf (taken) } };
         },
          LV2_STATE_ERR_BAD_TYPE },
        { "value typed as a Chunk",
          [] (const Bundle& b, const std::string& taken) {
        return std::vector<Instance::StoredValue> { { b.stateKey(), LV2_ATOM__Chunk, bytesOf (taken) } };
         },
          LV2_STATE_ERR_BAD_TYPE },
        { "no state value", [] (const Bundle&, const std::string&) { return std::vector<Instance::StoredValue> {}; } },
        // Well-formed for the wrapper, refused by the plug-in.
        { "state block of another document", stringValue (toJuceBase64 (stateBlock ("<SomethingElse wobble=\"1\"/>"))) },
        { "bytes that are no state block", stringValue (toJuceBase64 ("not a state block at all, but long enough")) },
        };

    class RefusedState : public ::testing::TestWithParam<RefusedStateCase>
    {
    };

    TEST_P (RefusedState, IsReportedAndChangesNothing)
    {
        const auto& c = GetParam();

        expectInOwnProcess (c.name, [&c] {
            Bundle bundle;
            const auto taken = Instance (bundle).savedState();
            ASSERT_TRUE (taken.has_value());

            Instance instance (bundle);
            const auto before = instance.setAwayFromDefaults();
            const auto status = instance.restore (c.stored (bundle, *taken));

            if (c.status.has_value())
                EXPECT_EQ (status, *c.status);
            else
                EXPECT_NE (status, LV2_STATE_SUCCESS) << "a refused state was reported as restored";

            EXPECT_EQ (instance.parameterValues(), before);
            expectWorking (instance);
        });
    }

    INSTANTIATE_TEST_SUITE_P (Lv2, RefusedState, ::testing::ValuesIn (refusedStates), [] (const auto& info) { return caseName (info.param.name); });

    // The counterpart of the refusals above: the same fixture with a state the
    // plug-in takes, so that they cannot pass by refusing everything.
    TEST (TakenState, IsReportedAndTakesItsValues)
    {
        expectInOwnProcess ("a state the plug-in takes", [] {
            Bundle bundle;
            Instance fresh (bundle);
            const auto taken = fresh.savedState();
            const auto takenValues = fresh.parameterValues();
            ASSERT_TRUE (taken.has_value());

            Instance instance (bundle);
            EXPECT_NE (instance.setAwayFromDefaults(), takenValues);
            EXPECT_EQ (instance.restoreStateString (*taken), LV2_STATE_SUCCESS);
            EXPECT_EQ (instance.parameterValues(), takenValues);
            expectWorking (instance);
        });
    }
} // namespace
} // namespace brumo::hostile
