#pragma once
// The transport follower of the rhythmic units (gates, pump, splitter, slicers): a position in
// beats for every sample, taken from the host while its transport really moves and carried on
// by the unit itself (at the last tempo) while it does not, so the rhythm never stops.
//
// begin() at the start of every processBlock, advance() after each sample, end() after the
// block. Audio thread; no allocation.
#include "fx/FxSync.h"
#include "fx/FxUnit.h"

#include <cmath>
#include <cstdint>

namespace orrery::fx::detail {

// floor(x) as a 64-bit grid index. Positions come from the host; a finite but absurd one
// (1e300 beats) must not overflow the conversion, and NaN reads as 0.
inline std::int64_t floorIndex(double x) noexcept
{
    constexpr double kLimit = 4.0e18;
    if (!(x == x))
        return 0;
    x = x < -kLimit ? -kLimit : (x > kLimit ? kLimit : x);
    return static_cast<std::int64_t>(std::floor(x));
}

// A grid index that no position produces: "no grid cell seen yet". A plain -1 would be taken
// by the pre-roll cell before bar 0 and the first cell of a pre-roll would be skipped.
inline constexpr std::int64_t kNoGridIndex = INT64_MIN;

struct HostClock {
    double freePosition = 0.0;    // beats, kept by the unit while the host does not move
    double position = 0.0;        // beats at the current sample
    double beatsPerSample = 0.0;
    double bpm = 120.0;
    double lastPpq = 0.0;
    bool playing = false;         // the host position is advancing
    bool hasLastPpq = false;

    void reset() noexcept
    {
        hasLastPpq = false;
        freePosition = 0.0;
        position = 0.0;
    }

    void begin(const FxContext& ctx, double sampleRate) noexcept
    {
        bpm = clampTempo(ctx.bpm);
        beatsPerSample = bpm / 60.0 / sampleRate;
        // A host that reports playing without moving (a paused transport) counts as stopped;
        // so does one whose position is not a number.
        const bool finitePpq = std::isfinite(ctx.ppqPosition);
        playing = ctx.isPlaying && finitePpq && !(hasLastPpq && ctx.ppqPosition == lastPpq);
        position = playing ? ctx.ppqPosition : freePosition;
        if (finitePpq) {
            lastPpq = ctx.ppqPosition;
            hasLastPpq = true;
        }
    }

    void advance() noexcept { position += beatsPerSample; }

    void end() noexcept { freePosition = std::fabs(position) > 1e9 ? 0.0 : position; }
};

} // namespace orrery::fx::detail
