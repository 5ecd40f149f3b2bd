#include "look/KnobSlider.h"
#include "look/PopupMenuClick.h"

namespace
{
constexpr int pageSteps = 10; // coarse steps of Page Up and Page Down

// A slider as a screen reader meets it: the value as the host shows it (the
// slider's text, unit included), set as one gesture, and one coarse step as
// the interval of an increment or decrement.
class KnobAccessibilityHandler final : public juce::AccessibilityHandler
{
public:
    explicit KnobAccessibilityHandler (KnobSlider& knobToWrap)
        : juce::AccessibilityHandler (knobToWrap,
                                      juce::AccessibilityRole::slider,
                                      juce::AccessibilityActions(),
                                      juce::AccessibilityHandler::Interfaces { std::make_unique<Value> (knobToWrap) })
        , knob (knobToWrap)
    {
    }

    juce::String getHelp() const override { return knob.getTooltip(); }

private:
    class Value final : public juce::AccessibilityValueInterface
    {
    public:
        explicit Value (KnobSlider& k)
            : knob (k)
        {
        }

        bool isReadOnly() const override { return false; }
        double getCurrentValue() const override { return knob.getValue(); }
        void setValue (double newValue) override { knob.setValueAsGesture (newValue); }
        juce::String getCurrentValueAsString() const override { return knob.getTextFromValue (knob.getValue()); }
        void setValueAsString (const juce::String& newValue) override { setValue (knob.getValueFromText (newValue)); }

        // The step from the present value, so that an increment moves as an
        // arrow key does, also on a skewed range.
        AccessibleValueRange getRange() const override
        {
            const auto value = knob.getValue();
            auto interval = knob.valueSteppedBy (knob.steps.coarse, 1) - value;

            if (interval <= 0.0)
                interval = value - knob.valueSteppedBy (knob.steps.coarse, -1);

            if (interval <= 0.0 || knob.getMaximum() <= knob.getMinimum())
                return {};

            return { { knob.getMinimum(), knob.getMaximum() }, interval };
        }

    private:
        KnobSlider& knob;
    };

    KnobSlider& knob;
};
} // namespace

KnobSlider::KnobSlider()
{
    setWantsKeyboardFocus (true);
}

void KnobSlider::setValueAsGesture (double newValue)
{
    const auto snapped = juce::jlimit (getMinimum(), getMaximum(), getNormalisableRange().snapToLegalValue (newValue));

    if (juce::exactlyEqual (snapped, getValue()))
        return;

    const ScopedDragNotification gesture (*this);
    setValue (snapped, juce::sendNotificationSync);
}

double KnobSlider::valueSteppedBy (double travelStep, int numSteps) const
{
    return brumo::look::steppedValue (getNormalisableRange(), getValue(), travelStep, numSteps);
}

void KnobSlider::mouseDown (const juce::MouseEvent& e)
{
    focusRing.clicked (*this);

    pressReachedSlider = ! brumo::look::takePopupMenuClick (e, onPopupMenuClick);

    if (! pressReachedSlider)
        return;

    lastPointer = dragPosition = e.position;
    juce::Slider::mouseDown (e);
}

void KnobSlider::mouseDrag (const juce::MouseEvent& e)
{
    // A popup-menu click starts no drag.
    if (! pressReachedSlider)
        return;

    // The slider sees a pointer that moves a tenth as far while shift is
    // held; its own drag arithmetic and its one gesture stay as they are.
    dragPosition = brumo::look::dragPosition (dragPosition, lastPointer, e.position, e.mods.isShiftDown());
    lastPointer = e.position;
    juce::Slider::mouseDrag (e.withNewPosition (dragPosition));
}

void KnobSlider::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (! isEnabled() || e.mods.isAnyMouseButtonDown())
        return;

    const auto numSteps = brumo::look::wheelSteps (wheel, wheelCarry);

    if (numSteps == 0)
        return;

    setValueAsGesture (valueSteppedBy (e.mods.isShiftDown() ? steps.fine : steps.coarse, numSteps));

    if (onStep != nullptr)
        onStep();
}

bool KnobSlider::keyPressed (const juce::KeyPress& key)
{
    using brumo::look::KnobKey;
    const auto action = brumo::look::knobKeyFor (key);

    if (action == KnobKey::none || ! isEnabled())
        return false;

    const auto target = [this, action] {
        switch (action)
        {
            case KnobKey::stepUp:
                return valueSteppedBy (steps.coarse, 1);
            case KnobKey::stepDown:
                return valueSteppedBy (steps.coarse, -1);
            case KnobKey::fineUp:
                return valueSteppedBy (steps.fine, 1);
            case KnobKey::fineDown:
                return valueSteppedBy (steps.fine, -1);
            case KnobKey::pageUp:
                return valueSteppedBy (steps.coarse, pageSteps);
            case KnobKey::pageDown:
                return valueSteppedBy (steps.coarse, -pageSteps);
            case KnobKey::toStart:
                return getMinimum();
            case KnobKey::toEnd:
                return getMaximum();
            case KnobKey::toDoubleClickValue:
                return isDoubleClickReturnEnabled() ? getDoubleClickReturnValue() : getValue();
            case KnobKey::none:
                break;
        }

        return getValue();
    }();

    focusRing.keyUsed (*this);
    setValueAsGesture (target);

    if (onStep != nullptr)
        onStep();

    return true;
}

void KnobSlider::focusGained (FocusChangeType cause)
{
    focusRing.focusGained (*this, cause);
}

void KnobSlider::focusLost (FocusChangeType)
{
    focusRing.focusLost (*this);
}

void KnobSlider::paintOverChildren (juce::Graphics& g)
{
    focusRing.paint (g, createFocusRingPath());
}

juce::Path KnobSlider::createFocusRingPath() const
{
    // The small knobs' body stops 4 pixels short of the bounds: the ring
    // runs in that gap.
    const auto bounds = getLocalBounds().toFloat();
    const auto radius = juce::jmin (bounds.getWidth(), bounds.getHeight()) / 2.0f - 2.0f;
    juce::Path ring;
    ring.addEllipse (juce::Rectangle<float> (2.0f * radius, 2.0f * radius).withCentre (bounds.getCentre()));
    return ring;
}

std::unique_ptr<juce::AccessibilityHandler> KnobSlider::createAccessibilityHandler()
{
    return std::make_unique<KnobAccessibilityHandler> (*this);
}
