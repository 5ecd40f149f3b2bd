#pragma once

// The plug-in's state as an LV2 host holds it, built and read from the
// formats themselves rather than by the plug-in's code: the plug-in's state
// block (the framework's binary XML) in JUCE's own base-64 form, which the
// LV2 wrapper stores as one string property.

#include <cstdint>
#include <map>
#include <optional>
#include <regex>
#include <string>

namespace brumo::hostile
{
constexpr const char* juceBase64Alphabet = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+";

// MemoryBlock::toBase64Encoding's form: the byte count in decimal, a dot,
// then the bits of the bytes six at a time, least significant first, each
// written as a character of the alphabet above.
inline std::string toJuceBase64 (const std::string& bytes)
{
    auto text = std::to_string (bytes.size()) + ".";
    const auto numChars = (bytes.size() * 8 + 5) / 6;

    for (size_t i = 0; i < numChars; ++i)
    {
        unsigned value = 0;

        for (unsigned bit = 0; bit < 6; ++bit)
        {
            const auto position = i * 6 + bit;

            if (position / 8 < bytes.size() && (((unsigned char) bytes[position / 8] >> (position % 8)) & 1u) != 0)
                value |= 1u << bit;
        }

        text += juceBase64Alphabet[value];
    }

    return text;
}

inline std::optional<std::string> fromJuceBase64 (const std::string& text)
{
    const auto dot = text.find ('.');

    if (dot == 0 || dot == std::string::npos || text.find_first_not_of ("0123456789") != dot)
        return std::nullopt;

    const auto numBytes = std::stoull (text.substr (0, dot));
    std::string bytes (numBytes, '\0');
    size_t position = 0;

    for (auto c : text.substr (dot + 1))
    {
        const auto* found = std::char_traits<char>::find (juceBase64Alphabet, 64, c);

        if (found == nullptr)
            return std::nullopt;

        const auto value = (unsigned) (found - juceBase64Alphabet);

        for (unsigned bit = 0; bit < 6; ++bit, ++position)
            if (position / 8 < numBytes && ((value >> bit) & 1u) != 0)
                bytes[position / 8] = (char) ((unsigned char) bytes[position / 8] | (1u << (position % 8)));
    }

    return position >= numBytes * 8 ? std::optional<std::string> (bytes) : std::nullopt;
}

// The framework's binary XML block: magic number 0x21324356 and the text's
// byte count, both 32-bit little-endian, then the text and a zero byte.
inline std::string stateBlock (const std::string& xml)
{
    std::string block;

    for (const auto word : { (uint32_t) 0x21324356, (uint32_t) xml.size() })
        for (int byte = 0; byte < 4; ++byte)
            block += (char) ((word >> (8 * byte)) & 0xff);

    return block + xml + '\0';
}

inline std::optional<std::string> xmlOf (const std::string& block)
{
    const auto word = [&block] (size_t at) {
        uint32_t value = 0;

        for (int byte = 3; byte >= 0; --byte)
            value = (value << 8) | (unsigned char) block[at + (size_t) byte];

        return value;
    };

    if (block.size() < 9 || word (0) != 0x21324356 || word (4) + 9 != block.size())
        return std::nullopt;

    return block.substr (8, word (4));
}

// The "value" of each PARAM element of a state document, by its "id".
inline std::map<std::string, double> parameterValues (const std::string& xml)
{
    std::map<std::string, double> values;
    const std::regex element ("<PARAM\\b([^>]*)/?>");
    const std::regex id ("\\bid=\"([^\"]*)\""), value ("\\bvalue=\"([^\"]*)\"");

    for (std::sregex_iterator e (xml.begin(), xml.end(), element), end; e != end; ++e)
    {
        const auto attributes = (*e)[1].str();
        std::smatch idMatch, valueMatch;

        if (std::regex_search (attributes, idMatch, id) && std::regex_search (attributes, valueMatch, value))
            values[idMatch[1]] = std::stod (valueMatch[1]);
    }

    return values;
}
} // namespace brumo::hostile
