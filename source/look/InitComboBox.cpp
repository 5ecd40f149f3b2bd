#include "look/InitComboBox.h"
#include "look/PopupMenuClick.h"

void InitComboBox::mouseDown (const juce::MouseEvent& e)
{
    if (! brumo::look::takePopupMenuClick (e, onPopupMenuClick))
        juce::ComboBox::mouseDown (e);
}
