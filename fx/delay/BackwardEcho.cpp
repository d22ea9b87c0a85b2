// Backward Echo: two read heads per channel sweep the delay line backwards at normal speed,
// each restarting every two delay times, one delay time apart, with short sin^2 / cos^2 fades,
// so one head is always audible and each plays the audio that preceded its start in reverse.
// The reversed, filtered signal feeds back into the line. Under tempo sync with a playing host
// the heads restart in step with the song position.
#include "fx/delay/BackwardEcho.h"

#include "fx/kit/DelayLine.h"
#include "fx/kit/DelayRules.h"
#include "dsp/NonFinite.h"
#include "fx/FxBase.h"
#include "fx/kit/FxFilters.h"
#include "fx/kit/FxMath.h"
#include "fx/kit/Smoother.h"

#include <algorithm>
#include <cmath>

namespace orrery::fx::detail {
namespace {

constexpr float kFade = 0.06f;     // fade in over the first 6 % of a head's cycle, out after the half
constexpr float kAudible = 0.56f;  // a head sounds for 56 % of its cycle
constexpr float kMinSpan = 256.0f;

// Head gain over its cycle phase t in [0, 1).
inline float headWindow(float t) noexcept
{
    if (t < kFade) {
        const float s = parabolicSine(0.25f * t / kFade);
        return s * s;
    }
    if (t < 0.5f)
        return 1.0f;
    if (t < kAudible) {
        const float c = parabolicSine(0.25f * (t - 0.5f) / kFade + 0.25f);
        return c * c;
    }
    return 0.0f;
}

inline float frac(float x) noexcept
{
    return x - std::floor(x);
}

class BackwardEcho final : public FxBase {
public:
    using FxBase::FxBase;

    void reset() override
    {
        for (int ch = 0; ch < 2; ++ch) {
            lines[ch].clear();
            lowCut[ch].reset();
            highCut[ch].reset();
        }
        phase = 0.0f;
    }

protected:
    enum { time, sync, feedbackParam, lowCutParam, highCutParam, widthParam, mixParam };

    void onPrepare() override
    {
        for (DelayLine& line : lines)
            line.setup(std::max(8, static_cast<int>(6.0f * sampleRateF) + 68));
        maxSpan = static_cast<float>(lines[0].mask - 3) - 8.0f;
        span.setTimeConstant(0.25f, sampleRateF);
        feedback.setTimeConstant(0.06f, sampleRateF);
        mix.setTimeConstant(0.03f, sampleRateF);
        width.setTimeConstant(0.03f, sampleRateF);
    }

    void onParamsChanged() noexcept override
    {
        feedback.setTarget(std::clamp(params[feedbackParam] / 100.0f, 0.0f, 1.0f) * 0.97f, fresh);
        const float low = params[lowCutParam] < 1.0f ? 1.0f : std::min(params[lowCutParam], 0.49f * sampleRateF);
        for (int ch = 0; ch < 2; ++ch) {
            lowCut[ch].setCutoff(sampleRateF, low);
            highCut[ch].lowpassDamped(sampleRateF, params[highCutParam], 1.4142135f);
        }
        mix.setTarget(params[mixParam] / 100.0f, fresh);
        width.setTarget(params[widthParam] / 100.0f, fresh);
    }

    void processBlock(float* left, float* right, int numSamples, const FxContext& ctx) noexcept override
    {
        const double seconds = delayTimeSeconds(params[time], params[sync], ctx.bpm);
        const int k = static_cast<int>(params[sync] + 0.5f);
        float w = 4.0f * sampleRateF * static_cast<float>(seconds);
        bool limited = false;
        if (w < kMinSpan) {
            w = kMinSpan;
            limited = true;
        } else if (w > maxSpan / kAudible) {
            w = maxSpan / kAudible;
            limited = true;
        }
        if (k >= 1 && ctx.isPlaying && !limited) {
            // Locked to the song: the heads restart every note value, and a jump in the host
            // position re-aligns them at once rather than through the span's glide.
            span.setTarget(w, true);
            const double period = 2.0 * syncBeats(k);
            const float h = static_cast<float>(syncPhase(ctx.ppqPosition, period));
            const float e = (h - phase) - std::round(h - phase);
            if (std::fabs(e) > 0.004f)
                phase = h;
        } else {
            span.setTarget(w, fresh);
        }

        float* io[2] = { left, right };
        for (int i = 0; i < numSamples; ++i) {
            const float s = span.next();
            phase = frac(phase + 2.0f / s);
            const float w1 = headWindow(phase);
            const float p2 = frac(phase + 0.5f);
            const float w2 = headWindow(p2);
            const float fb = feedback.next();
            float in[2], wet[2];
            for (int ch = 0; ch < 2; ++ch) {
                in[ch] = dsp::finiteOrZero(io[ch][i]);
                float r = 0.0f;
                if (w1 > 0.0f)
                    r = w1 * lines[ch].hermite(phase * s + 3.0f);
                if (w2 > 0.0f)
                    r += w2 * lines[ch].hermite(p2 * s + 3.0f);
                const float y = highCut[ch].process(lowCut[ch].highpass(r));
                wet[ch] = y;
                lines[ch].write(saturateWrite(in[ch] + fb * y, 0.4f));
            }
            delayOutput(in[0], in[1], wet[0], wet[1], mix.next(), width.next(), left[i], right[i]);
        }
    }

private:
    DelayLine lines[2];
    OnePole lowCut[2];
    SvfSection highCut[2];
    Smoother span;      // sweep length in samples: four delay times
    Smoother feedback;
    Smoother mix;
    Smoother width;
    float phase = 0.0f;
    float maxSpan = 1000.0f;
};

} // namespace

std::unique_ptr<FxUnit> createBackwardEcho(const FxTypeInfo& info)
{
    return makeFx<BackwardEcho>(info);
}

} // namespace orrery::fx::detail
