#pragma once

#include <array>
#include <iterator>

// Every parameter of the plug-in, once, in the order hosts see them and
// presets and states walk them: what a host is told (id, name, range,
// default, texts) and what the editor says about it. The layout with its
// typed references for the audio thread (ParameterLayout.h), the states, the
// presets and the editor all read it; nothing else spells out a parameter.
namespace ParameterTable
{
// A parameter's place in the table, which is also its index for the host.
enum Index : int
{
    wobble,
    rate,
    freeRate,
    bounce,
    squish,
    mix,
    gain,
    count
};

// The note values of the rate, then the choice that hands it to freeRate.
inline constexpr const char* rateChoices[] = { "1/1", "1/2", "1/4", "1/8", "1/16", "1/8T", "1/16T", "Free" };

struct Entry
{
    // What the host sees. A number's range in its own units, with the step
    // it snaps to and its skew; a choice's range is its indices 0 .. n - 1.
    const char* id;
    const char* hostName;
    float min, max, interval, skew;
    float defaultValue; // plain, the index for a choice
    int decimals;       // of a number's text; a choice's text is its name

    // A choice's names, or none for a number.
    const char* const* choices = nullptr;
    int numChoices = 0;

    // What the editor shows: the caption under the control (also its
    // accessible title), the unit after the host's text (with its space;
    // empty for none), whether the read-out shows a 0 .. 1 value as a
    // percentage, a knob's coarse and fine steps as shares of its travel,
    // and what the control does, in a few words.
    const char* caption = "";
    const char* unit = "";
    bool asPercent = false;
    double coarseStep = 0.01, fineStep = 0.001;
    const char* what = "";

    constexpr bool isChoice() const noexcept { return choices != nullptr; }
};

// The output level steps by 0.5 dB and 0.1 dB of its 36 dB range.
inline constexpr std::array<Entry, count> entries { {
    { "wobble", "Wobble", 0.0f, 1.0f, 0.0001f, 1.0f, 0.6f, 4, nullptr, 0, "WOBBLE", "", true, 0.01, 0.001, "How deep the LFO wobbles the sound." },
    { "rate", "Rate", 0.0f, 7.0f, 1.0f, 1.0f, 3.0f, 0, rateChoices, (int) std::size (rateChoices), "RATE", "", false, 0.01, 0.001, "LFO speed as a note value of the host's tempo, or Free (FREE HZ)." },
    { "freeRate", "Free Rate", 0.1f, 12.0f, 0.01f, 0.5f, 2.0f, 2, nullptr, 0, "FREE HZ", " Hz", false, 0.01, 0.001, "LFO speed in hertz while RATE is Free." },
    { "bounce", "Bounce", 0.0f, 1.0f, 0.0001f, 1.0f, 0.35f, 4, nullptr, 0, "BOUNCE", "", true, 0.01, 0.001, "LFO shape, from a smooth sine to a bouncy bump." },
    { "squish", "Squish", 0.0f, 1.0f, 0.0001f, 1.0f, 0.4f, 4, nullptr, 0, "SQUISH", "", true, 0.01, 0.001, "Drive and resonance of the filter." },
    { "mix", "Mix", 0.0f, 1.0f, 0.0001f, 1.0f, 1.0f, 4, nullptr, 0, "MIX", "", true, 0.01, 0.001, "Dry and wobbled sound: all dry at the left, all wobble at the right." },
    { "gain", "Output", -24.0f, 12.0f, 0.1f, 1.0f, 0.0f, 1, nullptr, 0, "OUT", " dB", false, 0.5 / 36.0, 0.1 / 36.0, "Output level." },
} };

static_assert (entries[rate].max == (float) (std::size (rateChoices) - 1));

constexpr const Entry& entry (Index index) noexcept { return entries[(size_t) index]; }
} // namespace ParameterTable
