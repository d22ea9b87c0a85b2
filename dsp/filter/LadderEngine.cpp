/*
 * Models a four-stage ladder whose feedback is solved algebraically for each sample, so that no
 * delay enters the loop. ladderSpec chooses feedback, taps, saturation and drive for a type,
 * fillLadder folds them into 24 coefficients in core.target, and runLadder reads these through a
 * per-sample Ramp. One coefficient set serves both channels, while each channel has four states of
 * its own in core.state. Slot numbers in fillLadder and runLadder have to agree, with the
 * saturation values starting at 19.
 */
#include "dsp/filter/LadderEngine.h"

namespace orrery::dsp::detail {

namespace {

// Wraps the array in a struct so that a set of taps can be passed by value and written inline.
struct Taps {
    float t[5];
};

constexpr Taps kLP24 { { 0, 0, 0, 0, 1 } };
constexpr Taps kLP18 { { 0, 0, 0, 1, 0 } };
// With L as the response of one stage, these weights give 2L(1 - L). At the cutoff L and 1 - L
// both have magnitude 0.707, so the factor 2 brings the peak to 1 before feedback.
constexpr Taps kBP12 { { 0, 2, -2, 0, 0 } };
// The binomial weights of (1 - L)^4, four high-pass stages built from low-pass outputs; the next
// set is (1 - L)^2.
constexpr Taps kHP24 { { 1, -4, 6, -4, 1 } };
constexpr Taps kHP12 { { 1, -2, 1, 0, 0 } };

LadderSpec makeSpec(float feedback, float bassComp, Taps taps, float knee, float bias, float hardness,
                    float rangeDb, float comp, float offsetDb) noexcept
{
    return LadderSpec { .feedback = feedback, .bassComp = bassComp,
                        .tap = { taps.t[0], taps.t[1], taps.t[2], taps.t[3], taps.t[4] },
                        .satKnee = knee, .satBias = bias, .satHardness = hardness,
                        .driveRangeDb = rangeDb, .driveComp = comp, .driveOffsetDb = offsetDb, .gain = 1.0f };
}

} // namespace

void fillLadder(FilterCore& core, const Ctx& ctx, const LadderSpec& spec) noexcept
{
    const float g = warpGain(ctx.cutoff, ctx.sampleRate);
    driveGains(core, ctx.drive, spec.driveRangeDb, spec.driveComp, spec.driveOffsetDb);
    // A trapezoidal stage with input x and state s gives y = G x + H s and the next state 2y - s =
    // 2G x + (1 - 2G) s. The coefficients below come from substituting one stage into the next, so
    // all four stages update straight from the ladder input and the old states.
    const float G = g / (1.0f + g);
    const float G2 = G * G, G3 = G2 * G, G4 = G3 * G;
    const float H = 1.0f - G;
    const float K = spec.feedback * ctx.resonance;
    const float outGain = core.driveOut * spec.gain;
    const float* tap = spec.tap;
    float* t = core.target;
    t[0] = 1.0f - 2.0f * G;
    t[1] = 2.0f * G * H;
    t[2] = 2.0f * G2 * H;
    t[3] = 2.0f * G3 * H;
    t[4] = 2.0f * G;
    t[5] = 2.0f * G2;
    t[6] = 2.0f * G3;
    t[7] = 2.0f * G4;
    // Slots 8 to 11 weight the states in S, the part of the fourth stage's output that is already
    // known before the ladder input is.
    t[8] = H * G3;
    t[9] = H * G2;
    t[10] = H * G;
    t[11] = H;
    // The fourth output is G4 u + S and the loop demands u = x - K (G4 u + S). Solving for u gives
    // (x - K S) / (1 + K G4), whose two factors are this slot and the next.
    t[12] = K / (1.0f + K * G4);
    // Without saturation the gain at DC is (1 + bassComp K) / (1 + K). At K = 4 that is 0.2 with
    // bassComp = 0 and 1 with bassComp = 1.
    t[13] = core.driveIn * (1.0f + spec.bassComp * K) / (1.0f + K * G4);
    // Slots 14 to 18 expand the tapped sum of the stage outputs into weights on u and on the four
    // states, so the stage outputs are never computed separately.
    t[14] = outGain * (tap[0] + tap[1] * G + tap[2] * G2 + tap[3] * G3 + tap[4] * G4);
    t[15] = outGain * H * (tap[1] + tap[2] * G + tap[3] * G2 + tap[4] * G3);
    t[16] = outGain * H * (tap[2] + tap[3] * G + tap[4] * G2);
    t[17] = outGain * H * (tap[3] + tap[4] * G);
    t[18] = outGain * H * tap[4];
    writeSat(core, t + 19, spec.satKnee, spec.satBias, spec.satHardness);
}

LadderSpec ladderSpec(int typeIndex, float v) noexcept
{
    // VARIANT moves the taps ("Slope"), the bass compensation ("Bass"), the saturation bias
    // ("Fat", "Asym") or the hardness and a fixed input gain ("Grit").
    const Taps bpSlope { { 0, 2 * v, 4 - 6 * v, -8 + 8 * v, 4 - 4 * v } };
    // Blends linearly from (1 - L)^4 at v = 0 to (1 - L)^2 at v = 1. In the same way bpSlope goes
    // from 4L^2(1 - L)^2 to 2L(1 - L).
    const Taps hpSlope { { 1, -4 + 2 * v, 6 - 5 * v, -4 + 4 * v, 1 - v } };
    switch (typeIndex) {
    // Four stages at the cutoff turn the phase by 180 degrees and leave a quarter of the level, so
    // the linear loop oscillates from K = 4. A feedback of 4.15 gets there at a resonance of about
    // 0.96; the types with 3.7 or 3.8 stay below it.
    case 16: return makeSpec(4.15f, v, kLP24, 1.0f, 0.03f, 0.0f, 24.0f, 0.25f, 0.0f);                    // Ladder LP 24
    case 17: return makeSpec(4.15f, v, Taps { { 0, 0, 1, 0, 0 } }, 1.0f, 0.03f, 0.0f, 24.0f, 0.25f, 0.0f); // Ladder LP 12
    case 18: return makeSpec(4.15f, 0.0f, bpSlope, 1.0f, 0.03f, 0.0f, 24.0f, 0.25f, 0.0f);               // Ladder BP
    case 19: return makeSpec(4.15f, 0.0f, hpSlope, 1.0f, 0.03f, 0.0f, 24.0f, 0.25f, 0.0f);               // Ladder HP
    // The taps run from (1 - L)^2 at v = 0 to 1 - L at v = 1, from two poles to one.
    case 21: return makeSpec(3.8f, 0.0f, Taps { { 1, -2 + v, 1 - v, 0, 0 } }, 0.8f, 0.2f, 0.3f, 24.0f, 0.2f, 0.0f); // Diode HP
    // Fades from the fourth stage at v = 0 to the second at v = 1; the next type fades from the
    // second to the first.
    case 22: return makeSpec(4.05f, 0.35f, Taps { { 0, 0, v, 0, 1 - v } }, 1.3f, 0.0f, 0.0f, 20.0f, 0.4f, 0.0f);   // OTA LP 24
    case 23: return makeSpec(4.05f, 0.35f, Taps { { 0, v, 1 - v, 0, 0 } }, 1.3f, 0.0f, 0.0f, 20.0f, 0.4f, 0.0f);   // OTA LP 12
    case 24: return makeSpec(4.05f, 0.0f, bpSlope, 1.3f, 0.0f, 0.0f, 20.0f, 0.4f, 0.0f);                 // OTA BP
    case 25: return makeSpec(4.05f, 0.0f, hpSlope, 1.3f, 0.0f, 0.0f, 20.0f, 0.4f, 0.0f);                 // OTA HP
    case 35: return makeSpec(4.0f, 0.8f + 0.5f * v, kLP24, 1.1f, 0.35f * v, 0.0f, 24.0f, 0.25f, 0.0f);   // Fat LP
    case 36: return makeSpec(4.0f, 0.4f * v, kBP12, 1.1f, 0.35f * v, 0.0f, 24.0f, 0.25f, 0.0f);          // Fat BP
    case 37: return makeSpec(4.0f, 0.0f, kHP24, 1.1f, 0.35f * v, 0.0f, 24.0f, 0.25f, 0.0f);              // Fat HP
    // For the Power types v sets the hardness and also raises the drive offset from 6 to 12 dB.
    case 38: return makeSpec(4.2f, 0.5f, kLP24, 1.0f, 0.1f, v, 24.0f, 0.1f, 6.0f + 6.0f * v);            // Power LP
    case 39: return makeSpec(4.2f, 0.0f, kBP12, 1.0f, 0.1f, v, 24.0f, 0.1f, 6.0f + 6.0f * v);            // Power BP
    case 40: return makeSpec(4.2f, 0.0f, kHP24, 1.0f, 0.1f, v, 24.0f, 0.1f, 6.0f + 6.0f * v);            // Power HP
    case 41: return makeSpec(3.7f, 0.5f, kLP18, 0.9f, 0.05f + 0.6f * v, 0.0f, 24.0f, 0.2f, 0.0f);        // Warm LP
    case 42: return makeSpec(3.7f, 0.0f, kBP12, 0.9f, 0.05f + 0.6f * v, 0.0f, 24.0f, 0.2f, 0.0f);        // Warm BP
    case 43: return makeSpec(3.7f, 0.0f, kHP12, 0.9f, 0.05f + 0.6f * v, 0.0f, 24.0f, 0.2f, 0.0f);        // Warm HP
    default: return makeSpec(4.15f, v, kLP24, 1.0f, 0.03f, 0.0f, 24.0f, 0.25f, 0.0f);
    }
}

void computeLadder(const Ctx& ctx) noexcept
{
    fillLadder(*ctx.core, ctx, ladderSpec(ctx.core->type->index, ctx.variant));
}

namespace {

template <bool Hard>
void runLadder(FilterCore& core, float* left, float* right, int n) noexcept
{
    Ramp<24> k;
    k.load(core);
    float* io[2] = { left, right };
    float z[2][4];
    for (int ch = 0; ch < 2; ++ch)
        for (int j = 0; j < 4; ++j)
            z[ch][j] = core.state[ch][j];
    for (int i = 0; i < n; ++i) {
        k.advance();
        const float* sat = k.c + 19;
        for (int ch = 0; ch < 2; ++ch) {
            float* s = z[ch];
            const float S = k[8] * s[0] + k[9] * s[1] + k[10] * s[2] + k[11] * s[3];
            // Saturation follows the linear solution, and the saturated u feeds both the output
            // and the stages. This is what lets the drive level act on the resonance.
            const float u = saturate<Hard>(io[ch][i] * k[13] - k[12] * S, sat);
            io[ch][i] = k[14] * u + k[15] * s[0] + k[16] * s[1] + k[17] * s[2] + k[18] * s[3];
            // All four new states are computed before any is stored, since the later ones still
            // read the old s[0] to s[2].
            const float z1 = k[4] * u + k[0] * s[0];
            const float z2 = k[5] * u + k[1] * s[0] + k[0] * s[1];
            const float z3 = k[6] * u + k[2] * s[0] + k[1] * s[1] + k[0] * s[2];
            const float z4 = k[7] * u + k[3] * s[0] + k[2] * s[1] + k[1] * s[2] + k[0] * s[3];
            s[0] = z1;
            s[1] = z2;
            s[2] = z3;
            s[3] = z4;
        }
    }
    for (int ch = 0; ch < 2; ++ch)
        for (int j = 0; j < 4; ++j)
            core.state[ch][j] = limitState(z[ch][j]);
}

} // namespace

void processLadder(FilterCore& core, float* left, float* right, int n, bool hard) noexcept
{
    hard ? runLadder<true>(core, left, right, n) : runLadder<false>(core, left, right, n);
}

} // namespace orrery::dsp::detail
