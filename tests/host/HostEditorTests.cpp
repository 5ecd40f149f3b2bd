// Opens the built bundle's editor in a real window, as a DAW does, while audio
// runs on another thread.

#include "HostWindow.h"
#include "HostedPlugin.h"
#include "TolerantXErrors.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>

using namespace brumo::host;

TEST (HostEditor, EditorOpensInAWindowWhileAudioRunsAndClosesCleanly)
{
    juce::String error;
    auto plugin = loadPlugin (48000.0, 256, error);
    ASSERT_NE (plugin, nullptr) << error;
    brumo::test::installTolerantXErrorHandler();

    ASSERT_TRUE (plugin->hasEditor());
    plugin->prepareToPlay (48000.0, 256);

    // The audio thread: blocks of a quiet sine, as a DAW would feed them.
    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 };
    const auto feedAudio = [&] {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        double phase = 0.0;

        while (running.load())
        {
            for (int i = 0; i < buffer.getNumSamples(); ++i)
            {
                const auto s = (float) (0.25 * std::sin (phase));
                phase += juce::MathConstants<double>::twoPi * 220.0 / 48000.0;
                buffer.setSample (0, i, s);
                buffer.setSample (1, i, s);
            }

            plugin->processBlock (buffer, midi);
            blocks.fetch_add (1);
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        }
    };
    std::thread audio (feedAudio);

    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);

        {
            HostWindow window (*editor);

            // A second of the editor's 30 Hz timer with audio running.
            pumpMessages (1000);

            EXPECT_EQ (editor->getWidth(), 500);
            EXPECT_EQ (editor->getHeight(), 420);
            EXPECT_FALSE (editor->isResizable());
            EXPECT_TRUE (editor->isShowing());

            // The editor's pixels live in the plug-in's own embedded X
            // window, so the screen is captured from the X server.
            const auto shot = outputFolder().getChildFile ("host-editor.png");
            shot.deleteFile();
            const auto area = editor->getScreenBounds();
            const auto command = "xwd -root -silent | convert xwd:- -crop " + juce::String (area.getWidth()) + "x" + juce::String (area.getHeight())
                                 + "+" + juce::String (area.getX()) + "+" + juce::String (area.getY()) + " +repage png:'" + shot.getFullPathName() + "'";
            EXPECT_EQ (std::system (command.toRawUTF8()), 0) << command;

            const auto image = juce::ImageFileFormat::loadFrom (shot);
            ASSERT_TRUE (image.isValid());
            EXPECT_EQ (image.getWidth(), 500);
            EXPECT_EQ (image.getHeight(), 420);

            // The top left corner shows the background's peach-pink (0xFFFFC9E3
            // under a 12 % white disc), not a blank window.
            const auto corner = image.getPixelAt (2, 2);
            EXPECT_GT (corner.getRed(), 240);
            EXPECT_GT (corner.getBlue(), 200);
            EXPECT_LT (corner.getGreen(), corner.getRed());
        }

        editor.reset();
    }

    pumpMessages (50);
    running = false;
    audio.join();
    plugin->releaseResources();

    EXPECT_GT (blocks.load(), 50) << "audio ran throughout";
}

// A host that closes the editor right after opening it, over and over, as a
// user clicking through plug-in windows does: the embedded window's late
// notifications (a resize posted to the message loop) must find nothing
// destroyed, in either format.
TEST (HostEditor, EditorsOpenedAndClosedInQuickSuccession)
{
    brumo::test::installTolerantXErrorHandler();

    for (const auto format : { Format::vst3, Format::lv2 })
    {
        SCOPED_TRACE (format == Format::vst3 ? "VST3" : "LV2");
        juce::String error;
        auto plugin = loadPlugin (48000.0, 256, error, format);
        ASSERT_NE (plugin, nullptr) << error;

        for (int round = 0; round < 60; ++round)
        {
            std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
            ASSERT_NE (editor, nullptr);
            auto window = std::make_unique<HostWindow> (*editor);
            pumpMessages (1 + round % 8);
            window.reset();
            editor.reset();
            pumpMessages (round % 3);
        }

        pumpMessages (100);
        EXPECT_EQ (plugin->getActiveEditor(), nullptr);
    }
}
