#include "editor/BrumoAudioProcessorEditor.h"
#include "editor/ControlRules.h"

namespace
{
constexpr int editorWidth = 500;  // pixels, fixed
constexpr int editorHeight = 420; // pixels, fixed

constexpr int timerRateHz = 30;
constexpr float tickSeconds = 1.0f / (float) timerRateHz;

// The ripple runs faster with the LFO, within these bounds.
constexpr float minDisplayRateHz = 0.05f;
constexpr float maxDisplayRateHz = 20.0f;
constexpr float phaseWrap = 1000.0f; // radians; keeps the phase's float precision

// The knob's drawn value chases its real one like a damped spring.
constexpr float springStiffness = 0.3f;
constexpr float springDamping = 0.62f;

constexpr int numSprinkles = 90;
constexpr juce::uint32 sprinkleSeed = 777;

const char* idOf (ParameterTable::Index index) noexcept { return ParameterTable::entry (index).id; }

const juce::Colour sprinklePalette[] = {
    juce::Colour (0xFFFF2D78), // pink
    juce::Colour (0xFF9A6BFF), // violet
    juce::Colour (0xFF3DDBB4), // mint
    juce::Colour (0xFFFFC63A), // yellow
    juce::Colour (0xFF42C8FF), // blue
    juce::Colour (0xFFFFFFFF), // white
};
} // namespace

BrumoAudioProcessorEditor::BrumoAudioProcessorEditor (BrumoAudioProcessor& p)
    : AudioProcessorEditor (p)
    , audioProcessor (p)
{
    setLookAndFeel (&lookAndFeel);

    addAndMakeVisible (wobbleKnob);

    // The knob composes its frames with the background in them; nothing of
    // the editor is painted beneath it.
    wobbleKnob.setBackdrop ([this] (juce::Graphics& g) {
        g.setOrigin (-wobbleKnob.getPosition());
        paint (g);
    });
    sliderAttachments.push_back (std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (audioProcessor.apvts, idOf (ParameterTable::wobble), wobbleKnob));

    // The rate's choices: the attachment maps choice index i to item
    // identifier i + 1.
    const auto& rate = ParameterTable::entry (ParameterTable::rate);
    rateBox.addItemList (juce::StringArray (rate.choices, rate.numChoices), 1);
    addAndMakeVisible (rateBox);
    rateAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ComboBoxAttachment> (audioProcessor.apvts, rate.id, rateBox);

    rateLabel.setText (rate.caption, juce::dontSendNotification);
    rateLabel.setJustificationType (juce::Justification::centred);
    rateLabel.setFont (juce::FontOptions (12.0f, juce::Font::bold));
    addAndMakeVisible (rateLabel);

    attachSmallKnob (freeRateKnob, freeRateLabel, ParameterTable::freeRate);
    attachSmallKnob (bounceKnob, bounceLabel, ParameterTable::bounce);
    attachSmallKnob (squishKnob, squishLabel, ParameterTable::squish);
    attachSmallKnob (mixKnob, mixLabel, ParameterTable::mix);
    attachSmallKnob (gainKnob, gainLabel, ParameterTable::gain);

    presetBar.onPresetChanged = [this] { updateDoubleClickValues(); };
    addAndMakeVisible (presetBar);

    updateDoubleClickValues();
    connectInitMenus();
    describeControls();

    makeSprinkles();

    // The background covers the whole window: whatever lies behind it (a
    // host wrapper's own fill) need not be painted.
    setOpaque (true);

    startTimerHz (timerRateHz);
    setSize (editorWidth, editorHeight);
}

BrumoAudioProcessorEditor::~BrumoAudioProcessorEditor()
{
    setLookAndFeel (nullptr);
}

void BrumoAudioProcessorEditor::attachSmallKnob (InitSlider& knob, juce::Label& caption, ParameterTable::Index parameter)
{
    const auto& entry = ParameterTable::entry (parameter);

    knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    knob.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    addAndMakeVisible (knob);
    sliderAttachments.push_back (std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (audioProcessor.apvts, entry.id, knob));

    caption.setText (entry.caption, juce::dontSendNotification);
    caption.setJustificationType (juce::Justification::centred);
    caption.setFont (juce::FontOptions (11.0f, juce::Font::bold));
    addAndMakeVisible (caption);
}

std::array<std::pair<KnobSlider*, const char*>, 6> BrumoAudioProcessorEditor::knobsWithParameters() noexcept
{
    return { { { &wobbleKnob, idOf (ParameterTable::wobble) },
               { &freeRateKnob, idOf (ParameterTable::freeRate) },
               { &bounceKnob, idOf (ParameterTable::bounce) },
               { &squishKnob, idOf (ParameterTable::squish) },
               { &mixKnob, idOf (ParameterTable::mix) },
               { &gainKnob, idOf (ParameterTable::gain) } } };
}

void BrumoAudioProcessorEditor::describeControls()
{
    setTitle ("Brumo");
    setWantsKeyboardFocus (true);
    setFocusContainerType (FocusContainerType::keyboardFocusContainer);

    // The captions are the controls' titles; a screen reader need not meet
    // them twice.
    for (auto* caption : { &rateLabel, &freeRateLabel, &bounceLabel, &squishLabel, &mixLabel, &gainLabel })
        caption->setAccessible (false);

    int focusOrder = 1;
    presetBar.setExplicitFocusOrder (focusOrder++);
    readouts.keepClearOf (presetBar);

    const auto knobs = knobsWithParameters();

    for (const auto& control : ControlRules::controls())
    {
        const auto knob = std::find_if (knobs.begin(), knobs.end(), [&control] (const auto& k) { return juce::String (k.second) == control.paramID; });
        juce::Component* component = &rateBox;

        if (knob == knobs.end())
        {
            rateBox.setTooltip (ControlRules::tooltip (control));
            readouts.watch (rateBox, control.paramID);
        }
        else
        {
            component = knob->first;
            knob->first->setTooltip (ControlRules::tooltip (control));
            knob->first->setTextValueSuffix (control.unit); // what a screen reader hears after the host's text
            knob->first->steps = control.steps;
            readouts.watch (*knob->first, control.paramID);
        }

        component->setTitle (control.caption);
        component->setExplicitFocusOrder (focusOrder++);
    }
}

void BrumoAudioProcessorEditor::makeSprinkles()
{
    // A fixed seed, so every editor ever opened shows the same pattern; the
    // spread uses the fixed size, not the component's.
    juce::Random random (sprinkleSeed);
    sprinkles.reserve (numSprinkles);

    for (int i = 0; i < numSprinkles; ++i)
    {
        // Each field draws in this order; the pattern depends on it.
        Sprinkle s;
        s.x = random.nextFloat() * (float) editorWidth;
        s.y = random.nextFloat() * (float) editorHeight;
        s.angle = random.nextFloat() * juce::MathConstants<float>::pi;
        s.length = random.nextFloat() * 6.0f + 5.0f;
        const auto paletteIndex = random.nextInt ((int) std::size (sprinklePalette));
        const auto alpha = random.nextFloat() * 0.35f + 0.3f;
        s.colour = sprinklePalette[paletteIndex].withAlpha (alpha);
        sprinkles.push_back (s);
    }
}

//==============================================================================
void BrumoAudioProcessorEditor::paint (juce::Graphics& g)
{
    // The background never changes: draw it once per size and display scale,
    // and copy it from then on, here and into the blob knob's frames.
    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto width = juce::roundToInt ((float) getWidth() * scale);
    const auto height = juce::roundToInt ((float) getHeight() * scale);

    if (width <= 0 || height <= 0)
        return;

    if (backgroundCache.getWidth() != width || backgroundCache.getHeight() != height)
    {
        // The native type, so that a GPU renderer keeps the copy on the GPU
        // rather than uploading a software image on every paint.
        backgroundCache = juce::Image (juce::Image::RGB, width, height, true, juce::NativeImageType());
        juce::Graphics cacheGraphics (backgroundCache);
        cacheGraphics.addTransform (juce::AffineTransform::scale (scale));
        paintBackground (cacheGraphics);
    }

    // Only the part the clip needs: the framework's image drawing works row
    // by row over the whole image it is given, however little of it shows.
    const auto needed = g.getClipBounds().getIntersection (getLocalBounds());

    if (needed.isEmpty())
        return;

    const auto source = (needed.toFloat() * scale).getSmallestIntegerContainer().getIntersection (backgroundCache.getBounds());
    g.setOpacity (1.0f);
    g.drawImage (backgroundCache.getClippedImage (source), source.toFloat() / scale);
}

void BrumoAudioProcessorEditor::paintBackground (juce::Graphics& g) const
{
    const auto bounds = getLocalBounds().toFloat();
    const auto right = bounds.getRight();
    const auto bottom = bounds.getBottom();

    juce::ColourGradient background (juce::Colour (0xFFFFC9E3), 0.0f, 0.0f, juce::Colour (0xFFBDF5E2), 0.0f, bottom, false);
    background.addColour (0.5, juce::Colour (0xFFDCC9FF));
    g.setGradientFill (background);
    g.fillAll();

    g.setColour (juce::Colours::white.withAlpha (0.12f));
    g.fillEllipse (-60.0f, -60.0f, 220.0f, 220.0f);
    g.fillEllipse (right - 150.0f, bottom - 130.0f, 220.0f, 220.0f);
    g.fillEllipse (right - 90.0f, -50.0f, 160.0f, 160.0f);

    for (const auto& s : sprinkles)
    {
        const auto half = s.length * 0.5f;
        const auto dx = std::cos (s.angle) * half;
        const auto dy = std::sin (s.angle) * half;
        g.setColour (s.colour);
        g.drawLine (s.x - dx, s.y - dy, s.x + dx, s.y + dy, 3.0f);
    }

    g.setColour (juce::Colour (0xFF8A1C50));
    g.setFont (juce::FontOptions (22.0f, juce::Font::bold));
    g.drawText ("BRUMO", juce::Rectangle<int> (0, 8, getWidth(), 26), juce::Justification::centred, true);

    g.setColour (juce::Colour (0xFF9C4A78));
    g.setFont (juce::FontOptions (8.0f, juce::Font::bold));
    g.drawText ("WOBBLE MACHINE - KESTRAND", juce::Rectangle<int> (0, 53, getWidth(), 9), juce::Justification::centred, true);
}

void BrumoAudioProcessorEditor::resized()
{
    constexpr int pillWidth = 126;
    presetBar.setBounds ((getWidth() - pillWidth) / 2, 34, pillWidth, 17);

    wobbleKnob.setBounds (30, 66, 280, 280);

    rateLabel.setBounds (340, 76, 130, 14);
    rateBox.setBounds (345, 92, 120, 26);

    freeRateKnob.setBounds (360, 128, 90, 90);
    freeRateLabel.setBounds (345, 216, 120, 14);
    bounceKnob.setBounds (360, 240, 90, 90);
    bounceLabel.setBounds (345, 328, 120, 14);

    // The three small knobs under the blob knob, 90 pixels apart.
    InitSlider* const bottomKnobs[] = { &squishKnob, &mixKnob, &gainKnob };
    juce::Label* const bottomLabels[] = { &squishLabel, &mixLabel, &gainLabel };
    constexpr int bottomSpacing = 90;

    for (int i = 0; i < 3; ++i)
    {
        bottomKnobs[i]->setBounds (55 + bottomSpacing * i, 352, 56, 56);
        bottomLabels[i]->setBounds (40 + bottomSpacing * i, 404, 86, 14);
    }
}

//==============================================================================
void BrumoAudioProcessorEditor::timerCallback()
{
    const auto rateHz = juce::jlimit (minDisplayRateHz, maxDisplayRateHz, audioProcessor.displayRateHz.load (std::memory_order_relaxed));
    animationPhase += (rateHz * 0.5f + 0.8f) * tickSeconds * juce::MathConstants<float>::twoPi * 0.35f;

    if (animationPhase > phaseWrap)
        animationPhase -= phaseWrap;

    wobbleKnob.phase = animationPhase;
    wobbleKnob.modulation = juce::jlimit (-1.0f, 1.0f, audioProcessor.displayLfoValue.load (std::memory_order_relaxed));

    const auto target = (float) wobbleKnob.valueToProportionOfLength (wobbleKnob.getValue());
    springVelocity = (target - springPosition) * springStiffness + springVelocity * springDamping;
    springPosition += springVelocity;
    wobbleKnob.displayValue = juce::jlimit (0.0f, 1.0f, springPosition);

    // Only what the blob inked: the rest is repainted when the framework asks.
    // Painted now, on the timer's tick, rather than on the window's next
    // refresh callback: the frames keep the timer's pace either way, and the
    // window need not wake again for them.
    wobbleKnob.repaintChangedArea();

    if (auto* peer = getPeer())
        peer->performAnyPendingRepaintsNow();

    presetBar.updatePresetDisplay();
    readouts.tick();
}

bool BrumoAudioProcessorEditor::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();

    if (key.getKeyCode() != juce::KeyPress::tabKey || mods.isCtrlDown() || mods.isAltDown() || mods.isCommandDown())
        return false;

    // From a control, the framework moves on by itself.
    if (isParentOf (getCurrentlyFocusedComponent()))
        return false;

    // Moving on from the far end wraps round to the near one, by the
    // framework's own Tab handling, so the control shows its focus ring.
    const auto controls = createKeyboardFocusTraverser()->getAllComponents (this);

    if (controls.empty())
        return false;

    const auto forwards = ! mods.isShiftDown();
    (forwards ? controls.back() : controls.front())->moveKeyboardFocusToSibling (forwards);
    return true;
}

//==============================================================================
void BrumoAudioProcessorEditor::connectInitMenus()
{
    const auto connect = [this] (auto& control, const juce::String& paramID) {
        control.onPopupMenuClick = [this, &control, paramID] { initMenus.showInitMenu (control, paramID); };
    };

    for (const auto& [knob, paramID] : knobsWithParameters())
        connect (*knob, paramID);

    connect (rateBox, idOf (ParameterTable::rate));
}

void BrumoAudioProcessorEditor::updateDoubleClickValues()
{
    for (const auto& [knob, paramID] : knobsWithParameters())
        knob->setDoubleClickReturnValue (true, audioProcessor.getPresetValue (paramID), juce::ModifierKeys::altModifier);
}
