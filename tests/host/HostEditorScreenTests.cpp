// The built bundle's editor in a host's window, met with the display's real
// pointer: the read-out where the pointer rests, and a menu that must go when
// the host closes the editor. Run alone, since the pointer and the screen are
// shared by every test.

#include "HostedPlugin.h"
#include "ScreenInput.h"
#include "TolerantXErrors.h"

#include <gtest/gtest.h>

using namespace brumo::host;

namespace
{
class HostScreen : public ::testing::Test
{
protected:
    void SetUp() override
    {
        juce::String error;
        plugin = loadPlugin (48000.0, 256, error);
        ASSERT_NE (plugin, nullptr) << error;
        brumo::test::installTolerantXErrorHandler();
        ASSERT_TRUE (screen.isAvailable()) << "Xlib and XTEST";

        screen.moveTo (1200, 1000); // away from the window
        editor.reset (plugin->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);

        // The host's own window, with the plug-in's embedded in it.
        window.setBounds (40, 40, editor->getWidth(), editor->getHeight());
        window.addAndMakeVisible (*editor);
        window.addToDesktop (0);
        window.setVisible (true);
        pumpMessages (600);
    }

    void TearDown() override
    {
        closeEditor();
        window.removeFromDesktop();
        plugin.reset();
        pumpMessages (50);
    }

    void closeEditor()
    {
        if (editor != nullptr)
        {
            window.removeChildComponent (editor.get());
            editor.reset();
        }
    }

    juce::Point<int> onScreen (juce::Point<int> inEditor) const { return window.getScreenPosition() + inEditor; }

    juce::Image shot (const juce::String& pngName)
    {
        const auto area = window.getScreenBounds();
        const auto pixels = screen.capture (area.getX(), area.getY(), area.getWidth(), area.getHeight());
        juce::Image image (juce::Image::RGB, area.getWidth(), area.getHeight(), true);

        if (pixels.size() == (size_t) (area.getWidth() * area.getHeight()))
            for (int y = 0; y < area.getHeight(); ++y)
                for (int x = 0; x < area.getWidth(); ++x)
                    image.setPixelAt (x, y, juce::Colour (pixels[(size_t) (y * area.getWidth() + x)]));

        const auto file = outputFolder().getChildFile (pngName);
        file.deleteFile();

        if (auto out = file.createOutputStream())
            juce::PNGImageFormat().writeImageToStream (image, *out);

        return image;
    }

    // Pixels of the read-out's pale fill (0xFFFFF0F8) in an area of the
    // editor: the background there is darker peach-pink.
    static int readoutFillIn (const juce::Image& image, juce::Rectangle<int> area)
    {
        int count = 0;

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (const auto c = image.getPixelAt (x, y); c.getRed() >= 250 && c.getGreen() >= 232 && c.getBlue() >= 240)
                    ++count;

        return count;
    }

    std::unique_ptr<juce::AudioPluginInstance> plugin;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    juce::Component window;
    ScreenInput screen;
};
} // namespace

TEST_F (HostScreen, ARestingPointerShowsTheReadoutAndItGoesWhenThePointerLeaves)
{
    // Over the blob knob (30, 66, 280 x 280): its read-out stands above it,
    // aligned with its left side, since centred it would meet the pill.
    const juce::Rectangle<int> readoutArea { 32, 46, 60, 14 };
    const auto before = shot ("host-editor.png");
    EXPECT_LT (readoutFillIn (before, readoutArea), 10);

    screen.moveTo (onScreen ({ 170, 150 }).x, onScreen ({ 170, 150 }).y);
    pumpMessages (300);
    const auto over = shot ("host-editor-readout.png");
    EXPECT_GT (readoutFillIn (over, readoutArea), 150) << "the read-out is up";

    screen.moveTo (1200, 1000);
    pumpMessages (1500);
    EXPECT_LT (readoutFillIn (shot ("host-editor-readout-gone.png"), readoutArea), 10) << "and gone a little after";
}

TEST_F (HostScreen, ClosingTheEditorClosesTheMenuItOpened)
{
    const auto windowsBefore = screen.countViewableWindows();
    ASSERT_GT (windowsBefore, 0);

    // A right-click on the blob knob opens its INIT menu: a window of its own.
    screen.moveTo (onScreen ({ 170, 150 }).x, onScreen ({ 170, 150 }).y);
    pumpMessages (100);
    screen.click (3);

    const auto waitFor = [this] (int expected) {
        for (int waited = 0; waited < 3000; waited += 20)
        {
            if (screen.countViewableWindows() == expected)
                return true;

            pumpMessages (20);
        }

        return false;
    };

    ASSERT_TRUE (waitFor (windowsBefore + 1)) << "the menu opened";

    // The host closes the editor, the pointer still over where it was.
    closeEditor();
    EXPECT_TRUE (waitFor (windowsBefore)) << "the menu went with the editor";
}

TEST_F (HostScreen, TheKnobKeepsMovingOnTheScreen)
{
    // The blob knob (30, 66, 280 x 280) ripples on every tick of the
    // editor's timer, audio or not: each photograph of it differs from the
    // last, and each shows the blob's pink body.
    const juce::Rectangle<int> knobArea { 30, 66, 280, 280 };
    juce::Image last;

    for (int shotIndex = 0; shotIndex < 4; ++shotIndex)
    {
        pumpMessages (150);
        const auto image = shot ("host-editor-knob-" + juce::String (shotIndex) + ".png").getClippedImage (knobArea);
        int pink = 0, changed = 0;

        for (int y = 0; y < image.getHeight(); ++y)
        {
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const auto c = image.getPixelAt (x, y);

                if (c.getRed() > 220 && c.getGreen() < 150 && c.getBlue() > 110)
                    ++pink;

                if (last.isValid() && c != last.getPixelAt (x, y))
                    ++changed;
            }
        }

        EXPECT_GT (pink, 10000) << "shot " << shotIndex;

        if (last.isValid())
            EXPECT_GT (changed, 200) << "shot " << shotIndex << " against the one before";

        last = image.createCopy();
    }
}
