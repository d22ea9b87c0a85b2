// Diffused Delay: a StereoDelayCore with two allpass diffusers per channel on the input and
// four slowly modulated ones per channel in the feedback path, their lengths scaled by "Size".
// The first echo is the diffused input; every later echo passes the feedback diffusers once
// more, so the repeats blur progressively into a tail.
#include "fx/delay/DiffusedDelay.h"

#include "fx/kit/DelayRules.h"
#include "fx/kit/Diffuser.h"
#include "dsp/NonFinite.h"
#include "fx/FxBase.h"
#include "fx/kit/StereoDelayCore.h"

#include <algorithm>
#include <cmath>

namespace orrery::fx::detail {
namespace {

constexpr int kControlBlock = 16;

// Allpass lengths in seconds at Size scale 1: [channel][stage].
constexpr float kFeedbackSeconds[2][4] = { { 0.0041f, 0.0067f, 0.0093f, 0.0131f },
                                           { 0.0047f, 0.0073f, 0.0101f, 0.0143f } };
constexpr float kInputSeconds[2][2] = { { 0.0023f, 0.0059f }, { 0.0029f, 0.0066f } };
constexpr float kDiffuserLfoHz[2][4] = { { 0.11f, 0.18f, 0.25f, 0.32f }, { 0.14f, 0.21f, 0.28f, 0.35f } };

class DiffusedDelay final : public FxBase {
public:
    using FxBase::FxBase;

    void reset() override
    {
        core.reset();
        for (int ch = 0; ch < 2; ++ch) {
            for (DelayLine& line : feedbackDiffusers[ch])
                line.clear();
            for (DelayLine& line : inputDiffusers[ch])
                line.clear();
        }
    }

protected:
    enum { time, sync, feedback, diffusionParam, sizeParam, mod, tone, mixParam };

    void onPrepare() override
    {
        core.prepare(sampleRateF, 5.5f);
        for (GlideTap& tap : core.taps)
            tap.mode = 0;
        core.drive = 0.4f;
        core.cross.setTarget(0.22f, true);
        mix.setTimeConstant(0.03f, sampleRateF);
        width.setTimeConstant(0.03f, sampleRateF);
        diffusion.setTimeConstant(0.06f, sampleRateF);
        size.setTimeConstant(0.2f, sampleRateF);
        modSamples.setTimeConstant(0.1f, sampleRateF);
        for (int ch = 0; ch < 2; ++ch) {
            for (DelayLine& line : feedbackDiffusers[ch])
                line.setup(static_cast<int>(0.06f * sampleRateF) + 8);
            for (DelayLine& line : inputDiffusers[ch])
                line.setup(static_cast<int>(0.03f * sampleRateF) + 8);
            // Spread start phases and rates, so the eight lengths never move together.
            for (int j = 0; j < 4; ++j) {
                Lfo& lfo = diffuserLfo[ch * 4 + j];
                lfo = Lfo {};
                const float p = 0.21f * static_cast<float>(j + 3 * ch);
                lfo.phase = p - std::floor(p);
                lfo.increment = kDiffuserLfoHz[ch][j] / sampleRateF;
            }
        }
    }

    void onParamsChanged() noexcept override
    {
        core.setFeedbackPercent(params[feedback], fresh);
        core.setTone(70.0f, 1800.0f * std::pow(9.0f, params[tone] / 100.0f), 2, 0.0f);
        core.updateFilters();
        core.setModulation(0.0f, 0.2f, 0, 0.25f, fresh);
        diffusion.setTarget(params[diffusionParam] / 100.0f, fresh);
        size.setTarget(0.3f + 1.7f * params[sizeParam] / 100.0f, fresh);
        modSamples.setTarget(sampleRateF * (params[mod] / 100.0f) * 0.0012f, fresh);
        mix.setTarget(params[mixParam] / 100.0f, fresh);
        width.setTarget(1.0f, fresh);
        if (fresh) {
            core.cross.snap();
            core.wow.snap();
        }
    }

    void processBlock(float* left, float* right, int numSamples, const FxContext& ctx) noexcept override
    {
        const float t = static_cast<float>(delayTimeSeconds(params[time], params[sync], ctx.bpm)) * sampleRateF;
        core.aimTaps(t, 1.017f * t, fresh);

        for (int start = 0; start < numSamples; start += kControlBlock) {
            const int end = std::min(start + kControlBlock, numSamples);
            updateLengths(end - start);
            for (int i = start; i < end; ++i) {
                const float inL = dsp::finiteOrZero(left[i]);
                const float inR = dsp::finiteOrZero(right[i]);
                const float d = diffusion.next();
                const float gf = 0.72f * d;
                const float gi = 0.65f * d;
                const float dL = diffuse(inputDiffusers[0], 2, allpassLengths + 8, gi, inL);
                const float dR = diffuse(inputDiffusers[1], 2, allpassLengths + 10, gi, inR);

                // The taps are not modulated (depth 0), but the core's LFOs and wow keep running.
                float m, n;
                core.readTaps(m, n);
                core.wow.next();

                const float fb = core.feedback.next() * core.feedbackTrim;
                const float c = core.cross.next();
                const float zL = diffuse(feedbackDiffusers[0], 4, allpassLengths, gf, m + c * (n - m));
                const float zR = diffuse(feedbackDiffusers[1], 4, allpassLengths + 4, gf, n + c * (m - n));
                core.lines[0].write(saturateWrite(dL + fb * zL, core.drive));
                core.lines[1].write(saturateWrite(dR + fb * zR, core.drive));
                delayOutput(inL, inR, m, n, mix.next(), width.next(), left[i], right[i]);
            }
        }
    }

private:
    // Once per sub-block of n samples: the size and modulation smoothers step n times, each
    // diffuser LFO gives its value and advances by n steps, and the lengths follow.
    void updateLengths(int n) noexcept
    {
        const float s = size.advance(n);
        const float depth = modSamples.advance(n);
        for (int ch = 0; ch < 2; ++ch) {
            for (int j = 0; j < 4; ++j) {
                Lfo& lfo = diffuserLfo[ch * 4 + j];
                const float step = lfo.increment;
                lfo.increment = step * static_cast<float>(n);
                const float v = lfo.next();
                lfo.increment = step;
                allpassLengths[ch * 4 + j] = sampleRateF * kFeedbackSeconds[ch][j] * s + depth * (v + 1.0f) + 2.0f;
            }
            for (int j = 0; j < 2; ++j)
                allpassLengths[8 + ch * 2 + j] = sampleRateF * kInputSeconds[ch][j] * s + 2.0f;
        }
    }

    static float diffuse(DelayLine* lines, int count, const float* lengths, float gain, float x) noexcept
    {
        for (int j = 0; j < count; ++j)
            x = allpassStepLinear(lines[j], lengths[j], gain, x);
        return x;
    }

    StereoDelayCore core;
    Smoother mix;
    Smoother width;
    DelayLine feedbackDiffusers[2][4];
    DelayLine inputDiffusers[2][2];
    Lfo diffuserLfo[8];
    float allpassLengths[12] = {};  // feedback L1-4, feedback R1-4, input L1-2, input R1-2
    Smoother diffusion;
    Smoother size;
    Smoother modSamples;
};

} // namespace

std::unique_ptr<FxUnit> createDiffusedDelay(const FxTypeInfo& info)
{
    return makeFx<DiffusedDelay>(info);
}

} // namespace orrery::fx::detail
