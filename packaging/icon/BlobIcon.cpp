// Draws the app's icon, the blob knob's outline at rest, as PNG files at the
// usual hicolor sizes: BlobIcon OUTPUT_DIR writes
// OUTPUT_DIR/NxN/apps/brumo.png for each size.
#include "look/BlobOutline.h"

#include <juce_graphics/juce_graphics.h>

#include <iostream>

namespace
{
// The outline keeps a few pixels for the knob's rim and shadow whatever its
// size, so small icons are drawn large and scaled down.
constexpr int drawnSize = 256;

juce::Image drawIcon (int size)
{
    if (size < drawnSize)
        return drawIcon (drawnSize).rescaled (size, size, juce::Graphics::highResamplingQuality);

    const auto side = (float) size;
    juce::Image image (juce::Image::ARGB, size, size, true);
    juce::Graphics g (image);

    // The knob's still outline, value in the middle and no modulation.
    const auto blob = BlobOutline::make (side, side, 0.5f, 0.0f, 0.0f);
    const auto outline = blob.createPath();
    const auto r = blob.radius * blob.scale;
    const auto c = blob.centre;

    juce::ColourGradient body (juce::Colour (0xFFFF8FC2), c.x - 0.4f * r, c.y - 0.7f * r, juce::Colour (0xFFE83A86), c.x + 0.3f * r, c.y + 0.9f * r, true);
    body.addColour (0.55, juce::Colour (0xFFFF5FA2));
    g.setGradientFill (body);
    g.fillPath (outline);

    g.setColour (juce::Colour (0xFFC21F66).withAlpha (0.8f));
    g.strokePath (outline, juce::PathStrokeType (juce::jmax (1.0f, side / 64.0f)));
    return image;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: BlobIcon OUTPUT_DIR\n";
        return 2;
    }

    const juce::File out (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));

    for (const auto size : { 16, 22, 24, 32, 48, 64, 128, 256 })
    {
        const auto file = out.getChildFile (juce::String (size) + "x" + juce::String (size)).getChildFile ("apps").getChildFile ("brumo.png");
        file.getParentDirectory().createDirectory();
        file.deleteFile();
        juce::FileOutputStream stream (file);

        if (! stream.openedOk() || ! juce::PNGImageFormat().writeImageToStream (drawIcon (size), stream))
        {
            std::cerr << "BlobIcon: could not write " << file.getFullPathName() << "\n";
            return 1;
        }
    }

    return 0;
}
