// The remaining "Dynamics" units: Gate, Transient Shaper, Brickwall Limiter and Envelope
// Follower Ducker. All are stereo-linked: one gain from max(|left|, |right|) for both channels.
// The limiter is the one unit of the library with a latency: its look-ahead plus one sample.
#include "fx/kit/DynamicsKit.h"
#include "fx/dynamics/DynamicsUnits.h"
#include "dsp/NonFinite.h"
#include "fx/FxBase.h"
#include "fx/kit/FxFilters.h"
#include "fx/kit/Smoother.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <vector>

namespace orrery::fx::detail {
namespace {

using dyn::applyGainMixed;
using dyn::dbToGain;
using dyn::Envelope;
using dyn::levelDb;
using dyn::linkedPeak;
using dyn::msCoefficientOrInstant;

// Processes stereo blocks in place by working out one gain per sample and multiplying both
// channels by it. In each unit onPrepare sets what depends on the sample rate, onParamsChanged
// turns the params array into coefficients and smoother targets, and processBlock runs detector,
// gain follower and output stage in that order. reset clears the signal history but keeps the
// settings; processBlock also calls it when the non-finite check on its input or output reports a
// hit. The limiter must be prepared before it processes, because its buffers start out empty.
constexpr float kParamSmoothing = 0.030f;

// Rounds instead of truncating, so a stepped value that arrives as 0.9999 still selects index 1.
// There is no range check; the caller has to pass a value within the parameter's range.
inline int choice(float v) noexcept
{
    return static_cast<int>(std::lround(v));
}

// A follower that holds its level for a while before it releases: `rising` (decided by the
// caller) moves it with the attack coefficient and restarts the hold; otherwise it waits out
// the hold and then moves with the release coefficient. Returns the flushed new level.
inline float followWithHold(float& state, float target, bool rising, int& holdCounter, int holdLength,
                            float attack, float release) noexcept
{
    // A rising sample refills the hold completely, however much of it was used up. With an attack
    // of 0.25 the level goes from 0 towards 1 as 0.25, then 0.4375.
    if (rising) {
        holdCounter = holdLength;
        state += attack * (target - state);
    } else if (holdCounter <= 0) {
        state += release * (target - state);
    } else {
        // The level stays frozen here. A holdLength of 3 gives three unchanged samples after the
        // last rise, and the fourth is the first to release; a length of 0 releases at once.
        --holdCounter;
    }
    state = flush(state);
    return state;
}

//==============================================================================================
class Gate final : public FxBase {
public:
    explicit Gate(const FxTypeInfo& typeInfo) : FxBase(typeInfo) {}

    void reset() override
    {
        detector.state = 0.0f;
        sideChainL.reset();
        sideChainR.reset();
        holdCounter = 0;
        open = false;
        // Starts closed at the current range, so the first sound after a reset has to open the
        // gate through the attack.
        gainDb = range;
    }

protected:
    void onPrepare() override
    {
        outputGain.setTimeConstant(kParamSmoothing, sampleRateF);
        // These short fixed times only smooth the level measurement. The Attack and Release
        // parameters act later, on gainDb.
        detector.setTimes(sampleRateF, 0.1f, 15.0f, 0.0f, 0.0f);
    }

    void onParamsChanged() noexcept override
    {
        threshold = params[0];
        hysteresis = params[5];
        // The bottom of the travel means "fully closed", not 80 dB down.
        range = params[1] <= -79.5f ? -140.0f : params[1];
        attack = msCoefficientOrInstant(sampleRateF, params[2]);
        // Only a quarter of the Release value reaches the coefficient: 100 ms becomes 25 ms. The
        // attack above is used unscaled.
        release = msCoefficientOrInstant(sampleRateF, params[4] * 0.25f);
        // Milliseconds to whole samples, rounded down: 20 ms at 48000 Hz is 960 samples.
        holdLength = static_cast<int>(sampleRateF * params[3] * 0.001f);
        // The lowest setting, 20 Hz, means no filter; the half hertz of margin keeps small
        // rounding errors from switching it on.
        sideChainOn = params[6] > 20.5f;
        const float g = SvfSection::warp(sampleRateF, params[6]);
        // Input minus k times the band-pass minus the low-pass, with k the square root of 2, makes
        // a high-pass. It shapes only what the detector hears; the audio itself is not filtered.
        sideChainL.setCoefficients(g, 1.4142135f, 1.0f, -1.4142135f, -1.0f);
        sideChainR.setCoefficients(g, 1.4142135f, 1.0f, -1.4142135f, -1.0f);
        outputGain.setTarget(dbToGain(params[7]), fresh);
        // Only a fresh start jumps to the new range. Later changes of Range are reached through
        // the attack or release coefficient, without a step in the gain.
        if (fresh)
            gainDb = range;
    }

    void processBlock(float* left, float* right, int n, const FxContext&) noexcept override
    {
        // The check comes before the loop because the filters and the detector feed their state
        // back, where a NaN would stay. The check after the loop catches values that went bad
        // during processing.
        if (dsp::silenceNonFinite(left, right, n))
            reset();
        for (int i = 0; i < n; ++i) {
            float sl = left[i], sr = right[i];
            if (sideChainOn) {
                sl = sideChainL.process(sl);
                sr = sideChainR.process(sr);
            }
            // Both channels share one level, so a sound on one side opens the gate for both and
            // the stereo image stays put.
            const float level = levelDb(detector.detect(linkedPeak(sl, sr)), -140.0f);
            float target = range;
            if (level > threshold) {
                open = true;
                holdCounter = holdLength;
                target = 0.0f;
            } else if (open) {
                // With a threshold of -40 dB and a hysteresis of 3 dB, the gate opens above -40,
                // stays open between -43 and -40, and uses up its hold only below -43.
                target = 0.0f;
                // Hysteresis: the gate only starts to close well below the opening level.
                if (level < threshold - hysteresis) {
                    // Time spent between the two levels neither spends nor refills the hold; only
                    // a level above the threshold refills it. The gate closes once the counter has
                    // run out and the level is still low.
                    if (holdCounter <= 0) {
                        open = false;
                        target = range;
                    } else {
                        --holdCounter;
                    }
                }
            }
            // The gain moves in decibels, with attack when it has to rise and release when it has
            // to fall. From -80 dB towards 0, a coefficient of 0.5 gives -40, then -20.
            gainDb += (target > gainDb ? attack : release) * (target - gainDb);
            float gain;
            // The exponential approach only creeps towards 0 dB, so the last tiny distance is
            // snapped to give a gain of exactly 1.
            if (gainDb < 1e-5f && gainDb > -1e-5f) {
                gainDb = 0.0f;
                gain = 1.0f;
            } else if (gainDb <= -139.0f) {
                // The fully closed range is -140 dB, so stopping 1 dB short of it yields true
                // silence. A Range of -79 dB settles in the branch below and still lets a little
                // through.
                gain = 0.0f;
            } else {
                gain = dbToGain(gainDb);
            }
            const float g = gain * outputGain.next();
            left[i] *= g;
            right[i] *= g;
        }
        if (dsp::silenceNonFinite(left, right, n))
            reset();
    }

private:
    Envelope detector;
    SvfSection sideChainL;
    SvfSection sideChainR;
    Smoother outputGain;
    float threshold = -40.0f;
    float hysteresis = 3.0f;
    float range = -140.0f;
    float gainDb = -140.0f;
    float attack = 1.0f;
    float release = 1.0f;
    int holdLength = 0;
    int holdCounter = 0;
    bool open = false;
    bool sideChainOn = false;
};

//==============================================================================================
class TransientShaper final : public FxBase {
public:
    explicit TransientShaper(const FxTypeInfo& typeInfo) : FxBase(typeInfo) {}

    void reset() override
    {
        level = 0.0f;
        holdCounter = 0;
        // Both followers start at the same value, the floor also passed to levelDb, so neither
        // shows a lead or a lag before sound arrives.
        fast = -100.0f;
        slow = -100.0f;
        gainDb = 0.0f;
    }

protected:
    void onPrepare() override
    {
        outputGain.setTimeConstant(kParamSmoothing, sampleRateF);
        gainCoefficient = dyn::msCoefficient(sampleRateF, 0.8f, 0.0f);
        detectAttack = dyn::msCoefficient(sampleRateF, 0.2f, 0.0f);
        detectRelease = dyn::msCoefficient(sampleRateF, 60.0f, 0.0f);
        // 15 ms, 720 samples at 48000 Hz, bridges the gaps between waveform peaks: those of a 40
        // Hz tone are 12.5 ms apart. Without it the level would dip within each cycle and the gain
        // would follow.
        holdLength = static_cast<int>(0.015f * sampleRateF);
    }

    void onParamsChanged() noexcept override
    {
        attackAmount = params[0] * 0.01f;
        sustainAmount = params[1] * 0.01f;
        attackTime = msCoefficientOrInstant(sampleRateF, params[2]);
        sustainTime = msCoefficientOrInstant(sampleRateF, params[3]);
        clip = choice(params[4]) == 1;
        outputGain.setTarget(dbToGain(params[5]), fresh);
    }

    void processBlock(float* left, float* right, int n, const FxContext&) noexcept override
    {
        if (dsp::silenceNonFinite(left, right, n))
            reset();
        for (int i = 0; i < n; ++i) {
            const float x = linkedPeak(left[i], right[i]);
            // The comparison sees the level from before the update. A sample equal to it does not
            // count as rising, so the hold keeps running down.
            const float t = levelDb(followWithHold(level, x, x > level, holdCounter, holdLength, detectAttack,
                                                   detectRelease),
                                    -100.0f);
            // The fast follower trails rises (attack = how far the level runs ahead of it);
            // the slow follower trails falls (sustain = how far the level lags behind it).
            if (t < fast)
                fast = t;
            else
                fast += attackTime * (t - fast);
            // slow jumps up with the level and fast, above, drops down with it. Neither t - fast
            // nor slow - t can therefore go negative, and the sign of the gain change comes from
            // the two amounts alone.
            if (t > slow)
                slow = t;
            else
                slow += sustainTime * (t - slow);
            // With Attack at 50% and the level 20 dB ahead of fast, the first term asks for +10
            // dB. Attack at 100% and a lead of 24 dB or more asks for 24, which the clamp cuts to
            // 18.
            const float target = std::clamp(attackAmount * std::min(t - fast, 24.0f)
                                                + 0.8f * sustainAmount * std::min(slow - t, 24.0f),
                                            -30.0f, 18.0f);
            gainDb += gainCoefficient * (target - gainDb);
            if (gainDb < 1e-6f && gainDb > -1e-6f)
                gainDb = 0.0f;
            const float g = dbToGain(gainDb) * outputGain.next();
            float l = left[i] * g;
            float r = right[i] * g;
            // The curve comes after the output gain, so raising Output also drives the signal
            // harder into it.
            if (clip) {
                l = tanhApprox(l);
                r = tanhApprox(r);
            }
            left[i] = l;
            right[i] = r;
        }
        if (dsp::silenceNonFinite(left, right, n))
            reset();
    }

private:
    Smoother outputGain;
    float level = 0.0f;
    float detectAttack = 1.0f;
    float detectRelease = 1.0f;
    float fast = -100.0f;
    float slow = -100.0f;
    float attackTime = 1.0f;
    float sustainTime = 1.0f;
    float attackAmount = 0.0f;
    float sustainAmount = 0.0f;
    float gainDb = 0.0f;
    float gainCoefficient = 1.0f;
    int holdLength = 720;
    int holdCounter = 0;
    bool clip = false;
};

//==============================================================================================
// Look-ahead limiter. The needed gain of each sample (with an inter-sample peak estimate) goes
// through a sliding minimum over the look-ahead window, a release follower and a moving average
// of the look-ahead length, so the gain is fully down by the time the delayed peak comes out;
// a final clamp at the ceiling makes the promise absolute.
class BrickwallLimiter final : public FxBase {
public:
    // Sets the look-ahead already here, so the latency can be asked for before the unit is
    // prepared.
    explicit BrickwallLimiter(const FxTypeInfo& typeInfo) : FxBase(typeInfo) { lookAhead = lookAheadFor(sampleRate); }

    // The extra sample pays for the inter-sample estimate, which looks at the midpoint between two
    // samples only when the next one has arrived. At 48000 Hz the look-ahead is 72 and the latency
    // 73.
    int getLatencySamples() const override { return lookAhead + 1; }

    void reset() override
    {
        std::fill(delayL.begin(), delayL.end(), 0.0f);
        std::fill(delayR.begin(), delayR.end(), 0.0f);
        writeIndex = 0;
        std::fill(queueGain.begin(), queueGain.end(), 1.0f);
        std::fill(queueStamp.begin(), queueStamp.end(), 0);
        queueHead = 0;
        queueCount = 0;
        clock = 0;
        std::fill(ring.begin(), ring.end(), 1.0f);
        // The sum must match a ring full of ones. onPrepare resizes the buffers but leaves this
        // sum and the indices alone, so a reset has to follow it before audio runs.
        ringSum = static_cast<double>(lookAhead);
        ringPos = 0;
        follower = 1.0f;
        for (int j = 0; j < 4; ++j)
            historyL[j] = historyR[j] = 0.0f;
    }

protected:
    void onPrepare() override
    {
        lookAhead = lookAheadFor(sampleRate);
        // A power of two lets a mask replace the modulo: 72 + 12 = 84 becomes 128, mask 127. The
        // length has to exceed the read distance of lookAhead + 1.
        const int delayLength = static_cast<int>(std::bit_ceil(static_cast<unsigned>(lookAhead + 12)));
        delayL.assign(static_cast<size_t>(delayLength), 0.0f);
        delayR.assign(static_cast<size_t>(delayLength), 0.0f);
        delayMask = delayLength - 1;
        // A new entry is pushed before the expired one leaves, so up to window + 1 entries, or
        // lookAhead + 3, have to fit.
        const int queueLength = static_cast<int>(std::bit_ceil(static_cast<unsigned>(lookAhead + 4)));
        queueGain.assign(static_cast<size_t>(queueLength), 1.0f);
        queueStamp.assign(static_cast<size_t>(queueLength), 0);
        queueMask = queueLength - 1;
        // Covers the current sample and the lookAhead + 1 before it, so a peak still holds the
        // gain down on the very sample where it leaves the delay.
        window = lookAhead + 2;
        ring.assign(static_cast<size_t>(lookAhead), 1.0f);
        inputGain.setTimeConstant(kParamSmoothing, sampleRateF);
        ceiling.setTimeConstant(kParamSmoothing, sampleRateF);
    }

    void onParamsChanged() noexcept override
    {
        inputGain.setTarget(dbToGain(params[0]), fresh);
        ceiling.setTarget(dbToGain(params[1]), fresh);
        releaseCoefficient = msCoefficientOrInstant(sampleRateF, params[2]);
    }

    void processBlock(float* left, float* right, int n, const FxContext&) noexcept override
    {
        if (dsp::silenceNonFinite(left, right, n))
            reset();
        const float invLength = 1.0f / static_cast<float>(lookAhead);
        for (int i = 0; i < n; ++i) {
            const float g = inputGain.next();
            const float c = ceiling.next();
            const float xl = g * left[i];
            const float xr = g * right[i];
            push(historyL, xl);
            push(historyR, xr);
            const float p = std::max(std::max(std::fabs(xl), std::fabs(xr)),
                                     std::max(std::fabs(interSample(historyL)), std::fabs(interSample(historyR))));
            // A peak of 2 against a ceiling of 1 needs a gain of 0.5. Silence takes the other
            // branch and never divides by zero.
            const float q = p > c ? c / p : 1.0f;

            // Monotonic queue: the front always holds the minimum of the window.
            while (queueCount > 0 && q <= queueGain[static_cast<size_t>((queueHead + queueCount - 1) & queueMask)])
                --queueCount;
            const int back = (queueHead + queueCount) & queueMask;
            // Entries not smaller than the new one are gone by now, as they can never be the
            // minimum again: 0.5, 0.8, 0.9 followed by 0.7 leaves 0.5, 0.7.
            queueGain[static_cast<size_t>(back)] = q;
            queueStamp[static_cast<size_t>(back)] = clock;
            ++queueCount;
            // With clock 100 and window 74, stamp 26 leaves and 27 stays. The entry just added
            // never expires here, so the queue is not empty when its front is read below.
            while (queueCount > 0 && queueStamp[static_cast<size_t>(queueHead)] <= clock - window) {
                queueHead = (queueHead + 1) & queueMask;
                --queueCount;
            }
            ++clock;
            // Moves the clock and the stored stamps back by the same amount before the int can
            // overflow. Only their differences matter, so the window is unchanged.
            if (clock > (1 << 30) - 1) {
                for (int j = 0; j < queueCount; ++j)
                    queueStamp[static_cast<size_t>((queueHead + j) & queueMask)] -= 1 << 29;
                clock -= 1 << 29;
            }

            const float w = queueGain[static_cast<size_t>(queueHead)];
            // Falls at once and rises slowly, so the follower never exceeds the window minimum.
            // The average below turns the sudden drop into a ramp.
            if (w < follower)
                follower = w;
            else
                follower += releaseCoefficient * (w - follower);
            if (follower > 0.999999f)
                follower = 1.0f;

            // With a ring of 4 and a drop from 1 to 0.6, the average runs 0.9, 0.8, 0.7, 0.6,
            // reaching the needed gain after exactly one ring length.
            const float oldest = ring[static_cast<size_t>(ringPos)];
            ring[static_cast<size_t>(ringPos)] = follower;
            ringPos = ringPos + 1 < lookAhead ? ringPos + 1 : 0;
            ringSum += static_cast<double>(follower) - static_cast<double>(oldest);
            const float a = std::min(static_cast<float>(ringSum) * invLength, 1.0f);

            // The mask wraps negative positions: 0 - 73 with mask 127 gives 55. The stored samples
            // already carry the input gain, so they match the peaks that were measured.
            const int readIndex = (writeIndex - (lookAhead + 1)) & delayMask;
            const float dl = delayL[static_cast<size_t>(readIndex)];
            const float dr = delayR[static_cast<size_t>(readIndex)];
            delayL[static_cast<size_t>(writeIndex)] = xl;
            delayR[static_cast<size_t>(writeIndex)] = xr;
            writeIndex = (writeIndex + 1) & delayMask;
            // The ceiling may have moved since the gain for this sample was worked out; the clamp
            // uses the current one.
            left[i] = std::clamp(dl * a, -c, c);
            right[i] = std::clamp(dr * a, -c, c);
        }
        // A running sum of floats drifts; recompute it exactly once per block.
        double sum = 0.0;
        for (float v : ring)
            sum += static_cast<double>(v);
        ringSum = sum;
        if (dsp::silenceNonFinite(left, right, n))
            reset();
    }

private:
    // 1.5 ms in samples: 66 at 44100 Hz, 72 at 48000 Hz. The minimum of 2 keeps the ring from
    // being empty and its inverse length finite.
    static int lookAheadFor(double rate) noexcept
    {
        return std::max(static_cast<int>(std::lround(0.0015 * rate)), 2);
    }

    static void push(float* history, float x) noexcept
    {
        history[0] = history[1];
        history[1] = history[2];
        history[2] = history[3];
        history[3] = x;
    }

    // Estimate of the signal between the two middle history samples (4-point half-way
    // interpolation): catches peaks that fall between samples.
    static float interSample(const float* h) noexcept
    {
        // The weights add up to 1, so a constant signal keeps its value. The samples 0, 1, 1, 0
        // give 1.125, a peak that neither middle sample shows.
        return (9.0f * (h[2] + h[1]) - h[0] - h[3]) * 0.0625f;
    }

    std::vector<float> delayL;
    std::vector<float> delayR;
    int delayMask = 0;
    int writeIndex = 0;
    std::vector<float> queueGain;
    std::vector<int> queueStamp;
    int queueMask = 0;
    int queueHead = 0;
    int queueCount = 0;
    int clock = 0;
    int window = 74;
    std::vector<float> ring;
    // Double precision keeps the rounding error small while the sum is updated by differences
    // within a block.
    double ringSum = 0.0;
    int lookAhead = 72;
    int ringPos = 0;
    float follower = 1.0f;
    float releaseCoefficient = 1.0f;
    float historyL[4] = {};
    float historyR[4] = {};
    Smoother inputGain;
    Smoother ceiling;
};

//==============================================================================================
class EnvelopeFollowerDucker final : public FxBase {
public:
    explicit EnvelopeFollowerDucker(const FxTypeInfo& typeInfo) : FxBase(typeInfo) {}

    void reset() override
    {
        detector.state = 0.0f;
        // In Swell mode a follower of 0 means the full reduction, so after a reset the sound fades
        // in from there.
        follower = 0.0f;
        holdCounter = 0;
    }

protected:
    void onPrepare() override
    {
        outputGain.setTimeConstant(kParamSmoothing, sampleRateF);
        mix.setTimeConstant(kParamSmoothing, sampleRateF);
        amount.setTimeConstant(kParamSmoothing, sampleRateF);
        detector.setTimes(sampleRateF, 0.5f, 30.0f, 0.0f, 0.0f);
    }

    void onParamsChanged() noexcept override
    {
        threshold = params[0];
        amount.setTarget(params[1], fresh);
        attack = msCoefficientOrInstant(sampleRateF, params[2]);
        release = msCoefficientOrInstant(sampleRateF, params[4]);
        holdLength = static_cast<int>(sampleRateF * params[3] * 0.001f);
        swell = choice(params[5]) == 1;
        outputGain.setTarget(dbToGain(params[6]), fresh);
        mix.setTarget(params[7] * 0.01f, fresh);
    }

    void processBlock(float* left, float* right, int n, const FxContext&) noexcept override
    {
        if (dsp::silenceNonFinite(left, right, n))
            reset();
        for (int i = 0; i < n; ++i) {
            const float l = left[i], r = right[i];
            const float level = levelDb(detector.detect(linkedPeak(l, r)), -120.0f);
            // The key ramps from 0 to 1 over the 6 dB above the threshold.
            const float key = std::clamp((level - threshold) / 6.0f, 0.0f, 1.0f);
            // Equality counts as rising here, unlike in the transient shaper: a key that stays at
            // 1 keeps the hold full even once the follower has arrived.
            followWithHold(follower, key, follower <= key, holdCounter, holdLength, attack, release);
            const float u = swell ? 1.0f - follower : follower;
            // The amount is a positive number of decibels to take away. A level 3 dB above the
            // threshold gives a key of 0.5; once the follower gets there, an amount of 12 dB
            // lowers the signal by 6 dB.
            const float duck = dbToGain(-u * amount.next());
            const float g = duck * outputGain.next();
            applyGainMixed(left[i], right[i], g, mix.next());
        }
        if (dsp::silenceNonFinite(left, right, n))
            reset();
    }

private:
    Envelope detector;
    Smoother outputGain;
    Smoother mix;
    Smoother amount;
    float threshold = -24.0f;
    float attack = 1.0f;
    float release = 1.0f;
    float follower = 0.0f;
    int holdLength = 0;
    int holdCounter = 0;
    bool swell = false;
};

} // namespace

// The classes live in an unnamed namespace, so other files can reach them only through these four
// functions, whose addresses the type table stores.
std::unique_ptr<FxUnit> createGate(const FxTypeInfo& info) { return makeFx<Gate>(info); }
std::unique_ptr<FxUnit> createTransientShaper(const FxTypeInfo& info) { return makeFx<TransientShaper>(info); }
std::unique_ptr<FxUnit> createBrickwallLimiter(const FxTypeInfo& info) { return makeFx<BrickwallLimiter>(info); }
std::unique_ptr<FxUnit> createEnvelopeFollowerDucker(const FxTypeInfo& info) { return makeFx<EnvelopeFollowerDucker>(info); }

} // namespace orrery::fx::detail
