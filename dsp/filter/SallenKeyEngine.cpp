/*
 * Computes the Sallen-Key coefficients and runs the filter's sample loop. computeSallenKey turns
 * the clamped knob values into nine targets in the core, and processSallenKey picks one of four
 * loops once per block. Each loop moves its coefficients a step per sample, solves the loop node,
 * saturates it and feeds the saturated value into the states, which rest in core.state between
 * blocks.
 */
#include "dsp/filter/SallenKeyEngine.h"

#include <cmath>

namespace orrery::dsp::detail {

void computeSallenKey(const Ctx& ctx) noexcept
{
    FilterCore& core = *ctx.core;
    const float v = ctx.variant;
    const float g = warpGain(ctx.cutoff, ctx.sampleRate);
    driveGains(core, ctx.drive, 24.0f, 0.2f, 0.0f);
    const float knee = 0.9f - 0.45f * v; // VARIANT ("Edge") lowers the knee; the output makes it up
    float* t = core.target;
    t[0] = g / (1.0f + g);
    // The linear loop has damping 2 - K, so it starts to oscillate at K = 2: at resonance 0.99
    // with v = 0, and already at about 0.943 with v = 1, where K reaches 2.12. Beyond that point
    // the saturated node is what bounds the level.
    t[1] = (2.02f + 0.1f * v) * ctx.resonance;
    t[2] = core.driveIn;
    t[3] = core.driveOut * std::sqrt(0.9f / knee);
    writeSat(core, t + 4, knee, 0.05f, 0.8f * v);
}

namespace {

// The loop denominator 1 - K G (1 - G) stays above 0.47 for every knob setting (K <= 2.12,
// G (1 - G) <= 0.25), so the solve never divides by zero.
template <bool Hard, bool Highpass>
void runSallenKey(FilterCore& core, float* left, float* right, int n) noexcept
{
    Ramp<9> k;
    k.load(core);
    float* io[2] = { left, right };
    float s0[2], a[2], b[2]; // low-pass: s0, z1, z2; high-pass: s0, J, I
    for (int ch = 0; ch < 2; ++ch) {
        s0[ch] = core.state[ch][0];
        a[ch] = core.state[ch][1];
        b[ch] = core.state[ch][2];
    }
    for (int i = 0; i < n; ++i) {
        k.advance();
        const float G = k[0], K = k[1], H = 1.0f - G;
        const float solve = 1.0f / (1.0f - K * G * H);
        const float* sat = k.c + 4;
        for (int ch = 0; ch < 2; ++ch) {
            const float xin = k[2] * io[ch][i];
            const float y0 = G * xin + H * s0[ch];
            s0[ch] = 2.0f * y0 - s0[ch];
            if constexpr (!Highpass) {
                float& z1 = a[ch];
                float& z2 = b[ch];
                // The node is y0 plus the second section's high-pass output K H y - H z2. With y =
                // G w + H z1 put in, w stands on both sides, and solve divides out the factor 1 -
                // K G H.
                const float w = (y0 + K * H * H * z1 - H * z2) * solve;
                const float y = G * saturate<Hard>(w, sat) + H * z1;
                io[ch][i] = k[3] * y;
                z1 = 2.0f * y - z1;
                z2 = 2.0f * (G * K * y + H * z2) - z2;
            } else {
                float& J = a[ch];
                float& I = b[ch];
                const float h1 = xin - y0;
                const float w = (h1 - G * H * J + H * I) * solve;
                const float ws = saturate<Hard>(w, sat);
                io[ch][i] = k[3] * ws;
                I = 2.0f * (G * H * (K * ws - J) + H * I) - I;
                J = 2.0f * (G * K * ws + H * J) - J;
            }
        }
    }
    for (int ch = 0; ch < 2; ++ch) {
        core.state[ch][0] = limitState(s0[ch]);
        core.state[ch][1] = limitState(a[ch]);
        core.state[ch][2] = limitState(b[ch]);
    }
}

} // namespace

void processSallenKey(FilterCore& core, float* left, float* right, int n, bool hard) noexcept
{
    const bool highpass = core.type->kindParam == 1;
    if (hard)
        highpass ? runSallenKey<true, true>(core, left, right, n) : runSallenKey<true, false>(core, left, right, n);
    else
        highpass ? runSallenKey<false, true>(core, left, right, n) : runSallenKey<false, false>(core, left, right, n);
}

} // namespace orrery::dsp::detail
