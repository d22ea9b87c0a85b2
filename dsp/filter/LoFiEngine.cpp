/*
 * Samples, saturates and quantises the input at a rate tied to the cutoff, then smooths the held
 * value with a resonant low-pass section. fillLoFi writes 17 coefficients that processLoFi reads
 * by the same slot numbers. The held values, filter states and dampings are kept per channel,
 * while the hold phase lives in core.sharedState.
 */
#include "dsp/filter/LoFiEngine.h"

#include "dsp/filter/TwoPoleEngine.h"

#include <cmath>

namespace orrery::dsp::detail {

void fillLoFi(FilterCore& core, const Ctx& ctx) noexcept
{
    const float g = warpGain(ctx.cutoff, ctx.sampleRate);
    driveGains(core, ctx.drive, 24.0f, 0.45f, 0.0f);
    const SvfCoeffs s = svfSection(g, 1.414f - 1.294f * ctx.resonance, 1.0f, 0.0f, 0.0f, 0.0f, core.driveOut);
    float* c = core.target;
    c[0] = s.a11;
    c[1] = s.a12;
    c[2] = s.a21;
    c[3] = s.a22;
    c[4] = s.b1;
    c[5] = s.b2;
    c[6] = s.d;
    c[7] = s.c1;
    c[8] = s.c2;
    // Phase added per sample: a cutoff of 1000 Hz at 48000 Hz gives 0.0625, one new value every 16
    // samples. The cap of 1 lets a single subtraction bring the phase back below 1.
    c[9] = std::fmin(3.0f * ctx.cutoff / ctx.sampleRate, 1.0f);
    // Steps per unit of amplitude, from 32768 at variant 0 down to 4 at variant 1.
    c[10] = std::exp2(15.0f - 13.0f * ctx.variant);
    c[11] = core.driveIn;
    writeSatConstant(core, c + 12, 1.5f);
}

void computeLoFi(const Ctx& ctx) noexcept { fillLoFi(*ctx.core, ctx); }

void processLoFi(FilterCore& core, float* left, float* right, int n, bool /*hard*/) noexcept
{
    Ramp<17> k;
    k.load(core);
    float* io[2] = { left, right };
    float held[2], s1[2], s2[2], d[2];
    for (int ch = 0; ch < 2; ++ch) {
        held[ch] = core.state[ch][0];
        s1[ch] = core.state[ch][1];
        s2[ch] = core.state[ch][2];
        d[ch] = core.state[ch][3];
    }
    float phase = core.sharedState;
    for (int i = 0; i < n; ++i) {
        k.advance();
        phase += k[9];
        const bool take = phase >= 1.0f;
        if (take)
            phase -= 1.0f;
        for (int ch = 0; ch < 2; ++ch) {
            if (take) {
                const float levels = k[10];
                // Rounds to the nearest step: with 4 levels a saturated 0.3 becomes floor(0.5 +
                // 1.2) / 4 = 0.25.
                held[ch] = std::floor(0.5f + saturate<false>(io[ch][i] * k[11], k.c + 12) * levels) / levels;
            }
            const float h = held[ch];
            io[ch][i] = k[6] * h + k[7] * s1[ch] + k[8] * s2[ch];
            // A fixed limiter (threshold 2, amount 0.3) keeps the resonant section bounded.
            const float damp = limiterDamping(std::fabs(s1[ch]), 0.5f, 0.3f);
            // Uses the damping from the previous sample; the one just measured is stored after the
            // update.
            const float n1 = (1.0f - d[ch]) * (k[0] * s1[ch] + k[1] * s2[ch] + k[4] * h);
            s2[ch] = k[2] * s1[ch] + k[3] * s2[ch] + k[5] * h;
            s1[ch] = n1;
            d[ch] = damp;
        }
    }
    core.sharedState = phase;
    for (int ch = 0; ch < 2; ++ch) {
        core.state[ch][0] = held[ch];
        core.state[ch][1] = limitState(s1[ch]);
        core.state[ch][2] = limitState(s2[ch]);
        core.state[ch][3] = d[ch];
    }
}

} // namespace orrery::dsp::detail
