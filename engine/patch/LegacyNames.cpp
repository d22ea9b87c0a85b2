/*
 * Searches a rename table front to back, from former text to current by hash, or from current text
 * back to the hash.
 */
#include "engine/patch/LegacyNames.h"

#include "dsp/Fnv1a.h"

namespace orrery::legacy {

const char* lookup(std::span<const Rename> table, std::string_view text) noexcept
{
    if (text.empty())
        return nullptr;
    const std::uint64_t h = dsp::fnv1a64(text);
    // Equal hashes alone count as a match; the first such entry wins.
    for (const Rename& r : table)
        if (r.hash == h)
            return r.current;
    return nullptr;
}

std::optional<std::uint64_t> formerHashOf(std::span<const Rename> table, std::string_view current) noexcept
{
    // The null test must come first: comparing a string_view with a null pointer is undefined.
    for (const Rename& r : table)
        if (r.current != nullptr && current == r.current)
            return r.hash;
    return std::nullopt;
}

} // namespace orrery::legacy
