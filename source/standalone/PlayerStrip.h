#pragma once

#include "BackgroundRender.h"
#include "FilePlayer.h"
#include "PositionBar.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

// The strip above the editor in the Standalone's window: a file to play in
// place of the device's input (opened or dropped), its transport and
// position, the tempo for synced rates, and a render of the file as the
// command line would write it. Message thread only.
class PlayerStrip final : public juce::Component, public juce::FileDragAndDropTarget, private juce::Timer
{
public:
    // settings may be null; it keeps the last folder and the tempo.
    PlayerStrip (FilePlayer& player, BrumoAudioProcessor& processor, juce::PropertySet* settings);
    ~PlayerStrip() override;

    static constexpr int preferredHeight = 64; // px

    // Whether the device's input is muted, for the hint shown without a file.
    std::function<bool()> isDeviceInputMuted;

    // Loads a file as the Open button's chooser or a drop does; false (and a
    // message in the status line) when it cannot.
    bool openFile (const juce::File& file);

    // Renders the loaded file into output as the Render button's chooser
    // does; false (with the reason shown) when it cannot start.
    bool startRender (const juce::File& output);
    void cancelRender();
    bool isRendering() const noexcept { return render != nullptr; }
    double getRenderProgress() const noexcept { return renderProgress; }

    juce::String getStatusText() const { return status.getText(); }
    juce::String getTimeText() const { return timeLabel.getText(); }
    juce::File getLastFolder() const;

    PositionBar& getPositionBar() noexcept { return positionBar; }
    juce::Button& getPlayButton() noexcept { return playButton; }
    juce::Button& getLoopButton() noexcept { return loopButton; }
    juce::Button& getTailButton() noexcept { return tailButton; }
    juce::Slider& getTempoField() noexcept { return tempoField; }

    // Brings the display up to date with the player, as the timer does.
    void update();

    //==============================================================================
    void paint (juce::Graphics&) override;
    void resized() override;

    bool isInterestedInFileDrag (const juce::StringArray&) override { return true; }
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    static juce::String formatTime (juce::int64 samples, double sampleRate);

private:
    void timerCallback() override { update(); }
    void showStatus (const juce::String& text, bool isProblem);
    void showIdleStatus();
    void chooseFileToOpen();
    void chooseRenderOutput();
    void finishRender();
    void rememberFolder (const juce::File& folder);

    FilePlayer& player;
    BrumoAudioProcessor& processor;
    juce::PropertySet* const settings;

    juce::LookAndFeel_V4 look;
    juce::TextButton openButton { "Open..." }, playButton { "Play" }, renderButton { "Render..." }, cancelButton { "Cancel" };
    juce::ToggleButton loopButton { "Loop" }, tailButton { "Tail" };
    PositionBar positionBar;
    juce::Label timeLabel, tempoLabel { {}, "BPM" }, status;
    juce::Slider tempoField { juce::Slider::IncDecButtons, juce::Slider::TextBoxLeft };
    double renderProgress = 0.0;
    juce::ProgressBar progressBar { renderProgress };

    std::unique_ptr<juce::FileChooser> chooser;
    std::unique_ptr<BackgroundRender> render;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PlayerStrip)
};
