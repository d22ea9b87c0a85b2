/*
 * Turns one sub-block's patch values into gains and filter coefficients and applies them to the
 * left and right buffers in place. process() fixes the order, with the limiter last so that it
 * reacts to the signal after level and pan. Filter memory, the level reached and the limiter gain
 * persist between calls, so consecutive sub-blocks join smoothly. Every stage but level and pan
 * returns early at a neutral setting and leaves its memory as it was. prepare() has to run for
 * each new sample rate, because the EQ coefficients are otherwise rebuilt only when a gain
 * changes.
 */
#include "engine/part/PartOutputStage.h"

#include "fx/kit/FxFilters.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace orrery {

namespace {

// Patch-level offsets of the values this stage reads.
inline constexpr int kLevel = 0, kPan = 1, kTone = 6, kToneLow = 34, kToneMid = 35, kToneHigh = 36, kLimiter = 38,
                     kMasterType = 39, kMasterCutoff = 40, kMasterRes = 41;

inline constexpr double kTiltSplitHz = 700.0;
// Sits just above -60 dB, so a setting of -60 gives true silence despite rounding.
inline constexpr float kSilentDb = -59.999f;
// Decaying feedback would otherwise sink into denormal numbers, which are slow to compute on many
// processors.
inline constexpr float kDenormalFloor = 1.0e-20f;

enum class BandShape { lowShelf, peak, highShelf };

struct BandDesign {
    BandShape shape;
    double frequency;
};

// The order is shared with bands[] and with the gains array in applyToneEq, which all use the same
// index.
constexpr BandDesign kBandDesigns[3] = {
    { BandShape::lowShelf, 250.0 },
    { BandShape::peak, 1200.0 },
    { BandShape::highShelf, 5000.0 },
};

// Audio-EQ-cookbook shelves (slope 1, which is Q = 1/sqrt 2) and peak (Q 0.7), designed by the
// effect units' cookbook and run here in direct form I.
void designBand(PartOutputStage::Band& band, BandShape shape, double frequency, double sampleRate, float gainDb) noexcept
{
    using fx::detail::CookbookBiquad;
    // Indexed by the value of BandShape, so both lists must keep the same order.
    constexpr int kCookbookType[] = { CookbookBiquad::lowShelf, CookbookBiquad::peaking, CookbookBiquad::highShelf };
    const double q = shape == BandShape::peak ? 0.7 : std::numbers::sqrt2 / 2.0;
    CookbookBiquad design;
    design.design(kCookbookType[static_cast<int>(shape)], sampleRate, frequency, q, gainDb);
    // runBand does not divide by a0, so it relies on the design delivering normalised
    // coefficients. The filter history is left alone, which lets a gain change while sound is
    // running.
    band.b0 = static_cast<float>(design.b0);
    band.b1 = static_cast<float>(design.b1);
    band.b2 = static_cast<float>(design.b2);
    band.a1 = static_cast<float>(design.a1);
    band.a2 = static_cast<float>(design.a2);
    band.gainDb = gainDb;
}

void runBand(PartOutputStage::Band& band, float* io, int n, int ch) noexcept
{
    float x1 = band.x1[ch], x2 = band.x2[ch], y1 = band.y1[ch], y2 = band.y2[ch];
    for (int i = 0; i < n; ++i) {
        const float x = io[i];
        float y = band.b0 * x + band.b1 * x1 + band.b2 * x2 - band.a1 * y1 - band.a2 * y2;
        // The output is flushed before it is stored, because y feeds back through y1 and y2.
        if (std::abs(y) < kDenormalFloor)
            y = 0.0f;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        io[i] = y;
    }
    if (!std::isfinite(y1) || !std::isfinite(y2))
        x1 = x2 = y1 = y2 = 0.0f;  // a fault must not live on in the filter's memory
    band.x1[ch] = x1;
    band.x2[ch] = x2;
    band.y1[ch] = y1;
    band.y2[ch] = y2;
}

float finiteOr(float v, float fallback) noexcept
{
    return std::isfinite(v) ? v : fallback;
}

} // namespace

// Each band is redesigned at the gain it already has; applyToneEq would see an unchanged gain and
// keep coefficients made for the old rate.
void PartOutputStage::prepare(double newSampleRate) noexcept
{
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 48000.0;
    for (int b = 0; b < 3; ++b)
        designBand(bands[b], kBandDesigns[b].shape, kBandDesigns[b].frequency, sampleRate, bands[b].gainDb);
    reset();
}

void PartOutputStage::reset() noexcept
{
    tiltLow[0] = tiltLow[1] = 0.0f;
    for (Band& b : bands)
        for (int ch = 0; ch < 2; ++ch)
            b.x1[ch] = b.x2[ch] = b.y1[ch] = b.y2[ch] = 0.0f;
    filterIc1[0] = filterIc1[1] = filterIc2[0] = filterIc2[1] = 0.0f;
    levelGain = 1.0f;
    limiterGain = 1.0f;
}

void PartOutputStage::process(float* left, float* right, int n, const float* pv) noexcept
{
    applyTilt(left, right, n, pv[kTone]);
    // The tone controls scale to decibels here: 1 gives 12 dB and -0.5 gives -6 dB.
    applyToneEq(left, right, n, 12.0f * pv[kToneLow], 12.0f * pv[kToneMid], 12.0f * pv[kToneHigh]);
    // The type is checked for finiteness before the cast, since converting NaN to an integer is
    // undefined.
    applyMasterFilter(left, right, n, static_cast<int>(finiteOr(pv[kMasterType], 0.0f)), pv[kMasterCutoff],
                      pv[kMasterRes]);
    applyLevelPan(left, right, n, pv[kLevel], pv[kPan]);
    applyLimiter(left, right, n, pv[kLimiter]);
}

void PartOutputStage::applyTilt(float* left, float* right, int n, float tone) noexcept
{
    // Written as a negated comparison so that NaN also skips the stage.
    if (!(std::abs(tone) > 0.001f))
        return;
    // Lows and highs trade places around 700 Hz; the side that is cut is cut less than the
    // other is lifted, so the tilt stays roughly level in loudness.
    const float gHigh = tone > 0.0f ? 1.0f + 1.8f * tone : 1.0f / (1.0f - 1.8f * tone);
    const float gLow = tone > 0.0f ? 1.0f / (1.0f + 0.6f * tone) : 1.0f - 0.6f * tone;
    const float k = 1.0f - static_cast<float>(std::exp(-2.0 * std::numbers::pi * kTiltSplitHz / sampleRate));
    float* io[2] = { left, right };
    for (int ch = 0; ch < 2; ++ch) {
        float low = tiltLow[ch];
        float* x = io[ch];
        for (int i = 0; i < n; ++i) {
            // A one-pole low-pass yields the lows, and the remainder of the input is the highs.
            // The two add up to the input, so the split itself colours nothing.
            low += (x[i] - low) * k;
            x[i] = low * gLow + (x[i] - low) * gHigh;
        }
        tiltLow[ch] = std::isfinite(low) && std::abs(low) > kDenormalFloor ? low : 0.0f;
    }
}

void PartOutputStage::applyToneEq(float* left, float* right, int n, float lowDb, float midDb, float highDb) noexcept
{
    const float gains[3] = { finiteOr(lowDb, 0.0f), finiteOr(midDb, 0.0f), finiteOr(highDb, 0.0f) };
    for (int b = 0; b < 3; ++b) {
        if (!(std::abs(gains[b]) > 0.01f))
            continue;
        // The design is reused while the gain stays exactly the same; a moving gain costs one
        // redesign per sub-block.
        if (gains[b] != bands[b].gainDb)
            designBand(bands[b], kBandDesigns[b].shape, kBandDesigns[b].frequency, sampleRate, gains[b]);
        runBand(bands[b], left, n, 0);
        runBand(bands[b], right, n, 1);
    }
}

void PartOutputStage::applyMasterFilter(float* left, float* right, int n, int type, float cutoffHz,
                                        float resonance) noexcept
{
    cutoffHz = finiteOr(cutoffHz, 20000.0f);
    resonance = finiteOr(resonance, 0.0f);
    const bool highPass = type == 1;
    // The high-pass is bypassed up to 20.5 Hz. The low-pass is bypassed only when fully open with
    // no resonance, since resonance is audible even there. Any type other than 1 is a low-pass.
    if (highPass ? !(cutoffHz > 20.5f) : !(cutoffHz < 19999.0f || resonance > 0.001f))
        return;
    if (!highPass)
        cutoffHz = std::min(cutoffHz, 19999.0f);
    // Topology-preserving state-variable filter (trapezoidal integrators).
    const double fc = std::clamp(static_cast<double>(cutoffHz), 1.0, 0.45 * sampleRate);
    const double g = std::tan(std::numbers::pi * fc / sampleRate);
    // Damping falls from 2 at no resonance to 0.1 at full. It never reaches zero, so the filter
    // rings but does not oscillate by itself.
    const double k = resonance < 0.0f ? 2.0 : 2.0 - 1.9 * std::min(resonance, 1.0f);
    const double a1 = 1.0 / (1.0 + g * (g + k));
    const double a2 = g * a1;
    const double a3 = g * a2;
    const auto fa1 = static_cast<float>(a1), fa2 = static_cast<float>(a2), fa3 = static_cast<float>(a3);
    const auto fk = static_cast<float>(k);
    float* io[2] = { left, right };
    for (int ch = 0; ch < 2; ++ch) {
        float ic1 = filterIc1[ch], ic2 = filterIc2[ch];
        float* x = io[ch];
        for (int i = 0; i < n; ++i) {
            const float v0 = x[i];
            const float bp = fa1 * ic1 + fa2 * (v0 - ic2);
            const float lp = ic2 + fa2 * ic1 + fa3 * (v0 - ic2);
            ic1 = 2.0f * bp - ic1;
            ic2 = 2.0f * lp - ic2;
            // The high-pass is what remains of the input after the damped band-pass and the
            // low-pass are taken away.
            x[i] = highPass ? v0 - fk * bp - lp : lp;
        }
        if (!std::isfinite(ic1) || !std::isfinite(ic2))
            ic1 = ic2 = 0.0f;
        filterIc1[ch] = std::abs(ic1) > kDenormalFloor ? ic1 : 0.0f;
        filterIc2[ch] = std::abs(ic2) > kDenormalFloor ? ic2 : 0.0f;
    }
}

void PartOutputStage::applyLevelPan(float* left, float* right, int n, float levelDb, float pan) noexcept
{
    levelDb = finiteOr(levelDb, 0.0f);
    pan = finiteOr(pan, 0.0f);
    const float gain = levelDb <= kSilentDb ? 0.0f : std::pow(10.0f, levelDb / 20.0f);
    constexpr float kQuarterPi = static_cast<float>(std::numbers::pi / 4.0);
    // Equal-power pan scaled so that the centre gives 1 on both sides. Hard left gives about 1.41
    // on the left and 0 on the right.
    const float angle = pan < -1.0f ? 0.0f : pan > 1.0f ? 2.0f * kQuarterPi : (pan + 1.0f) * kQuarterPi;
    const float panLeft = std::cos(angle) * std::numbers::sqrt2_v<float>;
    const float panRight = std::sin(angle) * std::numbers::sqrt2_v<float>;
    // The level glides across the sub-block so a level change never steps; pan applies at once.
    const float g0 = levelGain;
    const float step = (gain - g0) / static_cast<float>(n);
    for (int i = 0; i < n; ++i) {
        // Counting from i + 1 makes the last sample land on the new gain, where the next
        // sub-block's ramp begins.
        const float g = g0 + step * static_cast<float>(i + 1);
        left[i] *= g * panLeft;
        right[i] *= g * panRight;
    }
    levelGain = gain;
}

void PartOutputStage::applyLimiter(float* left, float* right, int n, float amount) noexcept
{
    if (!(amount > 0.001f))
        return;
    const float thresholdDb = -18.0f * std::min(amount, 1.0f);
    const float threshold = thresholdDb <= kSilentDb ? 0.0f : std::pow(10.0f, thresholdDb / 20.0f);
    if (!(threshold > 0.0f))
        return;
    const auto release = static_cast<float>(std::exp(-1.0 / (0.08 * sampleRate)));
    // Makeup restores half of the threshold in decibels. At full amount the threshold is -18 dB
    // (0.126) and makeup about 2.82, so peaks end at or below about 0.355, the square root of the
    // threshold.
    const float makeup = 1.0f / std::sqrt(threshold);
    float gain = limiterGain;
    for (int i = 0; i < n; ++i) {
        // One gain from the louder channel drives both sides, so limiting does not shift the
        // stereo image.
        const float peak = std::max(std::abs(left[i]), std::abs(right[i]));
        const float target = peak > threshold ? threshold / peak : 1.0f;
        // Instant attack, 80 ms release.
        gain = target < gain ? target : target + (gain - target) * release;
        left[i] *= makeup * gain;
        right[i] *= makeup * gain;
    }
    limiterGain = std::isfinite(gain) ? gain : 1.0f;
}

} // namespace orrery
