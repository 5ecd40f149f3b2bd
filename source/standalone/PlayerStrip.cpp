/*
 * Shows the player's controls and turns clicks, drops and file choosers into calls to the
 * FilePlayer, and runs one background render at a time. Controls act on the player directly and
 * update() then brings the display in line with it, so the player, not the strip, holds the
 * transport's state. A render goes from chooseRenderOutput() to startRender(), is watched by
 * update(), and ends in finishRender(), whether it succeeded, failed or was cancelled. The folder
 * and the tempo are kept in the settings, which may be null.
 */
#include "PlayerStrip.h"

namespace
{
// Keys in the Standalone's settings file.
const juce::String folderKey = "playerFolder";
const juce::String tempoKey = "playerTempo";

constexpr int refreshHz = 30;
constexpr int rowHeight = 26, gap = 4; // px

const juce::Colour backgroundColour { 0xFFFFF0F8 };
const juce::Colour lineColour { 0xFFFF9EC8 };
const juce::Colour textColour { 0xFF8A1C50 };
const juce::Colour mutedTextColour { 0xFF9C4A78 };
const juce::Colour problemColour { 0xFFD0104C };

// Only filters what the choosers list; whether a file can be played is decided when it is loaded.
const juce::String audioFilePatterns = "*.wav;*.aif;*.aiff;*.flac";
} // namespace

PlayerStrip::PlayerStrip (FilePlayer& filePlayer, BrumoAudioProcessor& processorToRender, juce::PropertySet* settingsToUse)
    : player (filePlayer)
    , processor (processorToRender)
    , settings (settingsToUse)
{
    // Every button inside takes the palette from here, the tempo field's too.
    look.setColour (juce::TextButton::buttonColourId, juce::Colour (0xFFFFE4F2));
    look.setColour (juce::TextButton::textColourOffId, textColour);
    look.setColour (juce::ComboBox::outlineColourId, lineColour);
    // Children without a look of their own inherit this one, so it has to stay alive until the
    // destructor takes it off.
    setLookAndFeel (&look);

    for (auto* button : { &openButton, &playButton, &renderButton })
        addAndMakeVisible (button);

    for (auto* button : { &loopButton, &tailButton })
    {
        button->setColour (juce::ToggleButton::textColourId, textColour);
        button->setColour (juce::ToggleButton::tickColourId, textColour);
        button->setColour (juce::ToggleButton::tickDisabledColourId, mutedTextColour);
        addAndMakeVisible (button);
    }

    for (auto* label : { &timeLabel, &tempoLabel, &status })
    {
        label->setColour (juce::Label::textColourId, textColour);
        label->setFont (juce::FontOptions (13.0f, juce::Font::bold));
        addAndMakeVisible (label);
    }

    timeLabel.setJustificationType (juce::Justification::centredRight);
    // A long text is squeezed to 60 % of its width before it is cut short.
    status.setMinimumHorizontalScale (0.6f);

    openButton.setTooltip ("Open a WAV, AIFF or FLAC file to play through Brumo (or drop one onto the window)");
    playButton.setTooltip ("Play or pause the file");
    loopButton.setTooltip ("Play the file again from its start when it ends");
    tailButton.setTooltip ("Render also the 0.1 s tail past the file's end");
    renderButton.setTooltip ("Write the file as Brumo sounds now to a new file");
    tempoField.setTooltip ("The tempo the synced rates follow");

    openButton.onClick = [this] { chooseFileToOpen(); };
    playButton.onClick = [this] {
        if (player.isPlaying())
            player.pause();
        else
            player.play();

        // Shows the new state at once rather than at the next timer tick.
        update();
    };
    loopButton.onClick = [this] { player.setLooping (loopButton.getToggleState()); };
    renderButton.onClick = [this] { chooseRenderOutput(); };
    cancelButton.onClick = [this] { cancelRender(); };

    positionBar.onSeek = [this] (double proportion) {
        // A proportion of 0.25 in a file of 441000 samples seeks to 110250; without a file the
        // length is 0 and so is the target.
        player.seek ((juce::int64) std::llround (proportion * (double) player.getLength()));
        update();
    };
    addAndMakeVisible (positionBar);

    tempoField.setRange (FilePlayer::minTempo, FilePlayer::maxTempo, 0.1);
    tempoField.setNumDecimalPlacesToDisplay (1);
    tempoField.setTextBoxStyle (juce::Slider::TextBoxLeft, false, 52, rowHeight);
    tempoField.setColour (juce::Slider::textBoxTextColourId, textColour);
    tempoField.setColour (juce::Slider::textBoxOutlineColourId, lineColour);
    tempoField.setColour (juce::Slider::textBoxBackgroundColourId, juce::Colours::white);
    tempoField.setTitle ("Tempo");
    tempoField.onValueChange = [this] {
        player.setTempo (tempoField.getValue());

        // Stores the tempo the player accepted, which it limits to its range, rather than the
        // field's raw value.
        if (settings != nullptr)
            settings->setValue (tempoKey, player.getTempo());
    };
    const auto tempo = settings != nullptr ? settings->getDoubleValue (tempoKey, FilePlayer::defaultTempo) : FilePlayer::defaultTempo;
    // The saved tempo goes through the player first, so a setting of 900 is limited to 400 and the
    // field then shows 400. No notification is sent, so building the strip writes nothing back to
    // the settings.
    player.setTempo (tempo);
    tempoField.setValue (player.getTempo(), juce::dontSendNotification);
    addAndMakeVisible (tempoField);

    progressBar.setColour (juce::ProgressBar::foregroundColourId, juce::Colour (0xFFFF5FA2));
    progressBar.setColour (juce::ProgressBar::backgroundColourId, juce::Colour (0xFFFFE4F2));
    // Added hidden, like the Cancel button; both show only while a render is under way.
    addChildComponent (progressBar);
    addChildComponent (cancelButton);

    loopButton.setToggleState (player.isLooping(), juce::dontSendNotification);
    update();
    // Started last, when all that a tick may touch has been set up.
    startTimerHz (refreshHz);
}

PlayerStrip::~PlayerStrip()
{
    // A render still running is stopped; it leaves no file.
    render.reset();
    // A component must not keep pointing at a look that is about to be destroyed.
    setLookAndFeel (nullptr);
}

juce::File PlayerStrip::getLastFolder() const
{
    const auto saved = settings != nullptr ? settings->getValue (folderKey) : juce::String();

    // Tested for an absolute path before a File is made of it, since JUCE asserts on relative
    // ones. A path that is missing, relative or no longer a folder falls back to the user's music
    // folder.
    if (saved.isNotEmpty() && juce::File::isAbsolutePath (saved) && juce::File (saved).isDirectory())
        return juce::File (saved);

    return juce::File::getSpecialLocation (juce::File::userMusicDirectory);
}

void PlayerStrip::rememberFolder (const juce::File& folder)
{
    if (settings != nullptr && folder.isDirectory())
        settings->setValue (folderKey, folder.getFullPathName());
}

//==============================================================================
bool PlayerStrip::openFile (const juce::File& file)
{
    // On failure the player keeps the file it had, so the remembered folder stays as well and only
    // the status changes.
    if (const auto problem = player.load (file); problem.isNotEmpty())
    {
        showStatus (problem, true);
        return false;
    }

    rememberFolder (file.getParentDirectory());
    // Also clears the mark left by an earlier problem.
    showStatus (file.getFileName(), false);
    update();
    return true;
}

void PlayerStrip::filesDropped (const juce::StringArray& files, int, int)
{
    // An empty list is turned away here too, so the first entry below exists.
    if (files.size() != 1)
    {
        showStatus ("Drop one file at a time", true);
        return;
    }

    openFile (juce::File (files[0]));
}

void PlayerStrip::chooseFileToOpen()
{
    // Held as a member because launchAsync() returns at once and the chooser has to live until its
    // callback has run.
    chooser = std::make_unique<juce::FileChooser> ("Open an audio file to play through Brumo", getLastFolder(), audioFilePatterns);
    chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                          [this] (const juce::FileChooser& fc) {
        // A cancelled chooser gives an empty File, which leaves everything as it was.
        if (const auto file = fc.getResult(); file != juce::File())
            openFile (file);
    });
}

//==============================================================================
void PlayerStrip::chooseRenderOutput()
{
    if (! player.hasFile())
    {
        showStatus ("Open a file first: Render writes it as Brumo sounds now", true);
        return;
    }

    const auto input = player.getFile();
    // For "loop.wav" this suggests "loop-brumo.wav" in the last folder used, so the name differs
    // from the input's and the format stays the same.
    const auto suggestion = getLastFolder().getChildFile (input.getFileNameWithoutExtension() + "-brumo" + input.getFileExtension());
    chooser = std::make_unique<juce::FileChooser> ("Render the file through Brumo to", suggestion, audioFilePatterns);
    chooser->launchAsync (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                              | juce::FileBrowserComponent::warnAboutOverwriting,
                          [this] (const juce::FileChooser& fc) {
        if (const auto file = fc.getResult(); file != juce::File())
            startRender (file);
    });
}

bool PlayerStrip::startRender (const juce::File& output)
{
    // A second render is refused without a message while one exists. The file is tested again
    // because it may have changed while the chooser was open.
    if (render != nullptr || ! player.hasFile())
        return false;

    const auto input = player.getFile();
    // Gathered before the checks because checkOutput() needs the settings too.
    const auto renderSettings = BackgroundRender::settingsFor (processor, player.getTempo(), tailButton.getToggleState());

    // The render would otherwise write over the very file it reads from and the player streams.
    if (output == input)
    {
        showStatus ("Render: the output cannot be the file played", true);
        return false;
    }

    if (const auto problem = FileRenderer::checkOutput (output, renderSettings); problem.isNotEmpty())
    {
        showStatus (problem, true);
        return false;
    }

    rememberFolder (output.getParentDirectory());
    // Reset before the bar is shown, so that it does not start from the last render's value.
    renderProgress = 0.0;
    render = std::make_unique<BackgroundRender> (input, output, renderSettings);
    // The status shares its place with the bar and the Cancel button, so one is hidden while the
    // others show.
    status.setVisible (false);
    progressBar.setVisible (true);
    cancelButton.setVisible (true);
    renderButton.setEnabled (false);
    return true;
}

void PlayerStrip::cancelRender()
{
    // Only asks for the stop. The object stays until update() finds it finished, and
    // finishRender() then puts the controls back.
    if (render != nullptr)
        render->cancel();
}

void PlayerStrip::finishRender()
{
    // The results are copied out first, because the reset below destroys the render they come
    // from.
    const auto output = render->getOutput();
    const auto cancelled = render->wasCancelled();
    const auto problem = render->getProblem();
    render.reset();

    progressBar.setVisible (false);
    cancelButton.setVisible (false);
    renderButton.setEnabled (true);
    status.setVisible (true);

    // Cancellation is tested before the problem, so a cancelled render is not reported as a
    // failure whatever its problem text says.
    if (cancelled)
        showStatus ("Render cancelled: nothing written", false);
    else if (problem.isNotEmpty())
        showStatus ("Render failed: " + problem, true);
    else
        showStatus ("Rendered " + output.getFileName(), false);
}

//==============================================================================
juce::String PlayerStrip::formatTime (juce::int64 samples, double sampleRate)
{
    // Cut down to whole tenths, not rounded: 65.25 s gives 652 tenths, split into 1 minute, 5
    // seconds and 2 tenths, shown as "1:05.2". A rate of 0, as before the first file, gives
    // "0:00.0".
    const auto tenths = sampleRate > 0.0 ? (juce::int64) ((double) samples / sampleRate * 10.0) : 0;
    return juce::String (tenths / 600) + ":" + juce::String ((tenths / 10) % 60).paddedLeft ('0', 2) + "." + juce::String (tenths % 10);
}

void PlayerStrip::update()
{
    // Comes first, so that the position and the button's text below already show the rewound
    // player.
    player.rewindIfEnded();

    const auto length = player.getLength();
    const auto position = player.getPosition();
    positionBar.setProportion (length > 0 ? (double) position / (double) length : 0.0);
    positionBar.setEnabled (player.hasFile());
    timeLabel.setText (formatTime (position, player.getFileRate()) + " / " + formatTime (length, player.getFileRate()), juce::dontSendNotification);
    playButton.setButtonText (player.isPlaying() ? "Pause" : "Play");
    playButton.setEnabled (player.hasFile());

    if (render != nullptr)
    {
        renderProgress = render->getProgress();

        // finishRender() destroys the render, so nothing after this may use it without testing it
        // again.
        if (render->isFinished())
            finishRender();
    }

    // The hint appears only without a file and never replaces a problem. It is looked at on each
    // update because the muting of the device input can change at any time.
    if (! player.hasFile() && status.getProperties()["problem"].isVoid())
        showIdleStatus();
}

void PlayerStrip::showStatus (const juce::String& text, bool isProblem)
{
    status.setText (text, juce::dontSendNotification);
    status.setColour (juce::Label::textColourId, isProblem ? problemColour : textColour);

    // A mark on the label itself, which update() reads to tell a problem from other text.
    if (isProblem)
        status.getProperties().set ("problem", true);
    else
        status.getProperties().remove ("problem");
}

void PlayerStrip::showIdleStatus()
{
    // The constructor already calls update(), before the owner can set this callback, so an unset
    // one counts as not muted.
    const auto muted = isDeviceInputMuted != nullptr && isDeviceInputMuted();
    const auto text = muted ? juce::String ("Open or drop a file to hear it (the device input is muted)")
                            : juce::String ("Open or drop a WAV, AIFF or FLAC file to play it through Brumo");

    // Left alone when the text is already there, as this runs on each update without a file.
    if (status.getText() != text)
    {
        status.setText (text, juce::dontSendNotification);
        status.setColour (juce::Label::textColourId, mutedTextColour);
    }
}

//==============================================================================
void PlayerStrip::paint (juce::Graphics& g)
{
    g.fillAll (backgroundColour);
    g.setColour (lineColour);
    g.fillRect (getLocalBounds().removeFromBottom (1));
}

void PlayerStrip::resized()
{
    // Two rows of 26 px with 4 px above, between and below them need a height of 64 px.
    auto area = getLocalBounds().reduced (gap * 2, gap);
    auto top = area.removeFromTop (rowHeight);
    area.removeFromTop (gap);
    auto bottom = area.removeFromTop (rowHeight);

    openButton.setBounds (top.removeFromLeft (66));
    top.removeFromLeft (gap);
    playButton.setBounds (top.removeFromLeft (58));
    top.removeFromLeft (gap);
    loopButton.setBounds (top.removeFromLeft (58));
    timeLabel.setBounds (top.removeFromRight (112));
    // Takes the width left between the buttons and the time, so it is the part of this row that
    // grows with the strip.
    positionBar.setBounds (top.reduced (gap, 0));

    tempoLabel.setBounds (bottom.removeFromLeft (34));
    tempoField.setBounds (bottom.removeFromLeft (112));
    bottom.removeFromLeft (gap);
    tailButton.setBounds (bottom.removeFromLeft (54));
    renderButton.setBounds (bottom.removeFromLeft (76));
    bottom.removeFromLeft (gap * 2);
    cancelButton.setBounds (bottom.removeFromRight (64));
    progressBar.setBounds (bottom.withTrimmedRight (gap).reduced (0, 3));
    // Reaches over the bar and the Cancel button to the same right edge, which is why
    // startRender() and finishRender() swap their visibility.
    status.setBounds (bottom.withRight (cancelButton.getRight()));
}
