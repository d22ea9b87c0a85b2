#pragma once
// The building blocks every Hits & FX generator shares: its two dry buffers, the noise draw and
// the stereo tail that turns the buffers into a finished zone.
#include "dsp/factory/Rng.h"
#include "dsp/sample/SampleZone.h"

#include <cstdint>
#include <vector>

namespace orrery::dsp::detail {

// The dry signal of a generator: n samples per channel.
struct HitBuffers {
    explicit HitBuffers(std::int64_t n) : left(static_cast<std::size_t>(n), 0.0), right(static_cast<std::size_t>(n), 0.0) {}

    std::int64_t size() const noexcept { return static_cast<std::int64_t>(left.size()); }

    std::vector<double> left, right;
};

// The room of a generator's tail: a reverb of `decaySeconds` and `size`, mixed in at `wet`.
struct HitRoom {
    double decaySeconds = 0.0;
    double size = 1.0;
    double wet = 0.0;   // 0: no room, and no seed drawn
};

inline constexpr HitRoom kNoRoom {};

// One bipolar draw: a noise sample.
inline double hitNoise(Rng& rng) { return 2.0 * rng.uniform() - 1.0; }

// The stereo tail: with a room, one seed draw for the reverb (6 kHz damping), whose wet output
// is added to the dry pair; then a DC blocker on each channel; then the zone takes the samples
// as floats and is finished as a one-shot with a fade of `fadeMs`.
void finishHit(SampleZone& zone, HitBuffers& dry, Rng& rng, const HitRoom& room, double fadeMs);

} // namespace orrery::dsp::detail
