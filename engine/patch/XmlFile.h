#pragma once
// Reading and writing the instrument's XML documents (patches, multis, pattern files, the library's
// metadata, both plug-ins' states).
//
// Outside bytes never reach the framework's XML parser, which can loop for ever, recurse without
// bound and read past its input on damaged text. They are read with pugixml, whose parser neither
// recurses nor trusts its input, after a strict UTF-8 check; the document becomes the same
// juce::XmlElement tree the framework's parser builds from well-formed XML (attributes in document
// order, the first of repeated ones kept; white-space-only text left out; text runs joined across
// comments and processing instructions; line ends in text made "\n"; CDATA sections as text
// elements of their own; the five predefined entities, letter case ignored, and numeric character
// references). Refused: text that is not valid UTF-8; anything not well-formed; text before the
// document element; document type declarations (their entities could load other files or expand
// without bound); unknown entities and references to no character; nesting deeper than
// kMaxXmlDepth elements (the tree and its users recurse); more than kMaxXmlNodes elements,
// attributes and runs of text, white space between elements among them (time and memory follow
// the tree, some 70 bytes of it for a byte of "x<a/>"); more than kMaxXmlNames different element
// or attribute names (the framework keeps attribute names in a process-wide pool and finds an
// element's attribute by walking its list). Files are read only when regular and never past a size
// cap (see OutsideFile.h). Files are written whole or not at all (see WholeFileWriter.h): a failed
// write leaves any old file as it was and is reported.
//
// Threads: any; nothing here keeps state.
#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace orrery {

// Deeper than any document of ours (the state nests six levels).
inline constexpr int kMaxXmlDepth = 32;
// Far more than any document of ours uses (fewer than a hundred between them).
inline constexpr int kMaxXmlNames = 256;
// Elements, attributes and runs of text: six times the fullest document we write (a multi with
// every value of every part stored, some 80,000; a Browser.xml takes four for each rating). A
// document at the bound, from a file at the readers' 16 MB caps, peaks under 200 MB while read.
inline constexpr std::size_t kMaxXmlNodes = 500'000;

// The document element of UTF-8 text, which ends at its first zero byte (as the framework's
// strings do); a byte-order mark is skipped. Null with `error` set when it is refused (see above),
// in words a user reads after a file's name and "is damaged: " or "cannot be read: ": text that
// is not well-formed is "it is cut short" when it ends before its document element closes (a file
// cut off, even inside a character), else "its text is garbled", as is text that is not valid
// UTF-8 or holds no element; text of nothing but white space is "it is empty", and a document
// past kMaxXmlNodes "it holds far more than any Tessella file does".
std::unique_ptr<juce::XmlElement> parseXmlUtf8(const void* data, std::size_t size, juce::String& error);

// The same for the bytes of a file, read as the framework reads text files: UTF-16 after its
// byte-order mark, UTF-8 when valid, Windows-1252 otherwise.
std::unique_ptr<juce::XmlElement> parseXmlFileData(const void* data, std::size_t size, juce::String& error);

// The same for a regular file of at most maxBytes; anything else is refused unopened. `error`
// names the file, not its folder.
std::unique_ptr<juce::XmlElement> parseXmlFile(const juce::File& file, std::int64_t maxBytes, juce::String& error);

// Tag names are compared without regard to letter case.
bool hasTag(const juce::XmlElement& element, juce::StringRef tag);
// Why a document whose root is not `expectedTag` (one of Tessella's documents) is refused, in a
// user's words, to follow the file's name: "is a Tessella multi, not a Tessella patch" for
// another of its documents, else "is not a Tessella patch".
juce::String notTheDocument(const juce::XmlElement& root, juce::StringRef expectedTag);
// The first child with the tag, or null.
const juce::XmlElement* firstChild(const juce::XmlElement& element, juce::StringRef tag);
// The children with the tag, in document order.
std::vector<const juce::XmlElement*> childrenWithTag(const juce::XmlElement& element, juce::StringRef tag);

// Creates the parent folder when missing and writes the element in the framework's default
// text format through a WholeFileWriter. True only when the whole file is on disk; otherwise any
// old file is as it was, and `why`, when given, says why in a user's words (whyNotWritten). A
// folder at the file's path is never replaced.
bool writeXmlFile(const juce::XmlElement& element, const juce::File& file, juce::String* why = nullptr);

} // namespace orrery
