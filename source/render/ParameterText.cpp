/*
 * Turns typed text such as "gain=-3" into a table index and a plain float, or into a message
 * saying why it cannot. parse splits the text, finds the id in the parameter table, then matches a
 * choice by name or reads a number and checks its range. The ids, ranges and choices in the
 * messages come from that same table, so they follow changes to it.
 */
#include "ParameterText.h"

#include <cmath>
#include <cstdlib>

namespace
{
// The zeros go before the point does, so a whole number keeps its own: 20 becomes "20.0000", then
// "20.", then "20".
juce::String compactNumber (float value)
{
    // Enough digits for every range end of the table, none trailing.
    return juce::String (value, 4).trimCharactersAtEnd ("0").trimCharactersAtEnd (".");
}

juce::String rangeText (const ParameterTable::Entry& entry)
{
    return compactNumber (entry.min) + " .. " + compactNumber (entry.max) + entry.unit;
}

juce::String choicesText (const ParameterTable::Entry& entry)
{
    return juce::StringArray (entry.choices, entry.numChoices).joinIntoString (", ");
}

// The whole text as a finite number, or nothing.
std::optional<float> strictNumber (const juce::String& text)
{
    // strtod reads nothing from empty text and leaves end at the start, here also the text's end,
    // so without this test "gain=" would pass as 0.
    if (text.isEmpty())
        return std::nullopt;

    const auto utf8 = text.toStdString();
    char* end = nullptr;
    const auto value = std::strtod (utf8.c_str(), &end);

    // strtod stops at the first character it cannot use, so "3x" leaves end short of the text's
    // end. It does accept "inf" and "nan" whole, hence the finite test.
    if (end != utf8.c_str() + utf8.size() || ! std::isfinite (value))
        return std::nullopt;

    return (float) value;
}
} // namespace

const ParameterTable::Entry* ParameterText::findEntry (const juce::String& id)
{
    // The exact pass runs over the whole table first, so an id in its own case wins over an
    // earlier entry that differs only in case.
    for (const auto& entry : ParameterTable::entries)
        if (id == entry.id)
            return &entry;

    for (const auto& entry : ParameterTable::entries)
        if (id.equalsIgnoreCase (entry.id))
            return &entry;

    return nullptr;
}

juce::String ParameterText::listOfIds()
{
    juce::StringArray ids;

    for (const auto& entry : ParameterTable::entries)
        ids.add (entry.id);

    return ids.joinIntoString (", ");
}

std::optional<ParameterText::Setting> ParameterText::parse (const juce::String& assignment, juce::String& error)
{
    const auto equals = assignment.indexOfChar ('=');

    if (equals < 0)
    {
        error = "--set takes ID=VALUE, not '" + assignment + "'";
        return std::nullopt;
    }

    const auto id = assignment.substring (0, equals).trim();
    const auto text = assignment.substring (equals + 1).trim();
    const auto* entry = findEntry (id);

    if (entry == nullptr)
    {
        error = "unknown parameter '" + id + "' (parameters: " + listOfIds() + ")";
        return std::nullopt;
    }

    // The index is the entry's distance from the table's start, so findEntry must return a pointer
    // into the table itself, never to a copy.
    const auto index = (ParameterTable::Index) (entry - ParameterTable::entries.data());

    if (entry->isChoice())
    {
        for (int i = 0; i < entry->numChoices; ++i)
            if (text.equalsIgnoreCase (entry->choices[i]))
                return Setting { index, (float) i };

        error = juce::String (entry->id) + "=" + text + " is not one of its choices: " + choicesText (*entry);
        return std::nullopt;
    }

    auto number = text;
    const auto unit = juce::String (entry->unit).trim();

    // "-3 dB" loses its last two characters and then the space, leaving "-3". A bare unit leaves
    // empty text, which strictNumber refuses.
    if (unit.isNotEmpty() && number.endsWithIgnoreCase (unit))
        number = number.dropLastCharacters (unit.length()).trimEnd();

    const auto value = strictNumber (number);

    if (! value.has_value())
    {
        error = juce::String (entry->id) + "=" + text + " is not a number (range " + rangeText (*entry) + ")";
        return std::nullopt;
    }

    // Both ends of the range are allowed.
    if (*value < entry->min || *value > entry->max)
    {
        error = juce::String (entry->id) + "=" + text + " is outside its range " + rangeText (*entry);
        return std::nullopt;
    }

    return Setting { index, *value };
}
