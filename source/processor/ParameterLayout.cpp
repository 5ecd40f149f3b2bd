/*
 * Builds the live parameters from the parameter table. Constructing ParameterReferences creates
 * each one, gives it to the layout and keeps a typed reference, which is good only while the
 * layout, or whatever takes the parameters from it, keeps them alive. The ID list comes from the
 * same table, so a position in it equals the ParameterTable::Index.
 */
#include "ParameterLayout.h"
#include "BrumoAudioProcessor.h"

namespace
{
constexpr int parameterVersion = 1;

using Layout = juce::AudioProcessorValueTreeState::ParameterLayout;

template <typename Parameter>
Parameter& add (Layout& layout, std::unique_ptr<Parameter> parameter)
{
    // Taken before the move, which empties the pointer; the object itself stays where it is.
    auto& added = *parameter;
    layout.add (std::move (parameter));
    return added;
}

juce::ParameterID idOf (const ParameterTable::Entry& entry) { return { entry.id, parameterVersion }; }

GuardedFloatParameter& addNumber (Layout& layout, ParameterTable::Index index)
{
    const auto& entry = ParameterTable::entry (index);
    jassert (! entry.isChoice());

    // A host's text shows the table's decimals, cut to the length it asks for.
    const auto attributes = juce::AudioParameterFloatAttributes()
                                .withStringFromValueFunction ([decimals = entry.decimals] (float value, int maximumLength) {
                                    // With two decimals 2.0 reads "2.00", or "2.0" when cut to
                                    // three characters; a length of zero or less means no cut.
                                    const juce::String text (value, decimals);
                                    return maximumLength > 0 ? text.substring (0, maximumLength) : text;
                                })
                                .withValueFromStringFunction ([] (const juce::String& text) { return text.getFloatValue(); });

    // A skew below 1 gives the low end more travel: freeRate's default of 2 Hz sits at (1.9 /
    // 11.9) ^ 0.5, about 0.40.
    return add (layout,
                std::make_unique<GuardedFloatParameter> (idOf (entry),
                                                         entry.hostName,
                                                         juce::NormalisableRange<float> (entry.min, entry.max, entry.interval, entry.skew),
                                                         entry.defaultValue,
                                                         attributes));
}

GuardedChoiceParameter& addChoice (Layout& layout, ParameterTable::Index index)
{
    const auto& entry = ParameterTable::entry (index);
    jassert (entry.isChoice());

    return add (layout,
                std::make_unique<GuardedChoiceParameter> (idOf (entry),
                                                          entry.hostName,
                                                          juce::StringArray (entry.choices, entry.numChoices),
                                                          (int) entry.defaultValue));
}
} // namespace

// C++ initialises members in the order the struct declares them, not the order listed here, so the
// declaration fixes the layout's order.
ParameterReferences::ParameterReferences (Layout& layout)
    : wobble (addNumber (layout, ParameterTable::wobble))
    , rate (addChoice (layout, ParameterTable::rate))
    , freeRate (addNumber (layout, ParameterTable::freeRate))
    , bounce (addNumber (layout, ParameterTable::bounce))
    , squish (addNumber (layout, ParameterTable::squish))
    , mix (addNumber (layout, ParameterTable::mix))
    , gain (addNumber (layout, ParameterTable::gain))
{
}

const juce::StringArray& BrumoAudioProcessor::getParameterIDs()
{
    // Built on the first call only; a thread that calls meanwhile waits until the array is
    // complete.
    static const auto ids = [] {
        juce::StringArray all;

        for (const auto& entry : ParameterTable::entries)
            all.add (entry.id);

        return all;
    }();

    return ids;
}
