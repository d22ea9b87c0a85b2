// The delay-swept modulation units: Chorus (up to four voices per channel with feedback and a
// tone lowpass), Ensemble (three voices, slow sweep plus vibrato, band-limited and softly
// saturated) and Flanger (a short triangle-swept delay with damped feedback, tempo-syncable).
#include "fx/kit/DelayLine.h"
#include "dsp/NonFinite.h"
#include "fx/FxBase.h"
#include "fx/kit/FxFilters.h"
#include "fx/kit/FxMath.h"
#include "fx/FxSync.h"
#include "fx/modulation/ModulationUnits.h"
#include "fx/kit/SaturationCurves.h"
#include "fx/kit/Smoother.h"

#include <algorithm>
#include <cmath>

namespace orrery::fx::detail {
namespace {

// Ring of at least T seconds plus the Hermite read's margin.
void setupRing(DelayLine& ring, float seconds, float sampleRate)
{
    ring.setup(std::max(static_cast<int>(seconds * sampleRate), 4) + 4);
}

// Values written into a ring: tiny magnitudes become exact zero so tails never go denormal.
float ringValue(float x) noexcept
{
    return (x < 1e-20f && x > -1e-20f) ? 0.0f : x;
}

float softClip(float x) noexcept
{
    x = std::clamp(x, -1.5f, 1.5f);
    return x - 0.14814815f * x * x * x;
}

float wrapPhase(float phase) noexcept
{
    return phase - std::floor(phase);
}

class ChorusFx final : public FxBase {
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
        phase = 0.0f; // a new prepare restarts the sweep so renders repeat; reset() keeps it
        setupRing(ringLeft, 0.08f, sampleRateF);
        setupRing(ringRight, 0.08f, sampleRateF);
        for (Smoother* s : { &depth, &delay, &feedback, &mix, &spread })
            s->setTimeConstant(0.06f, sampleRateF);
        // Shorter than the nearest read (2 ms, less the sweep's overshoot) by a sample's margin.
        chunkLength = std::clamp(static_cast<int>(0.0019f * sampleRateF) - 2, 1, kMaxChunk);
    }

    void onParamsChanged() noexcept override
    {
        depth.setTarget(params[1] / 100.0f * 6.0f, fresh);
        delay.setTarget(params[2], fresh);
        feedback.setTarget(params[4] / 100.0f, fresh);
        mix.setTarget(params[7] / 100.0f, fresh);
        spread.setTarget(params[5] / 100.0f, fresh);
        voices = std::clamp(static_cast<int>(params[3] + 0.5f), 0, 3) + 1;
        toneLeft.setCutoff(sampleRateF, params[6]);
        toneRight.setCutoff(sampleRateF, params[6]);
    }

    void processBlock(float* left, float* right, int numSamples, const FxContext&) noexcept override
    {
        // With every control settled, next() would hand back the same value for the whole block:
        // the steady loop reads them once.
        const bool steady = depth.settled() && delay.settled() && feedback.settled() && mix.settled() && spread.settled();
        for (int done = 0; done < numSamples;) {
            const int len = std::min(chunkLength, numSamples - done);
            if (steady)
                runChunk<true>(left + done, right + done, len);
            else
                runChunk<false>(left + done, right + done, len);
            done += len;
        }
    }

private:
    static constexpr int kMaxChunk = 64;

    // One stretch of samples in three passes: the sweep of every voice at every sample, the
    // delay-line reads, then per sample the feedback write, the tone filter and the mix. The
    // passes keep each sample's arithmetic as it was; they may be separated because no voice
    // reads closer than 2 ms (less the sweep's overshoot), so within a chunk shorter than that
    // every read finds only samples written before the chunk began.
    template <bool Steady>
    void runChunk(float* left, float* right, int len) noexcept
    {
        const float increment = params[0] / sampleRateF;
        const float msToSamples = 0.001f * sampleRateF;
        const float n = static_cast<float>(voices);
        const float voiceNorm = 1.0f / std::sqrt(n);
        float offset[4];  // the voices' phase offsets j / n
        for (int j = 0; j < 4; ++j)
            offset[j] = static_cast<float>(j) / n;

        float phiL[kMaxChunk], phiR[kMaxChunk];
        float dv[kMaxChunk], lv[kMaxChunk], fbv[kMaxChunk], mv[kMaxChunk];
        for (int i = 0; i < len; ++i) {
            const float phi = phase;
            phase = wrapBelowTwo(phase + increment);
            if constexpr (Steady) {
                phiR[i] = phi + 0.25f * spread.current;
            } else {
                dv[i] = depth.next();
                lv[i] = delay.next();
                fbv[i] = feedback.next();
                mv[i] = mix.next();
                phiR[i] = phi + 0.25f * spread.next();
            }
            phiL[i] = phi;
        }

        float reach[2][4][kMaxChunk];  // delay of voice j at each sample, in samples
        const float* phis[2] = { phiL, phiR };
        for (int c = 0; c < 2; ++c)
            for (int j = 0; j < voices; ++j)
                for (int i = 0; i < len; ++i) {
                    const float d = Steady ? depth.current : dv[i];
                    const float l = Steady ? delay.current : lv[i];
                    const float sweep = 0.5f + 0.5f * parabolicSineBelowTwo(phis[c][i] + offset[j]);
                    reach[c][j][i] = (l + d * sweep) * msToSamples;
                }

        DelayLine* rings[2] = { &ringLeft, &ringRight };
        float sum[2][kMaxChunk];
        for (int c = 0; c < 2; ++c) {
            const DelayLine& ring = *rings[c];
            for (int i = 0; i < len; ++i) {
                // The write position this sample will have had in the per-sample order.
                const int at = (ring.writeIndex + i) & ring.mask;
                float s = 0.0f;
                for (int j = 0; j < voices; ++j)
                    s += hermiteRead(ring.buffer.data(), ring.mask, at, reach[c][j][i]);
                sum[c][i] = s;
            }
        }

        float* io[2] = { left, right };
        OnePole* tones[2] = { &toneLeft, &toneRight };
        for (int c = 0; c < 2; ++c) {
            DelayLine& ring = *rings[c];
            OnePole& tone = *tones[c];
            float* x = io[c];
            for (int i = 0; i < len; ++i) {
                const float fb = Steady ? feedback.current : fbv[i];
                const float m = Steady ? mix.current : mv[i];
                const float in = dsp::finiteOrZero(x[i]);
                ring.write(ringValue(in + softClip(fb * sum[c][i] / n)));
                const float y = tone.lowpass(sum[c][i] * voiceNorm);
                x[i] = in + m * (y - in);
            }
        }
    }

    // u - floor(u) for 0 <= u < 2, the only phases the chorus forms (a phase below 1 plus the
    // stereo offset of at most 1/4 and a voice offset below 3/4): the same value without the
    // rounding call.
    static float wrapBelowTwo(float u) noexcept { return u >= 1.0f ? u - 1.0f : u; }

    DelayLine ringLeft;
    DelayLine ringRight;
    OnePole toneLeft;
    OnePole toneRight;
    Smoother depth;
    Smoother delay;
    Smoother feedback;
    Smoother mix;
    Smoother spread;
    float phase = 0.0f;
    int voices = 2;
    int chunkLength = 1;
};

class EnsembleFx final : public FxBase {
public:
    using FxBase::FxBase;

    void reset() noexcept override
    {
        ringLeft.clear();
        ringRight.clear();
        for (OnePole* f : { &toneLeft1, &toneLeft2, &toneRight1, &toneRight2, &lowLeft, &lowRight })
            f->reset();
    }

protected:
    void onPrepare() override
    {
        chorusPhase = 0.0f;
        vibratoPhase = 0.0f;
        setupRing(ringLeft, 0.04f, sampleRateF);
        setupRing(ringRight, 0.04f, sampleRateF);
        for (Smoother* s : { &depth, &vibratoDepth, &width, &mix })
            s->setTimeConstant(0.06f, sampleRateF);
        lowLeft.setCutoff(sampleRateF, 60.0f);
        lowRight.setCutoff(sampleRateF, 60.0f);
    }

    void onParamsChanged() noexcept override
    {
        depth.setTarget(params[1] / 100.0f * 2.6f, fresh);
        vibratoDepth.setTarget(params[3] / 100.0f * 0.45f, fresh);
        width.setTarget(params[5] / 100.0f, fresh);
        mix.setTarget(params[6] / 100.0f, fresh);
        const float fc = 2500.0f * std::exp2(params[4] / 100.0f * 2.6f);
        for (OnePole* f : { &toneLeft1, &toneLeft2, &toneRight1, &toneRight2 })
            f->setCutoff(sampleRateF, fc);
    }

    void processBlock(float* left, float* right, int numSamples, const FxContext&) noexcept override
    {
        const float chorusIncrement = params[0] / sampleRateF;
        const float vibratoIncrement = params[2] / sampleRateF;
        const float msToSamples = 0.001f * sampleRateF;
        for (int i = 0; i < numSamples; ++i) {
            const float p1 = chorusPhase;
            const float p2 = vibratoPhase;
            chorusPhase = wrapPhase(chorusPhase + chorusIncrement);
            vibratoPhase = wrapPhase(vibratoPhase + vibratoIncrement);
            const float d = depth.next();
            const float v = vibratoDepth.next();
            const float w = width.next();
            const float m = mix.next();
            left[i] = channel(ringLeft, toneLeft1, toneLeft2, lowLeft, dsp::finiteOrZero(left[i]), p1, p2, 0.0f, d, v, m, msToSamples);
            right[i] = channel(ringRight, toneRight1, toneRight2, lowRight, dsp::finiteOrZero(right[i]), p1, p2, w / 6.0f, d, v, m,
                               msToSamples);
        }
    }

private:
    static float channel(DelayLine& ring, OnePole& tone1, OnePole& tone2, OnePole& low, float dry, float p1, float p2,
                         float offset, float d, float v, float m, float msToSamples) noexcept
    {
        float sum = 0.0f;
        for (int k = 0; k < 3; ++k) {
            const float o = offset + static_cast<float>(k) / 3.0f;
            sum += ring.hermite((5.5f + d * parabolicSine(p1 + o) + v * parabolicSine(p2 + o)) * msToSamples);
        }
        ring.write(ringValue(dry));
        const float x = tone2.lowpass(tone1.lowpass(0.62f * sum));
        const float s = 1.4f * tanhApprox(x / 1.4f);
        const float y = s - low.lowpass(s);
        return dry + m * (y - dry);
    }

    DelayLine ringLeft;
    DelayLine ringRight;
    OnePole toneLeft1;
    OnePole toneLeft2;
    OnePole toneRight1;
    OnePole toneRight2;
    OnePole lowLeft;
    OnePole lowRight;
    Smoother depth;
    Smoother vibratoDepth;
    Smoother width;
    Smoother mix;
    float chorusPhase = 0.0f;
    float vibratoPhase = 0.0f;
};

class FlangerFx final : public FxBase {
public:
    using FxBase::FxBase;

    void reset() noexcept override
    {
        ringLeft.clear();
        ringRight.clear();
        dampLeft.reset();
        dampRight.reset();
    }

protected:
    void onPrepare() override
    {
        // A new prepare starts the sweep afresh so a render repeats; reset() keeps it running.
        phase = 0.0f;
        setupRing(ringLeft, 0.03f, sampleRateF);
        setupRing(ringRight, 0.03f, sampleRateF);
        for (Smoother* s : { &depth, &delay, &feedback, &stereo, &mix })
            s->setTimeConstant(0.05f, sampleRateF);
    }

    void onParamsChanged() noexcept override
    {
        depth.setTarget(params[2] / 100.0f, fresh);
        delay.setTarget(params[3], fresh);
        feedback.setTarget(std::clamp(params[4] / 100.0f, -0.95f, 0.95f), fresh);
        stereo.setTarget(params[5] / 360.0f, fresh);
        mix.setTarget(params[6] / 100.0f, fresh);
        const float fc = std::min(0.45f * sampleRateF, 14000.0f);
        dampLeft.setCutoff(sampleRateF, fc);
        dampRight.setCutoff(sampleRateF, fc);
    }

    void processBlock(float* left, float* right, int numSamples, const FxContext& ctx) noexcept override
    {
        double rate = params[0];
        const double beats = syncBeats(static_cast<int>(params[1] + 0.5f));
        if (beats > 0.0) {
            rate = clampTempo(ctx.bpm) / (60.0 * beats);
            if (ctx.isPlaying)
                phase = static_cast<float>(syncPhase(ctx.ppqPosition, beats));
        }
        const float increment = static_cast<float>(rate) / sampleRateF;
        const float msToSamples = 0.001f * sampleRateF;
        for (int i = 0; i < numSamples; ++i) {
            const float phi = phase;
            phase = wrapPhase(phase + increment);
            const float d = depth.next();
            const float l = delay.next();
            const float fb = feedback.next();
            const float s = stereo.next();
            const float m = mix.next();
            left[i] = voice(ringLeft, dampLeft, dsp::finiteOrZero(left[i]), phi, d, l, fb, m, msToSamples);
            right[i] = voice(ringRight, dampRight, dsp::finiteOrZero(right[i]), phi + s, d, l, fb, m, msToSamples);
        }
    }

private:
    static float voice(DelayLine& ring, OnePole& damp, float x, float phi, float d, float l, float fb, float m,
                       float msToSamples) noexcept
    {
        const float p = wrapPhase(phi + 0.25f);
        const float t = p < 0.5f ? 4.0f * p - 1.0f : 3.0f - 4.0f * p;
        const float u = 0.5f + 0.5f * t;
        // The sweep runs from the Delay setting down by up to four octaves of delay.
        const float samples = std::max(l * std::exp2(-4.0f * d * u) * msToSamples, 2.0f);
        const float delayed = ring.hermite(samples);
        ring.write(ringValue(x + tanhApprox(fb * damp.lowpass(delayed))));
        return x + m * (delayed - x);
    }

    DelayLine ringLeft;
    DelayLine ringRight;
    OnePole dampLeft;
    OnePole dampRight;
    Smoother depth;
    Smoother delay;
    Smoother feedback;
    Smoother stereo;
    Smoother mix;
    float phase = 0.0f;
};

} // namespace

std::unique_ptr<FxUnit> createChorus(const FxTypeInfo& info) { return makeFx<ChorusFx>(info); }
std::unique_ptr<FxUnit> createEnsemble(const FxTypeInfo& info) { return makeFx<EnsembleFx>(info); }
std::unique_ptr<FxUnit> createFlanger(const FxTypeInfo& info) { return makeFx<FlangerFx>(info); }

} // namespace orrery::fx::detail
