#pragma once

#include <juce_core/juce_core.h>

#include <vector>

// Documents that a state block or a preset file must never get through to the
// framework's XML parser: most of them overflow its stack or never return,
// the rest hold what no document of ours does. Shared by the class tests, the
// host tests and the fuzzers.
namespace brumo::test
{
struct HostileDocument
{
    const char* what;
    juce::String text;
};

inline juce::String repeated (const char* piece, int times)
{
    return juce::String::repeatedString (piece, times);
}

inline std::vector<HostileDocument> hostileDocuments()
{
    // Deeper than an 8 MB stack survives in the framework's recursive
    // parser (a 1 MB one gives out near 5000 levels), yet within the size cap.
    constexpr int depth = 100000;

    return {
        { "a self-referencing entity", "<!DOCTYPE x [<!ENTITY a \"x&a;\">]><BrumoState presetName=\"&a;\"/>" },
        { "entities that refer to each other",
          "<!DOCTYPE x [<!ENTITY a \"&b;\"><!ENTITY b \"&a;\">]><BrumoState presetName=\"&a;\"><PARAM id=\"wobble\" value=\"0.1\"/></BrumoState>" },
        { "an external entity", "<!DOCTYPE x [<!ENTITY e SYSTEM \"/etc/passwd\">]><BrumoState presetName=\"&e;\"/>" },
        { "a document type alone", "<?xml version=\"1.0\"?><!DOCTYPE BrumoState><BrumoState presetName=\"Typed\"><PARAM id=\"wobble\" value=\"0.1\"/></BrumoState>" },
        { "nested elements", "<BrumoState presetName=\"Deep\">" + repeated ("<a>", depth) + repeated ("</a>", depth) + "</BrumoState>" },
        { "elements that never close", "<BrumoState presetName=\"Deep\">" + repeated ("<a>", 3 * depth) },
        { "an instruction followed by text", "<BrumoState presetName=\"Stuck\"><?x?>text</BrumoState>" },
        { "more bytes than any document of ours", "<BrumoState presetName=\"" + repeated ("big ", 300000) + "\"><PARAM id=\"wobble\" value=\"0.1\"/></BrumoState>" },
    };
}
// The same documents as seeds for the fuzz loops, cut to 64 KB: mutating a
// megabyte each time would take most of their time. Cut, the deep ones still
// nest further than a 1 MB stack takes.
inline std::vector<juce::MemoryBlock> hostileSeeds()
{
    std::vector<juce::MemoryBlock> seeds;

    for (const auto& document : hostileDocuments())
        seeds.emplace_back (document.text.toRawUTF8(), juce::jmin ((size_t) 65536, document.text.getNumBytesAsUTF8()));

    return seeds;
}
} // namespace brumo::test
