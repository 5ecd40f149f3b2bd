#include "presets/DocumentGate.h"

// A saved VST3 state is one of our documents behind a binary header and the
// wrapper's trailer: the wrapper must read at least that much.
static_assert (JUCE_VST3_MAX_STATE_BYTES >= 2 * DocumentGate::maxDocumentBytes);

namespace DocumentGate
{
bool admits (const juce::String& text)
{
    auto p = text.getCharPointer();
    p.incrementToEndOfWhitespace();

    if (*p == 0xfeff) // a byte-order mark read as text
    {
        ++p;
        p.incrementToEndOfWhitespace();
    }

    auto tags = 0;

    // The one processing instruction allowed: the declaration, first.
    if (p.compareUpTo (juce::CharPointer_ASCII ("<?xml"), 5) == 0)
    {
        const auto end = p.indexOf (juce::CharPointer_ASCII ("?>"));

        if (end < 0)
            return false;

        p += end + 2;
        ++tags;
    }

    for (; ! p.isEmpty(); ++p)
    {
        if (*p != '<')
            continue;

        if (++tags > maxTags)
            return false;

        const auto next = p + 1;

        if (*next == '?')
            return false;

        if (*next == '!'
            && next.compareUpTo (juce::CharPointer_ASCII ("!--"), 3) != 0
            && next.compareUpTo (juce::CharPointer_ASCII ("![CDATA["), 8) != 0)
            return false;
    }

    return true;
}
} // namespace DocumentGate
