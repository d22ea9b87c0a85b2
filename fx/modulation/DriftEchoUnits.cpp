// Two delay-based modulation units: Pitch Drift (tape and vinyl speed wander: slow random
// drift plus 9 Hz and 13 Hz flutter) and Stereo Chorus Echo (a chorused, filtered, saturated,
// cross-fed stereo echo of up to 4 s).
#include "fx/kit/DelayLine.h"
#include "dsp/NonFinite.h"
#include "fx/FxBase.h"
#include "fx/kit/FxFilters.h"
#include "fx/kit/FxLfo.h"
#include "fx/kit/FxMath.h"
#include "fx/FxSync.h"
#include "fx/modulation/ModulationUnits.h"
#include "fx/kit/SaturationCurves.h"
#include "fx/kit/Smoother.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace orrery::fx::detail {
namespace {

// Both units here turn a moving read position in a delay ring into pitch movement, and both share
// the same rhythm. onPrepare sizes the rings for the sample rate and restarts the motion,
// onParamsChanged turns parameters into smoother targets and filter cutoffs, and processBlock
// advances the smoothers and phases once per sample for both channels. Within a sample each ring
// is read before it is written. The drift unit stores the plain input, while the echo unit stores
// a chorused input plus its own filtered and saturated output, so its ring carries the repeats.
float ringValue(float x) noexcept
{
    return (x < 1e-20f && x > -1e-20f) ? 0.0f : x;
}

// One seed per LFO: fixed values make each prepare replay the same wander, and distinct ones keep
// the six LFOs from moving together.
constexpr std::uint32_t kDriftSeeds[6] = { 5369127u, 5473856u, 5578585u, 5683314u, 7842323u, 7842324u };

// Each channel is one delay line whose read point wanders, followed by a lowpass. Left motion
// comes from the even LFOs; the right blends from that same motion to the odd LFOs as stereo
// rises.
class UnstableDrifterFx final : public FxBase {
public:
    using FxBase::FxBase;

    void reset() noexcept override
    {
        ringLeft.clear();
        ringRight.clear();
        toneLeft.reset();
        toneRight.reset();
    }

protected:
    void onPrepare() override
    {
        // With params[0] and params[2] at 100 and the motion within -1 to 1, the furthest read is
        // 2 samples plus twice 20 ms plus twice 0.25 ms, about 40.5 ms, so 60 ms leaves room.
        // Raising either excursion means enlarging this ring.
        ringLeft.setup(std::max(static_cast<int>(0.06f * sampleRateF), 4) + 4);
        ringRight.setup(std::max(static_cast<int>(0.06f * sampleRateF), 4) + 4);
        for (Smoother* s : { &drift, &flutter, &stereo, &mix })
            s->setTimeConstant(0.2f, sampleRateF);
        // A new prepare restarts the motion so renders repeat; reset() keeps it running.
        for (int k = 0; k < 6; ++k) {
            // Replacing the whole Lfo also discards the increment that onParamsChanged stored, so
            // parameters must be applied again after a prepare.
            lfos[k] = Lfo {};
            lfos[k].shape = 6;
            lfos[k].rng = kDriftSeeds[k];
        }
        flutterPhase = 0.0f;
    }

    void onParamsChanged() noexcept override
    {
        // With params[0] at 100, a rate of 3 gives a 1 ms excursion and a rate of 0.15 gives 20
        // ms. The cap holds it there for slower rates, including 0, where the quotient is
        // infinite.
        const float rate = params[1];
        // The drift excursion shrinks as the rate rises, so faster wander does not bend pitch more.
        drift.setTarget(sampleRateF * params[0] / 100.0f * std::min(3.0f / rate, 20.0f) * 0.001f, fresh);
        // At 100 the flutter excursion is 0.25 ms, or 12 samples at 48 kHz.
        flutter.setTarget(sampleRateF * params[2] / 100.0f * 0.25f * 0.001f, fresh);
        stereo.setTarget(params[3] / 100.0f, fresh);
        mix.setTarget(params[5] / 100.0f, fresh);
        // Each pair shares a rate across left and right. The second pair runs 1.618 times faster
        // so that the two layers of drift do not move in step, and the third stays at 13 Hz
        // whatever the rate.
        lfos[0].increment = lfos[1].increment = std::max(rate, 0.0f) / sampleRateF;
        lfos[2].increment = lfos[3].increment = std::max(1.618f * rate, 0.0f) / sampleRateF;
        lfos[4].increment = lfos[5].increment = 13.0f / sampleRateF;
        // The tone control spans 3.8 octaves, from 1500 Hz at 0 to about 20.9 kHz at 100.
        const float fc = 1500.0f * std::exp2(params[4] / 100.0f * 3.8f);
        toneLeft.setCutoff(sampleRateF, fc);
        toneRight.setCutoff(sampleRateF, fc);
    }

    void processBlock(float* left, float* right, int numSamples, const FxContext&) noexcept override
    {
        const float flutterIncrement = 9.0f / sampleRateF;
        for (int i = 0; i < numSamples; ++i) {
            const float a = drift.next();
            const float f = flutter.next();
            const float s = stereo.next();
            const float m = mix.next();
            const float w = flutterPhase;
            flutterPhase += flutterIncrement;
            flutterPhase -= std::floor(flutterPhase);
            float r[6];
            for (int k = 0; k < 6; ++k)
                r[k] = lfos[k].next();
            // The weights in each sum add up to 1, so dL and fL stay within -1 to 1 as long as
            // their sources do; the delay formula below relies on that.
            const float dL = 0.6f * r[0] + 0.4f * r[2];
            const float fL = 0.3f * r[4] + 0.7f * parabolicSine(w);
            // At s = 0 the right channel copies the left motion exactly; at s = 1 it follows its
            // own LFOs, with the 9 Hz sine a quarter cycle ahead.
            const float dR = dL + s * ((0.6f * r[1] + 0.4f * r[3]) - dL);
            const float fR = fL + s * ((0.3f * r[5] + 0.7f * parabolicSine(w + 0.25f)) - fL);
            const float xl = dsp::finiteOrZero(left[i]);
            const float xr = dsp::finiteOrZero(right[i]);
            // The centre delay grows with the excursion, so the lowest point, dL = fL = -1,
            // cancels a and f and leaves exactly 2 samples. Without the added a + f the sweep
            // would ask for samples not yet written.
            const float yl = toneLeft.lowpass(ringLeft.hermite(2.0f + a + f + a * dL + f * fL));
            const float yr = toneRight.lowpass(ringRight.hermite(2.0f + a + f + a * dR + f * fR));
            ringLeft.write(ringValue(xl));
            ringRight.write(ringValue(xr));
            left[i] = xl + m * (yl - xl);
            right[i] = xr + m * (yr - xr);
        }
    }

private:
    DelayLine ringLeft;
    DelayLine ringRight;
    OnePole toneLeft;
    OnePole toneRight;
    Lfo lfos[6];
    // drift and flutter are excursions in samples, so their targets depend on the sample rate.
    Smoother drift;
    Smoother flutter;
    Smoother stereo;
    Smoother mix;
    float flutterPhase = 0.0f;
};

// Per channel, the input runs through a two-tap chorus into a long echo ring. What comes out is
// lowpassed, stripped of lows, mixed with the other channel, saturated and written back.
class StereoChorusEchoFx final : public FxBase {
public:
    using FxBase::FxBase;

    void reset() noexcept override
    {
        for (DelayLine* ring : { &echoLeft, &echoRight, &chorusLeft, &chorusRight })
            ring->clear();
        for (OnePole* f : { &toneLeft, &toneRight, &lowLeft, &lowRight })
            f->reset();
        // These feed the opposite channel, so a stale value would leak the old tail into the first
        // sample after a reset.
        filteredLeft = filteredRight = 0.0f;
    }

protected:
    void onPrepare() override
    {
        maxDelay = 4.0f * sampleRateF;
        // The extra 68 samples hold the wobble on top of the longest delay: at 48 kHz it adds up
        // to 16.8 samples to a target capped at maxDelay - 8.
        echoLeft.setup(static_cast<int>(maxDelay) + 68);
        echoRight.setup(static_cast<int>(maxDelay) + 68);
        chorusLeft.setup(std::max(static_cast<int>(0.04f * sampleRateF), 4) + 4);
        chorusRight.setup(std::max(static_cast<int>(0.04f * sampleRateF), 4) + 4);
        for (Smoother* s : { &feedback, &chorusDepth, &width, &mix })
            s->setTimeConstant(0.05f, sampleRateF);
        // A slower glide than the other controls, because a moving read position bends the pitch
        // of the echoes.
        delayLeft.setTimeConstant(0.18f, sampleRateF);
        delayRight.setTimeConstant(0.18f, sampleRateF);
        lowLeft.setCutoff(sampleRateF, 90.0f);
        lowRight.setCutoff(sampleRateF, 90.0f);
        phase = 0.0f; // a new prepare restarts the chorus sweep so renders repeat
    }

    void onParamsChanged() noexcept override
    {
        // The loop gain tops out at 0.92, below 1, so repeats die away even at full feedback.
        feedback.setTarget(params[2] / 100.0f * 0.92f, fresh);
        chorusDepth.setTarget(params[3] / 100.0f, fresh);
        width.setTarget(params[6] / 100.0f, fresh);
        mix.setTarget(params[7] / 100.0f, fresh);
        const float fc = 1500.0f * std::exp2(params[5] / 100.0f * 3.4f);
        toneLeft.setCutoff(sampleRateF, fc);
        toneRight.setCutoff(sampleRateF, fc);
    }

    void processBlock(float* left, float* right, int numSamples, const FxContext& ctx) noexcept override
    {
        // Choice 0 takes the time in milliseconds from params[0]; other choices derive it from the
        // tempo, which arrives with each block, hence the targets are set here and not in
        // onParamsChanged.
        const int sync = static_cast<int>(params[1] + 0.5f);
        const double seconds = sync == 0 ? params[0] * 0.001 : syncSeconds(sync, ctx.bpm);
        const float top = maxDelay - 8.0f;
        const float targetLeft = std::clamp(static_cast<float>(seconds) * sampleRateF, 4.0f, top);
        delayLeft.setTarget(targetLeft, fresh);
        // Width lengthens the right echo by up to 4 %: 24000 samples on the left become 24960 on
        // the right. It reads the width target, leaving the gliding to delayRight.
        delayRight.setTarget(std::min((1.0f + 0.04f * width.target) * targetLeft, top), fresh);
        const float increment = params[4] / sampleRateF;
        const float msToSamples = 0.001f * sampleRateF;
        for (int i = 0; i < numSamples; ++i) {
            const float ph = phase;
            phase += increment;
            phase -= std::floor(phase);
            const float g = feedback.next();
            const float c = chorusDepth.next();
            const float w = width.next();
            const float m = mix.next();
            const float dl = delayLeft.next();
            const float dr = delayRight.next();
            const float xl = dsp::finiteOrZero(left[i]);
            const float xr = dsp::finiteOrZero(right[i]);

            const float chorusL = chorusOf(chorusLeft, xl, ph, c, msToSamples);
            const float chorusR = chorusOf(chorusRight, xr, ph + 0.25f, c, msToSamples);
            // The echo wobble follows the chorus phase scaled by 0.73 (it jumps back when that
            // phase wraps), offset a quarter on the right.
            const float wobble = c * sampleRateF * 0.00035f;
            const float eL = echoLeft.hermite(dl + parabolicSine(0.73f * ph) * wobble);
            const float eR = echoRight.hermite(dr + parabolicSine(0.25f + 0.73f * ph) * wobble);

            const float tl = toneLeft.lowpass(eL);
            const float hl = tl - lowLeft.lowpass(tl);
            // Left is computed first, so it can use only the right value from the previous sample,
            // while the right uses the left value just stored. At w = 1 each side feeds back an
            // equal blend of both; at w = 0 they stay separate.
            const float previousRight = filteredRight;
            filteredLeft = hl;
            const float zl = g * (hl + 0.5f * w * (previousRight - hl)) / 1.2f;
            // Dividing by 1.2 before the curve and multiplying after keeps quiet repeats at gain g
            // while loud ones are compressed.
            echoLeft.write(ringValue(xl + c * (chorusL - xl) + 1.2f * tanhApprox(zl)));

            const float tr = toneRight.lowpass(eR);
            const float hr = tr - lowRight.lowpass(tr);
            filteredRight = hr;
            const float zr = g * (hr + 0.5f * w * (filteredLeft - hr)) / 1.2f;
            echoRight.write(ringValue(xr + c * (chorusR - xr) + 1.2f * tanhApprox(zr)));

            // The wet signal takes the echo straight from the ring, so the tone and low-cut
            // filters colour only what recirculates, and the first repeat is heard unfiltered.
            left[i] = xl + m * ((eL + 0.8f * c * chorusL) - xl);
            right[i] = xr + m * ((eR + 0.8f * c * chorusR) - xr);
        }
    }

private:
    static float chorusOf(DelayLine& ring, float x, float p, float c, float msToSamples) noexcept
    {
        // The taps sweep 11 to 14 ms and 7 to 10 ms at full depth, half a cycle apart, so one
        // lengthens as the other shortens. At c = 0 they rest at 11 and 7 ms.
        const float tap1 = ring.hermite((11.0f + 3.0f * c * (0.5f + 0.5f * parabolicSine(p + 0.5f))) * msToSamples);
        const float tap2 = ring.hermite((7.0f + 3.0f * c * (0.5f + 0.5f * parabolicSine(p))) * msToSamples);
        ring.write(ringValue(x));
        return (tap1 + tap2) * 0.5f;
    }

    DelayLine echoLeft;
    DelayLine echoRight;
    DelayLine chorusLeft;
    DelayLine chorusRight;
    OnePole toneLeft;
    OnePole toneRight;
    OnePole lowLeft;
    OnePole lowRight;
    Smoother feedback;
    Smoother chorusDepth;
    Smoother width;
    Smoother mix;
    Smoother delayLeft;
    Smoother delayRight;
    float phase = 0.0f;
    float filteredLeft = 0.0f;
    float filteredRight = 0.0f;
    float maxDelay = 0.0f;
};

} // namespace

std::unique_ptr<FxUnit> createPitchDrift(const FxTypeInfo& info) { return makeFx<UnstableDrifterFx>(info); }
std::unique_ptr<FxUnit> createStereoChorusEcho(const FxTypeInfo& info) { return makeFx<StereoChorusEchoFx>(info); }

} // namespace orrery::fx::detail
