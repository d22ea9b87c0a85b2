/*
 * Supplies the numerics that the engines call while filling coefficients. The drive gains and the
 * saturation block are cached in the core under the exact argument values, so a steady knob skips
 * the exponentials and the slope estimate. The keys start at -1, outside the 0 to 1 knob range,
 * which forces the first calculation.
 */
#include "dsp/filter/FilterCore.h"

#include <cmath>
#include <numbers>

namespace orrery::dsp::detail {

namespace {

// tan(w) for 0 <= w <= pi/4: a (5,4) rational approximation, accurate to float precision there.
float tanRational(float w) noexcept
{
    const float w2 = w * w;
    return w * (945.0f - 105.0f * w2 + w2 * w2) / (945.0f - 420.0f * w2 + 15.0f * w2 * w2);
}

float satShape(float x, float hardness) noexcept
{
    // The cubic is flat at +-1.5, where it reaches +-1, so clamping there joins without a corner.
    // This must stay the same curve as saturate().
    const float v = x < -1.5f ? -1.5f : (x > 1.5f ? 1.5f : x);
    const float s = v - 0.14814815f * v * v * v;
    const float h = x < -1.0f ? -1.0f : (x > 1.0f ? 1.0f : x);
    return s + hardness * (h - s);
}

} // namespace

float warpGain(float hz, float sampleRate) noexcept
{
    float f = hz < 0.47f * sampleRate ? hz : 0.47f * sampleRate;
    if (!(f >= 5.0f))
        f = 5.0f;
    constexpr float kPi = std::numbers::pi_v<float>;
    const float w = kPi * f / sampleRate;
    // Above pi/4 it uses tan(w) = 1 / tan(pi/2 - w) to stay in the accurate range: 0.47 x the
    // sample rate becomes 1 / tan(0.03 pi), about 10.6.
    return w <= 0.25f * kPi ? tanRational(w) : 1.0f / tanRational(0.5f * kPi - w);
}

void driveGains(FilterCore& core, float drive, float rangeDb, float comp, float offsetDb) noexcept
{
    float* key = core.driveKey;
    if (key[0] == drive && key[1] == rangeDb && key[2] == comp && key[3] == offsetDb)
        return;
    key[0] = drive;
    key[1] = rangeDb;
    key[2] = comp;
    key[3] = offsetDb;
    core.driveIn = std::exp((drive * rangeDb + offsetDb) * kDbToLog);
    // The offset is undone in full but the drive only by comp: drive 1, range 24 dB and comp 0.45
    // give +24 dB in and -10.8 dB out.
    core.driveOut = std::exp(-(drive * rangeDb * comp + offsetDb) * kDbToLog);
}

void writeSat(FilterCore& core, float* dest, float a, float b, float c) noexcept
{
    float* key = core.satKey;
    float* sat = core.satCoeffs;
    if (!(key[0] == a && key[1] == b && key[2] == c)) {
        const float knee = a > 0.05f ? a : 0.05f;
        float slope = (satShape(b + 0.001f, c) - satShape(b - 0.001f, c)) / 0.002f;
        // Near the clip the curve flattens; this floor caps the output scale at 20 times the knee,
        // and the negated test catches NaN too.
        if (!(slope > 0.05f))
            slope = 0.05f;
        sat[0] = 1.0f / knee;
        sat[1] = b;
        sat[2] = satShape(b, c);
        sat[3] = c;
        sat[4] = knee / slope;
        key[0] = a;
        key[1] = b;
        key[2] = c;
    }
    for (int i = 0; i < 5; ++i)
        dest[i] = sat[i];
}

void writeSatConstant(FilterCore& core, float* dest, float a) noexcept
{
    const float block[5] = { 1.0f / a, 0.0f, 0.0f, 0.0f, a };
    for (int i = 0; i < 5; ++i)
        dest[i] = core.satCoeffs[i] = block[i];
    // Overwriting the block without its key would let a later writeSat reuse the wrong values.
    core.satKey[0] = a;
    core.satKey[1] = 0.0f;
    core.satKey[2] = 0.0f;
}

} // namespace orrery::dsp::detail
