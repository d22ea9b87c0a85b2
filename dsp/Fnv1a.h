#pragma once
// FNV-1a hashes. The 64-bit form recognises former identifiers (retired filter, wave, source,
// patch and library names are kept only as hashes); the 32-bit form seeds the factory sources'
// random generators, so every render of a factory source repeats exactly.
#include <cstdint>
#include <string_view>

namespace orrery::dsp {

constexpr std::uint64_t fnv1a64(std::string_view text) noexcept
{
    std::uint64_t h = 14695981039346656037ull;
    for (char c : text) {
        h ^= static_cast<std::uint8_t>(c);
        h *= 1099511628211ull;
    }
    return h;
}

constexpr std::uint32_t fnv1a32(std::string_view text, std::uint32_t h = 2166136261u) noexcept
{
    for (char c : text) {
        h ^= static_cast<std::uint8_t>(c);
        h *= 16777619u;
    }
    return h;
}

static_assert(fnv1a64("") == 14695981039346656037ull);
static_assert(fnv1a64("a") == 0xaf63dc4c8601ec8cull);
static_assert(fnv1a32("a") == 0xe40c292cu);

} // namespace orrery::dsp
