/*
 * Runs a saturated input through parallel resonant band-pass sections and sums them, either as
 * tuned partials or as vowel formants. The fill functions describe the sound as Band entries, and
 * fillBank turns these into 62 coefficients in core.target. runBank reads them by the same slot
 * numbers, six per group, even when five bands run. Each channel keeps two states and a damping
 * per band in core.state.
 */
#include "dsp/filter/ResonatorBankEngine.h"

#include <algorithm>
#include <cmath>

namespace orrery::dsp::detail {

void fillBank(FilterCore& core, const Ctx& ctx, const Band* bands, int count, float thresholdDiv,
              float outGain) noexcept
{
    driveGains(core, ctx.drive, 24.0f, 0.45f, 0.0f);
    const float sr = ctx.sampleRate;
    float* c = core.target;
    float direct = 0.0f;
    for (int b = 0; b < 6; ++b) {
        // Bands beyond count still get coefficients, so no slot keeps a value from an earlier
        // type; a gain of 0 leaves them out of the output.
        Band band { .freq = 1000.0f, .damping = 1.0f, .gain = 0.0f }; // silent filler
        float u = 0.0f;
        if (b < count) {
            band = bands[b];
            // Bands fade out between 0.38 and 0.44 of the sample rate instead of aliasing.
            const float fade = clampSafe((0.44f - band.freq / sr) / 0.06f, 0.0f, 1.0f);
            u = band.gain * fade;
        }
        const float w = outGain * core.driveOut * u;
        // The cap affects silent bands alone, because the fade has already reached 0 at 0.44 of
        // the sample rate.
        const float g = warpGain(std::fmin(band.freq, 0.45f * sr), sr);
        const float a1 = 1.0f / (1.0f + g * (g + band.damping));
        const float a2 = g * a1;
        const float a3 = g * a2;
        c[0 + b] = 2.0f * a1 - 1.0f;
        c[6 + b] = -2.0f * a2;
        c[12 + b] = 2.0f * a2;
        c[18 + b] = 1.0f - 2.0f * a3;
        c[24 + b] = 2.0f * a2;
        c[30 + b] = 2.0f * a3;
        // Output weights for the band-pass signal a1 s1 + a2 (x - s2). Its input part, w a2, is
        // the same kind of term in every band, so it is summed into the single slot 54.
        c[36 + b] = w * a1;
        c[42 + b] = -w * a2;
        // Louder bands are limited earlier: the threshold is thresholdDiv / u.
        c[48 + b] = u > 1e-6f ? std::fmax(u / thresholdDiv, 0.0001f) : 0.0001f;
        direct += w * a2;
    }
    c[54] = direct;
    c[55] = core.driveIn;
    c[56] = 1.0f;
    writeSatConstant(core, c + 57, 1.5f);
}

void fillResonator(FilterCore& core, const Ctx& ctx, bool odd) noexcept
{
    const float v = ctx.variant;
    // Harmonic ratios bent towards a free bar's (1, 2.756, 5.404, 8.933, 13.344, 18.638).
    const float harmonic[6] = { 1.0f, 2.0f + 0.756f * v, 3.0f + 2.404f * v, 4.0f + 4.933f * v, 5.0f + 8.344f * v,
                                6.0f + 12.638f * v };
    // At v = 1 the ratios close up to 1, 2, 2.4, 3, 4 and 5.33.
    const float oddRatios[6] = { 1.0f, 3.0f - v, 5.0f - 2.6f * v, 7.0f - 4.0f * v, 9.0f - 5.0f * v, 11.0f - 5.67f * v };
    const float* ratio = odd ? oddRatios : harmonic;
    const float k = 1.0f / (10.0f * std::pow(150.0f, ctx.resonance)); // Q from 10 to 1500
    // A band peaks at gain / damping, so a gain proportional to sqrt(k) makes the peak grow with
    // the square root of Q: 150 times the Q gives about 12 times the peak. The second root lowers
    // the higher bands, the fourth to half of the first.
    Band bands[6];
    for (int b = 0; b < 6; ++b)
        bands[b] = { .freq = ratio[b] * ctx.cutoff, .damping = k,
                     .gain = 4.0f * std::sqrt(k) / std::sqrt(static_cast<float>(b + 1)) };
    fillBank(core, ctx, bands, 6, 1.5f, 0.63887656f);
}

// Blends two neighbouring formant sets chosen by the variant. It needs count to be at least 2 and
// no larger than the table, since sets[j + 1] is read.
void fillFormant(FilterCore& core, const Ctx& ctx, const FormantSet* sets, int count) noexcept
{
    // Formants follow the cutoff at a reduced rate: 800 Hz leaves them in place, and 1600 Hz
    // raises them by 1.32, not 2.
    const float scale = clampSafe(std::pow(ctx.cutoff / 800.0f, 0.4f), 0.35f, 2.8f);
    const float p = clampSafe(ctx.variant, 0.0f, 1.0f) * static_cast<float>(count - 1);
    // With 5 sets a variant of 0.6 gives p = 2.4, so j = 2 and f = 0.4. At variant 1, p = 4 but j
    // is held at 3 and f becomes 1, which lands on the last set without reading past it.
    const int j = std::min(count - 2, static_cast<int>(p));
    const float f = p - static_cast<float>(j);
    const FormantSet& from = sets[j];
    const FormantSet& to = sets[j + 1];
    const float o = 1.0f - 0.75f * ctx.resonance;
    Band bands[5];
    for (int i = 0; i < 5; ++i) {
        // Interpolates by ratio, so halfway between 400 and 900 Hz is 600 Hz.
        const float freq = from.freq[i] * std::pow(to.freq[i] / from.freq[i], f);
        const float levelDb = std::fmax(from.levelDb[i] + (to.levelDb[i] - from.levelDb[i]) * f, -36.0f);
        const float bandwidth = from.bandwidth[i] + (to.bandwidth[i] - from.bandwidth[i]) * f;
        // Taken from the unscaled frequency, so the relative bandwidth stays the same when scale
        // shifts the formant. The gain includes damping to cancel the 1 / damping peak, leaving 2
        // / sqrt(o) times the level: 2 without resonance, 4 at full resonance.
        const float damping = o * bandwidth / freq;
        bands[i] = { .freq = scale * freq, .damping = damping,
                     .gain = 2.0f / std::sqrt(o) * damping * std::exp(levelDb * kDbToLog) };
    }
    fillBank(core, ctx, bands, 5, 2.0f, 1.0f);
}

void computeResonatorBank(const Ctx& ctx) noexcept
{
    switch (ctx.core->type->index) {
    case 63: fillResonator(*ctx.core, ctx, false); break;        // Resonator
    case 64: fillResonator(*ctx.core, ctx, true); break;         // Resonator Odd
    case 65: fillFormant(*ctx.core, ctx, kFormantSweep, 8); break; // Formant
    case 66: fillFormant(*ctx.core, ctx, kVowelBass, 5); break;  // Vowel
    default: fillFormant(*ctx.core, ctx, kVowelSoprano, 5); break; // Vowel Soprano
    }
}

namespace {

// Damping goes down to 1 / 1500, where a band's linear peak gain is about 1500, so the bank passes
// its own bound in place of limitState's default.
constexpr float kBankStateLimit = 10000.0f;

template <int Bands>
void runBank(FilterCore& core, float* left, float* right, int n) noexcept
{
    Ramp<62> k;
    k.load(core);
    float* io[2] = { left, right };
    float s1[2][Bands], s2[2][Bands], d[2][Bands];
    for (int ch = 0; ch < 2; ++ch) {
        for (int b = 0; b < Bands; ++b) {
            s1[ch][b] = core.state[ch][b];
            s2[ch][b] = core.state[ch][6 + b];
            d[ch][b] = core.state[ch][12 + b];
        }
    }
    for (int i = 0; i < n; ++i) {
        k.advance();
        const float* sat = k.c + 57;
        for (int ch = 0; ch < 2; ++ch) {
            const float xs = saturate<false>(io[ch][i] * k[55], sat);
            float y = k[54] * xs;
            for (int b = 0; b < Bands; ++b) {
                // Old states are copied first because both updates and the output need them after
                // s1 is overwritten.
                const float a = s1[ch][b], c = s2[ch][b];
                y += k[36 + b] * a + k[42 + b] * c;
                const float damp = limiterDamping(std::fabs(a), k[48 + b], k[56]);
                s1[ch][b] = (1.0f - d[ch][b]) * (k[0 + b] * a + k[6 + b] * c + k[24 + b] * xs);
                s2[ch][b] = k[12 + b] * a + k[18 + b] * c + k[30 + b] * xs;
                d[ch][b] = damp;
            }
            io[ch][i] = y;
        }
    }
    for (int ch = 0; ch < 2; ++ch) {
        for (int b = 0; b < Bands; ++b) {
            core.state[ch][b] = limitState(s1[ch][b], kBankStateLimit);
            core.state[ch][6 + b] = limitState(s2[ch][b], kBankStateLimit);
            core.state[ch][12 + b] = d[ch][b];
        }
    }
}

} // namespace

void processResonatorBank(FilterCore& core, float* left, float* right, int n, bool /*hard*/) noexcept
{
    // kindParam has to match the number of bands the fill step used. With five bands run on a
    // six-band fill, slot 54 would still contain the sixth band's direct part.
    core.type->kindParam == 6 ? runBank<6>(core, left, right, n) : runBank<5>(core, left, right, n);
}

} // namespace orrery::dsp::detail
