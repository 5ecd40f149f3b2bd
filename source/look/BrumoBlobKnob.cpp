#include "look/BrumoBlobKnob.h"

BrumoBlobKnob::BrumoBlobKnob()
{
    setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    setRotaryParameters (BlobLayers::arcStartAngle, BlobLayers::arcEndAngle, true);
}

juce::Path BrumoBlobKnob::createFocusRingPath() const
{
    constexpr float cornerSize = 24.0f; // pixels
    return brumo::look::FocusRing::frameInside (getLocalBounds(), cornerSize);
}

const BlobLayers& BrumoBlobKnob::currentLayers()
{
    const BlobCompositor::Frame fields { phase, modulation, displayValue, 1.0f, getLocalBounds() };

    if (! madeLayers.has_value() || ! (fields == layersFrame))
    {
        madeLayers.emplace (getLocalBounds(), displayValue, modulation, phase);
        layersFrame = fields;
    }

    return *madeLayers;
}

void BrumoBlobKnob::setBackdrop (std::function<void (juce::Graphics&)> paintBackdrop)
{
    backdrop = std::move (paintBackdrop);
    setOpaque (backdrop != nullptr);
    compositor.reset();
    repaint();
}

juce::Rectangle<int> BrumoBlobKnob::physicalArea (float scale) const
{
    const auto inWindow = getTopLevelComponent()->getLocalArea (this, getLocalBounds()).toFloat() * scale;
    const auto inParent = getBounds().toFloat() * scale;
    const auto whole = inWindow.getSmallestIntegerContainer();

    if (whole.toFloat() != inWindow || inParent.getSmallestIntegerContainer().toFloat() != inParent)
        return {};

    return whole;
}

void BrumoBlobKnob::repaintChangedArea()
{
    const auto scale = compositor.getScale();
    const auto area = backdrop != nullptr && scale > 0.0f ? physicalArea (scale) : juce::Rectangle<int>();

    if (area.isEmpty() || compositor.needsWholeFrame (displayValue, scale, area))
    {
        repaint();
        return;
    }

    repaint ((compositor.changedArea (currentLayers()).toFloat() / scale).getSmallestIntegerContainer());
}

// Everything is worked out from phase, modulation and displayValue; nothing
// of the slider's own state is read.
void BrumoBlobKnob::paint (juce::Graphics& g)
{
    const auto& layers = currentLayers();

    if (backdrop != nullptr)
    {
        const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();

        if (const auto area = physicalArea (scale); ! area.isEmpty() && prepareBodyImage (scale))
        {
            compositor.compose ({ phase, modulation, displayValue, scale, area }, layers, backdrop, { bodyImage, knobInBodyImage.getPosition() });
            g.setOpacity (1.0f);
            g.drawImageTransformed (compositor.getImage(), juce::AffineTransform::scale (1.0f / scale));
            return;
        }

        // Opaque: what lies beneath is painted here too.
        const juce::Graphics::ScopedSaveState saved (g);
        backdrop (g);
    }

    drawFrame (g, layers);
}

void BrumoBlobKnob::drawFrame (juce::Graphics& g, const BlobLayers& layers)
{
    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();

    for (const auto& layer : layers)
    {
        switch (layer.paint)
        {
            case BlobLayer::Paint::colour:
                layer.draw (g);
                break;

            case BlobLayer::Paint::body:
                // A copy of the gradient shows through the outline, where the
                // knob stands on whole physical pixels: a fill with the image
                // (tiled, but never past its edge), not a clip to the
                // outline, since the framework's clips to paths cost more
                // than they save.
                if (prepareBodyImage (scale))
                    g.setFillType (juce::FillType (bodyImage, juce::AffineTransform::scale (1.0f / scale).translated (-(float) bodyImageOrigin.x, -(float) bodyImageOrigin.y)));
                else
                    g.setGradientFill (BlobLayers::bodyGradient (getLocalBounds()));

                g.fillPath (*layer.path, layer.transform);
                break;

            case BlobLayer::Paint::caption:
                BlobLayers::drawCaption (g, layers.getCaptionArea());
                break;
        }
    }
}

bool BrumoBlobKnob::prepareBodyImage (float scale)
{
    const auto origin = getTopLevelComponent()->getLocalPoint (this, juce::Point<int>());
    const auto physicalKnob = (getLocalBounds() + origin).toFloat() * scale;
    const auto knobArea = physicalKnob.getSmallestIntegerContainer();

    if (knobArea.toFloat() != physicalKnob)
        return false;

    if (bodyImage.isNull() || knobArea != knobInBodyImage || ! juce::exactlyEqual (scale, bodyImageScale))
    {
        // Made with the window's own transform (scale, then the knob's place
        // in it), so that every pixel is the one a gradient fill in the
        // window gives.
        bodyImage = juce::Image (juce::Image::RGB, knobArea.getRight(), knobArea.getBottom(), false, juce::NativeImageType());
        juce::Graphics bodyGraphics (bodyImage);
        bodyGraphics.addTransform (juce::AffineTransform::scale (scale));
        bodyGraphics.setOrigin (origin);
        bodyGraphics.setGradientFill (BlobLayers::bodyGradient (getLocalBounds()));
        bodyGraphics.fillRect (getLocalBounds());
        knobInBodyImage = knobArea;
        bodyImageScale = scale;
    }

    bodyImageOrigin = origin;
    return true;
}
