/*
 * A press goes to the popup-menu callback or to the slider.
 */
#include "look/InitSlider.h"
#include "look/PopupMenuClick.h"

void InitSlider::mouseDown (const juce::MouseEvent& e)
{
    if (! brumo::look::takePopupMenuClick (e, onPopupMenuClick))
        juce::Slider::mouseDown (e);
}
