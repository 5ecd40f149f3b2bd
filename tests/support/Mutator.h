#pragma once

#include <juce_core/juce_core.h>

// Mutations in the manner of a coverage fuzzer (bit flips, tokens of the
// format spliced in, cuts, repeats, now and then a long run of one token) for
// the bounded fuzz loops of the class tests and the host tests. The seed is
// fixed, so that a failure can be replayed.
namespace brumo::test
{
// A longer or different run by hand: BRUMO_FUZZ_ITERATIONS, BRUMO_FUZZ_SEED.
inline juce::int64 fuzzSeed() { return juce::SystemStats::getEnvironmentVariable ("BRUMO_FUZZ_SEED", "24301").getLargeIntValue(); }

inline int fuzzIterations (int byDefault)
{
    return juce::SystemStats::getEnvironmentVariable ("BRUMO_FUZZ_ITERATIONS", juce::String (byDefault)).getIntValue();
}

// Pieces of the format and of number syntax that random bytes rarely make.
inline const char* const dictionary[] = {
    "nan",
    "-nan",
    "inf",
    "-inf",
    "1e39",
    "-1e39",
    "1e-45",
    "1e308",
    "-0",
    "0x1p3",
    "3.",
    ".5e",
    "<",
    ">",
    "/>",
    "</",
    "\"",
    "'",
    "=",
    "&",
    "&amp;",
    "&#0;",
    "&#x110000;",
    "&bogus;",
    "<!--",
    "-->",
    "<![CDATA[",
    "]]>",
    "<?xml version=\"1.0\"?>",
    "<!DOCTYPE x>",
    "<!DOCTYPE x [<!ENTITY a \"x&a;\">]>",
    "<!ENTITY a \"&a;&a;\">",
    "&a;",
    "<?x?>",
    "<![CDATA[<a>]]>",
    "<a>",
    "<a/>",
    "<PARAM id=\"wobble\" value=\"",
    "<PARAM id=\"rate\" value=\"9\"/>",
    "id=\"gain\"",
    "value=\"",
    "presetName=\"",
    "presetIsFactory=\"",
    "BrumoState",
    "PARAM",
    "\xC3",
    "\xFF\xFE",
    "\xE2\x80",
};

inline juce::String randomToken (juce::Random& random)
{
    return juce::CharPointer_UTF8 (dictionary[random.nextInt ((int) std::size (dictionary))]);
}

inline juce::MemoryBlock mutate (const juce::MemoryBlock& seed, juce::Random& random)
{
    juce::MemoryBlock data (seed);
    const auto rounds = 1 + random.nextInt (4);

    for (int round = 0; round < rounds; ++round)
    {
        const auto size = (int) data.getSize();
        const auto at = size > 0 ? random.nextInt (size) : 0;

        switch (random.nextInt (random.nextInt (50) == 0 ? 7 : 6))
        {
            case 0: // flip bits
                if (size > 0)
                    data[(size_t) at] ^= (char) (1 << random.nextInt (8));
                break;

            case 1: // a random byte
                if (size > 0)
                    data[(size_t) at] = (char) random.nextInt (256);
                break;

            case 2: // splice in a token
            {
                const auto token = randomToken (random);
                data.insert (token.toRawUTF8(), token.getNumBytesAsUTF8(), (size_t) at);
                break;
            }

            case 3: // replace a number the format holds with a token
            {
                auto text = juce::String::fromUTF8 (static_cast<const char*> (data.getData()), size);
                const auto value = text.indexOf (random.nextInt (juce::jmax (1, size)), "value=\"");

                if (value >= 0)
                {
                    const auto start = value + 7;
                    const auto end = text.indexOfChar (start, '"');
                    text = text.replaceSection (start, end >= 0 ? end - start : 0, randomToken (random));
                    data.replaceAll (text.toRawUTF8(), text.getNumBytesAsUTF8());
                }
                break;
            }

            case 4: // cut
                data.setSize ((size_t) at);
                break;

            case 6: // a long run of one token, as deep nesting or a huge document needs
            {
                const auto token = randomToken (random);
                const auto run = juce::String::repeatedString (token, 1 + random.nextInt (20000));
                data.insert (run.toRawUTF8(), run.getNumBytesAsUTF8(), (size_t) at);
                break;
            }

            default: // repeat a slice
            {
                const auto length = juce::jmin (size - at, 1 + random.nextInt (64));

                if (length > 0)
                {
                    const juce::MemoryBlock slice (juce::addBytesToPointer (data.getData(), at), (size_t) length);
                    data.insert (slice.getData(), slice.getSize(), (size_t) random.nextInt (size + 1));
                }
                break;
            }
        }
    }

    return data;
}

inline juce::MemoryBlock garbage (juce::Random& random)
{
    juce::MemoryBlock data ((size_t) random.nextInt (300));

    for (size_t i = 0; i < data.getSize(); ++i)
        data[i] = (char) random.nextInt (256);

    // Now and then with a valid header, so the text gets parsed.
    if (data.getSize() >= 8 && random.nextBool())
    {
        const juce::uint32 header[] = { 0x21324356, (juce::uint32) data.getSize() - 8 };
        data.copyFrom (header, 0, sizeof (header));
    }

    return data;
}
} // namespace brumo::test
