#pragma once

#include "processor/BrumoAudioProcessor.h"
#include "StateFormat.h"
#include "TestSupport.h"

#include <cstring>
#include <map>
#include <utility>
#include <vector>

// Helpers shared by the preset and state tests. Everything here is written
// from the file format itself, not from the code under test.
namespace brumo::test
{
// The seven parameters in the order every preset operation walks them.
inline const char* const parameterIDs[] = { "wobble", "rate", "freeRate", "bounce", "squish", "mix", "gain" };

// The parameter defaults, in the order of parameterIDs.
inline constexpr float defaultValues[] = { 0.6f, 3.0f, 2.0f, 0.35f, 0.4f, 1.0f, 0.0f };

// Distinct values on every parameter's grid, none of them a default.
inline constexpr float otherValues[] = { 0.25f, 6.0f, 5.5f, 0.125f, 0.75f, 0.5f, -6.5f };

// Snapping on the grid (0.0001, 0.01 Hz, 0.1 dB) leaves float noise.
inline constexpr float valueTolerance = 1.0e-4f;

inline void setPlain (BrumoAudioProcessor& processor, const juce::String& id, float value)
{
    auto* parameter = processor.apvts.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

inline float plain (const BrumoAudioProcessor& processor, const juce::String& id)
{
    return processor.apvts.getRawParameterValue (id)->load();
}

inline void setAll (BrumoAudioProcessor& processor, const float (&values)[7])
{
    for (int i = 0; i < 7; ++i)
        setPlain (processor, parameterIDs[i], values[i]);
}

inline void expectAll (const BrumoAudioProcessor& processor, const float (&values)[7])
{
    for (int i = 0; i < 7; ++i)
        EXPECT_NEAR (plain (processor, parameterIDs[i]), values[i], valueTolerance) << parameterIDs[i];
}

// The values a preset document stores, by id, read as a reader takes them:
// the "value" text as a double, narrowed to float.
inline std::map<juce::String, float> storedValues (const juce::XmlElement& document)
{
    std::map<juce::String, float> values;

    for (const auto* child : document.getChildWithTagNameIterator ("PARAM"))
        values[child->getStringAttribute ("id")] = (float) child->getStringAttribute ("value").getDoubleValue();

    return values;
}

// A preset document written by hand: root attributes, then one "PARAM" per
// (id, value text) pair; a null value text leaves the attribute out.
struct ParamText
{
    const char* id;
    const char* value;
};

inline juce::String presetDocument (const std::vector<std::pair<const char*, const char*>>& rootAttributes,
                                    const std::vector<ParamText>& params,
                                    const char* rootTag = "BrumoState")
{
    juce::String text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<" + juce::String (rootTag);

    for (const auto& [name, value] : rootAttributes)
        text << " " << name << "=\"" << value << "\"";

    text << ">\r\n";

    for (const auto& p : params)
    {
        text << "  <PARAM id=\"" << p.id << "\"";

        if (p.value != nullptr)
            text << " value=\"" << p.value << "\"";

        text << "/>\r\n";
    }

    return text + "</" + rootTag + ">\r\n";
}

// A state document written by hand, with every parameter at the given values.
inline juce::String stateDocument (const std::vector<std::pair<const char*, const char*>>& rootAttributes,
                                   const float (&values)[7],
                                   const char* rootTag = "BrumoState")
{
    std::vector<juce::String> texts;

    for (const auto v : values)
        texts.push_back (juce::String (v));

    std::vector<ParamText> params;

    for (int i = 0; i < 7; ++i)
        params.push_back ({ parameterIDs[i], texts[(size_t) i].toRawUTF8() });

    return presetDocument (rootAttributes, params, rootTag);
}
inline juce::File writeFile (const juce::File& file, const juce::String& text)
{
    file.getParentDirectory().createDirectory();
    file.replaceWithText (text);
    return file;
}

inline juce::MemoryBlock saveState (BrumoAudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

inline void restoreState (BrumoAudioProcessor& processor, const juce::MemoryBlock& block)
{
    processor.setStateInformation (block.getData(), (int) block.getSize());
}

// Runs the message loop until every call posted so far has run.
inline void drainPostedCalls()
{
    bool reached = false;
    juce::MessageManager::callAsync ([&reached] { reached = true; });

    for (int i = 0; i < 200 && ! reached; ++i)
        pumpMessages (5);

    ASSERT_TRUE (reached);
}
} // namespace brumo::test
