// Frequency Shifter: single-sideband modulation by an IIR Hilbert pair (two chains of twelve
// second-order allpass sections from the half-band design), with an LFO scaling the shift and
// a limited feedback delay around the shifter for spiralling echoes.
#include "fx/kit/DelayLine.h"
#include "dsp/NonFinite.h"
#include "fx/FxBase.h"
#include "fx/kit/FxMath.h"
#include "fx/kit/Halfband.h"
#include "fx/modulation/ModulationUnits.h"
#include "fx/kit/SaturationCurves.h"
#include "fx/kit/Smoother.h"

#include <algorithm>
#include <cmath>

namespace orrery::fx::detail {
namespace {

// Each sample is shifted in frequency by splitting it into two signals a quarter cycle apart and
// multiplying them by the cosine and sine of a shared oscillator. The delayed feedback joins the
// input ahead of the split, so each trip round the loop is shifted again: 440 Hz with a 100 Hz
// shift returns as 540, then 640. onPrepare must run first, since it designs the allpass
// coefficients and sizes the rings. Filter, ring and DC-block state is kept per channel, while
// both channels share the oscillator, the LFO and the smoothers.
float tiny(float x) noexcept
{
    return (x < 1e-20f && x > -1e-20f) ? 0.0f : x;
}

// Two allpass chains whose outputs are 90 degrees apart over the audio band (path B one
// sample later than path A).
struct HilbertIir {
    struct Stage {
        float x1 = 0.0f, x2 = 0.0f, y1 = 0.0f, y2 = 0.0f;
    };

    float coeffA[12] = {};
    float coeffB[12] = {};
    Stage stagesA[12];
    Stage stagesB[12];
    float delayedB = 0.0f;

    static float runPath(float x, const float* coeffs, Stage* stages) noexcept
    {
        for (int i = 0; i < 12; ++i) {
            Stage& s = stages[i];
            // This is the section (c - z^-2) / (1 - c z^-2), which passes every frequency at unit
            // gain and changes only phase. The state updates below must run oldest first, or x2
            // and y2 would lose the value from two samples ago.
            const float y = coeffs[i] * (x + s.y2) - s.x2;
            s.x2 = s.x1;
            s.x1 = x;
            s.y2 = s.y1;
            s.y1 = tiny(y);
            x = y;
        }
        return x;
    }

    void clear() noexcept
    {
        for (Stage& s : stagesA)
            s = Stage {};
        for (Stage& s : stagesB)
            s = Stage {};
        delayedB = 0.0f;
    }
};

// A one-pole highpass: a constant input makes y - previous zero, and the state then decays by R
// per sample.
struct DcBlock {
    float R = 0.999f;
    float previous = 0.0f;
    float state = 0.0f;

    float process(float y) noexcept
    {
        const float z = R * state + (y - previous);
        state = tiny(z);
        previous = y;
        return z;
    }
};

class FrequencyShifterFx final : public FxBase {
public:
    using FxBase::FxBase;

    void reset() noexcept override
    {
        hilbertLeft.clear();
        hilbertRight.clear();
        ringLeft.clear();
        ringRight.clear();
        dcLeft.previous = dcLeft.state = dcRight.previous = dcRight.state = 0.0f;
        // The carrier restarts along with the cleared filters, unlike lfoPhase, which keeps
        // running through a reset.
        oscillatorPhase = 0.0;
    }

protected:
    void onPrepare() override
    {
        float coeffs[24];
        // The argument stands for 12 Hz relative to the sample rate, 0.00025 at 48 kHz, so the
        // design tracks the rate within the clamp.
        halfband::design(coeffs, 24, std::clamp(12.0 / sampleRate, 1e-5, 0.01));
        // The design's coefficients alternate between the chains, even ones to path A and odd ones
        // to B; any other split breaks the quarter-cycle relation.
        for (int i = 0; i < 12; ++i) {
            hilbertLeft.coeffA[i] = hilbertRight.coeffA[i] = coeffs[2 * i];
            hilbertLeft.coeffB[i] = hilbertRight.coeffB[i] = coeffs[2 * i + 1];
        }
        ringLeft.setup(std::max(static_cast<int>(1.05f * sampleRateF), 4) + 4);
        ringRight.setup(std::max(static_cast<int>(1.05f * sampleRateF), 4) + 4);
        for (Smoother* s : { &shift, &lfoDepth, &feedback, &mix })
            s->setTimeConstant(0.04f, sampleRateF);
        delay.setTimeConstant(0.15f, sampleRateF);
        lfoPhase = 0.0f; // a new prepare restarts the LFO so renders repeat
    }

    void onParamsChanged() noexcept override
    {
        shift.setTarget(params[0], fresh);
        lfoDepth.setTarget(params[3] / 100.0f, fresh);
        feedback.setTarget(params[4] / 100.0f * 0.85f, fresh);
        // The loop needs at least one sample of delay, as its output is not known until after the
        // read.
        delay.setTarget(std::max(params[5] * 0.001f * sampleRateF, 1.0f), fresh);
        mix.setTarget(params[6] / 100.0f, fresh);
        mode = std::clamp(static_cast<int>(params[1] + 0.5f), 0, 2);
        // The constant is 2 pi times 10 Hz, which gives R of about 0.9987 at 48 kHz.
        dcLeft.R = dcRight.R = 1.0f - 62.831856f / sampleRateF;
    }

    void processBlock(float* left, float* right, int numSamples, const FxContext&) noexcept override
    {
        const float lfoIncrement = params[2] / sampleRateF;
        // Sideband sign per channel: Up, Down, Split (left up, right down).
        const float signLeft = mode == 1 ? 1.0f : -1.0f;
        const float signRight = mode == 0 ? -1.0f : 1.0f;
        for (int i = 0; i < numSamples; ++i) {
            const float c = lfoPhase;
            lfoPhase += lfoIncrement;
            lfoPhase -= std::floor(lfoPhase);
            const float f = shift.next();
            const float e = lfoDepth.next();
            const float g = feedback.next();
            const float t = delay.next();
            const float m = mix.next();
            const double theta = oscillatorPhase;
            // The LFO scales the shift instead of adding to it: 100 Hz at depth 0.5 moves between
            // 50 and 150 Hz, and a shift of 0 stays 0. A negative shift runs the phase backwards,
            // and floor still wraps it, taking -0.01 to 0.99. Double precision keeps small
            // increments from being rounded away.
            oscillatorPhase += static_cast<double>(f * (1.0f + e * parabolicSine(c))) / sampleRate;
            oscillatorPhase -= std::floor(oscillatorPhase);
            const float s = static_cast<float>(std::sin(2.0 * M_PI * theta));
            const float k = static_cast<float>(std::cos(2.0 * M_PI * theta));
            left[i] = channel(hilbertLeft, ringLeft, dcLeft, dsp::finiteOrZero(left[i]), g, t, m, k, signLeft * s);
            right[i] = channel(hilbertRight, ringRight, dcRight, dsp::finiteOrZero(right[i]), g, t, m, k, signRight * s);
        }
    }

private:
    static float channel(HilbertIir& h, DelayLine& ring, DcBlock& dc, float x, float g, float t, float m, float k,
                         float sigma) noexcept
    {
        // The upper limit keeps the second tap, one sample further back, inside the ring.
        const float d = std::clamp(t, 1.0f, static_cast<float>(ring.mask - 2));
        const int i = static_cast<int>(d);
        // Linear interpolation: a delay of 480.25 takes 0.75 of the sample 480 back and 0.25 of
        // the one 481 back.
        const float fr = d - static_cast<float>(i);
        const float h0 = ring.buffer[static_cast<std::size_t>((ring.writeIndex - i) & ring.mask)];
        const float h1 = ring.buffer[static_cast<std::size_t>((ring.writeIndex - i - 1) & ring.mask)];
        const float u = x + g * (h0 + fr * (h1 - h0));
        const float a = HilbertIir::runPath(u, h.coeffA, h.stagesA);
        const float bNew = HilbertIir::runPath(u, h.coeffB, h.stagesB);
        // Path B is used one sample late to line up with path A, so the old value must be read
        // before the new one replaces it.
        const float b = h.delayedB;
        h.delayedB = bNew;
        // With sigma as minus the sine, one sideband cancels and the spectrum moves up; flipping
        // the sign keeps the other and moves it down.
        const float y = a * k + b * sigma;
        // A shift can land a component on 0 Hz, such as 100 Hz moved down by 100, and it would
        // build up in the loop. The block sits in the feedback path alone; the output uses y
        // directly.
        const float z = dc.process(y);
        // Small signals pass at unit slope and larger ones are bent over, which restrains the loop
        // at high feedback.
        ring.write(tiny(1.5f * tanhApprox(z / 1.5f)));
        return x + m * (y - x);
    }

    HilbertIir hilbertLeft;
    HilbertIir hilbertRight;
    DelayLine ringLeft;
    DelayLine ringRight;
    DcBlock dcLeft;
    DcBlock dcRight;
    Smoother shift;
    Smoother lfoDepth;
    Smoother feedback;
    Smoother delay;
    Smoother mix;
    float lfoPhase = 0.0f;
    double oscillatorPhase = 0.0;
    int mode = 0;
};

} // namespace

std::unique_ptr<FxUnit> createFrequencyShifter(const FxTypeInfo& info) { return makeFx<FrequencyShifterFx>(info); }

} // namespace orrery::fx::detail
