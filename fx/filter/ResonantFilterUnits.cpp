// The resonant "Filter" units on the saturating state-variable core (fx/kit/ResoFilter.h): the
// Synth Filter (twice oversampled behind a drive stage), the Auto Filter (swept by an LFO and
// an envelope follower) and the Envelope Filter (swept by an envelope follower only).
// Coefficients follow their smoothers once per 8 samples.
#include "dsp/NonFinite.h"
#include "fx/kit/FilterLfo.h"
#include "fx/filter/FilterUnits.h"
#include "fx/FxBase.h"
#include "fx/kit/Halfband.h"
#include "fx/kit/ResoFilter.h"
#include "fx/kit/SaturationCurves.h"
#include "fx/kit/Smoother.h"

#include <algorithm>
#include <cmath>

namespace orrery::fx::detail {
namespace {

// Parameters arrive as floats, so a list choice is rounded to the nearest index: 1.9999 gives 2,
// where a plain cast would give 1.
inline int choice(float v) noexcept
{
    return static_cast<int>(std::lround(v));
}

inline float dbToGain(float db) noexcept
{
    // The factor is ln(10) / 20, so 20 dB gives exp(2.3026) = 10 and 0 dB gives exactly 1.
    return std::exp(db * 0.115129255f);
}

inline float msCoefficient(float sampleRate, float ms) noexcept
{
    // A one-pole step that covers about 63 % of the way to a constant input in the given time: 4
    // ms at 48 kHz is 192 samples, so the result is 1 - exp(-1 / 192), about 0.0052.
    return 1.0f - std::exp(-1.0f / (sampleRate * ms * 0.001f));
}

// Envelope follower of the mono sum, shared by the swept filters.
struct SumFollower {
    float attack = 1.0f;
    float release = 1.0f;
    float state = 0.0f;

    // Callers run this once per sample before the filters overwrite the buffers, so the sweep
    // follows the dry input. Channels in opposite phase cancel in the sum and let the envelope
    // fall.
    float follow(float left, float right) noexcept
    {
        const float x = std::fabs(0.5f * (left + right));
        state += (x > state ? attack : release) * (x - state);
        state = flush(state);
        return state;
    }
};

// Sets a channel's filter mode and pole count; a change clears its states, so a new response
// never starts from another response's integrators.
inline void setFilterMode(ResoFilter& f, int mode, bool fourPole) noexcept
{
    // Every parameter change comes through here, so unchanged settings must leave the integrators
    // alone or each knob movement would interrupt the sound.
    if (f.mode != mode || f.fourPole != fourPole) {
        f.clear();
        f.mode = mode;
        f.fourPole = fourPole;
    }
}

//==============================================================================================
class SynthFilter final : public FxBase {
public:
    explicit SynthFilter(const FxTypeInfo& typeInfo) : FxBase(typeInfo)
    {
        float coefficients[kHalfbandCoeffs];
        halfband::design(coefficients, kHalfbandCoeffs, 0.04);
        for (int c = 0; c < 2; ++c) {
            up[c].setCoefficients(coefficients);
            down[c].setCoefficients(coefficients);
        }
    }

    void reset() override
    {
        // Only audio state is cleared; the smoothers keep their values, so a reset does not
        // disturb a parameter glide.
        for (int c = 0; c < 2; ++c) {
            filter[c].clear();
            up[c].reset();
            down[c].reset();
        }
        countdown = 0;
    }

protected:
    void onPrepare() override
    {
        logCutoff.setTimeConstant(0.025f, sampleRateF);
        resonance.setTimeConstant(0.025f, sampleRateF);
        driveGain.setTimeConstant(0.030f, sampleRateF);
        outputGain.setTimeConstant(0.030f, sampleRateF);
        mix.setTimeConstant(0.030f, sampleRateF);
    }

    void onParamsChanged() noexcept override
    {
        const int mode = std::clamp(choice(params[0]), 0, 3);
        const bool fourPole = choice(params[1]) == 1;
        for (auto& f : filter)
            setFilterMode(f, mode, fourPole);
        // Gliding in log2 makes the sweep even in octaves: between 100 Hz and 1600 Hz the midpoint
        // is 400 Hz. The parameter must be above zero.
        logCutoff.setTarget(std::log2(params[2]), fresh);
        resonance.setTarget(params[3] * 0.01f, fresh);
        driveGain.setTarget(dbToGain(0.3f * params[4]), fresh);
        outputGain.setTarget(dbToGain(params[5]), fresh);
        mix.setTarget(params[6] * 0.01f, fresh);
        // The next sample then recomputes the coefficients instead of waiting up to seven samples
        // for the running count.
        countdown = 0;
    }

    void processBlock(float* left, float* right, int n, const FxContext&) noexcept override
    {
        // A NaN or infinity would stay in the recursive filter states, so bad input is caught
        // before it reaches them.
        if (dsp::silenceNonFinite(left, right, n))
            reset();
        const float rate2 = 2.0f * sampleRateF;
        float* io[2] = { left, right };
        for (int i = 0; i < n; ++i) {
            logCutoff.next();
            resonance.next();
            // The test uses the value before the decrement, so a count of 7 lets seven samples
            // pass and fires on the eighth. The smoothers step on every sample and are only read
            // here.
            if (countdown-- <= 0) {
                countdown = 7;
                // The filter runs at twice the sample rate.
                const float fc = std::clamp(std::exp2(logCutoff.current), 5.0f, 0.49f * rate2);
                // The tangent grows without bound towards half the filter's own rate; the ceiling
                // of 0.49 keeps g below about 31.9.
                const float g = std::tan(kPi * fc / rate2);
                const float k = resonanceDamping(resonance.current);
                filter[0].setCoefficients(g, k);
                filter[1].setCoefficients(g, k);
            }
            const float d = driveGain.next();
            const bool driven = d > 1.001f;
            // This holds a level of 0.3 in place whatever the drive, as 0.3 / tanhApprox(0.3 d) *
            // tanhApprox(0.3 d) = 0.3. Quieter input comes out louder and louder input is
            // squashed.
            const float compensation = driven ? 0.3f / tanhApprox(0.3f * d) : 1.0f;
            const float og = outputGain.next();
            const float m = mix.next();
            for (int c = 0; c < 2; ++c) {
                const float x = io[c][i];
                float s[2];
                // The two values are consecutive samples at the doubled rate. Both pass the curve
                // and the filter in order before the downsampler, which can then remove harmonics
                // that would fold back at the original rate.
                up[c].process(x, s[0], s[1]);
                for (float& v : s) {
                    if (driven)
                        v = compensation * tanhApprox(v * d);
                    v = filter[c].process(v);
                }
                const float y = down[c].process(s[0], s[1]);
                // The output gain acts on the wet signal only; with m at 0 the dry input passes.
                io[c][i] = flush(x + m * (y * og - x));
            }
        }
        if (dsp::silenceNonFinite(left, right, n))
            reset();
    }

private:
    ResoFilter filter[2];
    HalfbandUpsampler up[2];
    HalfbandDownsampler down[2];
    Smoother logCutoff;
    Smoother resonance;
    Smoother driveGain;
    Smoother outputGain;
    Smoother mix;
    int countdown = 0;
};

//==============================================================================================
class AutoFilter final : public FxBase {
public:
    explicit AutoFilter(const FxTypeInfo& typeInfo) : FxBase(typeInfo) {}

    void reset() override
    {
        filter[0].clear();
        filter[1].clear();
        lfo.reset();
        envelope.state = 0.0f;
        countdown = 0;
    }

protected:
    void onPrepare() override
    {
        logCutoff.setTimeConstant(0.030f, sampleRateF);
        resonance.setTimeConstant(0.030f, sampleRateF);
        depth.setTimeConstant(0.030f, sampleRateF);
        envAmount.setTimeConstant(0.030f, sampleRateF);
        // Far shorter than the 30 ms parameter smoothers, so it softens jumps of the LFO without
        // hiding the envelope's 4 ms attack.
        modulated.setTimeConstant(0.002f, sampleRateF);
    }

    void onParamsChanged() noexcept override
    {
        // Indices 2 and 3 share mode 1, and only index 3 sets fourPole; the last two entries come
        // without it.
        static constexpr int modes[] = { 0, 0, 1, 1, 2, 3 };
        const int a = std::clamp(choice(params[2]), 0, 5);
        for (auto& f : filter)
            setFilterMode(f, modes[a], a == 1 || a == 3);
        lfo.shape = std::clamp(choice(params[3]), 0, 6);
        logCutoff.setTarget(std::log2(params[0]), fresh);
        resonance.setTarget(params[1] * 0.01f, fresh);
        depth.setTarget(params[6] * 0.01f, fresh);
        envAmount.setTarget(params[7] * 0.01f, fresh);
        envelope.attack = msCoefficient(sampleRateF, 4.0f);
        envelope.release = msCoefficient(sampleRateF, 160.0f);
    }

    void processBlock(float* left, float* right, int n, const FxContext& ctx) noexcept override
    {
        if (dsp::silenceNonFinite(left, right, n))
            reset();
        lfo.followTempo(ctx, choice(params[5]), params[4], sampleRateF);
        for (int i = 0; i < n; ++i) {
            const float env = envelope.follow(left[i], right[i]);
            logCutoff.next();
            resonance.next();
            depth.next();
            envAmount.next();
            if (countdown-- <= 0) {
                countdown = 7;
                // The sum is in octaves. With the envelope amount at 1, env = 1/12 gives
                // sqrt(0.25) = 0.5 and so 2.5 octaves, and from env = 1/3 upwards the full 5 are
                // reached.
                const float sweep = 3.0f * depth.current * lfo.value()
                                    + 5.0f * envAmount.current * std::sqrt(std::clamp(3.0f * env, 0.0f, 1.0f));
                // About 20 Hz to 20.2 kHz, whatever the sweep adds.
                modulated.setTarget(std::clamp(logCutoff.current + sweep, 4.3219f, 14.3f), fresh && i == 0);
                // This branch runs once per 8 samples, so the smoother moves 8 samples at a time
                // to keep its 2 ms.
                modulated.advance(8);
                // The rate-dependent ceiling can lie below the sweep's own: at 32 kHz it is 15.7
                // kHz.
                const float fc = std::clamp(std::exp2(modulated.current), 5.0f, 0.49f * sampleRateF);
                const float g = std::tan(kPi * fc / sampleRateF);
                const float k = resonanceDamping(resonance.current);
                filter[0].setCoefficients(g, k);
                filter[1].setCoefficients(g, k);
            }
            lfo.advance();
            left[i] = filter[0].process(left[i]);
            right[i] = filter[1].process(right[i]);
        }
        if (dsp::silenceNonFinite(left, right, n))
            reset();
    }

private:
    ResoFilter filter[2];
    FilterLfo lfo;
    SumFollower envelope;
    Smoother logCutoff;
    Smoother resonance;
    Smoother depth;
    Smoother envAmount;
    Smoother modulated; // log2 of the swept cutoff
    int countdown = 0;
};

//==============================================================================================
class EnvelopeFilter final : public FxBase {
public:
    explicit EnvelopeFilter(const FxTypeInfo& typeInfo) : FxBase(typeInfo) {}

    void reset() override
    {
        filter[0].clear();
        filter[1].clear();
        envelope.state = 0.0f;
        countdown = 0;
    }

protected:
    void onPrepare() override
    {
        sensitivity.setTimeConstant(0.030f, sampleRateF);
        resonance.setTimeConstant(0.030f, sampleRateF);
        mix.setTimeConstant(0.030f, sampleRateF);
        sweep.setTimeConstant(0.002f, sampleRateF);
    }

    void onParamsChanged() noexcept override
    {
        static constexpr int modes[] = { 0, 2, 1 }; // Lowpass, Bandpass, Highpass
        for (auto& f : filter)
            setFilterMode(f, modes[std::clamp(choice(params[0]), 0, 2)], false);
        // The floor keeps a time of zero out of the division; 0.01 ms at 48 kHz still gives a step
        // of about 0.88.
        envelope.attack = msCoefficient(sampleRateF, std::max(params[5], 0.01f));
        envelope.release = msCoefficient(sampleRateF, std::max(params[6], 0.01f));
        sensitivity.setTarget(params[1] * 0.01f, fresh);
        resonance.setTarget(params[4] * 0.01f, fresh);
        mix.setTarget(params[7] * 0.01f, fresh);
    }

    void processBlock(float* left, float* right, int n, const FxContext&) noexcept override
    {
        if (dsp::silenceNonFinite(left, right, n))
            reset();
        const bool high = choice(params[2]) == 1;
        const bool down = choice(params[3]) == 1;
        // The low range runs from 150 Hz to about 1.82 kHz, the high one from 300 Hz to about 5.91
        // kHz.
        const float base = high ? 300.0f : 150.0f;
        const float octaves = high ? 4.3f : 3.6f;
        for (int i = 0; i < n; ++i) {
            sensitivity.next();
            resonance.next();
            const float m = mix.next();
            const float env = envelope.follow(left[i], right[i]);
            if (countdown-- <= 0) {
                countdown = 7;
                // Sensitivity adds up to 30 dB. At 0.5 the factor is 10^0.75 = 5.62, so env = 0.03
                // gives a level of about 0.25 and a position of 0.5.
                const float level = std::pow(10.0f, 1.5f * sensitivity.current) * env * 1.5f;
                float position = std::sqrt(std::clamp(level, 0.0f, 1.0f));
                // Downwards, silence rests at the top of the range and louder input pulls the
                // cutoff towards the base.
                if (down)
                    position = 1.0f - position;
                sweep.setTarget(position, fresh && i == 0);
                sweep.advance(8);
                const float fc = std::clamp(base * std::exp2(octaves * sweep.current), 5.0f, 0.49f * sampleRateF);
                const float g = std::tan(kPi * fc / sampleRateF);
                const float r = resonance.current;
                // Q runs from 0.7 to 11.7 as r goes from 0 to 1; r = 0.5 gives 3.45 and a damping
                // k of 0.29.
                const float q = 0.7f + 11.0f * r * r;
                const float k = 1.0f / std::max(q, 0.3f);
                filter[0].setCoefficients(g, k);
                filter[1].setCoefficients(g, k);
                // A narrow band-pass loses level; give it back.
                compensation = filter[0].mode == ResoFilter::bandpassMode ? std::sqrt(q) : 1.0f;
            }
            const float yl = filter[0].process(left[i]) * compensation;
            const float yr = filter[1].process(right[i]) * compensation;
            left[i] += m * (yl - left[i]);
            right[i] += m * (yr - right[i]);
        }
        if (dsp::silenceNonFinite(left, right, n))
            reset();
    }

private:
    ResoFilter filter[2];
    SumFollower envelope;
    Smoother sensitivity;
    Smoother resonance;
    Smoother mix;
    Smoother sweep;
    // Both channels can share this value because setFilterMode always gives them the same mode; it
    // holds between coefficient updates.
    float compensation = 1.0f;
    int countdown = 0;
};

} // namespace

// The classes live in an unnamed namespace, so other files can create them only through these
// factories.
std::unique_ptr<FxUnit> createSynthFilter(const FxTypeInfo& info) { return makeFx<SynthFilter>(info); }
std::unique_ptr<FxUnit> createAutoFilter(const FxTypeInfo& info) { return makeFx<AutoFilter>(info); }
std::unique_ptr<FxUnit> createEnvelopeFilter(const FxTypeInfo& info) { return makeFx<EnvelopeFilter>(info); }

} // namespace orrery::fx::detail
