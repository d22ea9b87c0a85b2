#pragma once
// Reading and writing the instrument's XML documents (patches, multis, the plug-in state).
//
// Outside input is read defensively: only from regular files and never past a size cap (see
// OutsideFile.h), no document type declarations (their entities could load other files or
// expand without bound) and a nesting limit (the parser descends recursively), then the
// framework's parser. Writing goes through a temporary file, so a failed write leaves any old
// file as it was and is reported.
#include <juce_core/juce_core.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace orrery {

// Deeper than any document of ours (the state nests six levels).
inline constexpr int kMaxXmlDepth = 32;

// The document element of the text; null with `error` set when it is not well-formed XML,
// declares a document type or nests deeper than kMaxXmlDepth.
std::unique_ptr<juce::XmlElement> parseXmlText(const juce::String& text, juce::String& error);

// The same for a regular file of at most maxBytes; anything else is refused unopened. `error`
// names the file, not its folder.
std::unique_ptr<juce::XmlElement> parseXmlFile(const juce::File& file, std::int64_t maxBytes, juce::String& error);

// Tag names are compared without regard to letter case.
bool hasTag(const juce::XmlElement& element, juce::StringRef tag);
// The first child with the tag, or null.
const juce::XmlElement* firstChild(const juce::XmlElement& element, juce::StringRef tag);
// The children with the tag, in document order.
std::vector<const juce::XmlElement*> childrenWithTag(const juce::XmlElement& element, juce::StringRef tag);

// Creates the parent folder when missing and writes the element in the framework's default
// text format, through a temporary file of a short name beside it, which then replaces the
// file. True only when the file is on disk.
bool writeXmlFile(const juce::XmlElement& element, const juce::File& file);

} // namespace orrery
