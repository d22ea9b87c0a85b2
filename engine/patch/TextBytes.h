#pragma once
// Bytes from outside (files, host states) as text for the XML reader.
//
// The framework's own conversions trust what they are given: a byte that announces more of a
// UTF-8 sequence than follows makes them read past the end of the buffer. Everything here looks
// at each byte once and never past `size`.
//
// Threads: any; nothing here keeps state.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace orrery {

// White space as XML tells it: space, tab, carriage return, line feed.
constexpr bool isXmlSpace(char c) noexcept
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Appends one character (at most U+10FFFF; surrogates too, as the framework's strings hold them)
// as UTF-8.
void appendUtf8(std::string& out, std::uint32_t c);

// The character an XML reference names, given the text between its "&" and ";": one of the five
// predefined entities ("amp", "quot", "apos", "lt", "gt", letter case ignored) or a number
// ("#65", "#x41"). 1 to U+10FFFF, or 0 when it names no character.
std::uint32_t referencedCharacter(std::string_view body) noexcept;

// Whether every "&" of raw XML text begins a reference to a character (referencedCharacter: a
// reference ends at the first ';' after its '&'). With `out`, the text is appended to it, each
// reference as its character; in content (not in attribute values) line ends written as CR LF or
// CR become LF there, as the framework reads them. Each byte is looked at once.
bool decodeXmlText(std::string_view raw, std::string* out, bool isContent);

// Strict UTF-8: no sequence cut short, no overlong form, no surrogate, nothing above U+10FFFF.
bool isValidUtf8(const char* data, std::size_t size) noexcept;

// The length of the text: up to the first zero byte, which ends text for the framework's strings.
std::size_t textLength(const char* data, std::size_t size) noexcept;

// The text of a file read as the framework reads text files, as UTF-8: UTF-16 after its
// byte-order mark (each 16-bit unit one character, up to the first zero unit); otherwise up to the
// first zero byte, without a UTF-8 byte-order mark, taken as it is when it is valid UTF-8 and
// read as Windows-1252 when it is not.
std::string fileTextAsUtf8(const void* data, std::size_t size);
// The same without a copy where none is needed: a view of the bytes themselves when they are the
// text already (valid UTF-8 up to the first zero byte, after any UTF-8 byte-order mark), else of
// `converted`, which holds the text made of them.
std::string_view fileTextAsUtf8(const void* data, std::size_t size, std::string& converted);

} // namespace orrery
