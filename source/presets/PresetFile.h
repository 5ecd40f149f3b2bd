#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <optional>

// The document that preset files and the saved state share: the parameter
// tree with its root properties, one "PARAM" child per parameter.
namespace PresetFile
{
// Root tag of the parameter tree, and so of every preset document.
inline constexpr const char* stateType = "BrumoState";

// Root properties naming the current preset.
inline constexpr const char* presetNameProperty = "presetName";
inline constexpr const char* presetIsFactoryProperty = "presetIsFactory";

// Root property holding the document's format version, which every document
// written carries. Readers take a document of any version, or of none (as
// every build before the version wrote them), as today's format: a format
// that cannot be read so needs a root tag of its own.
inline constexpr const char* formatVersionProperty = "formatVersion";
inline constexpr int currentFormatVersion = 1;

// Properties of each "PARAM" child.
inline constexpr const char* idProperty = "id";
inline constexpr const char* valueProperty = "value";

// Parses a document of ours from its bytes: UTF-8 (with or without a
// byte-order mark), UTF-16 with one, and anything else as 8-bit text. Text
// that is not well-formed UTF-8 never reaches the framework's parser as such
// (its decoder and its pointer steps read a broken sequence differently, so a
// step can pass the terminator), and what DocumentGate refuses (too large, a
// document type, stray processing instructions, too many tags) is not parsed.
std::unique_ptr<juce::XmlElement> parse (const void* data, size_t numBytes);

// The tree a preset file holds; invalid when the path is not a file, the
// text is not XML or its root is not a parameter tree.
juce::ValueTree read (const juce::File& file);

// A stored "value" narrowed to single precision, or nothing when it is NaN
// (which no parameter range can take in).
std::optional<float> toStoredValue (const juce::var& value);

// The plain value that the first "PARAM" child with this id and a value
// stores, if any.
std::optional<float> findStoredValue (const juce::ValueTree& tree, const juce::String& paramID);

// The tree as an XML document of the current format version.
std::unique_ptr<juce::XmlElement> toXml (const juce::ValueTree& tree);

// Writes the tree as an XML document (default text format: UTF-8
// declaration, lines wrapped at 60 characters, "\r\n" line ends). A document
// larger than parse takes in is not written.
bool write (const juce::File& target, const juce::ValueTree& tree);

// Replaces target with these bytes through a hidden temporary file beside
// it, so a failed or interrupted write leaves an earlier file whole and no
// half-written file ever carries the target's name.
bool replaceAtomically (const juce::File& target, const void* data, size_t numBytes);
} // namespace PresetFile
