#include "MouseEvents.h"
#include "look/BrumoBlobKnob.h"
#include "look/InitComboBox.h"
#include "look/InitSlider.h"

#include <gtest/gtest.h>

using namespace brumo::test;

namespace
{
using Mods = juce::ModifierKeys;

// The presses that count as a popup-menu click: a right-click, and a
// ctrl-click with the left button.
const Mods popupMenuPresses[] = { Mods (Mods::rightButtonModifier), Mods (Mods::leftButtonModifier | Mods::ctrlModifier) };

bool anyMenuOrDialogOpen()
{
    return juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0 || juce::PopupMenu::dismissAllActiveMenus();
}

// The blob knob and the small knobs share the rule; each is set up as the
// editor sets it up, with the slider's own right-click menu switched on so
// that a press reaching the base class would show it.
template <typename Knob>
class KnobMouse : public ::testing::Test
{
protected:
    Knob knob;
    int popupClicks = 0;
    int dragStarts = 0;

    void SetUp() override
    {
        knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        knob.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        knob.setRange (0.0, 1.0);
        knob.setValue (0.5, juce::dontSendNotification);
        knob.setPopupMenuEnabled (true);
        knob.setBounds (0, 0, 90, 90);
        knob.onDragStart = [this] { ++dragStarts; };
    }

    // A press, a drag (by default from the centre 50 pixels up) and a release.
    void pressAndDrag (Mods mods, juce::Point<float> down = { 45.0f, 45.0f }, juce::Point<float> moved = { 45.0f, -5.0f })
    {
        knob.mouseDown (mouseEventOn (knob, down, mods));
        knob.mouseDrag (mouseEventOn (knob, moved, mods, down));
        knob.mouseUp (mouseEventOn (knob, moved, mods.withoutMouseButtons(), down));
    }
};

using Knobs = ::testing::Types<InitSlider, BrumoBlobKnob>;
TYPED_TEST_SUITE (KnobMouse, Knobs);

TYPED_TEST (KnobMouse, PopupClickCallsTheCallbackAndStartsNoDrag)
{
    this->knob.onPopupMenuClick = [this] { ++this->popupClicks; };

    for (const auto mods : popupMenuPresses)
    {
        SCOPED_TRACE (mods.getRawFlags());
        this->popupClicks = 0;
        this->pressAndDrag (mods);

        EXPECT_EQ (this->popupClicks, 1);
        EXPECT_EQ (this->dragStarts, 0);
        EXPECT_EQ (this->knob.getValue(), 0.5);
        EXPECT_FALSE (anyMenuOrDialogOpen());
    }
}

TYPED_TEST (KnobMouse, PopupClickWithoutCallbackDoesNothing)
{
    for (const auto mods : popupMenuPresses)
    {
        SCOPED_TRACE (mods.getRawFlags());
        this->pressAndDrag (mods);

        EXPECT_EQ (this->dragStarts, 0);
        EXPECT_EQ (this->knob.getValue(), 0.5);
        EXPECT_FALSE (anyMenuOrDialogOpen());
    }
}

// The slider keeps its drag state between presses: a popup click that
// follows an ordinary drag must not move the knob either.
TYPED_TEST (KnobMouse, PopupClickAfterADragStillMovesNothing)
{
    this->knob.onPopupMenuClick = [this] { ++this->popupClicks; };
    this->pressAndDrag (Mods::leftButtonModifier);
    const auto afterDrag = this->knob.getValue();
    ASSERT_NE (afterDrag, 0.5);

    for (const auto mods : popupMenuPresses)
    {
        SCOPED_TRACE (mods.getRawFlags());
        this->pressAndDrag (mods, { 30.0f, 60.0f }, { 20.0f, 85.0f });

        EXPECT_EQ (this->dragStarts, 1);
        EXPECT_EQ (this->knob.getValue(), afterDrag);
    }

    EXPECT_EQ (this->popupClicks, 2);
}

TYPED_TEST (KnobMouse, LeftPressReachesTheSlider)
{
    this->knob.onPopupMenuClick = [this] { ++this->popupClicks; };
    this->pressAndDrag (Mods::leftButtonModifier);

    EXPECT_EQ (this->popupClicks, 0);
    EXPECT_EQ (this->dragStarts, 1);
    EXPECT_GT (this->knob.getValue(), 0.5); // dragged up
}

// The editor returns a knob to its preset value on alt-click through the
// slider's own double-click return value.
TYPED_TEST (KnobMouse, AltClickReachesTheSlider)
{
    this->knob.onPopupMenuClick = [this] { ++this->popupClicks; };
    this->knob.setDoubleClickReturnValue (true, 0.25, Mods::altModifier);

    const juce::Point<float> centre { 45.0f, 45.0f };
    this->knob.mouseDown (mouseEventOn (this->knob, centre, Mods (Mods::leftButtonModifier | Mods::altModifier)));
    this->knob.mouseUp (mouseEventOn (this->knob, centre, Mods (Mods::altModifier)));

    EXPECT_EQ (this->popupClicks, 0);
    EXPECT_EQ (this->knob.getValue(), 0.25);
}

class ComboBoxMouse : public ::testing::Test
{
protected:
    InitComboBox box;
    int popupClicks = 0;

    void SetUp() override
    {
        box.addItemList ({ "1/4", "1/8", "Free" }, 1);
        box.setSelectedId (2, juce::dontSendNotification);
        box.setBounds (0, 0, 120, 26);
    }

    // The list opens asynchronously; close it before the box goes.
    void TearDown() override { box.hidePopup(); }

    void press (Mods mods)
    {
        const juce::Point<float> centre { 60.0f, 13.0f };
        box.mouseDown (mouseEventOn (box, centre, mods));
        box.mouseUp (mouseEventOn (box, centre, mods.withoutMouseButtons()));
    }
};

TEST_F (ComboBoxMouse, PopupClickCallsTheCallbackAndOpensNoList)
{
    box.onPopupMenuClick = [this] { ++popupClicks; };

    for (const auto mods : popupMenuPresses)
    {
        SCOPED_TRACE (mods.getRawFlags());
        popupClicks = 0;
        press (mods);

        EXPECT_EQ (popupClicks, 1);
        EXPECT_FALSE (box.isPopupActive());
        EXPECT_EQ (box.getSelectedId(), 2);
    }
}

TEST_F (ComboBoxMouse, PopupClickWithoutCallbackDoesNothing)
{
    for (const auto mods : popupMenuPresses)
    {
        SCOPED_TRACE (mods.getRawFlags());
        press (mods);

        EXPECT_FALSE (box.isPopupActive());
        EXPECT_EQ (box.getSelectedId(), 2);
    }
}

TEST_F (ComboBoxMouse, LeftPressOpensTheList)
{
    box.onPopupMenuClick = [this] { ++popupClicks; };
    press (Mods::leftButtonModifier);

    EXPECT_EQ (popupClicks, 0);
    EXPECT_TRUE (box.isPopupActive());
}
} // namespace
