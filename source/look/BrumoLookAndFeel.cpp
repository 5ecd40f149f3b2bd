/*
 * Gives JUCE's stock widgets their colours by id and paints rotary sliders itself. The constructor
 * fills this look's colour table, which a component falls back on for ids it has no colour of its
 * own for. drawRotarySlider() works from the rectangle, proportion and end angles it is handed,
 * and builds the knob from the bottom up: body, gloss, arcs, pointer.
 */
#include "look/BrumoLookAndFeel.h"
#include "look/KnobDrawing.h"

// Colours are written as alpha, red, green, blue, so a leading FF is opaque.
BrumoLookAndFeel::BrumoLookAndFeel()
{
    // The slider ids colour nothing in the editor: its knobs are drawn by
    // drawRotarySlider, which reads no colour id, and have no text box.
    setColour (juce::Slider::rotarySliderFillColourId, juce::Colour (0xFFFF5FA2));
    setColour (juce::Slider::rotarySliderOutlineColourId, juce::Colour (0xFFFFD7EC));
    setColour (juce::Slider::thumbColourId, juce::Colour (0xFFFF2D78));
    setColour (juce::Slider::textBoxTextColourId, juce::Colour (0xFF8A3A68));
    setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);

    setColour (juce::Label::textColourId, juce::Colour (0xFF9C4A78));

    setColour (juce::ComboBox::backgroundColourId, juce::Colour (0xFFFFE4F2));
    setColour (juce::ComboBox::textColourId, juce::Colour (0xFF8A3A68));
    setColour (juce::ComboBox::outlineColourId, juce::Colour (0xFFFF9EC8));
    setColour (juce::ComboBox::arrowColourId, juce::Colour (0xFFFF5FA2));

    setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0xFFFFF0F8));
    setColour (juce::PopupMenu::textColourId, juce::Colour (0xFF8A1C50));
    setColour (juce::PopupMenu::highlightedBackgroundColourId, juce::Colour (0xFFFF5FA2));
    // Read against the highlighted background set just above; change the two together to keep the
    // chosen item legible.
    setColour (juce::PopupMenu::highlightedTextColourId, juce::Colours::white);
    setColour (juce::PopupMenu::headerTextColourId, juce::Colour (0xFF9C4A78));

    setColour (juce::AlertWindow::backgroundColourId, juce::Colour (0xFFFFF0F8));
    setColour (juce::AlertWindow::textColourId, juce::Colour (0xFF8A1C50));
    setColour (juce::AlertWindow::outlineColourId, juce::Colour (0xFFFF9EC8));

    setColour (juce::TextEditor::backgroundColourId, juce::Colours::white);
    setColour (juce::TextEditor::textColourId, juce::Colour (0xFF8A1C50));
    // The same as the unselected text, so a selection shows only by the background behind it.
    setColour (juce::TextEditor::highlightedTextColourId, juce::Colour (0xFF8A1C50));
    setColour (juce::TextEditor::outlineColourId, juce::Colour (0xFFFF9EC8));
    setColour (juce::TextEditor::focusedOutlineColourId, juce::Colour (0xFFFF5FA2));

    setColour (juce::TextButton::buttonColourId, juce::Colour (0xFFFFE4F2));
    // Used while a button's toggle state is off; a button toggled on looks up textColourOnId
    // instead.
    setColour (juce::TextButton::textColourOffId, juce::Colour (0xFF8A1C50));

    // The controls' tooltips, in the menus' colours.
    setColour (juce::TooltipWindow::backgroundColourId, juce::Colour (0xFFFFF0F8));
    setColour (juce::TooltipWindow::textColourId, juce::Colour (0xFF8A1C50));
    setColour (juce::TooltipWindow::outlineColourId, juce::Colour (0xFFFF9EC8));
}

// The small knobs look the same whatever the slider's colours, enabled or
// hover state: everything below is a fixed colour. Angles are radians, 0 at
// 12 o'clock, clockwise.
void BrumoLookAndFeel::drawRotarySlider (juce::Graphics& g,
                                         int x,
                                         int y,
                                         int width,
                                         int height,
                                         float sliderPosProportional,
                                         float rotaryStartAngle,
                                         float rotaryEndAngle,
                                         juce::Slider&)
{
    constexpr float inset = 4.0f;         // pixels on every side
    constexpr float trackRadius = 0.86f;  // of the body radius
    constexpr float pointerRadius = 0.6f; // of the body radius
    constexpr float arcThickness = 3.5f;  // pixels
    // The pointer keeps its size in pixels while its distance from the centre follows the body: 12
    // pixels out at a radius of 20, 24 at a radius of 40.
    constexpr float pointerRingDiameter = 10.0f;
    constexpr float pointerDotDiameter = 6.0f;

    // Clamped because a slider narrower than 8 pixels would otherwise give a negative radius.
    const auto innerWidth = juce::jmax ((float) width - 2.0f * inset, 0.0f);
    const auto innerHeight = juce::jmax ((float) height - 2.0f * inset, 0.0f);
    // The shorter side decides, so the body stays round and is centred along the longer one: 60 x
    // 40 leaves 52 x 32, a radius of 16 and a centre 30 pixels from the left.
    const auto radius = juce::jmin (innerWidth, innerHeight) / 2.0f;
    const auto cx = (float) x + inset + innerWidth / 2.0f;
    const auto cy = (float) y + inset + innerHeight / 2.0f;
    // Linear between the ends: angles 4 to 8 at a proportion of 0.25 give 5. The proportion is not
    // clamped here.
    const auto angle = rotaryStartAngle + sliderPosProportional * (rotaryEndAngle - rotaryStartAngle);

    // Radial about the upper left, reaching its end colour at about 1.58 radii. The far lower
    // right edge lies about 1.72 radii away, so a thin part there is flat in that colour.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xFFFFC2E0),
                                             cx - 0.4f * radius,
                                             cy - 0.6f * radius,
                                             juce::Colour (0xFFFF7FB5),
                                             cx + 0.5f * radius,
                                             cy + 0.7f * radius,
                                             true));
    g.fillEllipse (cx - radius, cy - radius, 2.0f * radius, 2.0f * radius);

    // Replaces the gradient, which would otherwise fill the gloss too. The gloss comes before the
    // arcs and pointer so that it does not veil them.
    g.setColour (juce::Colours::white.withAlpha (0.45f));
    g.fillEllipse (cx - 0.55f * radius, cy - 0.75f * radius, 0.8f * radius, 0.5f * radius);

    const juce::Point<float> centre { cx, cy };
    const juce::Colour accent (0xFFFF2D78);
    // The arcs and the pointer share one angle, so both show the same value. The pointer is drawn
    // last and stays on top.
    brumo::look::drawValueArcs (g, centre, trackRadius * radius, rotaryStartAngle, rotaryEndAngle, angle, arcThickness, juce::Colour (0x55FFFFFF), accent);
    brumo::look::fillRingedDot (g, brumo::look::pointOnClock (centre, pointerRadius * radius, angle), pointerRingDiameter, pointerDotDiameter, accent);
}
