// Two special reverbs on the 8-line network. Shimmer Verb pitch-shifts the feedback of four of
// its lines, so every pass through the loop climbs (or falls) by the chosen interval. Reverse
// Verb plays a reversed reverb (48 echoes per side that grow towards the end of a window and
// then stop) or a swell (a tail whose level rises slowly after each attack), crossfading
// between the two modes.
#include "dsp/NonFinite.h"
#include "fx/FxBase.h"
#include "fx/kit/GrainPitchShifter.h"
#include "fx/kit/ReverbKit.h"
#include "fx/reverb/ReverbUnits.h"

#include <algorithm>
#include <cmath>

namespace orrery::fx::detail {
namespace {

//==============================================================================================
class ShimmerVerb final : public FxBase {
public:
    explicit ShimmerVerb(const FxTypeInfo& typeInfo) : FxBase(typeInfo) {}

    void reset() override
    {
        network.reset();
        diffuserL.reset();
        diffuserR.reset();
        preDelay.reset();
        for (int j = 0; j < kShifters; ++j) {
            shifters[j].clear();
            highpass[j].reset();
        }
        output.reset();
    }

protected:
    void onPrepare() override
    {
        network.prepare(sampleRateF, kMidMs, 1.6f, 20497u);
        diffuserL.prepare(sampleRateF, kDiffL);
        diffuserR.prepare(sampleRateF, kDiffR);
        preDelay.prepare(sampleRateF, 0.51f);
        output.prepare(sampleRateF);
        // Grains of 82 to 104 ms (each line its own, so their grain boundaries never line up)
        // within a 120 ms window.
        constexpr float kGrainMs[kShifters] = { 82.0f, 97.0f, 89.0f, 104.0f };
        for (int j = 0; j < kShifters; ++j) {
            shifters[j].setup(sampleRateF, kGrainMs[j], 120.0f);
            setOnePole(highpass[j], sampleRateF, std::min(0.49f * sampleRateF, 140.0f));
        }
        size.setTimeConstant(0.2f, sampleRateF);
        decay.setTimeConstant(0.1f, sampleRateF);
        damping.setTimeConstant(0.05f, sampleRateF);
        mod.setTimeConstant(0.05f, sampleRateF);
        shimmer.setTimeConstant(0.06f, sampleRateF);
    }

    void onParamsChanged() noexcept override
    {
        decay.setTarget(params[0], fresh);
        size.setTarget(params[1] * 0.01f, fresh);
        shimmer.setTarget(params[2] * 0.01f, fresh);
        damping.setTarget(params[4], fresh);
        mod.setTarget(params[5] * 0.01f, fresh);
        preDelay.setMs(params[6], sampleRateF, fresh);
        output.setMix(params[7], fresh);
        output.setFilters(60.0f, 20000.0f, fresh);
        output.width.setTarget(1.0f, fresh);
        // Semitones of the first pair (lines 0 and 2) and the second pair (lines 1 and 3).
        struct Interval { float first, second; };
        constexpr Interval kIntervals[] = { { 12, 12 }, { 7, 7 }, { 12, 7 }, { 24, 12 }, { 5, 5 }, { -12, -12 }, { -12, 12 } };
        const int index = std::clamp(static_cast<int>(params[3] + 0.5f), 0, 6);
        const float first = std::clamp(std::exp2(kIntervals[index].first / 12.0f), 0.0625f, 4.0f);
        const float second = std::clamp(std::exp2(kIntervals[index].second / 12.0f), 0.0625f, 4.0f);
        shifters[0].ratio = shifters[2].ratio = first;
        shifters[1].ratio = shifters[3].ratio = second;
        changed = true;
    }

    void processBlock(float* left, float* right, int n, const FxContext&) noexcept override
    {
        if (dsp::silenceNonFinite(left, right, n))
            reset();
        for (int start = 0; start < n; start += kReverbSubBlock) {
            const int len = std::min(kReverbSubBlock, n - start);
            if (advanceControls(len, changed, size, decay, damping, mod)) {
                network.setParams(0.4f + 1.2f * size.current, decay.current, damping.current, 0.9f, 250.0f, mod.current,
                                  0.2f + 0.5f * mod.current);
            }
            output.control(len);
            // While the amount rests, its cosine and sine are the same for the whole sub-block.
            const bool gliding = !shimmer.settled();
            float keep = 0.0f, shift = 0.0f;
            if (!gliding)
                amounts(shimmer.current, keep, shift);
            for (int i = start; i < start + len; ++i) {
                float pL, pR, outL, outR;
                preDelay.process(left[i], right[i], pL, pR);
                const float dL = diffuserL.process(pL, 0.6f);
                const float dR = diffuserR.process(pR, 0.6f);
                if (gliding)
                    amounts(shimmer.next(), keep, shift);
                network.process(dL, dR, outL, outR, [&](int line, float x) noexcept {
                    if (line >= kShifters)
                        return x;
                    const float shifted = highpass[line].highpass(shifters[line].process(x));
                    return keep * x + shift * shifted;
                });
                output.process(left[i], right[i], outL, outR);
            }
        }
        if (dsp::silenceNonFinite(left, right, n))
            reset();
    }

private:
    static constexpr int kShifters = 4;

    // The equal-power split of a line's feedback between itself and its shifted copy; the
    // shifted side gets 1.1 so a full shimmer keeps ringing despite the grain losses.
    static void amounts(float s, float& keep, float& shift) noexcept
    {
        const float theta = s * kHalfPi;
        keep = std::cos(theta);
        shift = 1.1f * std::sin(theta);
    }

    ReverbFdn<8> network;
    ReverbDiffuser diffuserL, diffuserR;
    ReverbPreDelay preDelay;
    ReverbOutput output;
    GrainPitchShifter shifters[kShifters];
    OnePole highpass[kShifters];
    Smoother size, decay, damping, mod, shimmer;
    bool changed = true;
};

//==============================================================================================
class ReverseVerb final : public FxBase {
public:
    static constexpr int kTaps = 48;

    explicit ReverseVerb(const FxTypeInfo& typeInfo) : FxBase(typeInfo) {}

    void reset() override
    {
        networkA.reset();
        networkB.reset();
        diffuserL.reset();
        diffuserR.reset();
        reverseL.clear();
        reverseR.clear();
        output.reset();
        fastEnvelope = slowEnvelope = 0.0f;
    }

protected:
    void onPrepare() override
    {
        networkA.prepare(sampleRateF, kRoomMs, 1.0f, 4465u);
        networkB.prepare(sampleRateF, kMidMs, 1.0f, 8818u);
        diffuserL.prepare(sampleRateF, kDiffL);
        diffuserR.prepare(sampleRateF, kDiffR);
        sizeRing(reverseL, static_cast<int>(3.1f * sampleRateF), -12, 20);
        sizeRing(reverseR, static_cast<int>(3.1f * sampleRateF), -12, 20);
        output.prepare(sampleRateF);
        attack = 1.0f - std::exp(-1.0f / (0.001f * sampleRateF));
        release = 1.0f - std::exp(-1.0f / (0.12f * sampleRateF));
        window.setTimeConstant(0.25f, sampleRateF);
        mode.setTimeConstant(0.04f, sampleRateF);
        drawTaps(positionL, signL, 12609u);
        drawTaps(positionR, signR, 1335787794u);
    }

    void onParamsChanged() noexcept override
    {
        const float lengthMs = params[1];
        window.setTarget(lengthMs * 0.001f * sampleRateF, fresh);
        mode.setTarget(static_cast<int>(params[0] + 0.5f) == 1 ? 1.0f : 0.0f, fresh);
        output.setMix(params[6], fresh);
        output.width.setTarget(params[5] * 0.01f, fresh);
        output.setFilters(40.0f, params[4], fresh);
        diffusion = 0.15f + 0.6f * params[3] * 0.01f;
        const float curve = params[2] * 0.01f;
        shapeGains(positionL, signL, gainL, 1.0f + 7.0f * curve);
        shapeGains(positionR, signR, gainR, 1.0f + 7.0f * curve);
        curveExponent = 0.5f + 2.0f * curve;
        slowAttack = 1.0f - std::exp(-1.0f / (sampleRateF * std::max(lengthMs, 5.0f) * 0.001f));
        slowRelease = 1.0f - std::exp(-1.0f / (0.12f * sampleRateF));
        networkA.setParams(0.6f, 0.35f, 9000.0f, 1.0f, 300.0f, 0.3f, 0.4f);
        networkB.setParams(1.0f, std::max(1.0f + 3.0f * lengthMs / 1000.0f, 1.5f), 7000.0f, 1.1f, 300.0f, 0.4f, 0.35f);
    }

    void processBlock(float* left, float* right, int n, const FxContext&) noexcept override
    {
        if (dsp::silenceNonFinite(left, right, n))
            reset();
        for (int start = 0; start < n; start += kReverbSubBlock) {
            const int len = std::min(kReverbSubBlock, n - start);
            output.control(len);
            // The taps of this sub-block read the window length from before the glide step.
            const float length = window.current;
            window.advance(len);
            for (int i = start; i < start + len; ++i) {
                const float f = mode.next();
                const float uL = diffuserL.process(left[i], diffusion);
                const float uR = diffuserR.process(right[i], diffusion);
                float v = 0.0f, w = 0.0f;
                if (f < 0.9999f) {
                    float aL, aR;
                    networkA.process(uL, uR, aL, aR);
                    reverseL.write(0.5f * uL + aL);
                    reverseR.write(0.5f * uR + aR);
                    for (int k = 0; k < kTaps; ++k) {
                        v += gainL[k] * reverseL.linear(length * positionL[k]);
                        w += gainR[k] * reverseR.linear(length * positionR[k]);
                    }
                }
                float sL = 0.0f, sR = 0.0f;
                if (f > 0.0001f) {
                    const float x = 0.5f * std::fabs(left[i] + right[i]) + 0.25f * std::fabs(left[i] - right[i]);
                    fastEnvelope = flush(fastEnvelope + (x > fastEnvelope ? attack : release) * (x - fastEnvelope));
                    slowEnvelope = flush(slowEnvelope + (x > slowEnvelope ? slowAttack : slowRelease) * (x - slowEnvelope));
                    // The tail follows the slow envelope against the fast one: after an attack
                    // it starts near zero and rises over about "Length".
                    const float ratio = std::clamp((slowEnvelope + 0.0001f) / (fastEnvelope + 0.0001f), 0.0f, 1.0f);
                    const float g = std::pow(ratio, curveExponent);
                    float bL, bR;
                    networkB.process(uL, uR, bL, bR);
                    sL = g * bL;
                    sR = g * bR;
                }
                output.process(left[i], right[i], v + f * (sL - v), w + f * (sR - w));
            }
        }
        if (dsp::silenceNonFinite(left, right, n))
            reset();
    }

private:
    // 48 taps per side, one per 1/48 of the window at a random offset, with random signs.
    static void drawTaps(float (&position)[kTaps], float (&sign)[kTaps], std::uint32_t seed) noexcept
    {
        dsp::XorShift32 rng(seed);
        for (int k = 0; k < kTaps; ++k) {
            position[k] = std::clamp((static_cast<float>(k) + 0.15f + 0.7f * uniformDraw(rng)) / kTaps, 0.001f, 0.999f);
            sign[k] = signDraw(rng);
        }
    }

    // Gains rise exponentially towards the end of the window (steeper with "Curve") and fade to
    // zero over its last 4 %, normalised to unit energy per side.
    static void shapeGains(const float (&position)[kTaps], const float (&sign)[kTaps], float (&gain)[kTaps], float steepness) noexcept
    {
        float sum = 0.0f;
        for (int k = 0; k < kTaps; ++k) {
            gain[k] = sign[k] * std::exp((position[k] - 1.0f) * steepness) * std::min((1.0f - position[k]) / 0.04f, 1.0f);
            sum += gain[k] * gain[k];
        }
        const float scale = 1.0f / std::sqrt(std::max(sum, 1e-9f));
        for (float& g : gain)
            g *= scale;
    }

    ReverbFdn<8> networkA, networkB;
    ReverbDiffuser diffuserL, diffuserR;
    DelayLine reverseL, reverseR;
    ReverbOutput output;
    float attack = 0.5f, release = 0.5f, fastEnvelope = 0.0f;
    Smoother window, mode;
    float positionL[kTaps] = {}, positionR[kTaps] = {};
    float signL[kTaps] = {}, signR[kTaps] = {};
    float gainL[kTaps] = {}, gainR[kTaps] = {};
    float diffusion = 0.57f, curveExponent = 1.7f, slowEnvelope = 0.0f, slowAttack = 0.5f, slowRelease = 0.5f;
};

} // namespace

std::unique_ptr<FxUnit> createShimmerVerb(const FxTypeInfo& info) { return makeFx<ShimmerVerb>(info); }
std::unique_ptr<FxUnit> createReverseVerb(const FxTypeInfo& info) { return makeFx<ReverseVerb>(info); }

} // namespace orrery::fx::detail
