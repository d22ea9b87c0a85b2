// Three units around one GranularShifter, all with aligned grains: Pitch Shifter transposes,
// with an optional pre-delay and feedback of the shifted signal; Half Speed plays the input at
// half, quarter or double speed with a ramped change, wobble, drive and tone; Grain Shifter
// adds random grain starts, an LFO pitch warble and feedback that crosses sides.
#include "fx/creative/PitchUnits.h"

#include "fx/kit/DelayLine.h"
#include "dsp/NonFinite.h"
#include "fx/FxBase.h"
#include "fx/kit/FxFilters.h"
#include "fx/kit/FxLfo.h"
#include "fx/kit/FxMath.h"
#include "fx/kit/GranularShifter.h"
#include "fx/kit/SaturationCurves.h"
#include "fx/kit/Smoother.h"

#include <algorithm>
#include <cmath>

namespace orrery::fx::detail {
namespace {

// Twelve semitones double the ratio: 12 gives 2, -12 gives 0.5. The clamp holds it to two octaves
// either way, so 30 semitones still plays as 24.
inline float ratioFromSemis(float semis) noexcept
{
    return std::clamp(std::exp2(semis / 12.0f), 0.25f, 4.0f);
}

// Converts milliseconds to samples, so 50 ms at 48000 Hz gives 2400. The upper bound comes from
// the shifter and must be at least 64 when this runs, because std::clamp has no defined result if
// its bounds are reversed.
inline float grainSamples(const GranularShifter& shifter, float ms, float rate) noexcept
{
    return std::clamp(ms / 1000.0f * rate, 64.0f, shifter.maxGrain);
}

// The feedback limiter: soft, at +-1.2.
inline float softLimit(float x) noexcept
{
    // Scaling down before the curve and up after it leaves quiet signals at about unity gain and
    // moves only the ceiling from 1 to 1.2.
    return flush(1.2f * tanhApprox(x / 1.2f));
}

// ---- Pitch Shifter --------------------------------------------------------------------------

constexpr int kGrainsForMode[3] = { 2, 3, 4 }; // "Tight", "Smooth", "Dense"

// Each sample, the input plus the previous sample's feedback passes through the optional pre-delay
// into the shifter. The shifted signal goes to the mix and, filtered and limited, becomes the next
// feedback. It is therefore transposed again on every pass: at +12 semitones each repeat is an
// octave above the last.
class PitchShifter final : public FxBase {
public:
    using FxBase::FxBase;

    // The shifter's delay (a few ms) is part of the sound, not compensated.
    int getLatencySamples() const override { return 0; }

    // Clears the audio history only; the smoothers keep their values and targets.
    void reset() override
    {
        shifter.clear();
        for (int ch = 0; ch < 2; ++ch) {
            preDelay[ch].clear();
            feedbackHp[ch].reset();
            feedbackLp[ch].reset();
            feedbackSignal[ch] = 0.0f;
        }
    }

protected:
    // These are indices into params, so their order must match the unit's parameter order.
    enum { pitchParam, fine, grain, mode, delay, feedbackParam, mixParam };

    void onPrepare() override
    {
        shifter.prepare(sampleRateF, 160.0f);
        for (int ch = 0; ch < 2; ++ch) {
            // Holds 1.05 seconds plus a few spare samples, because processBlock reads one sample
            // further back than the smoothed delay. At 48000 Hz that is 50412 samples.
            preDelay[ch].setup(static_cast<int>(1.05f * sampleRateF) + 12);
            feedbackHp[ch].setCutoff(sampleRateF, std::min(40.0f, 0.49f * sampleRateF));
            // The 0.45 factor keeps the cutoff below half the sample rate: at 22050 Hz it becomes
            // 9922.5 Hz instead of 12000.
            feedbackLp[ch].setCutoff(sampleRateF, std::min(0.45f * sampleRateF, 12000.0f));
        }
        pitch.setTimeConstant(0.04f, sampleRateF);
        // Slower than the other smoothers: a change of delay slides the read position, which bends
        // the pitch for a moment, where a jump would click.
        delaySamples.setTimeConstant(0.15f, sampleRateF);
        feedback.setTimeConstant(0.03f, sampleRateF);
        mix.setTimeConstant(0.03f, sampleRateF);
    }

    void onParamsChanged() noexcept override
    {
        // Fine is in hundredths of a semitone, so 7 and 50 give 7.5. Smoothing happens in
        // semitones, before the conversion to a ratio, which makes a glide even in pitch.
        pitch.setTarget(params[pitchParam] + params[fine] / 100.0f, fresh);
        shifter.grain = grainSamples(shifter, params[grain], sampleRateF);
        // Adding 0.5 rounds the float parameter to the nearest index, and the clamp keeps the
        // index inside the three-entry table.
        const int grains = kGrainsForMode[std::clamp(static_cast<int>(params[mode] + 0.5f), 0, 2)];
        // The grains are set up again only when their number changes, so moving another control
        // does not restart them.
        if (grains != shifter.numGrains) {
            shifter.numGrains = grains;
            shifter.initGrains();
        }
        delaySamples.setTarget(params[delay] / 1000.0f * sampleRateF, fresh);
        // The cap keeps the loop gain below one, so repeats die away: 100 on the control still
        // gives only 0.9.
        feedback.setTarget(std::min(params[feedbackParam] / 100.0f, 0.9f), fresh);
        mix.setTarget(params[mixParam] / 100.0f, fresh);
    }

    void processBlock(float* left, float* right, int numSamples, const FxContext&) noexcept override
    {
        for (int i = 0; i < numSamples; ++i) {
            shifter.ratio = ratioFromSemis(pitch.next());
            const float d = delaySamples.next();
            const float f = feedback.next();
            const float in[2] = { dsp::finiteOrZero(left[i]), dsp::finiteOrZero(right[i]) };
            float x[2] = { in[0] + f * feedbackSignal[0], in[1] + f * feedbackSignal[1] };
            // With less than one sample of delay and no feedback, the line is neither written nor
            // read and the input goes straight to the shifter.
            if (d >= 1.0f || f > 0.0f) {
                for (int ch = 0; ch < 2; ++ch) {
                    preDelay[ch].write(x[ch]);
                    x[ch] = preDelay[ch].linear(d + 1.0f);
                }
            }
            float s[2];
            shifter.process(x[0], x[1], s[0], s[1]);
            const float m = mix.next();
            float* out[2] = { left + i, right + i };
            for (int ch = 0; ch < 2; ++ch) {
                // Subtracting the 40 Hz lowpass from the signal leaves a highpass, which keeps DC
                // and rumble from building up in the loop. The second lowpass then dulls each
                // repeat a little more.
                const float band = feedbackLp[ch].lowpass(s[ch] - feedbackHp[ch].lowpass(s[ch]));
                // Stored before the feedback amount is applied and independent of Mix, so the loop
                // keeps running even when the output is fully dry.
                feedbackSignal[ch] = softLimit(band);
                *out[ch] = in[ch] + m * (s[ch] - in[ch]);
            }
        }
    }

private:
    GranularShifter shifter;
    DelayLine preDelay[2];
    OnePole feedbackHp[2];
    OnePole feedbackLp[2];
    Smoother pitch;         // semitones
    Smoother delaySamples;
    Smoother feedback;
    Smoother mix;
    // Each side's filtered and limited output from the previous sample.
    float feedbackSignal[2] = {};
};

// ---- Half Speed ---------------------------------------------------------------------------

constexpr float kRatios[3] = { 0.5f, 0.25f, 2.0f }; // "Half", "Quarter", "Double"

// The speed setting and two wobble oscillators together set the shifter's ratio for each sample;
// the shifted signal then runs through drive, tone lowpass and DC blocker before the mix. Half
// lowers the pitch by one octave, Quarter by two, and Double raises it by one. There is no
// feedback path.
class HalfSpeed final : public FxBase {
public:
    using FxBase::FxBase;

    void reset() override
    {
        shifter.clear();
        for (int ch = 0; ch < 2; ++ch) {
            toneLp[ch].reset();
            dcBlock[ch].reset();
        }
        // Different starting phases keep the two wobbles from setting out together. The random
        // generator is not reseeded here, only in onPrepare.
        wobbleSlow.phase = 0.0f;
        wobbleFast.phase = 0.3f;
        wobbleSlow.current = wobbleSlow.previous = 0.0f;
        wobbleFast.current = wobbleFast.previous = 0.0f;
    }

protected:
    enum { speedParam, ramp, grain, tone, wobbleParam, driveParam, mixParam };

    void onPrepare() override
    {
        shifter.prepare(sampleRateF, 220.0f);
        if (shifter.numGrains != 3) {
            shifter.numGrains = 3;
            shifter.initGrains();
        }
        shifter.align = true;
        mix.setTimeConstant(0.03f, sampleRateF);
        drive.setTimeConstant(0.03f, sampleRateF);
        wobbleSlow.shape = 0;
        wobbleFast.shape = 6;
        wobbleFast.rng = 2654435769u;
    }

    void onParamsChanged() noexcept override
    {
        const int s = std::clamp(static_cast<int>(params[speedParam] + 0.5f), 0, 2);
        // Ramped in the log domain: time constant 0.4 x Ramp, at least 1 ms.
        speed.setTarget(std::log2(kRatios[s]), fresh);
        // Ramp is a parameter, so this smoother gets its coefficient here and not in onPrepare. A
        // Ramp of 500 gives a 200 ms time constant, 9600 samples at 48000 Hz. The target is in
        // octaves, so going from Half (-1) to Double (+1) passes normal speed exactly midway.
        speed.coefficient = 1.0f - std::exp(-1.0f / (sampleRateF * std::max(0.4f * params[ramp], 1.0f) / 1000.0f));
        shifter.grain = grainSamples(shifter, params[grain], sampleRateF);
        for (int ch = 0; ch < 2; ++ch) {
            // The last argument is the damping, 1/Q, so this is a Q of 0.6: a gentle slope with no
            // resonant peak.
            toneLp[ch].lowpassDamped(sampleRateF, params[tone], 1.6666666f);
            // 94.24778 is 2 pi times 15. At 48000 Hz, R comes to about 0.998.
            dcBlock[ch].R = 1.0f - 94.24778f / sampleRateF; // 15 Hz
        }
        mix.setTarget(params[mixParam] / 100.0f, fresh);
        drive.setTarget(params[driveParam] / 100.0f, fresh);
        wobble = params[wobbleParam] / 100.0f;
        wobbleSlow.increment = 0.55f / sampleRateF;
        wobbleFast.increment = 7.0f / sampleRateF;
    }

    void processBlock(float* left, float* right, int numSamples, const FxContext&) noexcept override
    {
        for (int i = 0; i < numSamples; ++i) {
            const float a = wobbleSlow.next();
            const float b = wobbleFast.next();
            const float v = speed.next();
            // With both oscillators at +1 and full wobble, the ratio rises by 0.85 %, about 15
            // cents. The wobble multiplies the ratio, so its depth in cents is the same at every
            // speed, and exp2 turns the smoothed octaves back into a ratio.
            shifter.ratio = std::clamp((1.0f + wobble * (0.006f * a + 0.0025f * b)) * std::exp2(v), 0.25f, 4.0f);
            const float in[2] = { dsp::finiteOrZero(left[i]), dsp::finiteOrZero(right[i]) };
            float s[2];
            shifter.process(in[0], in[1], s[0], s[1]);
            const float g = drive.next();
            const float m = mix.next();
            float* out[2] = { left + i, right + i };
            for (int ch = 0; ch < 2; ++ch) {
                // An asymmetric soft clip: the even term leans it like a tape stage.
                const float x = (1.0f + 6.0f * g) * s[ch];
                // The even term approaches 0.12 times the drive for large x, so it can lean the
                // curve but not take it over. Full drive means a gain of 7 into the curve and a
                // division by 2.2 after it. At zero drive the signal still passes through the
                // plain soft curve.
                float y = tanhApprox(x + 0.12f * g * x * x / (1.0f + x * x)) / (1.0f + 1.2f * g);
                // The uneven curve produces an offset that depends on the signal, so the DC
                // blocker has to come after it.
                y = dcBlock[ch].process(toneLp[ch].process(y));
                *out[ch] = in[ch] + m * (y - in[ch]);
            }
        }
    }

private:
    GranularShifter shifter;
    SvfSection toneLp[2];
    // These starting values are replaced by the 15 Hz setting in onParamsChanged.
    DcBlocker dcBlock[2] { { .R = 0.995f }, { .R = 0.995f } };
    Smoother speed;   // log2 of the speed ratio
    Smoother mix;
    Smoother drive;
    Lfo wobbleSlow;   // 0.55 Hz sine
    Lfo wobbleFast;   // 7 Hz smooth random
    float wobble = 0.0f;
};

// ---- Grain Shifter ------------------------------------------------------------------------

class GrainShifter final : public FxBase {
public:
    using FxBase::FxBase;

    // Both warp oscillators return to phase zero, but the random one keeps its generator state, so
    // its course after a reset need not repeat.
    void reset() override
    {
        shifter.clear();
        for (int ch = 0; ch < 2; ++ch) {
            toneLp[ch].reset();
            feedbackHp[ch].reset();
            feedbackSignal[ch] = 0.0f;
        }
        for (Lfo* lfo : { &warpSlow, &warpFast }) {
            lfo->phase = 0.0f;
            lfo->current = lfo->previous = 0.0f;
        }
    }

protected:
    enum { pitchParam, fine, grain, warpParam, rate, feedbackParam, tone, mixParam };

    void onPrepare() override
    {
        shifter.prepare(sampleRateF, 220.0f);
        if (shifter.numGrains != 3) {
            shifter.numGrains = 3;
            shifter.initGrains();
        }
        pitch.setTimeConstant(0.06f, sampleRateF);
        mix.setTimeConstant(0.03f, sampleRateF);
        feedback.setTimeConstant(0.03f, sampleRateF);
        warp.setTimeConstant(0.03f, sampleRateF);
        warpSlow.shape = 0;
        warpSlow.rng = 2654435769u; // a zero seed would stick; the sine never draws anyway
        warpFast.shape = 6;
        warpFast.rng = 0x777u;
    }

    void onParamsChanged() noexcept override
    {
        pitch.setTarget(params[pitchParam] + params[fine] / 100.0f, fresh);
        shifter.grain = grainSamples(shifter, params[grain], sampleRateF);
        warp.setTarget(params[warpParam] / 100.0f, fresh);
        // The one Warp control both scatters the grain starts and, through the smoother above,
        // sets the depth of the pitch warble.
        shifter.jitter = std::clamp(params[warpParam] / 100.0f, 0.0f, 1.0f);
        warpSlow.increment = std::max(params[rate], 0.0f) / sampleRateF;
        // The random warble has its own base speed: at Rate 0 it still moves at 0.3 Hz while the
        // sine stands still, and at Rate 1 it runs at 2 Hz.
        warpFast.increment = std::max(0.3f + 1.7f * params[rate], 0.0f) / sampleRateF;
        feedback.setTarget(std::min(params[feedbackParam] / 100.0f, 0.9f), fresh);
        for (int ch = 0; ch < 2; ++ch) {
            toneLp[ch].setCutoff(sampleRateF, params[tone] < 1.0f ? 1.0f : params[tone]);
            feedbackHp[ch].setCutoff(sampleRateF, std::min(60.0f, 0.49f * sampleRateF));
        }
        mix.setTarget(params[mixParam] / 100.0f, fresh);
    }

    void processBlock(float* left, float* right, int numSamples, const FxContext&) noexcept override
    {
        for (int i = 0; i < numSamples; ++i) {
            const float w = warp.next();
            const float p = pitch.next();
            const float a = warpSlow.next();
            const float b = warpFast.next();
            // The warble is added in semitones, so its depth sounds the same at any pitch setting.
            // If both oscillators reach +1 at full warp, it adds 1.3 semitones.
            shifter.ratio = ratioFromSemis(p + w * (0.8f * a + 0.5f * b));
            const float f = feedback.next();
            const float in[2] = { dsp::finiteOrZero(left[i]), dsp::finiteOrZero(right[i]) };
            // The feedback crosses sides, so the repeats bounce between left and right.
            float s[2];
            shifter.process(in[0] + f * feedbackSignal[1], in[1] + f * feedbackSignal[0], s[0], s[1]);
            const float m = mix.next();
            float* out[2] = { left + i, right + i };
            for (int ch = 0; ch < 2; ++ch) {
                // Tone acts only in the feedback path; the output below takes the unfiltered
                // shifted signal, so the control darkens the repeats and not the first pass.
                const float t = toneLp[ch].lowpass(s[ch]);
                feedbackSignal[ch] = softLimit(t - feedbackHp[ch].lowpass(t));
                *out[ch] = flush(in[ch] + m * (s[ch] - in[ch]));
            }
        }
    }

private:
    GranularShifter shifter;
    OnePole toneLp[2];
    OnePole feedbackHp[2];
    Smoother pitch;   // semitones
    Smoother mix;
    Smoother feedback;
    Smoother warp;
    Lfo warpSlow;
    Lfo warpFast;
    float feedbackSignal[2] = {};
};

} // namespace

// The unit classes are local to this file, so other code can create them only through these
// factories.
std::unique_ptr<FxUnit> createPitchShifter(const FxTypeInfo& info) { return makeFx<PitchShifter>(info); }
std::unique_ptr<FxUnit> createHalfSpeed(const FxTypeInfo& info) { return makeFx<HalfSpeed>(info); }
std::unique_ptr<FxUnit> createGrainShifter(const FxTypeInfo& info) { return makeFx<GrainShifter>(info); }

} // namespace orrery::fx::detail
