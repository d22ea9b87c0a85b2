/*
 * Builds and runs a tuned feedback loop around a delay line for each channel. The coefficient side
 * works backwards from the wanted period, taking off the delay that the loop's own filters add,
 * and writes 11 gliding targets. The sample loop reads the line between samples, damps and
 * optionally disperses the value, adds the input, saturates the sum and stores it as both the next
 * line entry and the output. One write position serves both lines, so it moves on after both
 * channels are done.
 */
#include "dsp/filter/CombEngine.h"

#include <cmath>
#include <numbers>

namespace orrery::dsp::detail {

void fillComb(FilterCore& core, const Ctx& ctx, int stages, bool negative, bool pipe, bool closed) noexcept
{
    constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;
    const float sr = ctx.sampleRate;
    const float v = ctx.variant;
    // The upper limit keeps a full period at 3.2 samples or more; at 48 kHz the range is 25 Hz to
    // 15 kHz, or 1920 down to 3.2 samples.
    const float f0 = clampSafe(ctx.cutoff, 25.0f, sr / 3.2f);
    const float w0 = kTwoPi * f0 / sr;
    const float nyquistish = std::fmin(0.45f * sr, 20000.0f);

    // VARIANT ("Damp", "Material") lowers the damping frequency; the pipes also disperse.
    float fd, t;
    if (pipe) {
        const float f1 = std::fmin(3.0f * f0, nyquistish);
        // The power slides geometrically between two ends. At 48 kHz and f0 = 1000 Hz a pipe goes
        // from 3000 Hz at VARIANT 0 to 16000 Hz at 1, and a comb from 20000 Hz to 1500 Hz.
        fd = f1 * std::pow(std::fmin(0.4f * sr, 16000.0f) / f1, v);
        t = -0.65f * v;
    } else {
        fd = nyquistish * std::pow(std::fmin(1.5f * f0, nyquistish) / nyquistish, v);
        t = 0.0f;
    }
    fd = clampSafe(fd, 50.0f, nyquistish);
    const float a = std::exp(-kTwoPi * fd / sr);

    // Subtract the phase lag of the damping low-pass and of the dispersion stages at the
    // fundamental, so the whole loop spans exactly one period (half for the closed pipe).
    const float sinW = std::sin(w0), cosW = std::cos(w0);
    const float lagLowpass = std::atan2(a * sinW, 1.0f - a * cosW);
    const float phaseAllpass = std::atan2(-sinW, cosW + t) - std::atan2(-t * sinW, 1.0f + t * cosW);
    // Negative feedback flips the sign on each trip, so the closed pipe needs two trips of half a
    // period to repeat.
    const float period = (closed ? 0.5f : 1.0f) * sr / f0;
    // The low-pass lag is positive and the allpass phase negative, so both terms shorten the line.
    // With t = 0 a stage is a plain one-sample delay (phase -w0), and three of them take off
    // exactly 3 samples.
    const float delay = period - lagLowpass / w0 + static_cast<float>(stages) * phaseAllpass / w0;

    // Both forms top out at 0.995 for full resonance, so the loop gain stays below one and the
    // ringing dies away.
    const float magnitude = pipe ? 0.5f + 0.495f * ctx.resonance : 0.3f + 0.695f * ctx.resonance;
    const float fb = negative ? -magnitude : magnitude;

    driveGains(core, ctx.drive, 24.0f, 0.45f, 0.0f);
    float* c = core.target;
    // The sample loop relies on these bounds for its four interpolation taps; its index wrapping
    // assumes them too.
    c[0] = clampSafe(delay, 3.0f, static_cast<float>(core.delayLength - 4));
    c[1] = fb;
    c[2] = 1.0f - a;
    c[3] = t;
    c[4] = core.driveIn;
    // Lowers the output as the ringing grows: the factor is about 0.88 at magnitude 0.3 and about
    // 0.16 at 0.995.
    c[5] = core.driveOut * std::pow(1.0f - magnitude, 0.35f);
    writeSatConstant(core, c + 6, 1.5f);
}

void computeComb(const Ctx& ctx) noexcept
{
    switch (ctx.core->type->index) {
    case 59: fillComb(*ctx.core, ctx, 0, false, false, false); break; // Comb +
    case 60: fillComb(*ctx.core, ctx, 0, true, false, false); break;  // Comb -
    case 61: fillComb(*ctx.core, ctx, 3, false, true, false); break;  // Metal Pipe
    default: fillComb(*ctx.core, ctx, 3, true, true, true); break;    // Closed Pipe
    }
}

namespace {

template <bool Pipe>
void runComb(FilterCore& core, float* left, float* right, int n) noexcept
{
    Ramp<11> k;
    k.load(core);
    float* io[2] = { left, right };
    float* line[2] = { core.delayL.data(), core.delayR.data() };
    const int length = core.delayLength;
    int pos = core.delayPos;
    float m[2], q[2][3];
    for (int ch = 0; ch < 2; ++ch) {
        m[ch] = core.state[ch][0];
        for (int j = 0; j < 3; ++j)
            q[ch][j] = core.state[ch][1 + j];
    }
    for (int i = 0; i < n; ++i) {
        k.advance();
        const float* sat = k.c + 6;
        // The delay stays in 3 .. length - 4, so all four taps precede the write position.
        const float p = static_cast<float>(pos) - k[0] + static_cast<float>(length);
        // Adding the length keeps p positive, so the cast rounds down. With length 100, position 2
        // and delay 5.25, p is 96.75: index 96, fraction 0.75.
        int whole = static_cast<int>(p);
        const float f = p - static_cast<float>(whole);
        if (whole >= length)
            whole -= length;
        const int im1 = whole == 0 ? length - 1 : whole - 1;
        const int i1 = whole + 1 >= length ? whole + 1 - length : whole + 1;
        const int i2 = i1 + 1 >= length ? i1 + 1 - length : i1 + 1;
        for (int ch = 0; ch < 2; ++ch) {
            const float* buf = line[ch];
            const float xm1 = buf[im1], x0 = buf[whole], x1 = buf[i1], x2 = buf[i2];
            const float c1 = 0.5f * (x1 - xm1);
            const float c2 = xm1 - 2.5f * x0 + 2.0f * x1 - 0.5f * x2;
            const float c3 = 0.5f * (x2 - xm1) + 1.5f * (x0 - x1);
            // Cubic interpolation that gives x0 at f = 0 and x1 at f = 1, with slopes taken from
            // the outer taps, so a gliding delay moves smoothly between samples.
            const float value = x0 + f * (c1 + f * (c2 + f * c3));
            m[ch] += k[2] * (value - m[ch]);
            float feedback = m[ch];
            if constexpr (Pipe) {
                for (int j = 0; j < 3; ++j) {
                    // First-order allpass with a single memory; y must be formed before q is
                    // overwritten, because it needs the old value.
                    const float y = k[3] * feedback + q[ch][j];
                    q[ch][j] = feedback - k[3] * y;
                    feedback = y;
                }
            }
            float e = saturate<false>(io[ch][i] * k[4] + k[1] * feedback, sat);
            // Cuts a fading tail to zero before it can circulate as subnormal numbers, which are
            // slow on many processors.
            if (std::fabs(e) < 1e-20f)
                e = 0.0f;
            line[ch][pos] = e;
            io[ch][i] = k[5] * e;
        }
        if (++pos >= length)
            pos = 0;
    }
    core.delayPos = pos;
    for (int ch = 0; ch < 2; ++ch) {
        core.state[ch][0] = m[ch];
        for (int j = 0; j < 3; ++j)
            core.state[ch][1 + j] = q[ch][j];
    }
}

} // namespace

void processComb(FilterCore& core, float* left, float* right, int n, bool /*hard*/) noexcept
{
    core.type->kindParam == 3 ? runComb<true>(core, left, right, n) : runComb<false>(core, left, right, n);
}

} // namespace orrery::dsp::detail
