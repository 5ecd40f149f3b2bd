/*
 * Layers the focus ring and the popup-menu callback over the combo box's own mouse, key and focus
 * handling.
 */
#include "look/InitComboBox.h"
#include "look/PopupMenuClick.h"

void InitComboBox::mouseDown (const juce::MouseEvent& e)
{
    // The ring goes for a right-click or ctrl-click too, because this runs before the press is
    // sorted.
    focusRing.clicked (*this);

    if (! brumo::look::takePopupMenuClick (e, onPopupMenuClick))
        juce::ComboBox::mouseDown (e);
}

bool InitComboBox::keyPressed (const juce::KeyPress& key)
{
    // The box decides first: a key it does not use leaves the ring alone.
    const auto used = juce::ComboBox::keyPressed (key);

    if (used)
        focusRing.keyUsed (*this);

    return used;
}

void InitComboBox::focusGained (FocusChangeType cause)
{
    focusRing.focusGained (*this, cause);
    juce::ComboBox::focusGained (cause);
}

void InitComboBox::focusLost (FocusChangeType cause)
{
    focusRing.focusLost (*this);
    juce::ComboBox::focusLost (cause);
}

void InitComboBox::paintOverChildren (juce::Graphics& g)
{
    // Over the box's own outline, with the same rounded corners.
    constexpr float cornerSize = 3.0f; // the look-and-feel's box corners
    focusRing.paint (g, brumo::look::FocusRing::frameInside (getLocalBounds(), cornerSize));
}
