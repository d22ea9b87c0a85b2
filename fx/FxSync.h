#pragma once
// The note-value rule of the tempo-sync choices (kSyncChoices): choice 0 means "use the free
// time or rate", 1 to 15 are 1/32 to 1/2 in triplet, straight and dotted, 16 is one bar.
#include <cmath>

namespace orrery::fx::detail {

// Length of a sync choice in beats; 0 for "Off" and for any choice outside the list.
inline double syncBeats(int choice) noexcept
{
    if (choice >= 1 && choice <= 15) {
        const int c = choice - 1;
        constexpr double kFeel[3] = { 2.0 / 3.0, 1.0, 1.5 }; // triplet, straight, dotted
        return static_cast<double>(1 << (c / 3)) * 0.125 * kFeel[c % 3];
    }
    return choice == 16 ? 4.0 : 0.0;
}

// Tempo held to [20, 999] bpm; a tempo that is not a number reads as 120 (the fallback a host
// without transport gets), so a bad host value can never turn a delay time into NaN.
inline double clampTempo(double bpm) noexcept
{
    if (std::isnan(bpm))
        return 120.0;
    return bpm < 20.0 ? 20.0 : (bpm > 999.0 ? 999.0 : bpm);
}

inline double syncSeconds(int choice, double bpm) noexcept
{
    return syncBeats(choice) * 60.0 / clampTempo(bpm);
}

// Tempo-locked phase in [0, 1) of a period of `periodBeats` at host position `ppqPosition`.
inline double syncPhase(double ppqPosition, double periodBeats) noexcept
{
    if (!(periodBeats > 0.0) || !std::isfinite(ppqPosition))
        return 0.0;
    const double p = ppqPosition / periodBeats;
    return p - std::floor(p);
}

} // namespace orrery::fx::detail
