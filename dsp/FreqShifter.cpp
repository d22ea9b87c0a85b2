/*
 * Shifts every frequency of a stereo signal by the same number of hertz. Two allpass chains turn
 * each channel into a pair of signals about 90 degrees apart, which are multiplied by the cosine
 * and sine of one oscillator shared by both channels and summed, so that one sideband cancels. The
 * result is blended with the dry input in place. Filter state, oscillator phase and the last mix
 * carry over from block to block until reset().
 */
#include "dsp/FreqShifter.h"

#include "dsp/NonFinite.h"

#include <cmath>
#include <initializer_list>
#include <numbers>

namespace orrery::dsp {

namespace {

// The squared coefficients of a 90-degree IIR phase-difference allpass pair: over most
// of the audio band, chain B delayed by one sample and chain A differ in phase by 90 degrees.
constexpr double kChainA[FreqShifter::kSections] = { 0.16175849836770106, 0.7330289323414905, 0.9453497003291133,
                                                     0.9905991566845292 };
constexpr double kChainB[FreqShifter::kSections] = { 0.47940086558884, 0.8762184935393101, 0.9765975895081993,
                                                     0.9974992559355491 };

// Each section computes y[n] = c (x[n] + y[n-2]) - x[n-2], which has unit gain at every frequency
// and changes only the phase.
inline double runChain(FreqShifter::Section* sections, const double* coeffs, double x) noexcept
{
    for (int i = 0; i < FreqShifter::kSections; ++i) {
        auto& s = sections[i];
        const double y = coeffs[i] * (x + s.y2) - s.x2;
        s.x2 = s.x1;
        s.x1 = x;
        s.y2 = s.y1;
        s.y1 = y;
        x = y;
    }
    return x;
}

inline void flush(double& v) noexcept
{
    if (std::fabs(v) < 1e-30)
        v = 0.0;
}

} // namespace

void FreqShifter::process(float* left, float* right, int count, float shiftHz, float mix) noexcept
{
    if (left == nullptr || right == nullptr || count < 1)
        return;

    // At 48 kHz this caps the shift at 21600 Hz either way. A non-finite shift counts as 0, and a
    // non-finite mix as fully dry.
    const double limit = 0.45 * sampleRate;
    double shift = std::isfinite(shiftHz) ? static_cast<double>(shiftHz) : 0.0;
    shift = shift > limit ? limit : (shift < -limit ? -limit : shift);
    float target = std::isfinite(mix) ? mix : 0.0f;
    target = target > 1.0f ? 1.0f : (target < 0.0f ? 0.0f : target);
    // The first block after a reset starts at its own mix; later ones ramp from where the last
    // block ended.
    float m0 = target;
    if (hasLastMix)
        m0 = lastMix;
    hasLastMix = true;

    const double w = 2.0 * std::numbers::pi * shift / sampleRate;
    const double sinW = std::sin(w), cosW = std::cos(w);
    const float step = (target - m0) / static_cast<float>(count);

    // A channel whose block holds NaN or infinity is silenced for the block and starts clean.
    float* io[2] = { left, right };
    // Tested before the loop, which overwrites the input.
    const bool bad[2] = { !allFinite(left, count), !allFinite(right, count) };

    double c = cosPhase, s = sinPhase;
    for (int k = 0; k < count; ++k) {
        // k + 1 makes the last sample land on the target: from 0 to 1 over 4 samples gives 0.25,
        // 0.5, 0.75, 1.
        const float m = m0 + step * static_cast<float>(k + 1);
        const double md = m;
        for (int ch = 0; ch < 2; ++ch) {
            Channel& st = channels[ch];
            const double x = bad[ch] ? 0.0 : static_cast<double>(io[ch][k]);
            const double a = runChain(st.a, kChainA, x);
            const double out = (1.0 - md) * x + md * (st.delayedB * c + a * s);
            io[ch][k] = bad[ch] ? 0.0f : static_cast<float>(out);
            // Stored after the output is formed, which gives chain B its one-sample delay.
            st.delayedB = runChain(st.b, kChainB, x);
        }
        // Rotates the phase by w; nc holds the new cosine because the sine still needs the old
        // one.
        const double nc = c * cosW - s * sinW;
        s = c * sinW + s * cosW;
        c = nc;
    }

    // Rounding slowly changes the oscillator's amplitude, so each block scales it back to 1.
    const double norm = 1.0 / std::sqrt(c * c + s * s);
    cosPhase = c * norm;
    sinPhase = s * norm;
    lastMix = target;

    for (int ch = 0; ch < 2; ++ch) {
        Channel& st = channels[ch];
        for (auto* chain : { st.a, st.b })
            for (int i = 0; i < kSections; ++i) {
                // Clears decaying tails before they become slow denormals. NaN fails the
                // comparison and stays for the check below.
                flush(chain[i].x1);
                flush(chain[i].x2);
                flush(chain[i].y1);
                flush(chain[i].y2);
            }
        flush(st.delayedB);
        if (bad[ch] || !std::isfinite(st.a[kSections - 1].y1) || !std::isfinite(st.b[kSections - 1].y1))
            st = Channel {};
    }
}

void FreqShifter::reset() noexcept
{
    channels[0] = Channel {};
    channels[1] = Channel {};
    cosPhase = 1.0;
    sinPhase = 0.0;
    lastMix = 0.0f;
    hasLastMix = false;
}

} // namespace orrery::dsp
