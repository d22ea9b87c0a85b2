#pragma once
// One shared sine cycle of 4097 floats: entry i = sin(2 pi i / 4096) for i = 0..4096, the last a
// guard (float of sin(2 pi), practically 0) so a reader interpolating between i and i + 1 with
// i <= 4095 never leaves the table. Built on the first call; safe to read from any thread,
// including the audio thread.
#include <cmath>

namespace orrery::dsp::detail {

inline constexpr int kSinTableSize = 4096;

const float* sinTable();

// sin(2 pi x) for a phase x in cycles, read from the table with linear interpolation in single
// precision. A non-finite phase reads phase 0.
inline float fastSinCycles(double x) noexcept
{
    static const float* const s = sinTable();
    // floor by truncation (exact for every phase a renderer or voice produces; no libm call).
    double f = 0.0;
    if (std::abs(x) < 9.0e15) {
        double whole = static_cast<double>(static_cast<long long>(x));
        if (whole > x)
            whole -= 1.0;
        f = x - whole;
    }
    int k = static_cast<int>(f * 4096.0);
    if (k > kSinTableSize - 1)
        k = kSinTableSize - 1;
    const float d = static_cast<float>(f * 4096.0 - static_cast<double>(k));
    return s[k] + d * (s[k + 1] - s[k]);
}

} // namespace orrery::dsp::detail
