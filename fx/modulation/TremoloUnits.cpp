// The amplitude modulators without delay lines: Tremolo (LFO gain per channel with a stereo
// phase offset), Auto Pan (LFO-driven constant-power pan) and Ring Modulator (multiplication by
// a sine, triangle or rounded-square carrier whose pitch an LFO can sweep).
#include "dsp/NonFinite.h"
#include "fx/FxBase.h"
#include "fx/kit/FxLfo.h"
#include "fx/kit/FxMath.h"
#include "fx/FxSync.h"
#include "fx/modulation/ModulationUnits.h"
#include "fx/kit/SaturationCurves.h"
#include "fx/kit/Smoother.h"

#include <algorithm>
#include <cmath>

namespace orrery::fx::detail {
namespace {

// Choice index -> Lfo shape (0 sine, 1 triangle, 2 saw up, 3 saw down, 4 square, 5 S&H,
// 6 smooth random).
constexpr int kTremoloLfoShapes[] = { 0, 1, 4, 2, 3, 5 };
constexpr int kPanLfoShapes[] = { 0, 1, 4, 6 };

int choiceOf(float value, int count) noexcept
{
    return std::clamp(static_cast<int>(value + 0.5f), 0, count - 1);
}

// Sets the LFO's increment from the free rate or the tempo-synced note value; while the host
// plays, a synced LFO is locked to the song position.
void applyRate(Lfo& lfo, float freeRate, float syncChoice, const FxContext& ctx, float sampleRate) noexcept
{
    const double beats = syncBeats(static_cast<int>(syncChoice + 0.5f));
    double rate = freeRate;
    if (beats > 0.0) {
        rate = clampTempo(ctx.bpm) / (60.0 * beats);
        if (ctx.isPlaying)
            lfo.phase = static_cast<float>(syncPhase(ctx.ppqPosition, beats));
    }
    lfo.increment = static_cast<float>(std::max(rate, 0.0)) / sampleRate;
}

float smoothingCoefficient(float milliseconds, float sampleRate) noexcept
{
    return 1.0f - std::exp(-1.0f / (milliseconds * 0.001f * sampleRate));
}

class TremoloFx final : public FxBase {
public:
    using FxBase::FxBase;

    void reset() noexcept override
    {
        gainLeft = 1.0f;
        gainRight = 1.0f;
    }

protected:
    void onPrepare() override
    {
        // A new prepare starts the LFO afresh so a render repeats; reset() alone keeps it running.
        lfo = Lfo {};
        depth.setTimeConstant(0.03f, sampleRateF);
        stereo.setTimeConstant(0.05f, sampleRateF);
    }

    void onParamsChanged() noexcept override
    {
        depth.setTarget(params[2] / 100.0f, fresh);
        stereo.setTarget(params[4] / 360.0f, fresh);
        lfo.shape = kTremoloLfoShapes[choiceOf(params[3], 6)];
        const float s = params[5] / 100.0f;
        gainCoefficient = smoothingCoefficient(40.0f * s * s + 0.4f, sampleRateF);
    }

    void processBlock(float* left, float* right, int numSamples, const FxContext& ctx) noexcept override
    {
        applyRate(lfo, params[0], params[1], ctx, sampleRateF);
        for (int i = 0; i < numSamples; ++i) {
            const float d = depth.next();
            const float s = stereo.next();
            const float phi = lfo.phase;
            const float vL = lfo.next();
            // The right channel reads the same shape further along; it shares the random
            // values the step just drew, so the random shape holds alike on both sides.
            Lfo offset = lfo;
            offset.phase = phi + s - std::floor(phi + s);
            offset.increment = 0.0f;
            const float vR = offset.next();
            gainLeft += gainCoefficient * (1.0f - d * (1.0f - vL) * 0.5f - gainLeft);
            gainRight += gainCoefficient * (1.0f - d * (1.0f - vR) * 0.5f - gainRight);
            left[i] = dsp::finiteOrZero(left[i]) * gainLeft;
            right[i] = dsp::finiteOrZero(right[i]) * gainRight;
        }
    }

private:
    Lfo lfo;
    Smoother depth;
    Smoother stereo;
    float gainLeft = 1.0f;
    float gainRight = 1.0f;
    float gainCoefficient = 1.0f;
};

class AutoPanFx final : public FxBase {
public:
    using FxBase::FxBase;

    void reset() noexcept override { pan = 0.0f; }

protected:
    void onPrepare() override
    {
        lfo = Lfo {};
        depth.setTimeConstant(0.03f, sampleRateF);
        centre.setTimeConstant(0.03f, sampleRateF);
    }

    void onParamsChanged() noexcept override
    {
        depth.setTarget(params[2] / 100.0f, fresh);
        centre.setTarget(params[5] / 100.0f, fresh);
        lfo.shape = kPanLfoShapes[choiceOf(params[3], 4)];
        const float s = params[4] / 100.0f;
        panCoefficient = smoothingCoefficient(60.0f * s * s + 0.5f, sampleRateF);
    }

    void processBlock(float* left, float* right, int numSamples, const FxContext& ctx) noexcept override
    {
        applyRate(lfo, params[0], params[1], ctx, sampleRateF);
        for (int i = 0; i < numSamples; ++i) {
            const float c = centre.next();
            const float d = depth.next();
            const float target = std::clamp(c + d * lfo.next(), -1.0f, 1.0f);
            pan += panCoefficient * (target - pan);
            // Constant power, scaled so the centre is unity on both sides and a hard side
            // keeps its own channel at unity.
            const float theta = (pan + 1.0f) * (kPi * 0.25f);
            left[i] = dsp::finiteOrZero(left[i]) * std::min(std::cos(theta) * 1.4142135f, 1.0f);
            right[i] = dsp::finiteOrZero(right[i]) * std::min(std::sin(theta) * 1.4142135f, 1.0f);
        }
    }

private:
    Lfo lfo;
    Smoother depth;
    Smoother centre;
    float pan = 0.0f;
    float panCoefficient = 1.0f;
};

class RingModFx final : public FxBase {
public:
    using FxBase::FxBase;

    void reset() noexcept override { carrierPhase = 0.0; }

protected:
    void onPrepare() override
    {
        lfoPhase = 0.0f;
        for (Smoother* s : { &frequency, &lfoDepth, &stereo, &mix })
            s->setTimeConstant(0.04f, sampleRateF);
    }

    void onParamsChanged() noexcept override
    {
        frequency.setTarget(std::log2(params[0]), fresh);
        lfoDepth.setTarget(params[3] / 100.0f * 2.0f, fresh);
        stereo.setTarget(params[4] / 360.0f, fresh);
        mix.setTarget(params[5] / 100.0f, fresh);
        shape = choiceOf(params[1], 3);
    }

    void processBlock(float* left, float* right, int numSamples, const FxContext&) noexcept override
    {
        const float lfoIncrement = params[2] / sampleRateF;
        const float ceiling = 0.45f * sampleRateF;
        for (int i = 0; i < numSamples; ++i) {
            const float a = lfoPhase;
            lfoPhase = a + lfoIncrement;
            lfoPhase -= std::floor(lfoPhase);
            const float c = frequency.next();
            const float e = lfoDepth.next();
            const float f = std::exp2(c + e * parabolicSine(a));
            const float s = stereo.next();
            const float m = mix.next();
            const float phase = static_cast<float>(carrierPhase);
            const float xl = dsp::finiteOrZero(left[i]);
            const float xr = dsp::finiteOrZero(right[i]);
            left[i] = xl + m * (xl * carrier(phase) - xl);
            right[i] = xr + m * (xr * carrier(phase + s) - xr);
            carrierPhase += static_cast<double>(std::min(f, ceiling)) / sampleRate;
            carrierPhase -= std::floor(carrierPhase);
        }
    }

private:
    float carrier(float phase) const noexcept
    {
        if (shape == 1) {
            // In phase with the sine: 0 at phase 0, peak at a quarter.
            const float q = phase + 0.25f;
            const float p = q - std::floor(q);
            return p < 0.5f ? 4.0f * p - 1.0f : 3.0f - 4.0f * p;
        }
        const float sine = parabolicSine(phase);
        return shape == 2 ? tanhApprox(5.0f * sine) : sine;
    }

    Smoother frequency;
    Smoother lfoDepth;
    Smoother stereo;
    Smoother mix;
    float lfoPhase = 0.0f;
    double carrierPhase = 0.0;
    int shape = 0;
};

} // namespace

std::unique_ptr<FxUnit> createTremolo(const FxTypeInfo& info) { return makeFx<TremoloFx>(info); }
std::unique_ptr<FxUnit> createAutoPan(const FxTypeInfo& info) { return makeFx<AutoPanFx>(info); }
std::unique_ptr<FxUnit> createRingMod(const FxTypeInfo& info) { return makeFx<RingModFx>(info); }

} // namespace orrery::fx::detail
