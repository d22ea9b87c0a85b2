// Prism Delay: a StereoDelayCore whose feedback path runs a grain pitch shifter per side (every
// repeat returns shifted once more by "Pitch"; "Smear" detunes the sides apart and adds random
// delay modulation) and two allpass diffusers per side; the input is diffused too. It runs its
// own per-sample loop over the core's lines, heads, tone section and smoothers.
#include "fx/delay/PrismDelay.h"

#include "fx/kit/DelayRules.h"
#include "fx/kit/Diffuser.h"
#include "dsp/NonFinite.h"
#include "fx/FxBase.h"
#include "fx/kit/GrainPitchShifter.h"
#include "fx/kit/StereoDelayCore.h"

#include <algorithm>
#include <cmath>

namespace orrery::fx::detail {
namespace {

// Allpass lengths in seconds: feedback left 1, 2, right 1, 2; input left 1, 2, right 1, 2.
constexpr float kAllpassSeconds[8] = { 0.0073f, 0.0117f, 0.0081f, 0.0129f, 0.0031f, 0.0047f, 0.0036f, 0.0053f };

// Parameters set smoother targets and shifter ratios, which the sample loop then follows. The
// output is taken from the heads before the shifters, so the first echo keeps its pitch: with
// Pitch at 12, the second is one octave up and the third two.
class PrismDelay final : public FxBase {
public:
    using FxBase::FxBase;

    void reset() override
    {
        core.reset();
        for (GrainPitchShifter& s : shifters)
            s.clear();
        for (int ch = 0; ch < 2; ++ch)
            for (int j = 0; j < 2; ++j) {
                feedbackDiffusers[ch][j].clear();
                inputDiffusers[ch][j].clear();
            }
    }

protected:
    enum { time, sync, feedback, pitch, smear, diffusionParam, tone, mixParam };

    void onPrepare() override
    {
        core.prepare(sampleRateF, 5.5f);
        for (GlideTap& tap : core.taps)
            tap.mode = 0;
        core.drive = 0.45f;
        core.cross.setTarget(0.15f, true);
        mix.setTimeConstant(0.03f, sampleRateF);
        width.setTimeConstant(0.03f, sampleRateF);
        shiftAmount.setTimeConstant(0.08f, sampleRateF);
        diffusion.setTimeConstant(0.06f, sampleRateF);
        for (GrainPitchShifter& s : shifters)
            s.setup(sampleRateF, 70.0f, 120.0f);
        for (int ch = 0; ch < 2; ++ch)
            for (int j = 0; j < 2; ++j) {
                // Must hold the longest entries of kAllpassSeconds: 12.9 ms fits the 20 ms here,
                // and 5.3 ms the 10 ms of the input lines. Raise these when lengthening an
                // allpass.
                feedbackDiffusers[ch][j].setup(static_cast<int>(0.02f * sampleRateF) + 8);
                inputDiffusers[ch][j].setup(static_cast<int>(0.01f * sampleRateF) + 8);
            }
        for (int j = 0; j < 8; ++j)
            allpassLengths[j] = kAllpassSeconds[j] * sampleRateF;
    }

    void onParamsChanged() noexcept override
    {
        core.setFeedbackPercent(params[feedback], fresh);
        // Cutoff spans three octaves: 2 kHz at 0, about 5.7 kHz at 50, 16 kHz at 100.
        core.setTone(80.0f, 2000.0f * std::pow(2.0f, 3.0f * params[tone] / 100.0f), 2, 0.0f);
        core.updateFilters();
        // Full Smear gives a depth of 0.6 ms, 28.8 samples at 48 kHz.
        core.setModulation(sampleRateF * (params[smear] / 100.0f) * 0.0006f, 0.35f, 6, 0.5f, fresh);

        // Smear spreads the two sides' shifts apart by up to a semitone.
        const float s = 0.5f * params[smear] / 100.0f;
        // Pitch 7 with Smear 50 gives 6.75 semitones on the left and 7.25 on the right.
        const float lo = params[pitch] - s, hi = params[pitch] + s;
        // Twelve semitones double the ratio. The clamp allows four octaves down and two up.
        shifters[0].ratio = std::clamp(std::exp2(lo / 12.0f), 0.0625f, 4.0f);
        shifters[1].ratio = std::clamp(std::exp2(hi / 12.0f), 0.0625f, 4.0f);
        // A shift below 0.15 semitone blends in proportionally; no shift bypasses the shifters.
        shiftAmount.setTarget(std::min(std::max(std::fabs(lo), std::fabs(hi)) / 0.15f, 1.0f), fresh);

        diffusion.setTarget(params[diffusionParam] / 100.0f, fresh);
        mix.setTarget(params[mixParam] / 100.0f, fresh);
        width.setTarget(1.0f, fresh);
        // No target is set for these two smoothers here, so a fresh start has to snap them
        // explicitly.
        if (fresh) {
            core.cross.snap();
            core.wow.snap();
        }
    }

    void processBlock(float* left, float* right, int numSamples, const FxContext& ctx) noexcept override
    {
        const float t = static_cast<float>(delayTimeSeconds(params[time], params[sync], ctx.bpm)) * sampleRateF;
        // The right head sits 1.3 % later, for example 506.5 ms against 500 ms, which sets the
        // sides slightly apart.
        core.aimTaps(t, 1.013f * t, fresh);

        for (int i = 0; i < numSamples; ++i) {
            const float inL = dsp::finiteOrZero(left[i]);
            const float inR = dsp::finiteOrZero(right[i]);
            // Blend between the plain and shifted loop signal. Pitch 0 with Smear 10 moves each
            // side by 0.05 semitone, giving 0.05 / 0.15, about a third.
            const float b = shiftAmount.next();
            const float d = diffusion.next();
            // Full diffusion gives gains of 0.68 and 0.6; an allpass needs a gain below 1 to stay
            // stable.
            const float gf = 0.68f * d;
            const float gi = 0.6f * d;

            // The inner call runs first, so the signal passes stage 0 and then stage 1.
            const float dL = allpassStep(inputDiffusers[0][1], allpassLengths[5], gi,
                                         allpassStep(inputDiffusers[0][0], allpassLengths[4], gi, inL));
            const float dR = allpassStep(inputDiffusers[1][1], allpassLengths[7], gi,
                                         allpassStep(inputDiffusers[1][0], allpassLengths[6], gi, inR));

            float m, n;
            // Both heads are read before either line is written, so the two sides cross-feed from
            // the same moment.
            core.readTaps(m, n);

            const float fb = core.feedback.next() * core.feedbackTrim;
            const float c = core.cross.next();
            // Each side takes a share c from the other head: at 0.15, a signal only in m reaches
            // the left loop at 0.85 and the right at 0.15.
            float uL = m + c * (n - m);
            // The shifter is fed even when b is 0, so its history is current once a shift blends
            // in.
            uL += b * (shifters[0].process(uL) - uL);
            const float zL = allpassStep(feedbackDiffusers[0][1], allpassLengths[1], gf,
                                         allpassStep(feedbackDiffusers[0][0], allpassLengths[0], gf, uL));
            float uR = n + c * (m - n);
            uR += b * (shifters[1].process(uR) - uR);
            const float zR = allpassStep(feedbackDiffusers[1][1], allpassLengths[3], gf,
                                         allpassStep(feedbackDiffusers[1][0], allpassLengths[2], gf, uR));

            // Input joins after the shifter and feedback diffusers, so new sound is stored at its
            // own pitch and shifted only when it comes round.
            core.lines[0].write(saturateWrite(dL + fb * zL, core.drive));
            core.lines[1].write(saturateWrite(dR + fb * zR, core.drive));
            delayOutput(inL, inR, m, n, mix.next(), width.next(), left[i], right[i]);
        }
    }

private:
    StereoDelayCore core;
    Smoother mix;
    Smoother width;
    // One per side, as Smear gives the two different ratios.
    GrainPitchShifter shifters[2];
    DelayLine feedbackDiffusers[2][2];
    DelayLine inputDiffusers[2][2];
    // Samples, in the order of kAllpassSeconds: 0 to 3 serve the feedback path, 4 to 7 the input.
    // They change only in onPrepare.
    float allpassLengths[8] = {};
    Smoother shiftAmount;
    Smoother diffusion;
};

} // namespace

std::unique_ptr<FxUnit> createPrismDelay(const FxTypeInfo& info)
{
    return makeFx<PrismDelay>(info);
}

} // namespace orrery::fx::detail
