// The single-band compressors of the "Dynamics" category: Compressor, Opto Leveler, FET
// Limiter, Bus Compressor and Tube Compressor. All are stereo-linked (one gain from both
// channels), work per sample, report no latency and mix dry against wet where they have a
// "Mix" control.
#include "fx/kit/DynamicsKit.h"
#include "fx/dynamics/DynamicsUnits.h"
#include "dsp/NonFinite.h"
#include "fx/FxBase.h"
#include "fx/kit/FxFilters.h"
#include "fx/kit/Smoother.h"

#include <algorithm>
#include <cmath>

namespace orrery::fx::detail {
namespace {

using dyn::applyGainMixed;
using dyn::dbToGain;
using dyn::Envelope;
using dyn::levelDb;
using dyn::linkedPeak;
using dyn::mixDryWet;

// Lifts an RMS reading to the peak scale of a sine: a full-scale sine has an RMS of about 0.7071,
// and 0.7071 * 1.4142 is 1.0, or 0 dB. A threshold then means the same for a sine whichever way
// its level is measured.
constexpr float kSqrt2 = 1.4142135f;
constexpr float kParamSmoothing = 0.030f; // seconds

// Rounds a float control to the nearest step instead of truncating, so a switch position that
// arrives as 2.999 still selects 3. The result isn't bounded, so callers that index a table must
// clamp it first.
inline int choice(float v) noexcept
{
    return static_cast<int>(std::lround(v));
}

// The coloured wet path of the valve compressors: valve stage, DC blocker and output gain on
// the compressed signal, then the dry/wet mix. The owner sets the valve's drive.
struct ValveOutput {
    // One valve serves both channels, so they share the same drive, while each DC blocker carries
    // its own channel's history.
    ValveStage valve;
    DcBlocker dcL;
    DcBlocker dcR;
    Smoother outputGain;
    Smoother mix;

    void prepare(float sampleRate, float dcCornerHz) noexcept
    {
        outputGain.setTimeConstant(kParamSmoothing, sampleRate);
        mix.setTimeConstant(kParamSmoothing, sampleRate);
        dcL.setCorner(sampleRate, dcCornerHz);
        dcR.setCorner(sampleRate, dcCornerHz);
    }

    // Clears only the filter history. The output gain and mix ramps keep their place, so a reset
    // in the middle of playback doesn't restart them.
    void reset() noexcept
    {
        dcL.reset();
        dcR.reset();
    }

    // Takes the output level in dB and smooths it as a linear gain, and takes the mix in percent,
    // so 50 becomes 0.5. The owners pass their fresh flag as snap.
    void setTargets(float outputDb, float mixPercent, bool snap) noexcept
    {
        outputGain.setTarget(dbToGain(outputDb), snap);
        mix.setTarget(mixPercent * 0.01f, snap);
    }

    // left/right hold the dry sample on entry and the output on return.
    void process(float& left, float& right, float compressedL, float compressedR) noexcept
    {
        // Each smoother advances once per stereo frame and its value serves both channels. Calling
        // next() per channel would double the speed of the ramps and set left and right slightly
        // apart.
        const float og = outputGain.next();
        const float m = mix.next();
        // The DC blocker follows the valve, so an offset the valve adds is removed before the
        // output gain. That gain touches the wet signal only; the dry sample is read from left
        // before the result overwrites it.
        left = mixDryWet(left, og * dcL.process(valve.process(compressedL)), m);
        right = mixDryWet(right, og * dcR.process(valve.process(compressedR)), m);
    }
};

// Programme-dependent release: with dualStage a slower follower joins the first, so the
// transients recover fast and the body slowly.
inline float twoStageReduction(Envelope& first, Envelope& second, float gainDb, bool dualStage) noexcept
{
    // The weights add up to 1, so a steady input settles at gainDb in either mode. With the
    // followers at -2 dB and -6 dB the result is 0.6 * -2 + 0.4 * -6 = -3.6 dB. The second
    // follower advances only in dual-stage mode and otherwise holds its last state.
    const float fast = first.follow(gainDb);
    return dualStage ? 0.6f * fast + 0.4f * second.follow(gainDb) : fast;
}

//==============================================================================================
class Compressor final : public FxBase {
public:
    explicit Compressor(const FxTypeInfo& typeInfo) : FxBase(typeInfo) {}

    void reset() override
    {
        rms.state = 0.0f;
        peak.state = 0.0f;
        // A state of 0 means 0 dB of reduction, so the unit starts again at unity gain before
        // makeup.
        reduction.state = 0.0f;
    }

protected:
    void onPrepare() override
    {
        threshold.setTimeConstant(kParamSmoothing, sampleRateF);
        makeup.setTimeConstant(kParamSmoothing, sampleRateF);
        mix.setTimeConstant(kParamSmoothing, sampleRateF);
        // The RMS window is fixed and symmetrical at 8 ms each way. The user's attack and release
        // act later, on the gain reduction.
        rms.setTimes(sampleRateF, 8.0f, 8.0f, 0.0f, 0.0f);
    }

    void onParamsChanged() noexcept override
    {
        // Threshold, makeup and mix are ramped per sample, whereas ratio, knee and detector mode
        // change in one step. The reduction follower stands between those steps and the gain that
        // is applied.
        threshold.setTarget(params[0], fresh);
        makeup.setTarget(dbToGain(params[6]), fresh);
        mix.setTarget(params[7] * 0.01f, fresh);
        ratio = params[1];
        knee = params[4];
        rmsMode = choice(params[5]) == 1;
        reduction.setTimes(sampleRateF, params[2], params[3], 0.005f, 0.1f);
        // The peak detector releases in a quarter of the user's release time, at most 4 ms: 8 ms
        // gives 2 ms, and 100 ms gives 4 ms rather than 25 ms. Its own decay therefore adds little
        // to the release that the reduction follower sets.
        peak.setTimes(sampleRateF, 0.01f, std::min(params[3] * 0.25f, 4.0f), 0.01f, 0.01f);
    }

    void processBlock(float* left, float* right, int n, const FxContext&) noexcept override
    {
        // The check comes before the loop because the followers feed on their own past state,
        // where a NaN could persist long after the bad input had gone. The same check after the
        // loop covers the output.
        if (dsp::silenceNonFinite(left, right, n))
            reset();
        const float slope = dyn::slopeOfRatio(ratio);
        for (int i = 0; i < n; ++i) {
            const float l = left[i], r = right[i];
            const float x = linkedPeak(l, r);
            // Only the selected detector runs, and the other keeps its state until the mode is
            // switched back. The RMS path averages x squared and takes the root afterwards.
            const float level = rmsMode ? std::sqrt(rms.detect(x * x)) * kSqrt2 : peak.detect(x);
            const float overshoot = levelDb(level, -120.0f) - threshold.next();
            // The static curve turns the overshoot into a gain in dB, and attack and release then
            // smooth that dB value. It becomes a linear factor only in the next step.
            const float gr = reduction.follow(dyn::softOrHardKnee(overshoot, knee, slope));
            const float gain = dbToGain(gr) * makeup.next();
            applyGainMixed(left[i], right[i], gain, mix.next());
        }
        if (dsp::silenceNonFinite(left, right, n))
            reset();
    }

private:
    Envelope rms;
    Envelope peak;
    Envelope reduction;
    Smoother threshold;
    Smoother makeup;
    Smoother mix;
    float ratio = 4.0f;
    float knee = 6.0f;
    bool rmsMode = false;
};

//==============================================================================================
class OptoLeveler final : public FxBase {
public:
    // The drive of this valve is constant, so it is set here and in onPrepare rather than per
    // sample as in the FET and tube units.
    explicit OptoLeveler(const FxTypeInfo& typeInfo) : FxBase(typeInfo) { out.valve.set(1.25f, 0.06f); }

    void reset() override
    {
        emphasisL.reset();
        emphasisR.reset();
        detector.state = 0.0f;
        fast.state = 0.0f;
        slow.state = 0.0f;
        out.reset();
    }

protected:
    void onPrepare() override
    {
        detector.setTimes(sampleRateF, 2.0f, 25.0f, 0.0f, 0.0f);
        // The fast cell moves in tens of milliseconds and the slow one takes 400 ms to build up
        // and 1800 ms to let go, so short peaks hardly charge the slow one.
        fast.setTimes(sampleRateF, 10.0f, 60.0f, 0.0f, 0.0f);
        slow.setTimes(sampleRateF, 400.0f, 1800.0f, 0.0f, 0.0f);
        out.prepare(sampleRateF, 8.0f);
        out.valve.set(1.25f, 0.06f);
    }

    void onParamsChanged() noexcept override
    {
        // Turning the control up lowers the threshold: 35 gives -15.75 dB, the member's initial
        // value, and 100 gives -45 dB.
        threshold = -0.45f * params[0];
        limitMode = choice(params[2]) == 1;
        out.setTargets(params[1], params[4], fresh);
        // The side chain hears highs louder, so bright material is levelled harder.
        const float fc = std::min(0.497f * sampleRateF, 2500.0f);
        // Both channels get identical shelves, so the linked detector weighs them equally. A
        // control value of 50 gives a shelf gain of 50 * 0.12 = 6. Capping the corner at 0.497 of
        // the sample rate keeps it below Nyquist; the cap takes effect only at rates under about 5
        // kHz.
        emphasisL.highShelf(sampleRateF, fc, 0.6f, params[3] * 0.12f);
        emphasisR.highShelf(sampleRateF, fc, 0.6f, params[3] * 0.12f);
    }

    void processBlock(float* left, float* right, int n, const FxContext&) noexcept override
    {
        if (dsp::silenceNonFinite(left, right, n))
            reset();
        const float knee = limitMode ? 6.0f : 14.0f;
        // The slopes are 1 - 1/12 and 1 - 1/3.5, which correspond to ratios of 12:1 when limiting
        // and 3.5:1 when compressing. Limiting also narrows the knee from 14 to 6.
        const float slope = limitMode ? 0.9166667f : 0.71428573f;
        for (int i = 0; i < n; ++i) {
            const float l = left[i], r = right[i];
            // The emphasised samples feed the detector only; the gain is applied to the unfiltered
            // l and r. Scaling by the root of two before squaring gives the same level as scaling
            // the RMS value afterwards.
            const float w = std::max(std::fabs(emphasisL.process(l)), std::fabs(emphasisR.process(r))) * kSqrt2;
            const float level = levelDb(std::sqrt(detector.detect(w * w)), -120.0f);
            const float g = dyn::softKnee(level - threshold, knee, slope);
            // After a long passage held at -10 dB the fast cell recovers first, which leaves about
            // 0.35 * -10 = -3.5 dB to fade with the slow cell. This is the two-part release of the
            // unit.
            const float combined = 0.65f * fast.follow(g) + 0.35f * slow.follow(g);
            const float k = dbToGain(combined);
            out.process(left[i], right[i], k * l, k * r);
        }
        if (dsp::silenceNonFinite(left, right, n))
            reset();
    }

private:
    SvfSection emphasisL;
    SvfSection emphasisR;
    Envelope detector;
    Envelope fast;
    Envelope slow;
    ValveOutput out;
    float threshold = -15.75f;
    bool limitMode = false;
};

//==============================================================================================
class FetLimiter final : public FxBase {
public:
    explicit FetLimiter(const FxTypeInfo& typeInfo) : FxBase(typeInfo) {}

    void reset() override
    {
        fast.state = 0.0f;
        slow.state = 0.0f;
        out.reset();
    }

protected:
    void onPrepare() override
    {
        inputGain.setTimeConstant(kParamSmoothing, sampleRateF);
        out.prepare(sampleRateF, 10.0f);
    }

    void onParamsChanged() noexcept override
    {
        // The three tables are read with the same index and must stay equally long and in step.
        // Higher ratios come with harder knees, and the last entry is the all mode.
        static constexpr float ratios[] = { 4.0f, 8.0f, 12.0f, 20.0f, 30.0f };
        static constexpr float knees[] = { 7.0f, 5.0f, 3.5f, 2.0f, 1.0f };
        static constexpr float thresholds[] = { -20.0f, -18.0f, -17.0f, -16.0f, -18.0f };
        inputGain.setTarget(dbToGain(params[0]), fresh);
        out.setTargets(params[1], params[5], fresh);
        // The clamp keeps an out-of-range control value inside the five-entry tables.
        const int c = std::clamp(choice(params[4]), 0, 4);
        ratio = ratios[c];
        knee = knees[c];
        threshold = thresholds[c];
        allMode = c == 4;
        const float attackMs = allMode ? 3.0f * params[2] : params[2];
        const float releaseMs = params[3];
        fast.setTimes(sampleRateF, attackMs, releaseMs, 0.005f, 0.1f);
        // The slow follower is derived from the fast one: an attack of 0.5 ms and a release of 100
        // ms become 20 ms and 250 ms. All mode triples the attack first, giving 1.5 ms and 60 ms
        // for the two followers.
        slow.setTimes(sampleRateF, 40.0f * attackMs, 2.5f * releaseMs, 0.005f, 0.1f);
    }

    void processBlock(float* left, float* right, int n, const FxContext&) noexcept override
    {
        if (dsp::silenceNonFinite(left, right, n))
            reset();
        const float slope = dyn::slopeOfRatio(ratio);
        const float scale = allMode ? 1.12f : 1.0f;
        for (int i = 0; i < n; ++i) {
            const float l = left[i], r = right[i];
            const float gi = inputGain.next();
            // The threshold is fixed per ratio, so the input gain decides how far the signal goes
            // into limiting. The peak goes to the curve without a detector of its own, leaving the
            // timing to the two gain followers.
            const float x = linkedPeak(gi * l, gi * r);
            // In all mode the scale deepens the computed reduction by 12 percent, so -10 dB
            // becomes -11.2 dB.
            const float g = scale * dyn::softOrHardKnee(levelDb(x, -120.0f) - threshold, knee, slope);
            const float combined = 0.75f * fast.follow(g) + 0.25f * slow.follow(g);
            const float k = dbToGain(combined);
            // Deeper reduction drives the output stage harder: the limiter's grit.
            const float drive = std::max(allMode ? 1.35f - 0.06f * combined : 1.12f - 0.025f * combined, 0.05f);
            // The reduction is negative, so subtracting it raises the drive: at -10 dB the drive
            // is 1.12 + 0.25 = 1.37, or 1.35 + 0.6 = 1.95 in all mode. It must be set before
            // out.process so that the valve uses this sample's value.
            out.valve.set(drive, 0.12f);
            // left[i] still holds the untouched input here, so the dry part of the mix carries
            // neither the input gain nor the reduction.
            out.process(left[i], right[i], gi * l * k, gi * r * k);
        }
        if (dsp::silenceNonFinite(left, right, n))
            reset();
    }

private:
    Envelope fast;
    Envelope slow;
    ValveOutput out;
    Smoother inputGain;
    float ratio = 4.0f;
    float knee = 7.0f;
    float threshold = -20.0f;
    bool allMode = false;
};

//==============================================================================================
class BusCompressor final : public FxBase {
public:
    explicit BusCompressor(const FxTypeInfo& typeInfo) : FxBase(typeInfo) {}

    void reset() override
    {
        detector.state = 0.0f;
        first.state = 0.0f;
        second.state = 0.0f;
    }

protected:
    void onPrepare() override
    {
        makeup.setTimeConstant(kParamSmoothing, sampleRateF);
        mix.setTimeConstant(kParamSmoothing, sampleRateF);
        threshold.setTimeConstant(kParamSmoothing, sampleRateF);
        // The detector catches peaks almost at once and holds them for a few milliseconds, which
        // smooths the ripple between the peaks of the waveform.
        detector.setTimes(sampleRateF, 0.05f, 8.0f, 0.0f, 0.0f);
    }

    void onParamsChanged() noexcept override
    {
        static constexpr float ratios[] = { 2.0f, 4.0f, 10.0f };
        static constexpr float attacks[] = { 0.1f, 0.3f, 1.0f, 3.0f, 10.0f, 30.0f };
        static constexpr float releases[] = { 100.0f, 300.0f, 600.0f, 1200.0f };
        ratio = ratios[std::clamp(choice(params[1]), 0, 2)];
        const float attackMs = attacks[std::clamp(choice(params[2]), 0, 5)];
        // Position 4 means automatic release and has no entry in the four-value release table, so
        // the table may be read only when autoRelease is false.
        const int rel = std::clamp(choice(params[3]), 0, 4);
        autoRelease = rel == 4;
        if (autoRelease) {
            // Programme-dependent release: a fast part for transients, a slow one for the body.
            first.setTimes(sampleRateF, attackMs, 100.0f, 0.005f, 0.1f);
            second.setTimes(sampleRateF, attackMs, 1200.0f, 0.005f, 0.1f);
        } else {
            first.setTimes(sampleRateF, attackMs, releases[rel], 0.005f, 0.1f);
            second.setTimes(sampleRateF, attackMs, releases[rel], 0.005f, 0.1f);
        }
        threshold.setTarget(params[0], fresh);
        makeup.setTarget(dbToGain(params[4]), fresh);
        mix.setTarget(params[5] * 0.01f, fresh);
    }

    void processBlock(float* left, float* right, int n, const FxContext&) noexcept override
    {
        if (dsp::silenceNonFinite(left, right, n))
            reset();
        const float slope = dyn::slopeOfRatio(ratio);
        for (int i = 0; i < n; ++i) {
            const float l = left[i], r = right[i];
            const float level = levelDb(detector.detect(linkedPeak(l, r)), -120.0f);
            const float g = dyn::softKnee(level - threshold.next(), 4.0f, slope);
            // Both followers receive the same target from the curve, and autoRelease decides
            // whether the second one takes part.
            const float gain = dbToGain(twoStageReduction(first, second, g, autoRelease)) * makeup.next();
            applyGainMixed(left[i], right[i], gain, mix.next());
        }
        if (dsp::silenceNonFinite(left, right, n))
            reset();
    }

private:
    Envelope detector;
    Envelope first;
    Envelope second;
    Smoother makeup;
    Smoother mix;
    Smoother threshold;
    float ratio = 4.0f;
    bool autoRelease = true;
};

//==============================================================================================
class TubeCompressor final : public FxBase {
public:
    explicit TubeCompressor(const FxTypeInfo& typeInfo) : FxBase(typeInfo) {}

    void reset() override
    {
        detector.state = 0.0f;
        first.state = 0.0f;
        second.state = 0.0f;
        out.reset();
    }

protected:
    void onPrepare() override
    {
        inputGain.setTimeConstant(kParamSmoothing, sampleRateF);
        out.prepare(sampleRateF, 8.0f);
        detector.setTimes(sampleRateF, 0.05f, 15.0f, 0.0f, 0.0f);
    }

    void onParamsChanged() noexcept override
    {
        struct TimeConstant {
            float attackMs, releaseMs;
            bool dualStage;
            float slowReleaseMs;
        };
        // Positions 0 to 3 use a single follower with ever longer release. Positions 4 and 5 add
        // the second follower with a release of 10 seconds.
        static constexpr TimeConstant tcs[] = {
            { 0.2f, 300.0f, false, 0.0f },  { 0.2f, 800.0f, false, 0.0f },   { 0.4f, 2000.0f, false, 0.0f },
            { 0.8f, 5000.0f, false, 0.0f }, { 0.4f, 2000.0f, true, 10000.0f }, { 0.2f, 300.0f, true, 10000.0f },
        };
        const TimeConstant& tc = tcs[std::clamp(choice(params[3]), 0, 5)];
        first.setTimes(sampleRateF, tc.attackMs, tc.releaseMs, 0.005f, 0.1f);
        // With an attack of 500 ms the second follower responds mainly to sustained reduction.
        // Rows whose slow release is 0 fall back to the normal release, so a zero time is not
        // passed on.
        second.setTimes(sampleRateF, 500.0f, tc.slowReleaseMs > 0.0f ? tc.slowReleaseMs : tc.releaseMs, 0.005f, 0.1f);
        dualStage = tc.dualStage;
        threshold = -0.4f * params[1];
        const float b = params[2] * 0.01f;
        // One control moves knee and ratio in opposite directions: 0 gives a knee of 12 at 12:1,
        // 50 a knee of 21 at 8:1 and 100 a knee of 30 at 4:1.
        knee = 12.0f + 18.0f * b;
        ratio = 4.0f + 8.0f * (1.0f - b);
        inputGain.setTarget(dbToGain(params[0]), fresh);
        out.setTargets(params[4], params[5], fresh);
    }

    void processBlock(float* left, float* right, int n, const FxContext&) noexcept override
    {
        if (dsp::silenceNonFinite(left, right, n))
            reset();
        const float slope = dyn::slopeOfRatio(ratio);
        for (int i = 0; i < n; ++i) {
            const float l = left[i], r = right[i];
            const float gi = inputGain.next();
            // Detection comes after the input gain, so raising the input deepens the compression
            // as well as the level.
            const float level = levelDb(detector.detect(linkedPeak(gi * l, gi * r)), -120.0f);
            const float g = dyn::softKnee(level - threshold, knee, slope);
            const float reductionDb = twoStageReduction(first, second, g, dualStage);
            const float k = dbToGain(reductionDb);
            // The drive grows gently with reduction: -20 dB gives 1.35 + 0.3 = 1.65. The lower
            // bound keeps it positive.
            out.valve.set(std::max(1.35f - 0.015f * reductionDb, 0.05f), 0.03f);
            out.process(left[i], right[i], gi * l * k, gi * r * k);
        }
        if (dsp::silenceNonFinite(left, right, n))
            reset();
    }

private:
    Envelope detector;
    Envelope first;
    Envelope second;
    ValveOutput out;
    Smoother inputGain;
    // These values match a threshold control of 40, a knee and ratio control of 50 and a
    // single-stage time constant.
    float threshold = -16.0f;
    float knee = 21.0f;
    float ratio = 8.0f;
    bool dualStage = false;
};

} // namespace

// The classes have internal linkage, so other source files can obtain them only through these
// factories, as an FxUnit the caller owns.
std::unique_ptr<FxUnit> createOptoLeveler(const FxTypeInfo& info) { return makeFx<OptoLeveler>(info); }
std::unique_ptr<FxUnit> createFetLimiter(const FxTypeInfo& info) { return makeFx<FetLimiter>(info); }
std::unique_ptr<FxUnit> createBusCompressor(const FxTypeInfo& info) { return makeFx<BusCompressor>(info); }
std::unique_ptr<FxUnit> createTubeCompressor(const FxTypeInfo& info) { return makeFx<TubeCompressor>(info); }
std::unique_ptr<FxUnit> createCompressor(const FxTypeInfo& info) { return makeFx<Compressor>(info); }

} // namespace orrery::fx::detail
