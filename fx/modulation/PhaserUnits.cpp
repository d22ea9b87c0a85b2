// The allpass-chain phasers: Phaser (one chain per channel swept by a sine around a centre
// frequency, with feedback) and Barberpole Phaser (three staggered chains per channel whose
// sweeps rise or fall for ever while a crossfade hides each restart).
#include "dsp/NonFinite.h"
#include "fx/FxBase.h"
#include "fx/kit/FxMath.h"
#include "fx/FxSync.h"
#include "fx/modulation/ModulationUnits.h"
#include "fx/kit/Smoother.h"

#include <algorithm>
#include <cmath>

namespace orrery::fx::detail {
namespace {

// A first-order allpass: it passes all frequencies at equal level and only turns their phase, from
// 0 degrees at DC to 180 at Nyquist. Notches appear once the result is mixed with the dry signal.
struct AllpassStage {
    float a = 0.0f;
    float x1 = 0.0f;
    float y1 = 0.0f;

    float process(float x) noexcept
    {
        const float y = a * x + x1 - a * y1;
        x1 = x;
        y1 = (y < 1e-20f && y > -1e-20f) ? 0.0f : y;
        return y1;
    }
};

// Places the 90 degree point of a stage at hz; a quarter of the sample rate gives tan(pi / 4) = 1
// and so a coefficient of 0. The clamp stays below Nyquist, where the tangent blows up, and keeps
// g positive, so the coefficient stays between -1 and 1 and the stage is stable.
float allpassCoefficient(float hz, float sampleRate) noexcept
{
    const float g = std::tan(kPi * std::clamp(hz, 1.0f, 0.49f * sampleRate) / sampleRate);
    return (g - 1.0f) / (g + 1.0f);
}

float softClip(float x) noexcept
{
    x = std::clamp(x, -1.5f, 1.5f);
    return x - 0.14814815f * x * x * x;
}

float flushTiny(float x) noexcept
{
    return (x < 1e-20f && x > -1e-20f) ? 0.0f : x;
}

// LFO rate from the free rate or the synced note value; while the host plays, the phase of a
// synced sweep is locked to the song position.
float sweepRate(float freeRate, float syncChoice, const FxContext& ctx, float& phase) noexcept
{
    // A result of zero or less means no sync, and the phase is then left alone.
    const double beats = syncBeats(static_cast<int>(syncChoice + 0.5f));
    if (beats <= 0.0)
        return freeRate;
    if (ctx.isPlaying)
        phase = static_cast<float>(syncPhase(ctx.ppqPosition, beats));
    // Beats per second divided by the beats in a cycle: 120 bpm over 4 beats gives 0.5 Hz.
    return static_cast<float>(clampTempo(ctx.bpm) / (60.0 * beats));
}

// The sweep and coefficients are updated every 4 samples to save tangent and exponential calls;
// feedback and mix are smoothed per sample.
class PhaserFx final : public FxBase {
public:
    using FxBase::FxBase;

    void reset() noexcept override
    {
        for (AllpassStage& s : stagesLeft)
            s.x1 = s.y1 = 0.0f;
        for (AllpassStage& s : stagesRight)
            s.x1 = s.y1 = 0.0f;
        feedbackLeft = feedbackRight = 0.0f;
    }

protected:
    void onPrepare() override
    {
        phase = 0.0f; // a new prepare restarts the sweep so renders repeat; reset() keeps it
        for (Smoother* s : { &depth, &centre, &feedback, &stereo, &mix })
            s->setTimeConstant(0.05f, sampleRateF);
    }

    void onParamsChanged() noexcept override
    {
        depth.setTarget(params[2] / 100.0f, fresh);
        // The centre is smoothed in octaves, so a move sounds equally fast at any pitch. This
        // needs a frequency above zero, which the row's 100 Hz minimum provides.
        centre.setTarget(std::log2(params[3]), fresh);
        feedback.setTarget(std::clamp(params[4] / 100.0f, -0.9f, 0.9f), fresh);
        // Degrees become a fraction of a cycle: 180 gives 0.5.
        stereo.setTarget(params[6] / 360.0f, fresh);
        mix.setTarget(params[7] / 100.0f, fresh);
        stages = std::clamp(static_cast<int>(params[5] + 0.5f), 0, 5) * 2 + 2;
    }

    void processBlock(float* left, float* right, int numSamples, const FxContext& ctx) noexcept override
    {
        // Called once before the sub-blocks, since it may overwrite phase with the song position.
        const float increment = sweepRate(params[0], params[1], ctx, phase) / sampleRateF;
        const float top = 0.45f * sampleRateF;
        for (int start = 0; start < numSamples; start += 4) {
            const int m = std::min(4, numSamples - start);
            const float t = phase;
            phase += increment * static_cast<float>(m);
            phase -= std::floor(phase);
            const float d = depth.advance(m);
            const float c = centre.advance(m);
            const float s = stereo.advance(m);
            // Full depth swings three octaves either way. At the defaults of 700 Hz and 80% that
            // is 2.4 octaves, from about 133 to 3700 Hz. The clamp matters at the extremes: 4000
            // Hz raised by three octaves would be 32000.
            const float aLeft = allpassCoefficient(std::clamp(std::exp2(c + 3.0f * d * parabolicSine(t)), 20.0f, top), sampleRateF);
            const float tr = t + s - std::floor(t + s);
            const float aRight = allpassCoefficient(std::clamp(std::exp2(c + 3.0f * d * parabolicSine(tr)), 20.0f, top), sampleRateF);
            for (int k = 0; k < stages; ++k) {
                stagesLeft[k].a = aLeft;
                stagesRight[k].a = aRight;
            }
            for (int i = start; i < start + m; ++i) {
                const float f = feedback.next();
                const float mx = mix.next();
                left[i] = channel(stagesLeft, feedbackLeft, dsp::finiteOrZero(left[i]), f, mx);
                right[i] = channel(stagesRight, feedbackRight, dsp::finiteOrZero(right[i]), f, mx);
            }
        }
    }

private:
    // Runs one sample through the chain. state holds the last chain output, taken before the mix,
    // so Mix doesn't alter the feedback; the soft clip limits the returned signal even at high
    // settings.
    float channel(AllpassStage* chain, float& state, float x, float f, float m) noexcept
    {
        float v = x + softClip(f * state);
        for (int k = 0; k < stages; ++k)
            v = chain[k].process(v);
        state = v;
        return x + m * (v - x);
    }

    AllpassStage stagesLeft[12];
    AllpassStage stagesRight[12];
    Smoother depth;
    Smoother centre;
    Smoother feedback;
    Smoother stereo;
    Smoother mix;
    float phase = 0.0f;
    float feedbackLeft = 0.0f;
    float feedbackRight = 0.0f;
    int stages = 6;
};

// Chains 0 to 2 serve the left channel and 3 to 5 the right. Within a channel they share input and
// feedback and differ in sweep position and weight.
class BarberpolePhaserFx final : public FxBase {
public:
    using FxBase::FxBase;

    void reset() noexcept override
    {
        for (auto& chain : chains)
            for (AllpassStage& s : chain)
                s.x1 = s.y1 = 0.0f;
        feedbackLeft = feedbackRight = 0.0f;
    }

protected:
    void onPrepare() override
    {
        phase = 0.0f;
        for (Smoother* s : { &feedback, &stereo, &mix })
            s->setTimeConstant(0.05f, sampleRateF);
    }

    void onParamsChanged() noexcept override
    {
        // Full feedback is held to a loop gain of 0.85, below the point of self-oscillation.
        feedback.setTarget(params[4] / 100.0f * 0.85f, fresh);
        stereo.setTarget(params[5] / 100.0f * 0.5f, fresh);
        mix.setTarget(params[6] / 100.0f, fresh);
        stages = std::clamp(static_cast<int>(params[3] + 0.5f), 0, 2) * 2 + 4;
        down = static_cast<int>(params[2] + 0.5f) == 1;
    }

    void processBlock(float* left, float* right, int numSamples, const FxContext& ctx) noexcept override
    {
        const float increment = sweepRate(params[0], params[1], ctx, phase) / sampleRateF;
        // Sweep length in octaves from 30 Hz: about 9.06 up to 16 kHz. Below a sample rate of
        // roughly 35.6 kHz the 0.45 limit sets the top instead.
        const float span = std::log2(std::min(0.45f * sampleRateF, 16000.0f) / 30.0f);
        for (int start = 0; start < numSamples; start += 8) {
            const int m = std::min(8, numSamples - start);
            const float t = phase;
            phase += increment * static_cast<float>(m);
            phase -= std::floor(phase);
            const float s = stereo.advance(m);
            for (int side = 0; side < 2; ++side) {
                const float offset = side == 0 ? 0.0f : s;
                for (int c = 0; c < 3; ++c) {
                    // The chains run a third of a cycle apart, so when one jumps back to its start
                    // the others are mid-sweep and carry the sound.
                    const float u = offset + t + static_cast<float>(c) / 3.0f;
                    const float k = u - std::floor(u);
                    const float hz = 30.0f * std::exp2(span * (down ? 1.0f - k : k));
                    const float a = allpassCoefficient(hz, sampleRateF);
                    for (int j = 0; j < stages; ++j)
                        chains[side * 3 + c][j].a = a;
                    // sin^2 of pi k: each chain fades out as its sweep restarts; the three
                    // staggered weights sum to one.
                    const float w = parabolicSine(0.5f * k);
                    // Squared sines a third of a cycle apart add up to 1.5, hence the factor of
                    // two thirds. With k at 1/6, 1/2 and 5/6 the squares are 0.25, 1 and 0.25.
                    weights[side * 3 + c] = 0.6666667f * w * w;
                }
            }
            for (int i = start; i < start + m; ++i) {
                const float f = feedback.next();
                const float mx = mix.next();
                left[i] = channel(0, feedbackLeft, dsp::finiteOrZero(left[i]), f, mx);
                right[i] = channel(3, feedbackRight, dsp::finiteOrZero(right[i]), f, mx);
            }
        }
    }

private:
    float channel(int first, float& state, float x, float f, float m) noexcept
    {
        const float v = x + softClip(f * state);
        float sum = 0.0f;
        for (int c = first; c < first + 3; ++c) {
            float y = v;
            for (int j = 0; j < stages; ++j)
                y = chains[c][j].process(y);
            sum += weights[c] * y;
        }
        state = flushTiny(sum);
        // The wet signal is already half chain input and half chain output, so the notches are
        // there even at the default Mix of 100%.
        return x + m * (0.5f * (v + sum) - x);
    }

    // Two channels of three chains, each sized for the largest stage choice, 8.
    AllpassStage chains[6][8];
    float weights[6] = {};
    Smoother feedback;
    Smoother stereo;
    Smoother mix;
    float phase = 0.0f;
    float feedbackLeft = 0.0f;
    float feedbackRight = 0.0f;
    int stages = 6;
    bool down = false;
};

} // namespace

// The unit classes are local to this source file, so these factories are how other code creates
// them.
std::unique_ptr<FxUnit> createPhaser(const FxTypeInfo& info) { return makeFx<PhaserFx>(info); }
std::unique_ptr<FxUnit> createBarberpolePhaser(const FxTypeInfo& info) { return makeFx<BarberpolePhaserFx>(info); }

} // namespace orrery::fx::detail
