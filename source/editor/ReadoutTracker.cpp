/*
 * Turns mouse events and knob steps on the watched controls into one floating read-out. An event
 * finds its control's record through find(), show() makes that control the shown one, and
 * refresh() writes the text and places it. The end of a hover, drag or step starts a countdown
 * that tick() runs down to hide(). The shown control is remembered by its address and not by its
 * record, since records may move when the list grows.
 */
#include "editor/ReadoutTracker.h"
#include "look/PopupMenuClick.h"

ReadoutTracker::ReadoutTracker (juce::Component& w, juce::AudioProcessorValueTreeState& p)
    : window (w)
    , parameters (p)
{
    readout.setAlwaysOnTop (true);
    window.addChildComponent (readout);
}

ReadoutTracker::~ReadoutTracker()
{
    // The controls are dereferenced here, so they must outlive the tracker.
    for (const auto& w : watched)
        w.control->removeMouseListener (this);
}

void ReadoutTracker::add (juce::Component& c, const juce::String& paramID, bool takesSteps)
{
    auto* parameter = parameters.getParameter (paramID);
    const auto* rules = ControlRules::controlFor (paramID);

    // A control without a parameter or without rules shows no read-out.
    if (parameter == nullptr || rules == nullptr)
        return;

    // Nested children too: the rate box's text is a label that takes its
    // mouse events.
    watched.push_back ({ &c, rules, parameter, takesSteps });
    c.addMouseListener (this, true);
}

void ReadoutTracker::watch (KnobSlider& knob, const juce::String& paramID)
{
    add (knob, paramID, true);

    knob.onStep = [this, &knob] {
        if (auto* w = find (&knob))
        {
            show (*w);

            // A step comes without a press or release, so the countdown starts here unless a hover
            // or press keeps the read-out up.
            if (! hovering && ! pressing)
                hideLater();
        }
    };
}

void ReadoutTracker::watch (juce::ComboBox& box, const juce::String& paramID)
{
    add (box, paramID, false);
}

// Matches the control itself or a child at any depth, first match in watch order. Null matches
// nothing, which is why refresh() does nothing while no control is shown.
const ReadoutTracker::Watched* ReadoutTracker::find (const juce::Component* c) const
{
    for (const auto& w : watched)
        if (w.control == c || w.control->isParentOf (c))
            return &w;

    return nullptr;
}

void ReadoutTracker::show (const Watched& w)
{
    shown = w.control;
    // Zero cancels a countdown under way, so coming back in time keeps the read-out up.
    ticksLeft = 0;
    refresh();
    readout.setVisible (true);
}

void ReadoutTracker::hideLater()
{
    ticksLeft = hideDelayTicks;
}

void ReadoutTracker::hide()
{
    shown = nullptr;
    ticksLeft = 0;
    readout.setVisible (false);
}

void ReadoutTracker::refresh()
{
    const auto* w = find (shown);

    if (w == nullptr)
        return;

    const auto& p = *w->parameter;
    readout.setTexts (p.getName (64), ControlRules::readoutValue (*w->rules, p.convertFrom0to1 (p.getValue()), p.getCurrentValueAsText()));

    juce::Array<juce::Rectangle<int>> clear;

    for (auto* c : keepClear)
        clear.add (c->getBounds());

    readout.setBounds (ControlRules::readoutBounds (readout.getLocalBounds(), w->control->getBounds(), window.getLocalBounds(), clear));
}

void ReadoutTracker::tick()
{
    if (shown == nullptr)
        return;

    // A host's automation moves the value under a hovered control too.
    refresh();

    // The 25th tick after hideLater() brings the count from 1 to 0 and hides; a count already at 0
    // is left alone.
    if (ticksLeft > 0 && --ticksLeft == 0)
        hide();
}

void ReadoutTracker::mouseEnter (const juce::MouseEvent& e)
{
    if (auto* w = find (e.eventComponent))
    {
        hovering = true;
        show (*w);
    }
}

void ReadoutTracker::mouseExit (const juce::MouseEvent& e)
{
    if (const auto* w = find (e.eventComponent); w == nullptr || w->control != shown)
        return;

    hovering = false;

    // A drag may leave the knob; the read-out then stays until mouseUp() starts the countdown.
    if (! pressing)
        hideLater();
}

void ReadoutTracker::mouseDown (const juce::MouseEvent& e)
{
    const auto* w = find (e.eventComponent);

    if (w == nullptr)
        return;

    // A popup-menu click opens the INIT menu at the control: the read-out
    // makes way for it.
    if (brumo::look::isPopupMenuClick (e.mods))
    {
        hide();
        return;
    }

    pressing = w->takesSteps;

    if (pressing)
        show (*w);
}

void ReadoutTracker::mouseDrag (const juce::MouseEvent&)
{
    if (pressing)
        refresh();
}

void ReadoutTracker::mouseUp (const juce::MouseEvent& e)
{
    if (! pressing)
        return;

    pressing = false;

    if (const auto* w = find (e.eventComponent); w != nullptr && w->control == shown)
    {
        refresh();

        if (! hovering)
            hideLater();
    }
}
