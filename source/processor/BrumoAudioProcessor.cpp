#include "BrumoAudioProcessor.h"

#include "editor/BrumoAudioProcessorEditor.h"

BrumoAudioProcessor::BrumoAudioProcessor()
    : BrumoAudioProcessor (juce::AudioProcessorValueTreeState::ParameterLayout {})
{
}

BrumoAudioProcessor::BrumoAudioProcessor (juce::AudioProcessorValueTreeState::ParameterLayout layout)
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
    , parameters (layout)
    , apvts (*this, nullptr, "BrumoState", std::move (layout))
{
    // The weak-reference master is otherwise made on first use, which a host
    // restoring state off the message thread could race with the editor.
    masterReference.getSharedPointer (this);

    // Last, so the defaults become the "Init" preset the editor compares with.
    capturePresetSnapshot();
}

namespace
{
// The parameter tree writes the parameters' values into itself on a timer,
// whose callback runs on the message thread; the timer is a private base of
// the tree, which a C-style cast, unlike the named casts, may reach.
juce::Timer& treeTimer (juce::AudioProcessorValueTreeState& tree) noexcept
{
    return (juce::Timer&) tree;
}

// Long enough for a message thread that dispatches at all.
constexpr int messageThreadTimeoutMs = 1000;
} // namespace

BrumoAudioProcessor::~BrumoAudioProcessor()
{
    // A host may destroy us on a thread of its own while the tree's timer
    // callback runs on the message thread, which the tree's own stopTimer
    // neither waits for nor keeps from starting the timer again. Stopped on
    // the message thread, the timer cannot run during or after this
    // destructor. Where no message thread answers within the timeout (none
    // dispatches), it is stopped here, as the tree itself would stop it.
    const auto stopTreeTimer = [this] { treeTimer (apvts).stopTimer(); };

    if (! snapshotCalls.callAndWait (stopTreeTimer, messageThreadTimeoutMs))
        stopTreeTimer();

    // Before any member goes: no posted call starts from here on, and one
    // that is running on the message thread is waited for.
    snapshotCalls.close();

    // Whatever else still holds a weak reference must find nothing.
    masterReference.clear();
}

const juce::String BrumoAudioProcessor::getName() const { return "Brumo"; }

void BrumoAudioProcessor::releaseResources()
{
    // The buffers stay allocated until the next prepareToPlay.
}

double BrumoAudioProcessor::getTailLengthSeconds() const { return 0.1; }
bool BrumoAudioProcessor::acceptsMidi() const { return false; }
bool BrumoAudioProcessor::producesMidi() const { return false; }
bool BrumoAudioProcessor::isMidiEffect() const { return false; }

juce::AudioProcessorEditor* BrumoAudioProcessor::createEditor()
{
    return new BrumoAudioProcessorEditor (*this);
}

bool BrumoAudioProcessor::hasEditor() const { return true; }

int BrumoAudioProcessor::getNumPrograms() { return 1; }
int BrumoAudioProcessor::getCurrentProgram() { return 0; }
void BrumoAudioProcessor::setCurrentProgram (int) {}
const juce::String BrumoAudioProcessor::getProgramName (int) { return {}; }
void BrumoAudioProcessor::changeProgramName (int, const juce::String&) {}

bool BrumoAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto& in = layouts.getMainInputChannelSet();
    const auto& out = layouts.getMainOutputChannelSet();

    if (in.isDisabled() || out.isDisabled() || in != out)
        return false;

    return out == juce::AudioChannelSet::mono() || out == juce::AudioChannelSet::stereo();
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new BrumoAudioProcessor();
}
