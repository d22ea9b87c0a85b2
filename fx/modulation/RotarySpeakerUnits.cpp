// Rotary Speaker: a two-rotor rotating cabinet. The mono sum is optionally driven through a 2x
// oversampled soft saturator, split at 800 Hz into a horn and a drum rotor that spin in
// opposite directions with their own inertia; each rotor's angle modulates a short delay
// (Doppler), the level and, for the horn, the brightness and a reflected path.
#include "fx/kit/DelayLine.h"
#include "dsp/NonFinite.h"
#include "fx/FxBase.h"
#include "fx/kit/FxFilters.h"
#include "fx/kit/FxMath.h"
#include "fx/kit/Halfband.h"
#include "fx/modulation/ModulationUnits.h"
#include "fx/kit/SaturationCurves.h"
#include "fx/kit/Smoother.h"

#include <algorithm>
#include <cmath>

namespace orrery::fx::detail {
namespace {

// Replaces magnitudes below 1e-20 by zero before they enter a ring or filter memory, so a fading
// tail ends at zero instead of lingering in denormal floats, which can be slow to compute. A NaN
// fails both comparisons and passes through.
float tiny(float x) noexcept
{
    return (x < 1e-20f && x > -1e-20f) ? 0.0f : x;
}

// Second-order filter in transposed direct form II, with its coefficients already divided by a0.
// The defaults pass the input unchanged until set is called.
struct Biquad {
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0, s1 = 0.0, s2 = 0.0;

    // hz must stay below half the sample rate for the design to hold; onPrepare ensures this with
    // its 0.49 cap. Only coefficients are written, so the memory in s1 and s2 survives a call.
    void set(bool highpass, double hz, double q, double sampleRate) noexcept
    {
        const double w = 2.0 * M_PI * hz / sampleRate;
        const double alpha = std::sin(w) / (2.0 * q);
        const double a0 = 1.0 + alpha;
        const double c = std::cos(w);
        b0 = b2 = (highpass ? (1.0 + c) : (1.0 - c)) / 2.0 / a0;
        b1 = (highpass ? -(1.0 + c) : (1.0 - c)) / a0;
        a1 = -2.0 * c / a0;
        a2 = (1.0 - alpha) / a0;
    }

    double process(double x) noexcept
    {
        const double y = b0 * x + s1;
        // s1 has to be updated first because it needs the old s2, which the next line overwrites.
        s1 = flush(b1 * x - a1 * y + s2);
        s2 = flush(b2 * x - a2 * y);
        return y;
    }

    void reset() noexcept { s1 = s2 = 0.0; }
};

// One allpass branch of the half-band pair: four sections y = previous input + c (x - previous output).
struct Branch {
    float in[4] = {};
    float out[4] = {};

    // With first = 0 the sections use coefficients 0, 2, 4 and 6, with first = 1 they use 1, 3, 5
    // and 7, so two branches share one array of eight.
    float process(float x, const float* coeffs, int first) noexcept
    {
        for (int i = 0; i < 4; ++i) {
            const float y = in[i] + coeffs[first + 2 * i] * (x - out[i]);
            in[i] = x;
            out[i] = tiny(y);
            x = y;
        }
        return x;
    }
};

// Turns per second, since processBlock adds speed / sample rate to a phase counted in turns. The
// last entry lets the rotor run down to a stop.
constexpr float kHornSpeeds[3] = { 0.83f, 6.7f, 0.0f };
constexpr float kDrumSpeeds[3] = { 0.67f, 5.8f, 0.0f };

class RotarySpeakerFx final : public FxBase {
public:
    explicit RotarySpeakerFx(const FxTypeInfo& typeInfo) noexcept : FxBase(typeInfo)
    {
        // The design takes no sample rate, so once per object is enough; reset clears the branches
        // but leaves these coefficients alone.
        halfband::design(halfbandCoeffs, 8, 0.04);
    }

    void reset() noexcept override
    {
        hornRing.clear();
        drumRing.clear();
        for (Biquad* b : { &lowpass1, &lowpass2, &highpass1, &highpass2, &rumble })
            b->reset();
        muffleLeft.reset();
        muffleRight.reset();
        upA = upB = downA = downB = Branch {};
    }

protected:
    void onPrepare() override
    {
        // The deepest read in listen is the horn reflection, 3.8 + 0.55 = 4.35 ms at full Doppler,
        // so 12 ms leaves room. At 48 kHz the size is 576 + 4 = 580 samples.
        hornRing.setup(std::max(static_cast<int>(0.012f * sampleRateF), 4) + 4);
        drumRing.setup(std::max(static_cast<int>(0.012f * sampleRateF), 4) + 4);
        for (Smoother* s : { &drive, &hornGain, &drumGain, &spread, &doppler, &mix })
            s->setTimeConstant(0.05f, sampleRateF);
        const double crossover = std::min(0.49 * sampleRate, 800.0);
        // Two equal Butterworth sections in series make each side a fourth-order Linkwitz-Riley
        // filter, and the two bands then sum to a flat level. That holds only while all four
        // sections share crossover and Q.
        lowpass1.set(false, crossover, 0.70710678, sampleRate);
        lowpass2 = lowpass1;
        highpass1.set(true, crossover, 0.70710678, sampleRate);
        highpass2 = highpass1;
        rumble.set(true, std::min(0.49 * sampleRate, 45.0), 0.6, sampleRate);
        muffleLeft.setCutoff(sampleRateF, std::min(0.4f * sampleRateF, 3500.0f));
        muffleRight.setCutoff(sampleRateF, std::min(0.4f * sampleRateF, 3500.0f));
        // A new prepare starts the rotors afresh so renders repeat; reset() keeps them turning.
        hornPhase = drumPhase = 0.0f;
    }

    void onParamsChanged() noexcept override
    {
        const float b = params[3] / 100.0f;
        drive.setTarget(params[2] / 100.0f, fresh);
        // Balance only ever turns one rotor down: at -40 the horn gets 0.6 and the drum 1, at +50
        // the horn gets 1 and the drum 0.5.
        hornGain.setTarget(std::min(b + 1.0f, 1.0f), fresh);
        drumGain.setTarget(std::min(1.0f - b, 1.0f), fresh);
        spread.setTarget(params[4] / 100.0f * 0.25f, fresh);
        doppler.setTarget(params[5] / 100.0f, fresh);
        mix.setTarget(params[6] / 100.0f, fresh);
        const int choice = std::clamp(static_cast<int>(params[0] + 0.5f), 0, 2);
        hornTarget = kHornSpeeds[choice];
        drumTarget = kDrumSpeeds[choice];
        // On a fresh start the rotors are at speed at once; otherwise processBlock lets them run
        // up or down to the new target.
        if (fresh) {
            hornSpeed = hornTarget;
            drumSpeed = drumTarget;
        }
        // Scales all four inertia times by a power of two: a setting of 50 gives 1, 0 gives 4 and
        // 100 gives 0.25, so the horn's 0.6 s run-up ranges from 2.4 s to 0.15 s.
        const float u = std::exp2((50.0f - params[1]) / 25.0f);
        const auto coefficient = [this](float tau) { return 1.0f - std::exp(-1.0f / (sampleRateF * tau)); };
        hornUp = coefficient(0.6f * u);
        hornDown = coefficient(1.1f * u);
        drumUp = coefficient(3.5f * u);
        drumDown = coefficient(4.5f * u);
    }

    void processBlock(float* left, float* right, int numSamples, const FxContext&) noexcept override
    {
        for (int i = 0; i < numSamples; ++i) {
            // One-pole glide towards the target, with the faster coefficient when speeding up and
            // the slower one when running down.
            hornSpeed += (hornTarget - hornSpeed) * (hornTarget > hornSpeed ? hornUp : hornDown);
            drumSpeed += (drumTarget - drumSpeed) * (drumTarget > drumSpeed ? drumUp : drumDown);
            hornPhase += hornSpeed / sampleRateF;
            hornPhase -= std::floor(hornPhase);
            // Subtracting makes the drum turn against the horn. floor of a negative phase is -1,
            // so the wrap works in this direction too: -0.01 becomes 0.99.
            drumPhase -= drumSpeed / sampleRateF;
            drumPhase -= std::floor(drumPhase);
            const float d = drive.next();
            const float gh = hornGain.next();
            const float gd = drumGain.next();
            const float s = spread.next();
            const float p = doppler.next();
            const float mx = mix.next();
            const float xl = dsp::finiteOrZero(left[i]);
            const float xr = dsp::finiteOrZero(right[i]);
            float m = (xl + xr) * 0.5f;
            // At a drive of 0.1 % or less the sample skips the saturator, and the half-band
            // branches keep their last state.
            if (d > 0.001f)
                m = saturate(m, d);
            const double y = static_cast<float>(rumble.process(m));
            const float low = static_cast<float>(lowpass2.process(lowpass1.process(y)));
            const float high = static_cast<float>(highpass2.process(highpass1.process(y)));
            // The two listening points sit at plus and minus the spread, so the full 0.25 turn
            // puts them half a turn apart. Each has its own muffle filter, because that filter
            // carries memory from sample to sample.
            const float outL = listen(s, p, gh, gd, muffleLeft);
            const float outR = listen(-s, p, gh, gd, muffleRight);
            // Written after both calls to listen, so left and right read the rings in the same
            // state.
            hornRing.write(tiny(high));
            drumRing.write(tiny(low));
            left[i] = xl + mx * (outL - xl);
            right[i] = xr + mx * (outR - xr);
        }
    }

private:
    float saturate(float m, float d) noexcept
    {
        const float g = 9.0f * d + 1.0f;
        // Level compensation: leaving aside the small squared term, an input of 0.5 comes out at
        // 0.5 for any drive. g is above 1 here, so the divisor is not zero.
        const float norm = 0.5f / tanhApprox(0.5f * g);
        m += 1e-12f;
        // The squared term makes the curve asymmetric, which adds even harmonics to the odd ones
        // of the tanh shape.
        const auto shape = [g, norm](float x) { return tanhApprox(std::clamp(0.05f * x * x + g * x, -4.97f, 4.97f)) * norm; };
        // One input sample yields the two samples of the doubled rate, one from each branch, and
        // each is shaped on its own.
        const float a = shape(upA.process(m, halfbandCoeffs, 0));
        const float b = shape(upB.process(m, halfbandCoeffs, 1));
        // The inputs are crossed on purpose: a went up through coefficient set 0 and comes down
        // through set 1, b the reverse. Both paths thus pass both sets, have equal phase and add
        // up; uncrossed, they would drift apart in phase.
        return tiny((downA.process(b, halfbandCoeffs, 0) + downB.process(a, halfbandCoeffs, 1)) * 0.5f);
    }

    float listen(float offset, float p, float gh, float gd, OnePole& muffle) noexcept
    {
        const float h = hornPhase + offset;
        const float dr = drumPhase + offset;
        const float sinH = parabolicSine(h);
        // Shifted to run from 0 (horn facing away) to 1 (facing the listener), unlike cosD, which
        // swings between -1 and 1.
        const float cosH = 0.5f + 0.5f * parabolicSine(h + 0.25f);
        const float sinD = parabolicSine(dr);
        const float cosD = parabolicSine(dr + 0.25f);
        const float a = (0.45f + 0.55f * cosH) * hornRing.hermite(sampleRateF * (0.0016f + 0.00055f * p * sinH));
        const float l = muffle.lowpass(a);
        // The reflection's delay moves against the direct path's, so its pitch falls while the
        // direct one rises.
        const float r = hornRing.hermite(sampleRateF * (0.0038f - 0.00055f * p * sinH));
        const float q = drumRing.hermite(sampleRateF * (0.0022f + 0.00022f * p * sinD));
        // Facing the listener, the horn is heard unfiltered with the reflection at 0.15; facing
        // away, only 0.35 of the part above the muffle filter remains and the reflection rises to
        // 0.3. The drum level swings between 0.44 and 1.
        return 1.15f * (gd * (0.72f + 0.28f * cosD) * q + gh * (l + (a - l) * (0.35f + 0.65f * cosH) + (1.0f - 0.5f * cosH) * 0.3f * r));
    }

    DelayLine hornRing;
    DelayLine drumRing;
    Biquad lowpass1;
    Biquad lowpass2;
    Biquad highpass1;
    Biquad highpass2;
    Biquad rumble;
    OnePole muffleLeft;
    OnePole muffleRight;
    float halfbandCoeffs[8] = {};
    Branch upA, upB, downA, downB;
    Smoother drive, hornGain, drumGain, spread, doppler, mix;
    float hornPhase = 0.0f, drumPhase = 0.0f;
    float hornSpeed = 0.0f, drumSpeed = 0.0f;
    float hornTarget = 0.0f, drumTarget = 0.0f;
    float hornUp = 1.0f, hornDown = 1.0f, drumUp = 1.0f, drumDown = 1.0f;
};

} // namespace

std::unique_ptr<FxUnit> createRotarySpeaker(const FxTypeInfo& info) { return makeFx<RotarySpeakerFx>(info); }

} // namespace orrery::fx::detail
