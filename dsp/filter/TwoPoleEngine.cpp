/*
 * Builds the coefficients of a state-variable section for each two-pole type and runs that section
 * over stereo blocks. computeTwoPole has twoPoleSpec describe the type as an SvfSpec, and fillSvf
 * turns this into coefficients in core.target. processTwoPole later glides from core.current by
 * core.step, which the caller must have set, and picks a loop for the block. Filter states and the
 * limiter's damping stay in core.state between blocks.
 */
#include "dsp/filter/TwoPoleEngine.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace orrery::dsp::detail {

// Solves the section without a delay in its feedback. The band-pass output is v1 = a1 s1 + a2 (x -
// s2), the low-pass v2 = s2 + a2 s1 + a3 (x - s2), the high-pass x - k v1 - v2, and each state
// becomes twice its output minus itself. Sorting the terms by x, s1 and s2 gives the nine
// coefficients. For g = k = 1, a1, a2 and a3 are all 1/3, so a11 = -1/3 and b1 = 2/3. outGain
// scales only the output, so the states do not depend on it.
SvfCoeffs svfSection(float g, float k, float mixLP, float mixBP, float mixHP, float mixDirect,
                     float outGain) noexcept
{
    const float a1 = 1.0f / (1.0f + g * (g + k));
    const float a2 = g * a1;
    const float a3 = g * a2;
    return {
        .a11 = 2.0f * a1 - 1.0f,
        .a12 = -2.0f * a2,
        .a21 = 2.0f * a2,
        .a22 = 1.0f - 2.0f * a3,
        .b1 = 2.0f * a2,
        .b2 = 2.0f * a3,
        .d = outGain * (mixLP * a3 + mixBP * a2 + mixHP * (1.0f - k * a2 - a3) + mixDirect),
        .c1 = outGain * (mixLP * a2 + mixBP * a1 - mixHP * (k * a1 + a2)),
        .c2 = outGain * (mixLP * (1.0f - a3) - mixBP * a2 + mixHP * (k * a2 - 1.0f + a3)),
    };
}

void writeSvfSection(float* t, int ch, const SvfCoeffs& c) noexcept
{
    t[0 + ch] = c.a11;
    t[2 + ch] = c.a12;
    t[4 + ch] = c.a21;
    t[6 + ch] = c.a22;
    t[8 + ch] = c.b1;
    t[10 + ch] = c.b2;
    t[12 + ch] = c.d;
    t[14 + ch] = c.c1;
    t[16 + ch] = c.c2;
}

// The raw band-pass peaks at 1/k, so this weight leaves a peak of sqrt(s / k). With s = 1.414,
// damping 1.414 peaks at 1, and a quarter of that damping peaks at 2 instead of 4. The floor of
// 0.02 keeps the root real where full resonance makes k slightly negative.
float bpNorm(float k, float s) noexcept { return std::sqrt(s * (k > 0.02f ? k : 0.02f)); }

// Crossfades neighbouring responses over three equal segments that agree where they meet, so a
// sweep does not jump. m = 0.5 gives p = 1.5 and half band-pass plus half high-pass; m = 1 gives
// equal low- and high-pass, the notch.
std::array<float, 3> svfMorph(float m, float bp) noexcept
{
    const float p = 3.0f * clampSafe(m, 0.0f, 1.0f);
    if (p < 1.0f)
        return { 1.0f - p, bp * p, 0.0f };
    if (p < 2.0f)
        return { 0.0f, bp * (2.0f - p), p - 1.0f };
    return { p - 2.0f, 0.0f, 1.0f };
}

void fillSvf(FilterCore& core, const Ctx& ctx, const SvfSpec& spec) noexcept
{
    // Has to run first: driveOut and driveIn are read from the core below.
    driveGains(core, ctx.drive, spec.driveRangeDb, spec.driveComp, spec.driveOffsetDb);
    float hz[2] = { ctx.cutoff, ctx.cutoff };
    if (spec.spread > 0.0001f) {
        // A spread of 0.5 octaves makes s = 1.414, so a 1000 Hz cutoff becomes 1414 Hz on the left
        // and 707 Hz on the right.
        const float s = std::exp2(spec.spread);
        hz[0] = ctx.cutoff * s;
        hz[1] = ctx.cutoff / s;
    }
    const float outGain = core.driveOut * spec.gain;
    float* t = core.target;
    for (int ch = 0; ch < 2; ++ch) {
        const float g = warpGain(hz[ch], ctx.sampleRate);
        writeSvfSection(t, ch, svfSection(g, spec.k, spec.mixLP, spec.mixBP, spec.mixHP, spec.mixDirect, outGain));
        // Gain of the one-pole that may follow the section. It is written for every type, but only
        // loops built with OnePole read it.
        t[18 + ch] = g / (1.0f + g);
    }
    t[20] = core.driveIn;
    t[21] = 1.0f / spec.limitThreshold;
    // Stored as a reciprocal so that the sample loop multiplies instead of dividing.
    t[22] = spec.limitAmount;
    writeSat(core, t + 23, spec.satKnee, spec.satBias, spec.satHardness);
}

// Maps a type to its section, with r as resonance and v as VARIANT, both expected in 0..1. The
// lambdas hold what a family has in common, and the switch supplies damping and output mix. The
// case numbers must stay in step with the index values of the type table.
SvfSpec twoPoleSpec(int typeIndex, float r, float v) noexcept
{
    // The Classic family: one limiter, saturation and drive setting, VARIANT spreads the channels.
    const auto classic = [v](float k, float lp, float bp, float hp, float direct) {
        return SvfSpec { .k = k, .mixLP = lp, .mixBP = bp, .mixHP = hp, .mixDirect = direct,
                         .limitThreshold = 1.2f, .limitAmount = 1.0f,
                         .satKnee = 1.6f, .satBias = 0.0f, .satHardness = 0.0f,
                         .driveRangeDb = 24.0f, .driveComp = 0.4f, .driveOffsetDb = 0.0f,
                         .spread = 0.5f * v, .gain = 1.0f };
    };
    const auto stateVariable = [](float k, float lp, float bp, float hp, float spread) {
        return SvfSpec { .k = k, .mixLP = lp, .mixBP = bp, .mixHP = hp, .mixDirect = 0.0f,
                         .limitThreshold = 1.2f, .limitAmount = 1.0f,
                         .satKnee = 1.8f, .satBias = 0.0f, .satHardness = 0.0f,
                         .driveRangeDb = 24.0f, .driveComp = 0.4f, .driveOffsetDb = 0.0f,
                         .spread = spread, .gain = 1.0f };
    };
    const auto twoPole = [](float k, float lp, float bp, float hp, float bias) {
        return SvfSpec { .k = k, .mixLP = lp, .mixBP = bp, .mixHP = hp, .mixDirect = 0.0f,
                         .limitThreshold = 2.0f, .limitAmount = 1.0f,
                         .satKnee = 1.2f, .satBias = bias, .satHardness = 0.0f,
                         .driveRangeDb = 24.0f, .driveComp = 0.4f, .driveOffsetDb = 0.0f,
                         .spread = 0.0f, .gain = 1.0f };
    };
    const auto subtle = [](float k, float lp, float bp, float hp) {
        return SvfSpec { .k = k, .mixLP = lp, .mixBP = bp, .mixHP = hp, .mixDirect = 0.0f,
                         .limitThreshold = 2.5f, .limitAmount = 1.0f,
                         .satKnee = 2.5f, .satBias = 0.0f, .satHardness = 0.0f,
                         .driveRangeDb = 12.0f, .driveComp = 0.5f, .driveOffsetDb = 0.0f,
                         .spread = 0.0f, .gain = 1.0f };
    };
    // Edge: hard clip always; VARIANT lowers the limiter threshold and makes up the level.
    const auto edge = [v](float k, float lp, float bp, float hp) {
        // At v = 1 the threshold falls from 1.2 to 0.35, and the gain rises from 1 to about 1.85
        // to make up for it.
        const float threshold = 1.2f - 0.85f * v;
        return SvfSpec { .k = k, .mixLP = lp, .mixBP = bp, .mixHP = hp, .mixDirect = 0.0f,
                         .limitThreshold = threshold, .limitAmount = 4.0f,
                         .satKnee = 1.0f, .satBias = 0.0f, .satHardness = 1.0f,
                         .driveRangeDb = 24.0f, .driveComp = 0.25f, .driveOffsetDb = 0.0f,
                         .spread = 0.0f, .gain = std::sqrt(1.2f / threshold) };
    };

    const float kClassic6 = 2.0f - 1.75f * r;
    // Runs from 1.414 (Butterworth) to -0.015. Below zero the linear section feeds itself and its
    // level grows, until the limiter's extra damping catches the band-pass state.
    const float kClassic = 1.414f - 1.429f * r;
    const float kSlope = 1.414f + 0.586f * v;
    // Blends from kSlope at r = 0 to -0.015 at r = 1, so the resonance ends at the same damping
    // whatever VARIANT is.
    const float kSvfSlope = kSlope + (-0.015f - kSlope) * r;
    const float kPole2 = 2.0f - 1.88f * r;
    const float kEdge = 1.2f - 1.25f * r;

    switch (typeIndex) {
    // At r = 0 the damping is 2 and the denominator (s + 1)^2, so low-pass plus band-pass, (s + 1)
    // / (s + 1)^2, reduces to a one-pole 6 dB slope. SVF LP and Subtle LP reach the same point at
    // v = 1.
    case 1: return classic(kClassic6, 1.0f, 1.0f, 0.0f, 0.0f);                       // Classic LP 6
    case 2: return classic(kClassic, 1.0f, 0.0f, 0.0f, 0.0f);                        // Classic LP 12
    case 3: return classic(1.0f - 1.015f * r, 1.0f, 0.0f, 0.0f, 0.0f);               // Classic LP 18
    case 5: return classic(kClassic6, 0.0f, 1.0f, 1.0f, 0.0f);                       // Classic HP 6
    case 6: return classic(kClassic, 0.0f, 0.0f, 1.0f, 0.0f);                        // Classic HP 12
    case 8: return classic(kClassic, 0.0f, bpNorm(kClassic, 1.414f), 0.0f, 0.0f);    // Classic BP 6
    case 10: {                                                                        // Classic Peak
        const float k = 1.5f * std::pow(0.1f, r);
        // The band-pass peaks at 1/k, so a weight of k (gain - 1) on top of the direct signal
        // gives exactly gain at the centre: 3 dB at r = 0, 15 dB at r = 1. Far from the centre the
        // signal passes unchanged.
        return classic(k, 0.0f, k * (std::exp((3.0f + 12.0f * r) * kDbToLog) - 1.0f), 0.0f, 1.0f);
    }
    case 11: return classic(2.0f * std::pow(0.05f, r), 1.0f, 0.0f, 1.0f, 0.0f);      // Classic Notch
    case 12: {                                                                        // SVF Morph
        const auto m = svfMorph(v, bpNorm(kClassic, 1.414f));
        return stateVariable(kClassic, m[0], m[1], m[2], 0.0f);
    }
    case 13: return stateVariable(kSvfSlope, 1.0f, v, 0.0f, 0.0f);                   // SVF LP
    case 14: return stateVariable(kClassic, 0.0f, bpNorm(kClassic, 1.414f), 0.0f, 0.5f * v); // SVF BP
    case 15: return stateVariable(kSvfSlope, 0.0f, v, 1.0f, 0.0f);                   // SVF HP
    case 26:                                                                          // 2-Pole Multi
        // Sweeps low-pass, notch, high-pass. v = 0.25 mixes low-pass 1 with high-pass 0.5, v = 0.5
        // has both at 1, and v = 0.75 mixes 0.5 with 1.
        return twoPole(kPole2, v < 0.5f ? 1.0f : 2.0f * (1.0f - v), 0.0f, v < 0.5f ? 2.0f * v : 1.0f, 0.1f);
    case 27: return twoPole(kPole2, 1.0f, 0.0f, 0.0f, 0.6f * v);                     // 2-Pole LP
    case 28: return twoPole(kPole2, 0.0f, bpNorm(kPole2, 2.0f), 0.0f, 0.6f * v);     // 2-Pole BP
    case 29: return twoPole(kPole2, 0.0f, 0.0f, 1.0f, 0.6f * v);                     // 2-Pole HP
    case 32: return subtle((1.0f - 0.6f * r) * kSlope, 1.0f, v, 0.0f);               // Subtle LP
    case 33: {                                                                        // Subtle BP
        const float width = 0.7f + 2.3f * v;
        const float k = (1.0f - 0.6f * r) * width;
        // At r = 0, k equals width and the weight is width too, so the centre gain is 1 for every
        // width. At r = 1 it rises to about 1.58.
        return subtle(k, 0.0f, bpNorm(k, width), 0.0f);
    }
    case 34: return subtle((1.0f - 0.6f * r) * kSlope, 0.0f, v, 1.0f);               // Subtle HP
    case 50: return edge(kEdge, 1.0f, 0.0f, 0.0f);                                   // Edge LP
    case 51: return edge(kEdge, 0.0f, bpNorm(kEdge, 1.2f), 0.0f);                    // Edge BP
    case 52: return edge(kEdge, 0.0f, 0.0f, 1.0f);                                   // Edge HP
    default: return classic(kClassic, 1.0f, 0.0f, 0.0f, 0.0f);
    }
}

void computeTwoPole(const Ctx& ctx) noexcept
{
    fillSvf(*ctx.core, ctx, twoPoleSpec(ctx.core->type->index, ctx.resonance, ctx.variant));
}

namespace {

constexpr int kNumCoeffs = kindLayout(EngineKind::TwoPole).numCoeffs;

// Gliding is false when no coefficient moves in this block (held knobs): the per-sample
// advance of the ramp would only add zeros, so it is left out.
#if defined(__SSE2__)

// The two channels run side by side in the two low lanes of one register (the upper two stay
// zero). Every lane sees the same operations in the same order as a channel of a scalar loop
// would, and packed SSE arithmetic rounds exactly like scalar arithmetic, so the output is the
// same bit for bit; the channels simply share each instruction.
template <bool Hard, bool OnePole, bool Gliding>
void runTwoPole(FilterCore& core, float* left, float* right, int n) noexcept
{
    // Coefficients 0..19 hold (left, right) pairs; 20..27 are shared by both channels.
    const auto pairAt = [&core](int i) {
        // Loads exactly two floats and clears the upper two lanes, so the last pair reads
        // coefficients 18 and 19 and nothing beyond.
        return _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(core.current + i)));
    };
    const auto stepAt = [&core](int i) {
        return _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(core.step + i)));
    };
    constexpr int kPairs = 10;
    constexpr int kShared = kNumCoeffs - 2 * kPairs;
    // Register order: c[0] to c[8] are a11, a12, a21, a22, b1, b2, d, c1 and c2, c[9] is the
    // one-pole gain, then come input drive, reciprocal threshold, limiter amount and the
    // saturation values. A change to the layout in fillSvf has to be repeated here and in the
    // scalar loop.
    __m128 c[kPairs + kShared];
    __m128 d[kPairs + kShared];
    for (int i = 0; i < kPairs; ++i) {
        c[i] = pairAt(2 * i);
        d[i] = stepAt(2 * i);
    }
    for (int i = 0; i < kShared; ++i) {
        c[kPairs + i] = _mm_set1_ps(core.current[2 * kPairs + i]);
        d[kPairs + i] = _mm_set1_ps(core.step[2 * kPairs + i]);
    }
    const auto both = [&core](int slot) { return _mm_setr_ps(core.state[0][slot], core.state[1][slot], 0.0f, 0.0f); };
    __m128 s1 = both(0), s2 = both(1), z = both(2), damp = both(3);

    const __m128 one = _mm_set1_ps(1.0f);
    const __m128 two = _mm_set1_ps(2.0f);
    const __m128 zero = _mm_setzero_ps();
    const __m128 dampMax = _mm_set1_ps(0.75f);
    const __m128 knee = _mm_set1_ps(1.5f);
    const __m128 kneeLow = _mm_set1_ps(-1.5f);
    const __m128 clip = _mm_set1_ps(1.0f);
    const __m128 clipLow = _mm_set1_ps(-1.0f);
    // This is 4/27, which makes v - 4/27 v^3 reach 1 with zero slope at v = 1.5, so the curve runs
    // smoothly into its clamp.
    const __m128 cubic = _mm_set1_ps(0.14814815f);
    const __m128 absMask = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));

    for (int i = 0; i < n; ++i) {
        if constexpr (Gliding) {
            for (int j = 0; j < kPairs + kShared; ++j)
                c[j] = _mm_add_ps(c[j], d[j]);
        }
        const __m128* sat = c + kPairs + 3;
        const __m128 x = _mm_unpacklo_ps(_mm_load_ss(left + i), _mm_load_ss(right + i));

        // saturate<Hard>(x * driveIn): MAXPS and MINPS keep the scalar clamp's NaN handling.
        const __m128 u = _mm_add_ps(_mm_mul_ps(_mm_mul_ps(x, c[kPairs + 0]), sat[0]), sat[1]);
        const __m128 v = _mm_min_ps(_mm_max_ps(u, kneeLow), knee);
        __m128 ys = _mm_sub_ps(v, _mm_mul_ps(_mm_mul_ps(_mm_mul_ps(cubic, v), v), v));
        // sat[3] blends from the cubic curve at 0 to a plain clip at +-1 at 1.
        if constexpr (Hard)
            ys = _mm_add_ps(ys, _mm_mul_ps(sat[3], _mm_sub_ps(_mm_min_ps(_mm_max_ps(u, clipLow), clip), ys)));
        const __m128 xs = _mm_mul_ps(_mm_sub_ps(ys, sat[2]), sat[4]);

        // The output needs the states from before this sample, so it is formed ahead of their
        // update.
        __m128 y = _mm_add_ps(_mm_add_ps(_mm_mul_ps(c[6], xs), _mm_mul_ps(c[7], s1)), _mm_mul_ps(c[8], s2));
        if constexpr (OnePole) {
            const __m128 p = c[9];
            y = _mm_add_ps(_mm_mul_ps(p, y), _mm_mul_ps(_mm_sub_ps(one, p), z));
            z = _mm_sub_ps(_mm_mul_ps(two, y), z);
        }
        _mm_store_ss(left + i, y);
        _mm_store_ss(right + i, _mm_shuffle_ps(y, y, _MM_SHUFFLE(1, 1, 1, 1)));

        // limiterDamping(|s1|, 1 / threshold, amount)
        const __m128 level = _mm_and_ps(s1, absMask);
        // A level of 1.5 against a threshold of 1.2 gives 0.25 at amount 1; amount 4 would give 1
        // and is capped at 0.75, so the band-pass state keeps at least a quarter of its value. The
        // result takes effect one sample later, which avoids another implicit equation.
        const __m128 nextD = _mm_min_ps(
            _mm_max_ps(_mm_mul_ps(c[kPairs + 2], _mm_sub_ps(_mm_mul_ps(level, c[kPairs + 1]), one)), zero), dampMax);
        // Kept apart from s1 because the s2 update below still needs the old value.
        const __m128 n1 = _mm_mul_ps(
            _mm_sub_ps(one, damp),
            _mm_add_ps(_mm_add_ps(_mm_mul_ps(c[0], s1), _mm_mul_ps(c[1], s2)), _mm_mul_ps(c[4], xs)));
        s2 = _mm_add_ps(_mm_add_ps(_mm_mul_ps(c[2], s1), _mm_mul_ps(c[3], s2)), _mm_mul_ps(c[5], xs));
        s1 = n1;
        damp = nextD;
    }
    float out[4][4];
    _mm_storeu_ps(out[0], s1);
    _mm_storeu_ps(out[1], s2);
    _mm_storeu_ps(out[2], z);
    _mm_storeu_ps(out[3], damp);
    for (int ch = 0; ch < 2; ++ch) {
        core.state[ch][0] = limitState(out[0][ch]);
        core.state[ch][1] = limitState(out[1][ch]);
        core.state[ch][2] = limitState(out[2][ch]);
        // Needs no limitState, as the loop already holds it within 0..0.75.
        core.state[ch][3] = out[3][ch];
    }
}

#else

// Scalar twin of the loop above, using the same state slots and order of operations. Here the
// pairs are addressed as 2 j + ch, and the shared values start at 20.
template <bool Hard, bool OnePole, bool Gliding>
void runTwoPole(FilterCore& core, float* left, float* right, int n) noexcept
{
    Ramp<kNumCoeffs> k;
    k.load(core);
    float* io[2] = { left, right };
    float s1[2], s2[2], z[2], d[2];
    for (int ch = 0; ch < 2; ++ch) {
        s1[ch] = core.state[ch][0];
        s2[ch] = core.state[ch][1];
        z[ch] = core.state[ch][2];
        d[ch] = core.state[ch][3];
    }
    for (int i = 0; i < n; ++i) {
        if constexpr (Gliding)
            k.advance();
        const float* sat = k.c + 23;
        for (int ch = 0; ch < 2; ++ch) {
            const float xs = saturate<Hard>(io[ch][i] * k[20], sat);
            float y = k[12 + ch] * xs + k[14 + ch] * s1[ch] + k[16 + ch] * s2[ch];
            if constexpr (OnePole) {
                const float p = k[18 + ch];
                y = p * y + (1.0f - p) * z[ch];
                z[ch] = 2.0f * y - z[ch];
            }
            io[ch][i] = y;
            const float nextD = limiterDamping(std::fabs(s1[ch]), k[21], k[22]);
            const float n1 = (1.0f - d[ch]) * (k[0 + ch] * s1[ch] + k[2 + ch] * s2[ch] + k[8 + ch] * xs);
            s2[ch] = k[4 + ch] * s1[ch] + k[6 + ch] * s2[ch] + k[10 + ch] * xs;
            s1[ch] = n1;
            d[ch] = nextD;
        }
    }
    for (int ch = 0; ch < 2; ++ch) {
        core.state[ch][0] = limitState(s1[ch]);
        core.state[ch][1] = limitState(s2[ch]);
        core.state[ch][2] = limitState(z[ch]);
        core.state[ch][3] = d[ch];
    }
}

#endif

} // namespace

void processTwoPole(FilterCore& core, float* left, float* right, int n, bool hard) noexcept
{
    using Run = void (*)(FilterCore&, float*, float*, int) noexcept;
    // Indexed by hard | onePole << 1 | gliding << 2.
    constexpr Run kRuns[8] = {
        &runTwoPole<false, false, false>, &runTwoPole<true, false, false>,
        &runTwoPole<false, true, false>,  &runTwoPole<true, true, false>,
        &runTwoPole<false, false, true>,  &runTwoPole<true, false, true>,
        &runTwoPole<false, true, true>,   &runTwoPole<true, true, true>,
    };
    const bool onePole = core.type->kindParam == 1;
    // One non-zero step is enough to need the gliding loop. A gliding block with hard saturation
    // and no one-pole, for example, selects entry 1 + 4 = 5.
    const bool gliding = std::any_of(core.step, core.step + kNumCoeffs, [](float d) { return d != 0.0f; });
    kRuns[(hard ? 1 : 0) | (onePole ? 2 : 0) | (gliding ? 4 : 0)](core, left, right, n);
}

} // namespace orrery::dsp::detail
