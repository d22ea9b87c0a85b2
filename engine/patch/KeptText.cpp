#include "engine/patch/KeptText.h"

#include <cstring>

namespace orrery {

namespace {

// The length of the text when it is at most maxBytes, else maxBytes + 1; looks no further.
std::size_t lengthUpTo(const char* bytes, std::size_t maxBytes) noexcept
{
    return ::strnlen(bytes, maxBytes + 1);
}

} // namespace

juce::String keptText(const juce::String& text, std::size_t maxBytes)
{
    const char* bytes = text.toRawUTF8();
    if (lengthUpTo(bytes, maxBytes) <= maxBytes)
        return text;
    // Back from the byte past the bound to the first byte of the character it belongs to.
    std::size_t end = maxBytes;
    while (end > 0 && (static_cast<unsigned char>(bytes[end]) & 0xc0) == 0x80)
        --end;
    return juce::String::fromUTF8(bytes, static_cast<int>(end));
}

juce::String keptWhole(const juce::String& text, std::size_t maxBytes)
{
    return lengthUpTo(text.toRawUTF8(), maxBytes) <= maxBytes ? text : juce::String();
}

} // namespace orrery
