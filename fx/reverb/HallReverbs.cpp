// The large reverbs on the 16-line network: Grand Verb (pre-delay, allpass diffusion, decays up
// to 30 s), Dense Verb (pre-delay and a sparse random pattern of 192 taps per side, thinned by
// "Density", in front of the network) and Hall Reverb (pre-delay, 24 early taps, diffusion and
// a separate bass decay multiplier).
#include "fx/FxBase.h"
#include "fx/kit/ReverbKit.h"
#include "fx/reverb/ReverbUnits.h"

#include <algorithm>
#include <cmath>

namespace orrery::fx::detail {
namespace {

//==============================================================================================
class GrandVerb final : public FxBase {
public:
    explicit GrandVerb(const FxTypeInfo& typeInfo) : FxBase(typeInfo) {}

    // Leaves the smoothers and the changed flag alone, so control values carry on from where they
    // were.
    void reset() override
    {
        network.reset();
        diffusers.reset();
        preDelay.reset();
        output.reset();
    }

protected:
    void onPrepare() override
    {
        // The 1.6 equals the largest size factor passed to setParams, 0.3 + 1.3 at 100 % size. The
        // other two units pair their values in a similar way, so check both places when altering a
        // size range.
        network.prepare(sampleRateF, kHallMs, 1.6f, 81u);
        diffusers.prepare(sampleRateF, kDiffL, kDiffR);
        preDelay.prepare(sampleRateF, 0.51f);
        output.prepare(sampleRateF);
        prepareNetworkControls(sampleRateF, size, decay, damping);
        diffusion.setTimeConstant(0.05f, sampleRateF);
        mod.setTimeConstant(0.05f, sampleRateF);
    }

    void onParamsChanged() noexcept override
    {
        size.setTarget(params[0] * 0.01f, fresh);
        decay.setTarget(params[1], fresh);
        preDelay.setMs(params[2], sampleRateF, fresh);
        damping.setTarget(params[3], fresh);
        diffusion.setTarget(params[4] * 0.01f, fresh);
        mod.setTarget(params[5] * 0.01f, fresh);
        output.setFilters(params[6], 20000.0f, fresh);
        output.setMix(params[7], fresh);
        output.width.setTarget(1.0f, fresh);
        // Goes to advanceControls together with the smoothers; the result decides whether the
        // network gets new parameters.
        changed = true;
    }

    void processBlock(float* left, float* right, int n, const FxContext&) noexcept override
    {
        float g = 0.0f; // the diffusers' coefficient, once per sub-block
        // The first callback updates controls for a sub-block of len samples, the second handles
        // one sample. They share g by reference, so the control step has to come first or the
        // diffusers would run with a coefficient of 0.
        runReverbBlock(
            *this, output, left, right, n,
            [&](int len) {
                // Advanced on its own because it feeds only g below and has no part in the
                // network's parameters.
                diffusion.advance(len);
                if (advanceControls(len, changed, size, decay, damping, mod)) {
                    network.setParams(0.3f + 1.3f * size.current, decay.current, damping.current, 1.25f, 280.0f, mod.current,
                                      0.25f + 0.6f * mod.current);
                }
                // Maps diffusion to 0.2 to 0.75; 50 % gives 0.475.
                g = 0.2f + 0.55f * diffusion.current;
            },
            [&](int i) {
                float pL, pR, dL, dR, lateL, lateR;
                preDelay.process(left[i], right[i], pL, pR);
                diffusers.process(pL, pR, g, dL, dR);
                network.process(dL, dR, lateL, lateR);
                output.process(left[i], right[i], lateL, lateR);
            });
    }

private:
    ReverbFdn<16> network;
    ReverbDiffuserPair diffusers;
    ReverbPreDelay preDelay;
    ReverbOutput output;
    Smoother size, decay, damping, diffusion, mod;
    bool changed = true;
};

//==============================================================================================
class DenseVerb final : public FxBase {
public:
    // Sets both the array sizes and the grid spacing, so another value changes the position of the
    // taps as well as their number.
    static constexpr int kTaps = 192;

    explicit DenseVerb(const FxTypeInfo& typeInfo) : FxBase(typeInfo) {}

    void reset() override
    {
        network.reset();
        preDelay.reset();
        output.reset();
        tapRingL.clear();
        tapRingR.clear();
    }

protected:
    void onPrepare() override
    {
        network.prepare(sampleRateF, kHallMs, 1.3f, 119u);
        preDelay.prepare(sampleRateF, 0.51f);
        output.prepare(sampleRateF);
        // The 0.096 s must match the pattern length in drawPattern, whose taps reach almost to the
        // end of that span, 4608 samples at 48 kHz.
        sizeRing(tapRingL, static_cast<int>(0.096f * sampleRateF), -4, 12);
        sizeRing(tapRingR, static_cast<int>(0.096f * sampleRateF), -4, 12);
        // Fixed seeds give the same pattern at every prepare, and two different ones keep the
        // sides decorrelated. Positions are in samples, so a rate change needs a new draw; the
        // active lists follow only when onParamsChanged selects again.
        drawPattern(tapsL, 43981u);
        drawPattern(tapsR, 19088743u);
        prepareNetworkControls(sampleRateF, size, decay, damping);
        mod.setTimeConstant(0.05f, sampleRateF);
        tapLevel.setTimeConstant(0.05f, sampleRateF);
    }

    void onParamsChanged() noexcept override
    {
        size.setTarget(params[0] * 0.01f, fresh);
        decay.setTarget(params[1], fresh);
        preDelay.setMs(params[2], sampleRateF, fresh);
        damping.setTarget(params[4], fresh);
        mod.setTarget(params[6] * 0.01f, fresh);
        output.setMix(params[7], fresh);
        output.setFilters(20.0f, 20000.0f, fresh);
        output.width.setTarget(params[5] * 0.01f, fresh);
        // The tap lists switch at once; only the level of the tap stage glides.
        const float threshold = 0.08f + 0.92f * params[3] * 0.01f;
        // The threshold runs from 0.08 to 1 with density, so of 192 evenly drawn taps about 15
        // sound at 0 % and about 104 at 50 %. Raising it keeps the taps already chosen and adds
        // others.
        countL = selectTaps(tapsL, activeL, threshold);
        countR = selectTaps(tapsR, activeR, threshold);
        // Glides between 0.55 and 0.8, for example 0.675 at 50 % density.
        tapLevel.setTarget(0.55f + 0.25f * params[3] * 0.01f, fresh);
        changed = true;
    }

    void processBlock(float* left, float* right, int n, const FxContext&) noexcept override
    {
        runReverbBlock(
            *this, output, left, right, n,
            [&](int len) {
                if (advanceControls(len, changed, size, decay, damping, mod)) {
                    network.setParams(size.current + 0.25f, decay.current, damping.current, 1.15f, 300.0f, mod.current,
                                      0.3f + 0.5f * mod.current);
                }
            },
            [&](int i) {
                float pL, pR, lateL, lateR;
                preDelay.process(left[i], right[i], pL, pR);
                // The current input goes into the rings before the taps are read from them.
                tapRingL.write(pL);
                tapRingR.write(pR);
                float vL = 0.0f, vR = 0.0f;
                // The cost per sample grows with the number of active taps, which is why the loop
                // runs over the compact list and not the whole pattern.
                for (int k = 0; k < countL; ++k)
                    vL += activeL[k].gain * tapRead(tapRingL, activeL[k].position);
                for (int k = 0; k < countR; ++k)
                    vR += activeR[k].gain * tapRead(tapRingR, activeR[k].position);
                network.process(vL, vR, lateL, lateR);
                const float w = tapLevel.next();
                // The tap sum is used twice: at full level as the network's input, and scaled by w
                // as the early part of the wet signal. Tap level therefore does not change how
                // hard the network is driven.
                output.process(left[i], right[i], lateL + w * vL, lateR + w * vR);
            });
    }

private:
    // The full pattern as drawn, with gains that stay unnormalised. selectTaps copies from it, so
    // each new selection starts from the original gains and scaling never accumulates.
    struct Tap {
        int position = 1;
        float gain = 0.0f;
        float threshold = 1.0f;
    };
    // A chosen tap with its normalised gain, holding only what the sample loop needs.
    struct ActiveTap {
        int position = 1;
        float gain = 0.0f;
    };

    // Taps on a 96 ms grid, one per cell at a random offset, gains falling with a 35 ms time
    // constant; each tap's threshold decides from which Density on it sounds.
    void drawPattern(Tap (&taps)[kTaps], std::uint32_t seed)
    {
        dsp::XorShift32 rng(seed);
        // Width of one cell in samples: 0.096 * 48000 / 192 = 24 at 48 kHz.
        const float spacing = 0.096f * sampleRateF / kTaps;
        for (int k = 0; k < kTaps; ++k) {
            // The draws come in the order position, sign, threshold; reordering them changes the
            // pattern for a given seed. At 48 kHz, k = 2 with a draw of 0.5 lands at 24 * 2.5 = 60
            // samples, or 1.25 ms, with a gain of about 0.96. The lower limit catches the first
            // cell, where truncation can give 0.
            taps[k].position = std::max(static_cast<int>(spacing * (static_cast<float>(k) + uniformDraw(rng))), 1);
            taps[k].gain = signDraw(rng) * std::exp(-(static_cast<float>(taps[k].position) / sampleRateF) / 0.035f);
            taps[k].threshold = uniformDraw(rng);
        }
    }

    // Every tap below the threshold, in pattern order, normalised to unit energy (0 when none).
    static int selectTaps(const Tap (&taps)[kTaps], ActiveTap (&active)[kTaps], float threshold) noexcept
    {
        // Doubles as the write index and the result. Entries from count on keep old contents, so
        // callers must stop at the returned value.
        int count = 0;
        float sum = 0.0f;
        for (const Tap& t : taps) {
            if (t.threshold < threshold) {
                active[count++] = { t.position, t.gain };
                sum += t.gain * t.gain;
            }
        }
        // Gains of 0.3 and -0.4 have a squared sum of 0.25, so the scale is 2 and they become 0.6
        // and -0.8, whose squares add to 1. This keeps the energy steady as density changes the
        // number of taps; the test avoids a division by zero.
        const float scale = sum > 0.0f ? 1.0f / std::sqrt(sum) : 0.0f;
        for (int k = 0; k < count; ++k)
            active[k].gain *= scale;
        return count;
    }

    ReverbFdn<16> network;
    ReverbPreDelay preDelay;
    ReverbOutput output;
    DelayLine tapRingL, tapRingR;
    Tap tapsL[kTaps], tapsR[kTaps];
    ActiveTap activeL[kTaps], activeR[kTaps];
    // Zero until the first selection, so the tap loops read nothing before then.
    int countL = 0, countR = 0;
    Smoother size, decay, damping, mod, tapLevel;
    bool changed = true;
};

//==============================================================================================
class HallReverb final : public FxBase {
public:
    explicit HallReverb(const FxTypeInfo& typeInfo) : FxBase(typeInfo) {}

    void reset() override
    {
        network.reset();
        early.reset();
        diffusers.reset();
        preDelay.reset();
        output.reset();
    }

protected:
    void onPrepare() override
    {
        network.prepare(sampleRateF, kHallMs, 1.5f, 18961u);
        // The seed differs from the network's, so the early taps are drawn separately from it.
        early.prepare(sampleRateF, 85.0f, 1.5f, 18962u);
        diffusers.prepare(sampleRateF, kDiffL, kDiffR);
        preDelay.prepare(sampleRateF, 0.51f);
        output.prepare(sampleRateF);
        prepareNetworkControls(sampleRateF, size, decay, damping);
        bass.setTimeConstant(0.05f, sampleRateF);
        mod.setTimeConstant(0.05f, sampleRateF);
    }

    void onParamsChanged() noexcept override
    {
        size.setTarget(params[0] * 0.01f, fresh);
        decay.setTarget(params[1], fresh);
        preDelay.setMs(params[2], sampleRateF, fresh);
        damping.setTarget(params[3], fresh);
        bass.setTarget(params[4], fresh);
        mod.setTarget(params[5] * 0.01f, fresh);
        output.setFilters(params[6], 20000.0f, fresh);
        output.setMix(params[7], fresh);
        output.width.setTarget(1.0f, fresh);
        changed = true;
    }

    void processBlock(float* left, float* right, int n, const FxContext&) noexcept override
    {
        // Here the second callback receives a whole sub-block, not a sample. Its local buffers
        // hold kReverbSubBlock samples, so len must not exceed that.
        runReverbChunks(
            *this, output, left, right, n,
            [&](int len) {
                // Includes bass, which setParams takes here as a live value where the other two
                // units pass a constant.
                if (advanceControls(len, changed, size, decay, damping, bass, mod)) {
                    network.setParams(0.5f + size.current, decay.current, damping.current, bass.current, 300.0f, mod.current,
                                      0.3f + 0.5f * mod.current);
                    // The early taps scale with the same size factor as the network but stay
                    // brighter: damping of 8000 gives 12000, and from 12000 upwards the cap of
                    // 18000 applies.
                    early.setShape(0.5f + size.current, std::min(1.5f * damping.current, 18000.0f));
                }
            },
            [&](int start, int len) {
                // Stage after stage over the sub-block; each stage keeps its samples' order.
                float pL[kReverbSubBlock], pR[kReverbSubBlock], eL[kReverbSubBlock], eR[kReverbSubBlock];
                float dL[kReverbSubBlock], dR[kReverbSubBlock], wetL[kReverbSubBlock], wetR[kReverbSubBlock];
                // Running stage by stage gives the same result as sample by sample because no
                // later stage feeds an earlier one. A feedback path between stages would break
                // that.
                preDelay.processBlock(left + start, right + start, pL, pR, len);
                for (int i = 0; i < len; ++i) {
                    early.process(pL[i], pR[i], eL[i], eR[i]);
                    // The early reflections go two ways: at half level into the diffusers and
                    // network, and at 0.35 straight into the wet signal further down.
                    dL[i] = pL[i] + 0.5f * eL[i];
                    dR[i] = pR[i] + 0.5f * eR[i];
                }
                // Works in place on dL with a fixed coefficient, as this unit has no diffusion
                // control. Both runs must finish before the network loop reads the buffers.
                diffusers.left.processRun(dL, 0.62f, len);
                diffusers.right.processRun(dR, 0.62f, len);
                for (int i = 0; i < len; ++i) {
                    float lateL, lateR;
                    network.process(dL[i], dR[i], lateL, lateR);
                    wetL[i] = lateL + 0.35f * eL[i];
                    wetR[i] = lateR + 0.35f * eR[i];
                }
                // Comes last because it takes the dry input from left and right again, along with
                // the finished wet buffers.
                output.processBlock(left + start, right + start, wetL, wetR, len);
            });
    }

private:
    ReverbFdn<16> network;
    ReverbEarly<24> early;
    ReverbDiffuserPair diffusers;
    ReverbPreDelay preDelay;
    ReverbOutput output;
    Smoother size, decay, damping, bass, mod;
    bool changed = true;
};

} // namespace

// The classes above have internal linkage, so other files can create these units only through
// these functions.
std::unique_ptr<FxUnit> createGrandVerb(const FxTypeInfo& info) { return makeFx<GrandVerb>(info); }
std::unique_ptr<FxUnit> createDenseVerb(const FxTypeInfo& info) { return makeFx<DenseVerb>(info); }
std::unique_ptr<FxUnit> createHallReverb(const FxTypeInfo& info) { return makeFx<HallReverb>(info); }

} // namespace orrery::fx::detail
