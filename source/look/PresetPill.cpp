/*
 * Draws the preset selector and turns clicks, keys and screen reader actions into three callbacks:
 * previous, next and show menu. The pill changes no preset itself; it shows presetName and
 * presetUnchanged as it finds them. Clicks and tooltips share one division of the width into
 * zones, and the same end-zone width limits the room for the name, so the text stays clear of the
 * arrows. Every route accepts an empty callback.
 */
#include "look/PresetPill.h"

namespace
{
constexpr int endZoneWidth = 18; // pixels at each end that step through the presets

// pixels: the dot, and the gap between the name and the dot
constexpr float dotSize = 9.0f;
constexpr float dotGap = 4.0f;
constexpr float dotRadius = dotSize / 2.0f;

const juce::String previousTip { "Previous preset" };
const juce::String nextTip { "Next preset" };
const juce::String menuTip { "Presets: load, save or delete. The dot is filled while nothing has changed since loading." };

// Measures the whole line, with spaces counted as part of the width.
float lineWidth (const juce::Font& font, const juce::String& text)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, text, 0.0f, 0.0f);
    return glyphs.getBoundingBox (0, -1, true).getWidth();
}

// A screen reader's view of the pill: the preset name as its value, the menu
// as its press and menu actions, and previous and next as the value's
// decrement and increment (the framework's actions have no "previous" or
// "next", and that is how a screen reader steps an adjustable element).
class PillAccessibilityHandler final : public juce::AccessibilityHandler
{
public:
    // The actions hold the pill by reference and look up onShowMenu when they run, so a callback
    // assigned after this handler was made is still the one called.
    explicit PillAccessibilityHandler (PresetPill& pillToWrap)
        : juce::AccessibilityHandler (pillToWrap,
                                      juce::AccessibilityRole::comboBox,
                                      juce::AccessibilityActions()
                                          .addAction (juce::AccessibilityActionType::press, [&pillToWrap] { call (pillToWrap.onShowMenu); })
                                          .addAction (juce::AccessibilityActionType::showMenu, [&pillToWrap] { call (pillToWrap.onShowMenu); }),
                                      juce::AccessibilityHandler::Interfaces { std::make_unique<Value> (pillToWrap) })
    {
    }

    juce::AccessibleState getCurrentState() const override { return juce::AccessibilityHandler::getCurrentState().withExpandable(); }
    juce::String getHelp() const override { return menuTip + " The arrows step to the previous and next preset."; }

    static void call (const std::function<void()>& callback)
    {
        if (callback != nullptr)
            callback();
    }

private:
    // Stepping is relative: the value always stands at 0 of -1 .. 1, and a
    // step up or down asks for the next or the previous preset.
    class Value final : public juce::AccessibilityValueInterface
    {
    public:
        explicit Value (PresetPill& p)
            : pill (p)
        {
        }

        bool isReadOnly() const override { return false; }
        double getCurrentValue() const override { return 0.0; }
        juce::String getCurrentValueAsString() const override { return pill.presetName; }
        // A name given as text is ignored; presets are reached by stepping or through the menu.
        void setValueAsString (const juce::String&) override {}
        AccessibleValueRange getRange() const override { return { { -1.0, 1.0 }, 1.0 }; }

        // Only the sign counts. An increment from the constant 0 arrives as 1 and calls onNext, a
        // decrement arrives as -1 and calls onPrevious, and 0 does nothing.
        void setValue (double newValue) override
        {
            if (newValue > 0.0)
                call (pill.onNext);
            else if (newValue < 0.0)
                call (pill.onPrevious);
        }

    private:
        PresetPill& pill;
    };
};
} // namespace

PresetPill::PresetPill()
{
    setWantsKeyboardFocus (true);
}

// Works out how to fit the name between the end zones, beside the dot. A pill 120 wide leaves 120
// - 36 - 4 - 9 = 71 pixels, so a name 100 wide asks for a scale of 0.71. The scale stops at
// minimumTextScale, and a name still too wide at that limit gets an ellipsis.
PresetPill::NameFit PresetPill::fitName (float pillWidth, float naturalTextWidth) noexcept
{
    NameFit fit;
    fit.availableWidth = juce::jmax (0.0f, pillWidth - 2.0f * (float) endZoneWidth - dotGap - dotSize);

    // An empty name always returns here, so the division below never sees a zero width.
    if (naturalTextWidth <= fit.availableWidth)
        return fit;

    fit.scale = juce::jmax (minimumTextScale, fit.availableWidth / naturalTextWidth);
    fit.ellipsis = naturalTextWidth * fit.scale > fit.availableWidth;
    return fit;
}

// The zones depend on the whole-pixel x only.
const std::function<void()>& PresetPill::callbackAt (int x) const noexcept
{
    // In a pill 100 wide, x up to 17 is previous, 18 to 82 is the menu and 83 onwards is next. The
    // left zone is tested first and wins where a very narrow pill makes the zones overlap.
    return x < endZoneWidth                ? onPrevious
           : x > getWidth() - endZoneWidth ? onNext
                                           : onShowMenu;
}

juce::String PresetPill::getTooltipAt (int x) const
{
    const auto& callback = callbackAt (x);
    // Compares addresses, not contents, which works because callbackAt returns a reference to the
    // member itself. It also gives the right tip while the callbacks are empty.
    return &callback == &onPrevious ? previousTip : &callback == &onNext ? nextTip
                                                                         : menuTip;
}

juce::String PresetPill::getTooltip()
{
    // The pill is one component with three tips, so the tip is chosen from where the mouse is at
    // the time of asking.
    return getTooltipAt (getMouseXYRelative().x);
}

void PresetPill::mouseEnter (const juce::MouseEvent&)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

// Any button.
void PresetPill::mouseDown (const juce::MouseEvent& e)
{
    focusRing.clicked (*this);

    if (const auto& callback = callbackAt (e.getPosition().x); callback != nullptr)
        callback();
}

bool PresetPill::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();

    if (mods.isCtrlDown() || mods.isAltDown() || mods.isCommandDown())
        return false;

    const auto code = key.getKeyCode();
    // Points at the member so that two cases stay apart: a null pointer means the key is not the
    // pill's and is passed on, while an empty callback still uses up the key.
    const auto* callback = code == juce::KeyPress::leftKey                                         ? &onPrevious
                           : code == juce::KeyPress::rightKey                                      ? &onNext
                           : code == juce::KeyPress::returnKey || code == juce::KeyPress::spaceKey ? &onShowMenu
                                                                                                   : nullptr;

    if (callback == nullptr)
        return false;

    focusRing.keyUsed (*this);

    if (*callback != nullptr)
        (*callback)();

    return true;
}

void PresetPill::focusGained (FocusChangeType cause)
{
    focusRing.focusGained (*this, cause);
}

void PresetPill::focusLost (FocusChangeType)
{
    focusRing.focusLost (*this);
}

void PresetPill::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const auto cy = h / 2.0f;
    const juce::Colour textColour (0xFF8A1C50);

    g.setColour (juce::Colour (0xFFFFE4F2));
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, h / 2.0f);

    g.setColour (juce::Colour (0xFFFF9EC8));
    // Half a pixel of inset keeps the one-pixel outline inside the bounds; the limits stop a tiny
    // pill from giving a negative size.
    g.drawRoundedRectangle (0.5f, 0.5f, juce::jmax (w - 1.0f, 0.0f), juce::jmax (h - 1.0f, 0.0f), h / 2.0f, 1.0f);

    // direction +1 points left, -1 right
    const auto drawArrow = [&g, cy, textColour] (float ax, float direction) {
        // The tip lies at ax - 1.6 * direction: for the left arrow at 9 the ends are at x 10.6 and
        // the tip at 7.4.
        juce::Path chevron;
        chevron.startNewSubPath (ax + 1.6f * direction, cy - 4.0f);
        chevron.lineTo (ax - 1.6f * direction, cy);
        chevron.lineTo (ax + 1.6f * direction, cy + 4.0f);
        g.setColour (textColour);
        g.strokePath (chevron, juce::PathStrokeType (1.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    };

    // 9 pixels in from each edge is the middle of the 18-pixel end zone.
    drawArrow (9.0f, 1.0f);
    drawArrow (w - 9.0f, -1.0f);

    // A long name is drawn narrower, never in another case, so that the
    // arrows and the dot stay in sight; only a very long one is cut.
    juce::Font font { juce::FontOptions (9.5f, juce::Font::bold) };
    auto textWidth = lineWidth (font, presetName);
    const auto fit = fitName (w, textWidth);

    if (fit.scale < 1.0f)
    {
        font = font.withHorizontalScale (fit.scale);
        // The narrowed font is measured again, since the layout below needs the drawn width. A
        // name to be cut takes the whole available width instead.
        textWidth = fit.ellipsis ? fit.availableWidth : lineWidth (font, presetName);
    }

    g.setFont (font);
    // Name, gap and dot are centred as one group. With w 120 and a name 47 wide the group is 60
    // wide, so the text starts at 30 and the dot's centre falls at 85.5.
    const auto textX = w / 2.0f - (textWidth + dotGap + dotSize) / 2.0f;
    g.setColour (textColour);
    g.drawText (presetName, juce::Rectangle<float> (textX, 0.0f, textWidth, h), juce::Justification::centredLeft, fit.ellipsis);

    // A lumpy three-lobed circle, in the mathematical parametrisation (x by
    // cos, y by sin, y pointing down).
    constexpr int dotPoints = 48;
    const auto dx = textX + textWidth + dotGap + dotRadius;

    juce::Path dot;
    // Each point takes three floats in a path, a marker and two coordinates, and closing takes one
    // more.
    dot.preallocateSpace (3 * dotPoints + 1);

    for (int i = 0; i < dotPoints; ++i)
    {
        const auto a = (float) i * 6.2831855f / (float) dotPoints;
        // The sine runs through three periods in one turn, giving three lobes, with the radius
        // swinging between 3.51 and 5.49 around 4.5.
        const auto r = dotRadius + 0.99f * std::sin (3.0f * a + 0.6f);
        const auto px = dx + r * std::cos (a);
        const auto py = cy + r * std::sin (a);

        if (i == 0)
            dot.startNewSubPath (px, py);
        else
            dot.lineTo (px, py);
    }

    dot.closeSubPath();

    g.setColour (juce::Colour (0xFFFF2D78));

    if (presetUnchanged)
    {
        g.fillPath (dot);
        g.setColour (juce::Colours::white.withAlpha (0.85f));
        // A small highlight up and to the left of the centre, on the filled dot only.
        g.fillEllipse (dx - 0.55f * dotRadius, cy - 0.6f * dotRadius, 0.5f * dotRadius, 0.35f * dotRadius);
    }
    else
    {
        g.strokePath (dot, juce::PathStrokeType (1.2f));
    }

    // Painted last so that the ring lies over the pill's own outline; half the height as corner
    // size follows its round ends.
    focusRing.paint (g, brumo::look::FocusRing::frameInside (getLocalBounds(), h / 2.0f));
}

std::unique_ptr<juce::AccessibilityHandler> PresetPill::createAccessibilityHandler()
{
    return std::make_unique<PillAccessibilityHandler> (*this);
}
