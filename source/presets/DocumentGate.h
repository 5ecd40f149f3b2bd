#pragma once

#include <juce_core/juce_core.h>

// What a document may hold before the framework's XML parser sees it. Ours
// (preset files and the saved state) are a declaration, a root element and one
// level of "PARAM" children: no document type, no entity but the five
// predefined ones, a dozen tags. The parser expands entities that a document
// type declares, recursively, so a self-referencing one never ends; it
// recurses once per level of nesting; and it never returns from a processing
// instruction followed by text inside an element ("<a><?x?>b</a>"). Such
// documents are refused here, whatever else they hold.
namespace DocumentGate
{
#ifndef BRUMO_MAX_DOCUMENT_BYTES
#error "The build defines BRUMO_MAX_DOCUMENT_BYTES, and the VST3 wrapper's state limit from it."
#endif

// The largest document taken in, in bytes: far beyond any of ours, which stay
// under a few kilobytes, and refused before it is read or decoded.
inline constexpr size_t maxDocumentBytes = BRUMO_MAX_DOCUMENT_BYTES;

// The most tags ("<" characters, the declaration's included) a document may
// hold. Every element needs one, so this bounds the parser's nesting, and so
// its stack, whatever the text.
inline constexpr int maxTags = 128;

// True when the text keeps to these rules: at most maxTags tags, a "<?"
// only in a leading XML declaration, a "<!" only to open a comment or a CDATA
// section (so no document type and no entity declaration).
bool admits (const juce::String& text);
} // namespace DocumentGate
