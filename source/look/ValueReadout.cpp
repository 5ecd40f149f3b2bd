#include "look/ValueReadout.h"

namespace
{
constexpr float fontHeight = 11.0f;
constexpr int height = 18;      // pixels
constexpr float padding = 7.0f; // pixels left and right of the texts
constexpr float gap = 4.0f;     // pixels between the name and the value

juce::Font readoutFont() { return juce::Font (juce::FontOptions (fontHeight, juce::Font::bold)); }

float widthOf (const juce::String& text)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (readoutFont(), text, 0.0f, 0.0f);
    return glyphs.getBoundingBox (0, -1, true).getWidth();
}
} // namespace

ValueReadout::ValueReadout()
{
    setInterceptsMouseClicks (false, false);
    setAccessible (false); // the control itself tells a screen reader its value
}

juce::Rectangle<int> ValueReadout::sizeFor (const juce::String& name, const juce::String& value)
{
    return { (int) std::ceil (widthOf (name) + gap + widthOf (value) + 2.0f * padding), height };
}

void ValueReadout::setTexts (const juce::String& name, const juce::String& value)
{
    if (name == nameText && value == valueText)
        return;

    nameText = name;
    valueText = value;
    setSize (sizeFor (name, value).getWidth(), height);
    repaint();
}

void ValueReadout::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    const auto corner = bounds.getHeight() / 2.0f;

    g.setColour (juce::Colour (0xFFFFF0F8));
    g.fillRoundedRectangle (bounds, corner);
    g.setColour (juce::Colour (0xFFFF9EC8));
    g.drawRoundedRectangle (bounds.reduced (0.5f), corner, 1.0f);

    g.setFont (readoutFont());
    // Each text gets the room to the right edge, so that rounding never
    // makes one wrap or drop a word.
    auto text = bounds.reduced (padding, 0.0f);
    g.setColour (juce::Colour (0xFF9C4A78));
    g.drawText (nameText, text, juce::Justification::centredLeft, false);

    text.removeFromLeft (widthOf (nameText) + gap);
    g.setColour (juce::Colour (0xFF8A1C50));
    g.drawText (valueText, text, juce::Justification::centredLeft, false);
}
