#pragma once
// Choice lists shared by the effect-type tables of several categories, and the count helper
// the tables use so a parameter's choice count can never drift from its list.
#include <cstddef>
#include <iterator>

namespace orrery::fx::detail {

// Tempo-sync note values: 0 uses the unit's free time or rate; see syncBeats for the lengths.
inline constexpr const char* kSyncChoices[] = { "Off",  "1/32T", "1/32", "1/32D", "1/16T", "1/16",
                                                "1/16D", "1/8T", "1/8",  "1/8D",  "1/4T",  "1/4",
                                                "1/4D", "1/2T",  "1/2",  "1/2D",  "1 Bar" };
inline constexpr int kNumSyncChoices = 17;
static_assert(std::size(kSyncChoices) == kNumSyncChoices);

inline constexpr const char* kOffOn[] = { "Off", "On" };
inline constexpr const char* kSlopes[] = { "12 dB", "24 dB" };

template <std::size_t N>
constexpr int choiceCount(const char* const (&)[N]) noexcept
{
    return static_cast<int>(N);
}

} // namespace orrery::fx::detail
