#include "EditorTestSupport.h"

#include <cmath>
#include <limits>

using namespace brumo::test;

namespace
{
class EditorValues : public EditorFixture
{
protected:
    void SetUp() override { openEditor(); }
};
} // namespace

// A wrapper hands a host's value to a parameter and then tells its listeners
// of the value as it came (JUCE's VST3 wrapper does, from the controller and
// from the process call). A NaN leaves the parameter where it was; the
// editor's controls, which listen too, stay where it is.
TEST_F (EditorValues, ANaNAHostSendsLeavesEveryControlWhereItWas)
{
    EditorControls controls (*editor);

    for (const auto* id : { "wobble", "freeRate", "bounce", "squish", "mix", "gain", "rate" })
    {
        SCOPED_TRACE (id);
        auto& p = parameter (id);
        p.setValueNotifyingHost (0.3f);
        pumpMessages (20);

        const auto controlValue = [&] { return juce::String (id) == "rate" ? (double) controls.rateBox.getSelectedItemIndex() : controls.knobFor (id).getValue(); };
        const auto before = controlValue();

        p.setValue (std::numeric_limits<float>::quiet_NaN());
        p.sendValueChangedMessageToListeners (std::numeric_limits<float>::quiet_NaN());
        pumpMessages (20);
        editor->repaint();
        pumpMessages (20);

        EXPECT_TRUE (std::isfinite (controlValue()));
        EXPECT_EQ (controlValue(), before);
    }
}
