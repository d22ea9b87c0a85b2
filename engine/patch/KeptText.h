#pragma once
// Outside text that a reader keeps and a writer writes back: the names, descriptions, tags and
// paths of patches, multis and plug-in states. Each reader bounds what it keeps here, as it reads
// it, to what a user gives such a field, so that what is written back stays within what the reader
// takes: the framework's writer writes a byte of text as up to six ('"' as "&quot;", DEL as
// "&#127;"), and a state or file written past its reader's cap would be refused when read again.
// Beside each cap, the most its document keeps is checked against it.
//
// Threads: any; nothing here keeps state.
#include <juce_core/juce_core.h>

#include <cstddef>

namespace orrery {

// What is kept, in UTF-8 bytes. Names: a patch's name, category, subcategory, library and
// author, a multi's name (a file's name, at most 255 bytes), the editor's page.
inline constexpr std::size_t kMaxNameBytes = 256;
inline constexpr std::size_t kMaxDescriptionBytes = 4096;
// A patch's tags together, with the commas between them.
inline constexpr std::size_t kMaxTagsBytes = 1024;
// No file system holds a path of 4,096 bytes or more: the system refuses it whole (Linux's
// PATH_MAX counts the ending zero).
inline constexpr std::size_t kMaxPathBytes = 4095;
// A sound source's id: a factory id, or "user:" and the path of the user's file or folder.
inline constexpr std::size_t kMaxSourceIdBytes = 5 + kMaxPathBytes;

// The most the framework's writer makes of a byte of kept text.
inline constexpr std::size_t kMaxWrittenBytesPerByte = 6;
constexpr std::size_t writtenBytes(std::size_t keptBytes)
{
    return keptBytes * kMaxWrittenBytesPerByte;
}

// The text, or where it is longer than maxBytes its longest beginning of whole characters that is
// not: a name cut short is still the name a user recognises.
juce::String keptText(const juce::String& text, std::size_t maxBytes);

// The text, or nothing where it is longer than maxBytes: a path or an id cut short would name
// something else.
juce::String keptWhole(const juce::String& text, std::size_t maxBytes);

} // namespace orrery
