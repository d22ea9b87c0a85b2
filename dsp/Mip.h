#pragma once
// The layout of one wavetable frame: ten band-limited copies of one cycle (mip levels). Level i
// has n_i = max(2048 >> i, 256) samples and carries harmonics 1..min(512 >> i, n_i/2 - 1).
// Each level is stored as [x[n-1], x[0..n-1], x[0], x[1]]: the guards let a 4-point
// interpolator read k-1..k+2 contiguously for every k, with no index wrapping.
#include "dsp/Spectrum.h"

namespace orrery::dsp::detail {

inline constexpr int kMipLevels = 10;
inline constexpr int kMipFrameSize = 5406;
// First float of each level; the eleventh entry is the frame size.
inline constexpr int kMipOffsets[kMipLevels + 1] = { 0, 2051, 3078, 3593, 3852, 4111, 4370, 4629, 4888, 5147, 5406 };

constexpr int mipLevelSize(int level) noexcept { return (2048 >> level) > 256 ? (2048 >> level) : 256; }
constexpr int mipLevelHarmonics(int level) noexcept
{
    return (512 >> level) < mipLevelSize(level) / 2 - 1 ? (512 >> level) : mipLevelSize(level) / 2 - 1;
}

struct Mip {
    // Writes the kMipFrameSize floats of one frame from the spectrum (its mean ignored) and
    // returns the largest absolute sample over all ten levels. Uses per-thread scratch memory
    // only, so several threads may synthesise at once.
    static float synthesize(const Spectrum& spectrum, float* frame);
};

} // namespace orrery::dsp::detail
