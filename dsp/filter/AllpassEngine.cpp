/*
 * Turns the knobs into 18 gliding coefficients for a chain of first-order allpass stages, then
 * runs the chain over a stereo block. The coefficient side picks stage count and mix by type
 * index, while the sample loop picks its template by kindParam, so the two must agree for a table
 * row. Filter memory lives in locals during the block and goes back to the core at its end.
 */
#include "dsp/filter/AllpassEngine.h"

#include <cmath>

namespace orrery::dsp::detail {

void fillAllpass(FilterCore& core, const Ctx& ctx, int stages, bool phaser) noexcept
{
    float* t = core.target;
    const float gc = warpGain(ctx.cutoff, ctx.sampleRate);
    const float atCutoff = gc / (1.0f + gc);
    const float spread = 2.0f * ctx.variant;
    for (int i = 0; i < 8; ++i) {
        // The stages > 1 test also guards the division by stages - 1. Slots past the stage count
        // get the plain cutoff gain.
        if (stages > 1 && spread > 0.0001f && i < stages) {
            // Offsets run evenly from -spread to +spread: 4 stages at VARIANT 0.5 (spread 1) sit
            // at -1, -1/3, +1/3 and +1 octaves.
            const float octaves = spread * (2.0f * static_cast<float>(i) / static_cast<float>(stages - 1) - 1.0f);
            const float g = warpGain(ctx.cutoff * std::exp2(octaves), ctx.sampleRate);
            t[i] = g / (1.0f + g);
        } else {
            t[i] = atCutoff;
        }
    }
    driveGains(core, ctx.drive, 18.0f, 0.5f, 0.0f);
    // Allpass stages leave magnitudes unchanged, so this factor sets the loop gain; its top of
    // 0.85 lets the feedback decay.
    t[8] = 0.85f * ctx.resonance;
    t[9] = core.driveIn;
    t[10] = core.driveOut;
    t[11] = phaser ? 0.5f : 0.0f;
    t[12] = phaser ? 0.5f : 1.0f;
    writeSatConstant(core, t + 13, 1.2f);
}

void computeAllpass(const Ctx& ctx) noexcept
{
    switch (ctx.core->type->index) {
    case 53: fillAllpass(*ctx.core, ctx, 2, false); break; // Allpass 2
    case 54: fillAllpass(*ctx.core, ctx, 4, false); break; // Allpass 4
    case 55: fillAllpass(*ctx.core, ctx, 6, false); break; // Allpass 6
    case 56: fillAllpass(*ctx.core, ctx, 4, true); break;  // Phaser 4
    default: fillAllpass(*ctx.core, ctx, 8, true); break;  // Phaser 8
    }
}

namespace {

// Saturation is fixed (no hardness) for this kind, so there is only the soft form.
template <int Stages>
void runAllpass(FilterCore& core, float* left, float* right, int n) noexcept
{
    Ramp<18> k;
    k.load(core);
    float* io[2] = { left, right };
    float z[2][Stages], S[2];
    for (int ch = 0; ch < 2; ++ch) {
        for (int j = 0; j < Stages; ++j)
            z[ch][j] = core.state[ch][j];
        // Slot 8 holds the fed-back chain output whatever the stage count, just past the longest
        // chain's eight memories.
        S[ch] = core.state[ch][8];
    }
    for (int i = 0; i < n; ++i) {
        k.advance();
        const float* sat = k.c + 13;
        for (int ch = 0; ch < 2; ++ch) {
            const float xs = saturate<false>(io[ch][i] * k[9] + k[8] * S[ch], sat);
            float a = xs;
            for (int j = 0; j < Stages; ++j) {
                const float lp = k[j] * a + (1.0f - k[j]) * z[ch][j];
                // Trapezoidal update from the old memory; the next line forms the allpass output
                // as low-pass minus high-pass.
                z[ch][j] = 2.0f * lp - z[ch][j];
                a = 2.0f * lp - a;
            }
            S[ch] = a;
            io[ch][i] = k[10] * (k[11] * xs + k[12] * a);
        }
    }
    for (int ch = 0; ch < 2; ++ch) {
        for (int j = 0; j < Stages; ++j)
            core.state[ch][j] = limitState(z[ch][j]);
        core.state[ch][8] = limitState(S[ch]);
    }
}

} // namespace

void processAllpass(FilterCore& core, float* left, float* right, int n, bool /*hard*/) noexcept
{
    switch (core.type->kindParam) {
    case 2: runAllpass<2>(core, left, right, n); break;
    case 4: runAllpass<4>(core, left, right, n); break;
    case 6: runAllpass<6>(core, left, right, n); break;
    default: runAllpass<8>(core, left, right, n); break;
    }
}

} // namespace orrery::dsp::detail
