#include "processor/BrumoAudioProcessor.h"
#include "processor/ParameterGuard.h"
#include "TestSupport.h"

#include <cmath>
#include <limits>

namespace
{
struct ParameterCase
{
    const char* id;
    const char* name;
    float min, max, interval, defaultValue;
    const char* defaultText;
};

// Straight from the parameter table.
const ParameterCase floatParameters[] = {
    { "wobble", "Wobble", 0.0f, 1.0f, 0.0001f, 0.6f, "0.6000" },
    { "freeRate", "Free Rate", 0.1f, 12.0f, 0.01f, 2.0f, "2.00" },
    { "bounce", "Bounce", 0.0f, 1.0f, 0.0001f, 0.35f, "0.3500" },
    { "squish", "Squish", 0.0f, 1.0f, 0.0001f, 0.4f, "0.4000" },
    { "mix", "Mix", 0.0f, 1.0f, 0.0001f, 1.0f, "1.0000" },
    { "gain", "Output", -24.0f, 12.0f, 0.1f, 0.0f, "0.0" },
};

juce::RangedAudioParameter& param (BrumoAudioProcessor& p, const char* id)
{
    auto* parameter = p.apvts.getParameter (id);
    EXPECT_NE (parameter, nullptr) << id;
    return *parameter;
}
} // namespace

TEST (Parameters, SevenParametersInHostOrderWithVersionHintOne)
{
    BrumoAudioProcessor processor;
    const auto& params = processor.getParameters();

    const juce::StringArray expectedIds { "wobble", "rate", "freeRate", "bounce", "squish", "mix", "gain" };
    const juce::StringArray expectedNames { "Wobble", "Rate", "Free Rate", "Bounce", "Squish", "Mix", "Output" };

    ASSERT_EQ (params.size(), 7);
    EXPECT_EQ (BrumoAudioProcessor::getParameterIDs(), expectedIds);

    for (int i = 0; i < params.size(); ++i)
    {
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (params[i]);
        ASSERT_NE (p, nullptr);
        SCOPED_TRACE (expectedIds[i].toStdString());
        EXPECT_EQ (p->getParameterID(), expectedIds[i]);
        EXPECT_EQ (p->getName (100), expectedNames[i]);
        EXPECT_EQ (p->getVersionHint(), 1);
        EXPECT_TRUE (p->isAutomatable());
        EXPECT_FALSE (p->isMetaParameter());
        EXPECT_FALSE (p->isOrientationInverted());
        EXPECT_TRUE (p->getLabel().isEmpty());
        EXPECT_EQ (p->getCategory(), juce::AudioProcessorParameter::genericParameter);
    }
}

TEST (Parameters, FloatDefaultsRangesSnappingAndText)
{
    BrumoAudioProcessor processor;

    for (const auto& c : floatParameters)
    {
        SCOPED_TRACE (c.id);
        auto& p = param (processor, c.id);
        auto* floatParam = dynamic_cast<juce::AudioParameterFloat*> (&p);
        ASSERT_NE (floatParam, nullptr);

        EXPECT_EQ (p.getName (100), c.name);
        EXPECT_FLOAT_EQ (floatParam->get(), c.defaultValue);
        EXPECT_FLOAT_EQ (processor.apvts.getRawParameterValue (c.id)->load(), c.defaultValue);
        EXPECT_EQ (p.getCurrentValueAsText(), c.defaultText);

        const auto& range = floatParam->range;
        EXPECT_FLOAT_EQ (range.start, c.min);
        EXPECT_FLOAT_EQ (range.end, c.max);
        EXPECT_FLOAT_EQ (range.interval, c.interval);
        EXPECT_FALSE (range.symmetricSkew);

        // Range ends and beyond.
        p.setValueNotifyingHost (0.0f);
        EXPECT_FLOAT_EQ (floatParam->get(), c.min);
        p.setValueNotifyingHost (1.0f);
        EXPECT_FLOAT_EQ (floatParam->get(), c.max);
        EXPECT_FLOAT_EQ (range.snapToLegalValue (c.max + 100.0f), c.max);
        EXPECT_FLOAT_EQ (range.snapToLegalValue (c.min - 100.0f), c.min);

        // A value between two steps snaps to the nearer step.
        const float between = c.min + 3.4f * c.interval;
        EXPECT_NEAR (range.snapToLegalValue (between), c.min + 3.0f * c.interval, c.interval * 1.0e-3f);

        // Typed text parses as a plain number.
        EXPECT_NEAR (range.convertFrom0to1 (p.getValueForText (c.defaultText)), c.defaultValue, 1.0e-5f);

        // A host reads and types every number as the framework's own
        // conversion for the step has it: a parameter made with the same
        // range and no conversion of its own is the yardstick, at every
        // length a host asks for.
        const juce::AudioParameterFloat made (juce::ParameterID { "yardstick", 1 }, "Yardstick", range, c.defaultValue);
        const juce::RangedAudioParameter& yardstick = made;

        for (int i = 0; i <= 40; ++i)
        {
            const auto normalised = (float) i / 40.0f;

            for (const int length : { 0, 3, 5, 100 })
                EXPECT_EQ (p.getText (normalised, length), yardstick.getText (normalised, length)) << normalised << " at length " << length;

            const auto text = yardstick.getText (normalised, 0);
            EXPECT_FLOAT_EQ (p.getValueForText (text), yardstick.getValueForText (text)) << text;
        }

        for (const auto* typed : { "", "abc", "-1e9", "7.25 Hz", " 0.5" })
            EXPECT_FLOAT_EQ (p.getValueForText (typed), yardstick.getValueForText (typed)) << typed;
    }
}

TEST (Parameters, LinearParametersMapTheirRangeLinearly)
{
    BrumoAudioProcessor processor;

    for (const auto* id : { "wobble", "bounce", "squish", "mix" })
    {
        SCOPED_TRACE (id);
        EXPECT_NEAR (param (processor, id).convertTo0to1 (0.25f), 0.25f, 1.0e-6f);
    }

    // 0 dB sits at two thirds of the -24 .. 12 dB control.
    EXPECT_NEAR (param (processor, "gain").getDefaultValue(), 2.0f / 3.0f, 1.0e-6f);
    EXPECT_NEAR (param (processor, "gain").convertFrom0to1 (0.5f), -6.0f, 1.0e-5f);
}

TEST (Parameters, FreeRateIsSkewedBySquareRoot)
{
    BrumoAudioProcessor processor;
    auto& freeRate = param (processor, "freeRate");

    struct Case
    {
        float normalised, hz;
    };

    // v = 0.1 + 11.9 * n^2 by hand, before the 0.01 Hz grid.
    const Case cases[] = { { 0.0f, 0.1f }, { 0.5f, 3.075f }, { 1.0f, 12.0f }, { 0.25f, 0.84375f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.normalised);
        EXPECT_NEAR (freeRate.getNormalisableRange().convertFrom0to1 (c.normalised), c.hz, 1.0e-5f);
        // Snapping to 0.01 Hz moves the value by at most half a step (3.075 is a tie).
        const float actual = freeRate.convertFrom0to1 (c.normalised);
        EXPECT_NEAR (actual, c.hz, 0.005f + 1.0e-5f);
        EXPECT_NEAR ((actual - 0.1f) * 100.0f, std::round ((actual - 0.1f) * 100.0f), 1.0e-3f);
    }

    EXPECT_NEAR (freeRate.convertTo0to1 (2.0f), std::sqrt ((2.0f - 0.1f) / 11.9f), 1.0e-5f);
    EXPECT_NEAR (freeRate.getDefaultValue(), 0.3996f, 1.0e-4f);
}

TEST (Parameters, RateChoicesAndNormalisation)
{
    BrumoAudioProcessor processor;
    auto* rate = dynamic_cast<juce::AudioParameterChoice*> (&param (processor, "rate"));
    ASSERT_NE (rate, nullptr);

    const juce::StringArray choices { "1/1", "1/2", "1/4", "1/8", "1/16", "1/8T", "1/16T", "Free" };
    EXPECT_EQ (rate->choices, choices);
    EXPECT_EQ (rate->getIndex(), 3);
    EXPECT_EQ (rate->getCurrentValueAsText(), "1/8");
    EXPECT_FLOAT_EQ (processor.apvts.getRawParameterValue ("rate")->load(), 3.0f);
    juce::AudioProcessorParameter& asHostSeesIt = *rate;
    EXPECT_NEAR (asHostSeesIt.getDefaultValue(), 3.0f / 7.0f, 1.0e-6f);

    rate->setValueNotifyingHost (0.0f);
    EXPECT_EQ (rate->getCurrentChoiceName(), "1/1");
    rate->setValueNotifyingHost (1.0f);
    EXPECT_EQ (rate->getCurrentChoiceName(), "Free");
    EXPECT_FLOAT_EQ (processor.apvts.getRawParameterValue ("rate")->load(), 7.0f);

    for (int i = 0; i < choices.size(); ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (asHostSeesIt.getText (rate->convertTo0to1 ((float) i), 100), choices[i]);
        EXPECT_NEAR (rate->convertFrom0to1 (asHostSeesIt.getValueForText (choices[i])), (float) i, 1.0e-6f);
    }
}

TEST (Parameters, RawValuePointersFollowTheParameters)
{
    BrumoAudioProcessor processor;

    for (const auto& id : BrumoAudioProcessor::getParameterIDs())
    {
        SCOPED_TRACE (id.toStdString());
        auto& p = *processor.apvts.getParameter (id);
        auto* raw = processor.apvts.getRawParameterValue (id);
        ASSERT_NE (raw, nullptr);

        p.setValueNotifyingHost (0.75f);
        EXPECT_FLOAT_EQ (raw->load(), p.convertFrom0to1 (p.getValue()));
    }
}

namespace
{
// Every parameter with its plain range, the choice as its index.
struct RangeCase
{
    const char* id;
    float min, max;
};

const RangeCase allParameters[] = {
    { "wobble", 0.0f, 1.0f },
    { "rate", 0.0f, 7.0f },
    { "freeRate", 0.1f, 12.0f },
    { "bounce", 0.0f, 1.0f },
    { "squish", 0.0f, 1.0f },
    { "mix", 0.0f, 1.0f },
    { "gain", -24.0f, 12.0f },
};

constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
constexpr float infinity = std::numeric_limits<float>::infinity();

// A normalised value from outside and where it leaves the parameter: -1 where
// it was, 0 at the range's start, 1 at its end.
struct UntrustedCase
{
    const char* what;
    float normalised;
    int end;
};

const UntrustedCase untrustedValues[] = {
    { "NaN", notANumber, -1 },
    { "-NaN", -notANumber, -1 },
    { "+inf", infinity, 1 },
    { "-inf", -infinity, 0 },
    { "+1e30", 1.0e30f, 1 },
    { "-1e30", -1.0e30f, 0 },
    { "just above 1", 1.5f, 1 },
    { "just below 0", -0.25f, 0 },
};

// The ways a value reaches a parameter: as a wrapper hands on a host's value
// (setValue, then the listeners are told of the value as it came), as an
// attachment or the wrappers' own paths set it, and as the LV2 wrapper hands
// on a patch:Set (a plain value, normalised by the parameter's range).
enum class Route
{
    setValue,
    setValueNotifyingHost,
    plainValue
};

const char* nameOf (Route route)
{
    return route == Route::setValue ? " by setValue" : route == Route::setValueNotifyingHost ? " by setValueNotifyingHost"
                                                                                             : " as a plain value";
}

void deliver (juce::RangedAudioParameter& parameter, Route route, float value)
{
    if (route == Route::setValue)
    {
        parameter.setValue (value);
        parameter.sendValueChangedMessageToListeners (value);
    }
    else if (route == Route::setValueNotifyingHost)
    {
        parameter.setValueNotifyingHost (value);
    }
    else
    {
        parameter.setValueNotifyingHost (parameter.convertTo0to1 (value));
    }
}

bool holdsNoNonFiniteText (const juce::String& text)
{
    return ! text.containsIgnoreCase ("nan") && ! text.containsIgnoreCase ("inf");
}
} // namespace

// What every path hands a parameter: a NaN leaves it, and its raw value (the
// engine's) and its saved value, where they were; anything else is limited.
TEST (ParameterGuard, NaNKeepsThePresentValueAndTheRestIsLimited)
{
    for (const auto route : { Route::setValue, Route::setValueNotifyingHost, Route::plainValue })
    {
        for (const auto& p : allParameters)
        {
            for (const auto& c : untrustedValues)
            {
                // As plain values, only those beyond every range.
                if (route == Route::plainValue && std::isfinite (c.normalised) && std::abs (c.normalised) < 1.0e6f)
                    continue;

                SCOPED_TRACE (juce::String (p.id) + " " + c.what + nameOf (route));
                BrumoAudioProcessor processor;
                auto& parameter = param (processor, p.id);
                const auto* raw = processor.apvts.getRawParameterValue (p.id);

                parameter.setValueNotifyingHost (0.3f);
                const auto present = raw->load();
                ASSERT_GT (present, p.min);
                ASSERT_LT (present, p.max);

                deliver (parameter, route, c.normalised);

                const auto expected = c.end < 0 ? present : c.end == 0 ? p.min
                                                                       : p.max;
                EXPECT_EQ (raw->load(), expected);
                EXPECT_EQ (parameter.convertFrom0to1 (parameter.getValue()), expected);

                juce::MemoryBlock state;
                processor.getStateInformation (state);
                const auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
                ASSERT_NE (xml, nullptr);
                EXPECT_TRUE (holdsNoNonFiniteText (xml->toString()));
                EXPECT_FLOAT_EQ ((float) xml->getChildByAttribute ("id", p.id)->getDoubleAttribute ("value"), expected);
            }
        }
    }
}

// The rule on its own, as every parameter applies it.
TEST (ParameterGuard, TheRuleForNormalisedAndPlainValues)
{
    for (const auto& c : untrustedValues)
    {
        SCOPED_TRACE (c.what);
        const auto accepted = ParameterGuard::normalisedValue (c.normalised);
        EXPECT_EQ (accepted.has_value(), c.end >= 0);

        if (accepted.has_value())
            EXPECT_EQ (*accepted, (float) c.end);
    }

    EXPECT_EQ (ParameterGuard::normalisedValue (0.25f), 0.25f);

    // Plain values: the gain's range is -24 .. 12 dB.
    BrumoAudioProcessor processor;
    const auto& gain = param (processor, "gain");
    EXPECT_FALSE (ParameterGuard::normalisedValue (gain, notANumber).has_value());
    EXPECT_EQ (ParameterGuard::normalisedValue (gain, infinity), 1.0f);
    EXPECT_EQ (ParameterGuard::normalisedValue (gain, -infinity), 0.0f);
    EXPECT_EQ (ParameterGuard::normalisedValue (gain, 1.0e30f), 1.0f);
    EXPECT_FLOAT_EQ (*ParameterGuard::normalisedValue (gain, -6.0f), 18.0f / 36.0f);
}
