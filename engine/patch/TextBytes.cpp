/*
 * Turns the raw bytes of a text file into UTF-8 and resolves the character references in XML text.
 * Conversion picks an encoding by byte order mark first, then by whether the bytes are valid
 * UTF-8, and falls back to Windows-1252; text ends at the first zero. Decoding copies plain runs
 * and hands each reference body to a lookup, whose character is then written by the same encoder
 * the conversion uses. Nothing is shared between calls except the strings the caller passes in.
 */
#include "engine/patch/TextBytes.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

namespace orrery {

namespace {

struct Entity {
    std::string_view name;
    char text;
};
// Names must be lower case here, because only the text being matched is lowered before the
// comparison.
constexpr Entity kEntities[] = { { "amp", '&' }, { "quot", '"' }, { "apos", '\'' }, { "lt", '<' }, { "gt", '>' } };

constexpr char lowerCase(char c) noexcept
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

constexpr int digitValue(char c, bool hex) noexcept
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (hex && lowerCase(c) >= 'a' && lowerCase(c) <= 'f')
        return lowerCase(c) - 'a' + 10;
    return -1;
}

} // namespace

// Takes what stands between "&" and ";": "lt" gives '<', "#65" and "#x41" both give 65. Zero means
// no character, so "#0" is refused like an unknown name.
std::uint32_t referencedCharacter(std::string_view body) noexcept
{
    for (const Entity& e : kEntities)
        if (body.size() == e.name.size()
            && std::equal(body.begin(), body.end(), e.name.begin(), [](char a, char b) { return lowerCase(a) == b; }))
            return static_cast<std::uint32_t>(e.text);
    if (body.size() < 2 || body[0] != '#')
        return 0;
    const bool hex = body[1] == 'x' || body[1] == 'X';
    const std::string_view digits = body.substr(hex ? 2 : 1);
    if (digits.empty())
        return 0;
    std::uint32_t value = 0;
    for (const char c : digits) {
        const int d = digitValue(c, hex);
        if (d < 0)
            return 0;
        value = value * (hex ? 16u : 10u) + static_cast<std::uint32_t>(d);
        // Checked after every digit, so value never exceeds 0x10ffff before the next
        // multiplication and cannot wrap round 32 bits, however many digits follow.
        if (value > 0x10ffff)
            return 0;
    }
    return value;
}

// The lead byte carries the top bits and each further byte six more: 0x20ac becomes e2 82 ac.
void appendUtf8(std::string& out, std::uint32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xc0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3f));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xe0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (c & 0x3f));
    } else {
        out += static_cast<char>(0xf0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3f));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (c & 0x3f));
    }
}

bool isValidUtf8(const char* data, std::size_t size) noexcept
{
    const auto* s = reinterpret_cast<const unsigned char*>(data);
    std::size_t i = 0;
    while (i < size) {
        const unsigned char b = s[i];
        if (b < 0x80) {
            ++i;
            continue;
        }
        // The lead byte fixes the length and the range of the second byte, which rules out
        // overlong forms, surrogates and values above U+10FFFF.
        std::size_t length = 0;
        unsigned char low = 0x80, high = 0xbf;
        if (b >= 0xc2 && b <= 0xdf) {
            length = 2;
        } else if (b >= 0xe0 && b <= 0xef) {
            length = 3;
            if (b == 0xe0)
                low = 0xa0;
            else if (b == 0xed)
                high = 0x9f;
        } else if (b >= 0xf0 && b <= 0xf4) {
            length = 4;
            if (b == 0xf0)
                low = 0x90;
            else if (b == 0xf4)
                high = 0x8f;
        } else {
            return false;
        }
        // The length test comes first, so a sequence cut off by the end of the data is refused
        // before its second byte is read.
        if (size - i < length || s[i + 1] < low || s[i + 1] > high)
            return false;
        for (std::size_t k = 2; k < length; ++k)
            if ((s[i + k] & 0xc0) != 0x80)
                return false;
        i += length;
    }
    return true;
}

std::size_t textLength(const char* data, std::size_t size) noexcept
{
    // With size 0 memchr is not called, so a null pointer is fine for empty input.
    const void* zero = size > 0 ? std::memchr(data, 0, size) : nullptr;
    return zero != nullptr ? static_cast<std::size_t>(static_cast<const char*>(zero) - data) : size;
}

// The view points either into data or into converted, so both must outlive it and stay unchanged
// while it is used.
std::string_view fileTextAsUtf8(const void* data, std::size_t size, std::string& converted)
{
    const auto* bytes = static_cast<const unsigned char*>(data);
    converted.clear();
    // Tested before any search for a zero, since plain letters in UTF-16 contain zero bytes and
    // would end the text at once.
    if (size >= 2 && ((bytes[0] == 0xfe && bytes[1] == 0xff) || (bytes[0] == 0xff && bytes[1] == 0xfe))) {
        const bool bigEndian = bytes[0] == 0xfe;
        converted.reserve(size);
        for (std::size_t i = 2; i + 1 < size; i += 2) {
            const std::uint32_t unit = bigEndian ? (bytes[i] << 8 | bytes[i + 1]) : (bytes[i + 1] << 8 | bytes[i]);
            if (unit == 0)
                break;
            appendUtf8(converted, unit);
        }
        return converted;
    }

    const char* start = static_cast<const char*>(data);
    std::size_t length = textLength(start, size);
    if (length >= 3 && std::memcmp(start, "\xef\xbb\xbf", 3) == 0) {
        start += 3;
        length -= 3;
    }
    if (isValidUtf8(start, length))
        return { start, length };
    converted.reserve(length * 2);
    for (std::size_t i = 0; i < length; ++i)
        appendUtf8(converted, static_cast<std::uint32_t>(juce::CharacterFunctions::getUnicodeCharFromWindows1252Codepage(
                                  static_cast<juce::uint8>(start[i]))));
    return converted;
}

std::string fileTextAsUtf8(const void* data, std::size_t size)
{
    std::string converted;
    const std::string_view text = fileTextAsUtf8(data, size, converted);
    // Equal pointers mean the view covers converted, which can be moved out; otherwise the
    // caller's bytes are copied so the result stands on its own.
    return text.data() == converted.data() ? std::move(converted) : std::string(text);
}

// Appends to out without clearing it; a null out only checks the references. On false, out keeps
// whatever was decoded before the bad reference.
bool decodeXmlText(std::string_view raw, std::string* out, bool isContent)
{
    const char* const stops = isContent ? "&\r" : "&";
    for (std::size_t from = 0;;) {
        const std::size_t stop = raw.find_first_of(stops, from);
        if (out != nullptr)
            out->append(raw.substr(from, stop == std::string_view::npos ? std::string_view::npos : stop - from));
        if (stop == std::string_view::npos)
            return true;
        if (raw[stop] == '\r') {
            if (out != nullptr)
                *out += '\n';
            // A "\r\n" pair is skipped as one, so "a\r\nb" gives "a\nb". A carriage return written
            // as "&#13;" survives, because decoded characters are not scanned again.
            from = stop + (stop + 1 < raw.size() && raw[stop + 1] == '\n' ? 2 : 1);
            continue;
        }
        const std::size_t semicolon = raw.find(';', stop + 1);
        if (semicolon == std::string_view::npos)
            return false;
        const std::uint32_t c = referencedCharacter(raw.substr(stop + 1, semicolon - stop - 1));
        if (c == 0)
            return false;
        if (out != nullptr)
            appendUtf8(*out, c);
        from = semicolon + 1;
    }
}

} // namespace orrery
