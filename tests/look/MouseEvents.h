#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace brumo::test
{
// A synthesised mouse event on `component` at a local position, as the
// framework would deliver it; `downPosition` is where the press began.
inline juce::MouseEvent mouseEventOn (juce::Component& component,
                                      juce::Point<float> position,
                                      juce::ModifierKeys mods,
                                      juce::Point<float> downPosition)
{
    const auto now = juce::Time::getCurrentTime();

    return { juce::Desktop::getInstance().getMainMouseSource(),
             position,
             mods,
             juce::MouseInputSource::defaultPressure,
             juce::MouseInputSource::defaultOrientation,
             juce::MouseInputSource::defaultRotation,
             juce::MouseInputSource::defaultTiltX,
             juce::MouseInputSource::defaultTiltY,
             &component,
             &component,
             now,
             downPosition,
             now,
             1,
             position != downPosition };
}

inline juce::MouseEvent mouseEventOn (juce::Component& component, juce::Point<float> position, juce::ModifierKeys mods)
{
    return mouseEventOn (component, position, mods, position);
}
} // namespace brumo::test
