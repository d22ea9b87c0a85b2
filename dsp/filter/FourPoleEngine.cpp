/*
 * Turns a type index, resonance and variant into a two-channel four-pole filter and runs it over a
 * block of samples in place. The compute step picks a spec for the type and writes its
 * coefficients to core.target; the process step reads them back through a Ramp that advances once
 * per sample. The two steps meet in a fixed layout of 44 slots: section 1 from 0, section 2 from
 * 18, drive and limiter values from 36 to 38, saturation from 39. A slot moved in fillSvf4 must
 * move in runFourPole too. Between blocks, core.state holds two integrator states and one limiter
 * damping per section and channel.
 */
#include "dsp/filter/FourPoleEngine.h"

#include "dsp/filter/TwoPoleEngine.h"

#include <cmath>

namespace orrery::dsp::detail {

namespace {

// Magnitudes of the normalised two-pole responses at w (relative to the section cutoff).
float lowpassAt(float w, float k) noexcept { return 1.0f / std::hypot(1.0f - w * w, k * w); }
float highpassAt(float w, float k) noexcept { return w * w / std::hypot(1.0f - w * w, k * w); }
// At w = 1 this equals 1 / k, so a band-pass mix weight of k gives unity gain at the section
// cutoff. A k of 0 would divide by zero there.
float bandpassAt(float w, float k) noexcept { return w / std::hypot(1.0f - w * w, k * w); }

} // namespace

void fillSvf4(FilterCore& core, const Ctx& ctx, const Svf4Spec& spec) noexcept
{
    // Has to come first, because driveOut goes into outGain and driveIn into slot 36 below.
    driveGains(core, ctx.drive, spec.driveRangeDb, spec.driveComp, spec.driveOffsetDb);
    const float s = spec.spread > 0.0001f ? std::exp2(spec.spread) : 1.0f;
    const float outGain = core.driveOut * spec.gain;
    float* t = core.target;
    for (int ch = 0; ch < 2; ++ch) {
        // Spread moves the channels in opposite directions: 0.5 octave puts channel 0 at 1.414
        // times the cutoff and channel 1 at 0.707 times, one octave apart.
        const float hz = ctx.cutoff * (ch == 0 ? s : 1.0f / s);
        const float g1 = warpGain(hz * spec.ratio1, ctx.sampleRate);
        const float g2 = warpGain(hz * spec.ratio2, ctx.sampleRate);
        writeSvfSection(t, ch, svfSection(g1, spec.k1, spec.mix1LP, spec.mix1BP, spec.mix1HP, 0.0f, 1.0f));
        // The output gain is handed to section 2 alone, so it is applied once over the series
        // pair. Section 2's input is section 1's output, which is what direct2 weights.
        writeSvfSection(t + 18, ch, svfSection(g2, spec.k2, spec.mix2LP, spec.mix2BP, spec.mix2HP, spec.direct2, outGain));
    }
    t[36] = core.driveIn;
    // Kept as a reciprocal for limiterDamping, so a spec must not have a threshold of zero.
    t[37] = 1.0f / spec.limitThreshold;
    t[38] = spec.limitAmount;
    writeSat(core, t + 39, spec.satKnee, spec.satBias, spec.satHardness);
}

// The three builders hold the limiter, saturation and drive constants that a family of types
// shares, and the switch supplies the mixes and dampings. Mix values are copied into the spec as
// numbers, so the local arrays may go out of scope on return. An index without a case gets the
// same spec as type 4.
Svf4Spec fourPoleSpec(int typeIndex, float r, float v) noexcept
{
    const auto classic = [v](float k1, float k2, float m1[3], float m2[3]) {
        return Svf4Spec { .ratio1 = 1.0f, .ratio2 = 1.0f, .spread = 0.5f * v, .k1 = k1, .k2 = k2, .direct2 = 0.0f,
                          .mix1LP = m1[0], .mix1BP = m1[1], .mix1HP = m1[2],
                          .mix2LP = m2[0], .mix2BP = m2[1], .mix2HP = m2[2],
                          .limitThreshold = 1.2f, .limitAmount = 1.0f,
                          .satKnee = 1.6f, .satBias = 0.0f, .satHardness = 0.0f,
                          .driveRangeDb = 24.0f, .driveComp = 0.4f, .driveOffsetDb = 0.0f, .gain = 1.0f };
    };
    const auto smooth = [](float ratio1, float ratio2, float k1, float k2, float direct2, float m1[3], float m2[3]) {
        return Svf4Spec { .ratio1 = ratio1, .ratio2 = ratio2, .spread = 0.0f, .k1 = k1, .k2 = k2, .direct2 = direct2,
                          .mix1LP = m1[0], .mix1BP = m1[1], .mix1HP = m1[2],
                          .mix2LP = m2[0], .mix2BP = m2[1], .mix2HP = m2[2],
                          .limitThreshold = 2.5f, .limitAmount = 1.0f,
                          .satKnee = 2.5f, .satBias = 0.0f, .satHardness = 0.0f,
                          .driveRangeDb = 18.0f, .driveComp = 0.5f, .driveOffsetDb = 0.0f, .gain = 1.0f };
    };
    // Colorful: the sections detuned up and down, the channels always slightly spread, and a
    // small saturation bias for even harmonics.
    const float detune = std::exp2(0.15f + 0.85f * v);
    // Falls from 1.2 at r = 0 to 0.1 at r = 1, so this damping stays positive where the Classic
    // one drops below zero.
    const float kColorful = 1.2f - 1.1f * r;
    const auto colorful = [detune, kColorful](float m[3], float gain) {
        return Svf4Spec { .ratio1 = detune, .ratio2 = 1.0f / detune, .spread = 0.05f, .k1 = kColorful, .k2 = kColorful,
                          .direct2 = 0.0f, .mix1LP = m[0], .mix1BP = m[1], .mix1HP = m[2],
                          .mix2LP = m[0], .mix2BP = m[1], .mix2HP = m[2],
                          .limitThreshold = 1.0f, .limitAmount = 1.0f,
                          .satKnee = 1.4f, .satBias = 0.08f, .satHardness = 0.0f,
                          .driveRangeDb = 24.0f, .driveComp = 0.4f, .driveOffsetDb = 0.0f, .gain = gain };
    };

    float lp[3] = { 1.0f, 0.0f, 0.0f };
    float hp[3] = { 0.0f, 0.0f, 1.0f };
    // Resonance moves from section 1 to section 2 as v rises. At v = 0 section 1 has k = 1.414 *
    // (1 - 0.65 r) and section 2 ignores r; at v = 1 section 1 is fixed at 1.848 and section 2 has
    // 0.765 * (1 - 0.65 r), the Butterworth four-pole pair when r = 0.
    const float kSmooth1 = (1.414f + 0.434f * v) * (1.0f - 0.65f * r * (1.0f - v));
    const float kSmooth2 = 0.765f * (1.0f - 0.65f * r * v);

    switch (typeIndex) {
    // At r = 1 the second damping is 0.765 - 0.78 = -0.015. A negative k makes the section feed
    // its own oscillation, so its level then depends on the limiter in the sample loop.
    case 4: return classic(1.848f, 0.765f - 0.78f * r, lp, lp);  // Classic LP 24: Butterworth at r = 0
    case 7: return classic(1.848f, 0.765f - 0.78f * r, hp, hp);  // Classic HP 24
    case 9: {                                                     // Classic BP 12
        const float k2 = 1.414f - 1.429f * r;
        // The weight equals this section's k, so section 1 passes the cutoff at unity gain.
        float m1[3] = { 0.0f, 1.414f, 0.0f };
        float m2[3] = { 0.0f, bpNorm(k2, 1.414f), 0.0f };
        return classic(1.414f, k2, m1, m2);
    }
    case 44: {                                                    // Smooth LP
        // The weights v and 1 - v sum to 1, which keeps the passband gain constant during the
        // fade: v = 0.25 takes a quarter of the four-pole path and three quarters of section 1
        // alone.
        float m2[3] = { v, 0.0f, 0.0f };
        return smooth(1.0f, 1.0f, kSmooth1, kSmooth2, 1.0f - v, lp, m2);
    }
    case 45: {                                                    // Smooth BP: high-pass below, low-pass above
        // The edges lie at cutoff / width and cutoff * width: 0.25 octave either side at v = 0,
        // two octaves either side (width = 4) at v = 1.
        const float width = std::exp2(0.25f + 1.75f * v);
        const float k = 1.414f * (1.0f - 0.6f * r);
        // Seen from the high-pass section the knob cutoff is at w = width, and from the low-pass
        // section at w = 1 / width. Dividing by both magnitudes there gives unity gain at the knob
        // cutoff.
        float m2[3] = { 1.0f / (highpassAt(width, k) * lowpassAt(1.0f / width, k)), 0.0f, 0.0f };
        return smooth(1.0f / width, width, k, k, 0.0f, hp, m2);
    }
    case 46: {                                                    // Smooth HP
        float m2[3] = { 0.0f, 0.0f, v };
        return smooth(1.0f, 1.0f, kSmooth1, kSmooth2, 1.0f - v, hp, m2);
    }
    case 47: return colorful(lp, 1.0f);                           // Colorful LP
    case 48: {                                                    // Colorful BP
        const float u = kColorful > 0.02f ? kColorful : 0.02f;
        const float pairGain = u * bandpassAt(detune, u) * bandpassAt(1.0f / detune, u);
        // Only half of the centre loss, in decibels, is made up. With r = 0 and v = 0, u is 1.2
        // and detune 1.11, so pairGain is about 0.81, makeup 1.11 and the resulting centre gain
        // 0.90. The floor of 0.001 and the cap of 4 bound the boost when the detuned sections
        // barely overlap.
        const float makeup = 1.0f / std::sqrt(pairGain > 0.001f ? pairGain : 0.001f);
        float m[3] = { 0.0f, std::sqrt(u), 0.0f };
        return colorful(m, makeup < 4.0f ? makeup : 4.0f);
    }
    case 49: return colorful(hp, 1.0f);                           // Colorful HP
    case 58: {                                                    // Dual Notch
        // Damping falls geometrically from 1.6 at r = 0 to 0.12 at r = 1, which narrows the
        // notches.
        const float k = 1.6f * std::pow(0.075f, r);
        float notch[3] = { 1.0f, 0.0f, 1.0f };
        // Equal low-pass and high-pass weights cancel at each section's cutoff. The two notches
        // coincide at v = 0 and are three octaves apart at v = 1.
        Svf4Spec spec = smooth(std::exp2(1.5f * v), std::exp2(-1.5f * v), k, k, 0.0f, notch, notch);
        spec.limitThreshold = 2.0f;
        spec.satKnee = 2.0f;
        spec.driveRangeDb = 24.0f;
        spec.driveComp = 0.4f;
        return spec;
    }
    default: return classic(1.848f, 0.765f - 0.78f * r, lp, lp);
    }
}

void computeFourPole(const Ctx& ctx) noexcept
{
    fillSvf4(*ctx.core, ctx, fourPoleSpec(ctx.core->type->index, ctx.resonance, ctx.variant));
}

namespace {

// Works on local copies of the state and writes them back after the block. Coefficients come in
// pairs, one per channel, hence the step of 2 in the indices.
template <bool Hard>
void runFourPole(FilterCore& core, float* left, float* right, int n) noexcept
{
    Ramp<44> k;
    k.load(core);
    float* io[2] = { left, right };
    float s1[2], s2[2], d1[2], t1[2], t2[2], d2[2];
    for (int ch = 0; ch < 2; ++ch) {
        const float* st = core.state[ch];
        s1[ch] = st[0], s2[ch] = st[1], d1[ch] = st[2], t1[ch] = st[3], t2[ch] = st[4], d2[ch] = st[5];
    }
    for (int i = 0; i < n; ++i) {
        k.advance();
        const float* sat = k.c + 39;
        for (int ch = 0; ch < 2; ++ch) {
            const float xs = saturate<Hard>(io[ch][i] * k[36], sat);
            // Both outputs are formed from the states as they stood before this sample, so the
            // updates must come after them.
            const float y1 = k[12 + ch] * xs + k[14 + ch] * s1[ch] + k[16 + ch] * s2[ch];
            io[ch][i] = k[30 + ch] * y1 + k[32 + ch] * t1[ch] + k[34 + ch] * t2[ch];
            // The new damping is measured on the old states but stored last, so it takes effect on
            // the next sample; the updates below still use d1 and d2 from the previous one.
            const float nd1 = limiterDamping(std::fabs(s1[ch]), k[37], k[38]);
            const float nd2 = limiterDamping(std::fabs(t1[ch]), k[37], k[38]);
            // Held in a temporary because the s2 update still needs the old s1. Damping scales the
            // first state of the section and leaves the second alone.
            const float n1 = (1.0f - d1[ch]) * (k[0 + ch] * s1[ch] + k[2 + ch] * s2[ch] + k[8 + ch] * xs);
            s2[ch] = k[4 + ch] * s1[ch] + k[6 + ch] * s2[ch] + k[10 + ch] * xs;
            s1[ch] = n1;
            const float m1 = (1.0f - d2[ch]) * (k[18 + ch] * t1[ch] + k[20 + ch] * t2[ch] + k[26 + ch] * y1);
            t2[ch] = k[22 + ch] * t1[ch] + k[24 + ch] * t2[ch] + k[28 + ch] * y1;
            t1[ch] = m1;
            d1[ch] = nd1;
            d2[ch] = nd2;
        }
    }
    for (int ch = 0; ch < 2; ++ch) {
        float* st = core.state[ch];
        // limitState is applied here once per block, to the four integrator states but not to the
        // dampings.
        st[0] = limitState(s1[ch]);
        st[1] = limitState(s2[ch]);
        st[2] = d1[ch];
        st[3] = limitState(t1[ch]);
        st[4] = limitState(t2[ch]);
        st[5] = d2[ch];
    }
}

} // namespace

void processFourPole(FilterCore& core, float* left, float* right, int n, bool hard) noexcept
{
    hard ? runFourPole<true>(core, left, right, n) : runFourPole<false>(core, left, right, n);
}

} // namespace orrery::dsp::detail
