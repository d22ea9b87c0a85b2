// Granular Cloud FX: the input (summed to mono) is recorded into a 4.2-second buffer, and up to
// 64 short grains read from it start at random times, offsets, pitches, directions and stereo
// positions. A filtered, saturated feedback of the cloud returns into the buffer. The level
// follows the expected number of overlapping grains.
#include "fx/creative/GranularCloud.h"

#include "fx/kit/DelayLine.h"
#include "dsp/NonFinite.h"
#include "fx/FxBase.h"
#include "fx/kit/FxFilters.h"
#include "fx/kit/FxMath.h"
#include "fx/kit/SaturationCurves.h"
#include "fx/kit/Smoother.h"

#include "dsp/XorShift32.h"

#include <algorithm>
#include <cmath>

namespace orrery::fx::detail {
namespace {

constexpr int kMaxCloudGrains = 64;

struct CloudGrain {
    bool active = false;
    float phase = 0.0f;      // 0..1
    float increment = 0.0f;  // 1 / length
    float delay = 0.0f;      // read delay in samples
    float rate = 0.0f;       // change of delay per sample
    float gainL = 0.0f;
    float gainR = 0.0f;
};

class GranularCloud final : public FxBase {
public:
    using FxBase::FxBase;

    // The generator keeps its state: a reset does not replay the same cloud.
    void reset() override
    {
        buffer.clear();
        for (CloudGrain& g : cloud)
            g.active = false;
        countdown = 0.0f;
        feedbackSignal = 0.0f;
        feedbackHp.reset();
        feedbackLp.reset();
    }

protected:
    enum { density, size, spray, pitch, pitchRand, reverse, feedbackParam, mixParam };

    void onPrepare() override
    {
        buffer.setup(static_cast<int>(4.2f * sampleRateF));
        bufferSize = static_cast<float>(buffer.buffer.size());
        mix.setTimeConstant(0.03f, sampleRateF);
        feedback.setTimeConstant(0.03f, sampleRateF);
        level.setTimeConstant(0.08f, sampleRateF);
        feedbackHp.setCutoff(sampleRateF, std::min(60.0f, 0.49f * sampleRateF));
        feedbackLp.setCutoff(sampleRateF, std::min(0.45f * sampleRateF, 14000.0f));
        rng.setSeed(49421u);
    }

    void onParamsChanged() noexcept override
    {
        mix.setTarget(params[mixParam] / 100.0f, fresh);
        feedback.setTarget(std::min(params[feedbackParam] / 100.0f, 0.85f), fresh);
        // 1.4 over the square root of the expected number of overlapping grains.
        level.setTarget(1.4f / std::sqrt(std::max(params[density] * params[size] / 1000.0f, 1.0f)), fresh);
    }

    void processBlock(float* left, float* right, int numSamples, const FxContext&) noexcept override
    {
        for (int i = 0; i < numSamples; ++i) {
            const float inL = dsp::finiteOrZero(left[i]);
            const float inR = dsp::finiteOrZero(right[i]);
            buffer.write(flush((inL + inR) * 0.5f + feedbackSignal));

            countdown -= 1.0f;
            if (countdown <= 0.0f) {
                spawn();
                countdown += (rng.nextUnit() + 0.5f) * sampleRateF / params[density];
            }

            float sumL = 0.0f, sumR = 0.0f;
            for (CloudGrain& g : cloud) {
                if (!g.active)
                    continue;
                const float s = parabolicSine(0.5f * g.phase);
                const float v = s * s * buffer.linear(g.delay);
                sumL += g.gainL * v;
                sumR += g.gainR * v;
                g.phase += g.increment;
                g.delay += g.rate;
                if (g.phase >= 1.0f || g.delay < 2.0f || g.delay > bufferSize - 4.0f)
                    g.active = false;
            }

            const float gain = level.next();
            const float fb = feedback.next();
            const float c = (sumL + sumR) * gain * 0.5f;
            feedbackSignal = flush(fb * tanhApprox(feedbackLp.lowpass(c - feedbackHp.lowpass(c))));
            const float m = mix.next();
            left[i] = inL + m * (gain * sumL - inL);
            right[i] = inR + m * (gain * sumR - inR);
        }
    }

private:
    // A grain in the first free slot, unless all are busy. Draw order: speed, direction and
    // offset for a free slot, the pan only when the grain starts; the caller draws the
    // interval to the next grain.
    void spawn() noexcept
    {
        CloudGrain* slot = nullptr;
        for (CloudGrain& g : cloud)
            if (!g.active) {
                slot = &g;
                break;
            }
        if (slot == nullptr)
            return;
        const float u1 = rng.nextUnit();
        const float u2 = rng.nextUnit();
        const float u3 = rng.nextUnit();
        const float length = std::max(params[size] / 1000.0f * sampleRateF, 64.0f);
        const float speed = std::clamp(std::exp2((params[pitch] + (2.0f * u1 - 1.0f) * params[pitchRand]) / 12.0f), 0.125f, 4.0f);
        const bool backwards = u2 * 100.0f < params[reverse];
        const float offset = params[spray] / 1000.0f * sampleRateF * u3;
        const float limit = bufferSize - 8.0f;
        float rate, start;
        if (!backwards) {
            // Starts far enough back that a fast grain never passes the write position; a
            // grain that would not fit is skipped rather than truncated.
            rate = 1.0f - speed;
            start = offset + 4.0f + length * std::max(speed - 1.0f, 0.0f);
            if (start + length * std::max(1.0f - speed, 0.0f) > limit)
                return;
        } else {
            // The head runs backwards through the buffer at the grain's speed.
            rate = speed + 1.0f;
            start = offset + 2.0f + 0.1f * length;
            if (start + length * (speed + 1.0f) > limit)
                start = limit - length * (speed + 1.0f);
        }
        if (!(start >= 2.0f))
            return;
        const float angle = 0.25f * (0.5f + 0.45f * (2.0f * rng.nextUnit() - 1.0f)); // in turns
        slot->gainL = parabolicSine(angle + 0.25f);
        slot->gainR = parabolicSine(angle);
        slot->phase = 0.0f;
        slot->increment = 1.0f / length;
        slot->delay = start;
        slot->rate = rate;
        slot->active = true;
    }

    DelayLine buffer;          // mono record buffer
    float bufferSize = 1.0f;
    CloudGrain cloud[kMaxCloudGrains];
    Smoother mix;
    Smoother feedback;
    Smoother level;
    OnePole feedbackHp;
    OnePole feedbackLp;
    dsp::XorShift32 rng { 49421u };
    float countdown = 0.0f;
    float feedbackSignal = 0.0f;
};

} // namespace

std::unique_ptr<FxUnit> createGranularCloud(const FxTypeInfo& info)
{
    return makeFx<GranularCloud>(info);
}

} // namespace orrery::fx::detail
