// The nine "EQ" units on one band engine, EqUnit: up to eight state-variable bands whose
// frequency (in octaves), gain, Q and enable glide, an optional biased-tanh drive stage with a
// 3 Hz DC blocker, and a smoothed output gain. A unit only decides, in onParamsChanged, which
// band gets which response, and in onPrepareExtra how many bands run and how the drive is set.
//
// Band coefficients are recomputed once per 4 samples and only while a band moves; a band whose
// gain is flat (bells and shelves at 0 dB) or that is switched off costs nothing per sample.
#include "fx/eq/EqUnits.h"
#include "dsp/NonFinite.h"
#include "fx/FxBase.h"
#include "fx/kit/FxFilters.h"
#include "fx/kit/Smoother.h"
#include "fx/kit/ValveStage.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace orrery::fx::detail {
namespace {

// Filters stereo audio in place through a chain of second-order bands, then optional drive and
// output gain. A concrete unit picks its band count and drive range in onPrepareExtra and maps its
// parameters to band targets in onParamsChanged; EqUnit does the audio work in processBlock.
// Targets set there glide in the smoothers, and EqBand::design turns the current values into
// coefficients before the samples that use them. While the unit is fresh, targets are reached at
// once instead. Stepped controls arrive as floats and are rounded here to the nearest position.
inline int choice(float v) noexcept
{
    return static_cast<int>(std::lround(v));
}

inline float dbToGain(float db) noexcept
{
    // The factor is ln(10) / 20, so -6 dB gives exp(-0.691), about 0.501.
    return std::exp(db * 0.115129255f);
}

// Index of a stepped control's position in its table of values.
template <std::size_t N>
int stepIndex(const float (&)[N], float v) noexcept
{
    // Clamping keeps an out-of-range value inside the table: with five entries, 2.6 gives 3 and 7
    // gives 4.
    return std::clamp(choice(v), 0, static_cast<int>(N) - 1);
}

// The table value at a stepped control's position.
template <std::size_t N>
float stepValue(const float (&table)[N], float v) noexcept
{
    return table[stepIndex(table, v)];
}

// Response codes of a band.
enum BandType : int {
    lowpass = 0,
    highpass = 1,
    bandpass = 2,     // band output
    bandpassPeak = 3, // band-pass with a 0 dB peak
    notch = 4,
    peak = 5,         // high-pass minus low-pass
    allpass = 6,
    bell = 7,
    lowShelf = 8,
    highShelf = 9,
};

constexpr float kButterworthQ = 0.70710677f;
constexpr int kMaxBands = 8;
// Coefficients hold still for up to this many samples; a smaller number gives finer glides for
// more design calls.
constexpr int kSubBlock = 4;

// A state-variable filter whose output is a weighted mix of input, band and low signals, so one
// process routine serves all responses. Both channels share the coefficients, while ic1 and ic2
// hold separate memory for each.
struct EqBand {
    // These defaults pass the input through unchanged until design has run.
    float a1 = 1.0f, a2 = 0.0f, a3 = 0.0f;
    float m0 = 1.0f, m1 = 0.0f, m2 = 0.0f;
    float ic1[2] = {};
    float ic2[2] = {};
    int type = bell;
    Smoother logFreq;
    Smoother gainDb;
    Smoother q;
    Smoother enable; // 0 bypassed, 1 fully in
    // Must be false for low-pass and high-pass bands: their gain stays at 0 dB, so the flat test
    // would skip them even when they are switched on.
    bool skipWhenFlat = true;
    // Requests a design call even though the smoothers are settled, as after a change of type or a
    // jump to fresh targets.
    bool dirty = true;
    // Tells whether the memory may hold old signal, so a skipped band is cleared once rather than
    // on each sample.
    bool running = false;

    void clearStates() noexcept
    {
        ic1[0] = ic1[1] = ic2[0] = ic2[1] = 0.0f;
    }

    // The coefficients of the band's response at its current (smoothed) settings.
    void design(float sampleRate) noexcept
    {
        float g = SvfSection::warp(sampleRate, std::exp2(logFreq.current));
        // The floor on Q limits the damping to 40 and prevents a division by zero.
        const float k = 1.0f / std::max(q.current, 0.025f);
        // A is the square root of the linear gain, so A * A is the full gain: +12 dB gives A of
        // about 1.995 and A * A of about 3.98.
        const float A = std::pow(10.0f, gainDb.current / 40.0f);
        float damping = k;
        switch (type) {
        case lowpass: m0 = 0.0f; m1 = 0.0f; m2 = 1.0f; break;
        case highpass: m0 = 1.0f; m1 = -k; m2 = -1.0f; break;
        case bandpass: m0 = 0.0f; m1 = 1.0f; m2 = 0.0f; break;
        case bandpassPeak: m0 = 0.0f; m1 = k; m2 = 0.0f; break;
        case notch: m0 = 1.0f; m1 = -k; m2 = 0.0f; break;
        case peak: m0 = 1.0f; m1 = -k; m2 = -2.0f; break;
        case allpass: m0 = 1.0f; m1 = -2.0f * k; m2 = 0.0f; break;
        case lowShelf:
            // Moving the corner by the root of A puts half of the shelf's gain in dB at the set
            // frequency. At DC the weights add up to A * A, and far above the corner the input
            // passes at unity.
            g /= std::sqrt(A);
            m0 = 1.0f; m1 = k * (A - 1.0f); m2 = A * A - 1.0f;
            break;
        case highShelf:
            g *= std::sqrt(A);
            // The mirror of the low shelf: m0 gives the full gain at the top, and m0 + m2 gives
            // unity at DC.
            m0 = A * A; m1 = k * (1.0f - A) * A; m2 = 1.0f - A * A;
            break;
        case bell:
        default:
            // Dividing the damping by A makes equal boosts and cuts mirror images. At +12 dB and Q
            // 1 the damping is about 0.501 and m1 about 1.494; the band signal at the centre is
            // the input divided by the damping, so the output there is 1 + 2.98, or 3.98 times the
            // input.
            damping = 1.0f / (std::max(q.current, 0.025f) * A);
            m0 = 1.0f; m1 = damping * (A * A - 1.0f); m2 = 0.0f;
            break;
        }
        // Has to follow the switch, because shelves change g and bells change the damping. With
        // both positive the divisor stays above 1.
        a1 = 1.0f / (1.0f + g * (g + damping));
        a2 = g * a1;
        a3 = g * a2;
    }

    // Call once per channel and sample, since each call advances the memory of channel c. v1 is
    // the band signal and v2 the low signal.
    float process(float x, int c) noexcept
    {
        const float v3 = x - ic2[c];
        const float v1 = a1 * ic1[c] + a2 * v3;
        const float v2 = ic2[c] + a2 * ic1[c] + a3 * v3;
        // Trapezoidal integration: each state is reflected about the new output, which lets the
        // loop be solved within the same sample.
        ic1[c] = flush(2.0f * v1 - ic1[c]);
        ic2[c] = flush(2.0f * v2 - ic2[c]);
        return m0 * x + m1 * v1 + m2 * v2;
    }
};

//==============================================================================================
class EqUnit : public FxBase {
public:
    explicit EqUnit(const FxTypeInfo& typeInfo) noexcept;

    // Clears signal memory alone; smoothers, coefficients and targets stay, so the sound resumes
    // with the same settings.
    void reset() final
    {
        for (auto& b : bands) {
            b.clearStates();
            b.running = false;
        }
        dcL.reset();
        dcR.reset();
        onResetExtra();
    }

protected:
    void onPrepare() final
    {
        for (auto& b : bands) {
            b.logFreq.setTimeConstant(0.040f, sampleRateF);
            b.q.setTimeConstant(0.040f, sampleRateF);
            b.gainDb.setTimeConstant(0.030f, sampleRateF);
            b.enable.setTimeConstant(0.015f, sampleRateF);
            b.enable.setTarget(1.0f, true);
        }
        outputGain.setTimeConstant(0.030f, sampleRateF);
        driveAmount.setTimeConstant(0.040f, sampleRateF);
        dcL.setCorner(sampleRateF, 3.0f);
        dcR.setCorner(sampleRateF, 3.0f);
        // Runs last so that a unit can override what was set above. It must set numBands, which
        // starts at 0 and would leave the unit without filtering.
        onPrepareExtra();
    }

    void processBlock(float* left, float* right, int n, const FxContext&) noexcept final
    {
        if (dsp::silenceNonFinite(left, right, n))
            reset();
        // A fresh drive amount is already at its target, so the settled test in the loop would
        // never hand it to the drive stage.
        if (fresh)
            updateDrive();
        for (int start = 0; start < n; start += kSubBlock) {
            const int m = std::min(kSubBlock, n - start);
            for (int b = 0; b < numBands; ++b) {
                EqBand& band = bands[b];
                // When one of the three smoothers moves, all three advance by the same number of
                // samples. This also runs for bands skipped as flat, which is how their gain
                // leaves 0 dB. The enable glide is left out because it steps per sample in
                // processSample.
                if (band.dirty || !band.logFreq.settled() || !band.gainDb.settled() || !band.q.settled()) {
                    band.logFreq.advance(m);
                    band.gainDb.advance(m);
                    band.q.advance(m);
                    band.design(sampleRateF);
                    band.dirty = false;
                }
            }
            if (!driveAmount.settled()) {
                driveAmount.advance(m);
                updateDrive();
            }
            // Comes after the band update, as WarmDeskEq reads the smoothed frequency of band 0
            // here.
            onSubBlock();
            for (int i = start; i < start + m; ++i)
                processSample(left[i], right[i]);
        }
        // Checks the result too, as the recursive filters could otherwise carry a non-finite value
        // into the next block.
        if (dsp::silenceNonFinite(left, right, n))
            reset();
    }

    // Extension points of the concrete EQs.
    virtual void onPrepareExtra() {}
    virtual void onResetExtra() noexcept {}
    virtual void onSubBlock() noexcept {}
    // Called once per frame ahead of band 0, and only when preSampleOn is set; both samples are
    // changed in place.
    virtual void preSample(float&, float&) noexcept {}

    // Sets band b to a response; glides there unless the unit is fresh.
    void setBand(int b, int type, float hz, float gainDb, float q, float enable) noexcept
    {
        EqBand& band = bands[b];
        // The type itself cannot glide, so a new response takes over at the next sub-block with
        // the memory kept.
        if (band.type != type)
            band.dirty = true;
        band.type = type;
        // The 1 Hz floor keeps the logarithm finite for zero or negative input.
        band.logFreq.setTarget(std::log2(std::max(hz, 1.0f)), fresh);
        band.gainDb.setTarget(gainDb, fresh);
        band.q.setTarget(q, fresh);
        band.enable.setTarget(enable, fresh);
        if (fresh)
            band.dirty = true;
    }

    // Butterworth cuts that drop out at the ends of their travel.
    void setLowCut(int b, float hz) noexcept
    {
        // At 20 Hz, the bottom of the control, the filter fades out; from just above 20.5 Hz it
        // fades in. The frequency is set either way, so the fade happens at the place asked for.
        setBand(b, highpass, hz, 0.0f, kButterworthQ, hz > 20.5f ? 1.0f : 0.0f);
    }

    void setHighCut(int b, float hz) noexcept
    {
        // The top of the control is 22000 Hz, so values from 21900 Hz upwards count as off.
        setBand(b, lowpass, hz, 0.0f, kButterworthQ, hz < 21900.0f ? 1.0f : 0.0f);
    }

    // Runs bandCount bands into the drive stage, whose drive spans minDrive..maxDrive over the
    // drive amount.
    void useDrive(int bandCount, float minDrive, float maxDrive, float driveBias) noexcept
    {
        // Equal values for the minimum and maximum drive give a fixed drive that ignores the drive
        // amount.
        numBands = bandCount;
        driveOn = true;
        driveMin = minDrive;
        driveMax = maxDrive;
        bias = driveBias;
    }

    void setOutputGain(float gain) noexcept { outputGain.setTarget(gain, fresh); }
    void setDriveAmount(float amount) noexcept { driveAmount.setTarget(amount, fresh); }

    EqBand bands[kMaxBands];
    int numBands = 0;
    bool driveOn = false;
    bool preSampleOn = false;
    float driveMin = 0.05f;
    float driveMax = 3.0f;
    float bias = 0.05f;
    Smoother outputGain;
    Smoother driveAmount;
    ValveStage drive;
    DcBlocker dcL;
    DcBlocker dcR;

private:
    void updateDrive() noexcept
    {
        // Interpolates linearly between the two limits: 0.4 to 3.2 at an amount of 0.2 gives 0.96.
        // The floor keeps the drive above zero.
        drive.set(std::max(driveMin + (driveMax - driveMin) * driveAmount.current, 0.05f), bias);
    }

    void processSample(float& left, float& right) noexcept
    {
        float l = left, r = right;
        if (preSampleOn)
            preSample(l, r);
        for (int b = 0; b < numBands; ++b) {
            EqBand& band = bands[b];
            // Both the current and the target value must be zero, so a band fading out runs until
            // its fade ends and one fading in starts at once.
            const bool off = band.enable.current <= 0.0f && band.enable.target <= 0.0f;
            // The same rule for gain, with a small tolerance: a band gliding through 0 dB towards
            // another value keeps running.
            const bool flat = band.skipWhenFlat && std::fabs(band.gainDb.current) <= 1e-4f
                              && std::fabs(band.gainDb.target) <= 1e-4f;
            if (off || flat) {
                if (band.running) {
                    // Without this, a band coming back would replay whatever its memory held when
                    // it was last in use.
                    band.clearStates();
                    band.running = false;
                }
                continue;
            }
            band.running = true;
            const float yl = band.process(l, 0);
            const float yr = band.process(r, 1);
            // A band that is fully in needs no crossfade and no smoother step.
            if (band.enable.current == band.enable.target && band.enable.target >= 1.0f) {
                l = yl;
                r = yr;
            } else {
                // One step per frame serves both channels; stepping inside each would double the
                // fade speed and split the channels.
                const float e = band.enable.next();
                l += e * (yl - l);
                r += e * (yr - r);
            }
        }
        if (driveOn) {
            // The bias makes the drive stage asymmetric and so creates an offset, which the
            // blocker after it removes, with separate memory per channel.
            l = dcL.process(drive.process(l));
            r = dcR.process(drive.process(r));
        }
        const float g = outputGain.next();
        left = l * g;
        right = r * g;
    }
};

EqUnit::EqUnit(const FxTypeInfo& typeInfo) noexcept : FxBase(typeInfo)
{
    // Starts settled at unity, before the first parameter change sets a real target.
    outputGain.setTarget(1.0f, true);
}

//==============================================================================================
class ChannelStripEq final : public EqUnit {
public:
    using EqUnit::EqUnit;

protected:
    void onPrepareExtra() override
    {
        useDrive(6, 0.05f, 3.0f, 0.04f);
        // The two cut filters at the ends of the chain have no gain of their own and must not be
        // taken for flat bands.
        bands[0].skipWhenFlat = false;
        bands[5].skipWhenFlat = false;
    }

    void onParamsChanged() noexcept override
    {
        setLowCut(0, params[0]);
        setBand(1, lowShelf, 100.0f, params[1], 0.7f, 1.0f);
        // The bell narrows with its gain, from Q 0.7 at 0 dB to 1.51 at 18 dB in either direction.
        setBand(2, bell, 400.0f, params[2], 0.7f + 0.045f * std::fabs(params[2]), 1.0f);
        setBand(3, bell, 2500.0f, params[3], 0.7f + 0.045f * std::fabs(params[3]), 1.0f);
        setBand(4, highShelf, 8000.0f, params[4], 0.7f, 1.0f);
        setHighCut(5, params[5]);
        setDriveAmount(params[6] * 0.01f);
        setOutputGain(dbToGain(params[7]));
    }
};

// Two sweepable bells between fixed shelves at 100 Hz and 8 kHz. There is no drive, and with no
// output parameter the gain stays at 1.
class ParametricEq final : public EqUnit {
public:
    using EqUnit::EqUnit;

protected:
    void onPrepareExtra() override { numBands = 4; }

    void onParamsChanged() noexcept override
    {
        setBand(0, lowShelf, 100.0f, params[0], 0.7f, 1.0f);
        setBand(1, bell, params[1], params[2], params[3], 1.0f);
        setBand(2, bell, params[4], params[5], params[6], 1.0f);
        setBand(3, highShelf, 8000.0f, params[7], 0.7f, 1.0f);
        setOutputGain(1.0f);
    }
};

class GraphicEq final : public EqUnit {
public:
    using EqUnit::EqUnit;

protected:
    void onPrepareExtra() override { numBands = 8; }

    void onParamsChanged() noexcept override
    {
        // These centres follow the order of the parameters, whose names carry the same
        // frequencies. A slider at 12 dB gives a 10.2 dB bell with Q 2.5.
        static constexpr float centres[kMaxBands] = { 63.0f, 125.0f, 250.0f, 500.0f, 1000.0f, 2000.0f, 4000.0f, 8000.0f };
        // Narrower as the boost or cut grows, like the proportional-Q bands of a hardware unit.
        for (int b = 0; b < kMaxBands; ++b)
            setBand(b, bell, centres[b], 0.85f * params[b], 1.9f + 0.05f * std::fabs(params[b]), 1.0f);
        setOutputGain(1.0f);
    }
};

// Tilts around one frequency with two shelves of opposite gain: a Tilt of +6 dB lowers the lows by
// 3 dB and raises the highs by 3 dB. At the pivot each shelf has half its gain, and the two halves
// cancel.
class TiltEq final : public EqUnit {
public:
    using EqUnit::EqUnit;

protected:
    void onPrepareExtra() override
    {
        numBands = 4;
        bands[2].skipWhenFlat = false;
        bands[3].skipWhenFlat = false;
    }

    void onParamsChanged() noexcept override
    {
        setBand(0, lowShelf, params[1], -0.5f * params[0], 0.5f, 1.0f);
        setBand(1, highShelf, params[1], 0.5f * params[0], 0.5f, 1.0f);
        setLowCut(2, params[2]);
        setHighCut(3, params[3]);
        setOutputGain(dbToGain(params[4]));
    }
};

//==============================================================================================
// Stepped console EQ whose high-pass adds a first-order stage to band 0 for 18 dB per octave.
class WarmDeskEq final : public EqUnit {
public:
    explicit WarmDeskEq(const FxTypeInfo& typeInfo) noexcept : EqUnit(typeInfo) { onePoleEnable.coefficient = 1.0f; }

protected:
    void onPrepareExtra() override
    {
        useDrive(4, 0.4f, 3.2f, 0.09f);
        preSampleOn = true;
        bands[0].skipWhenFlat = false;
        onePoleEnable.setTimeConstant(0.015f, sampleRateF);
        // The coefficients depend on the sample rate: force their computation after every
        // prepare, even when the frequency itself did not change.
        lastFrequency = -1.0f;
    }

    void onResetExtra() noexcept override
    {
        stateL = 0.0f;
        stateR = 0.0f;
    }

    void onParamsChanged() noexcept override
    {
        // Position 0 means off but still needs a valid frequency, so 50 Hz appears twice. The
        // order must match the label list of this control.
        static constexpr float hpHz[] = { 50.0f, 50.0f, 80.0f, 160.0f, 300.0f };
        static constexpr float lowHz[] = { 60.0f, 35.0f, 60.0f, 110.0f, 220.0f };
        static constexpr float midHz[] = { 360.0f, 700.0f, 1600.0f, 3200.0f, 4800.0f, 7200.0f };
        const int hp = stepIndex(hpHz, params[0]);
        const int low = stepIndex(lowHz, params[1]);
        const int mid = stepIndex(midHz, params[3]);
        const float hpEnable = hp >= 1 ? 1.0f : 0.0f;
        // A second-order section with Q 1 followed or preceded by a first-order one at the same
        // corner makes a third-order Butterworth filter.
        setBand(0, highpass, hpHz[hp], 0.0f, 1.0f, hpEnable);
        // The off position zeroes the gain rather than the enable, so the shelf glides flat and is
        // then skipped.
        setBand(1, lowShelf, lowHz[low], low == 0 ? 0.0f : params[2], 0.95f, 1.0f);
        setBand(2, bell, midHz[mid], params[4], 0.75f + 0.02f * std::fabs(params[4]), 1.0f);
        setBand(3, highShelf, 12000.0f, params[5], 0.6f, 1.0f);
        // Shares its target and its 15 ms time constant with the enable of band 0, so both stages
        // of the high-pass fade together.
        onePoleEnable.setTarget(hpEnable, fresh);
        setDriveAmount(params[6] * 0.01f);
        setOutputGain(dbToGain(params[7]));
    }

    void onSubBlock() noexcept override
    {
        const float f = std::exp2(bands[0].logFreq.current);
        // Follows the glide of band 0, and the costly tangent is evaluated only when the frequency
        // has changed.
        if (f != lastFrequency) {
            lastFrequency = f;
            // Staying below half the sample rate keeps the tangent finite and positive.
            const float fc = std::clamp(f, 1.0f, 0.49f * sampleRateF);
            const float g = std::tan(kPi * fc / sampleRateF);
            coefficientL = coefficientR = g / (1.0f + g);
        }
    }

    void preSample(float& left, float& right) noexcept override
    {
        const float e = onePoleEnable.next();
        // With the filter faded out the samples pass untouched, and cleared memory lets the next
        // fade-in start from zero.
        if (e <= 0.0f) {
            stateL = stateR = 0.0f;
            return;
        }
        left = highpassStep(left, coefficientL, stateL, e);
        right = highpassStep(right, coefficientR, stateR, e);
    }

private:
    // A one-pole low-pass whose output is taken away from the input to give the high-pass; e
    // blends from dry at 0 to filtered at 1. The state s belongs to one channel and is updated in
    // place.
    static float highpassStep(float x, float coefficient, float& s, float e) noexcept
    {
        const float v = (x - s) * coefficient;
        const float low = s + v;
        s = flush(low + v);
        return x + e * ((x - low) - x);
    }

    float coefficientL = 0.5f;
    float stateL = 0.0f;
    float coefficientR = 0.5f;
    float stateR = 0.0f;
    Smoother onePoleEnable;
    // No real frequency is negative, so this value always differs and forces the first
    // computation.
    float lastFrequency = -1.0f;
};

// Proportional-Q console EQ: the more boost or cut, the narrower the band.
class ClassAConsole1970s final : public EqUnit {
public:
    using EqUnit::EqUnit;

protected:
    void onPrepareExtra() override { useDrive(3, 0.3f, 3.5f, 0.02f); }

    void onParamsChanged() noexcept override
    {
        static constexpr float lowHz[] = { 50.0f, 100.0f, 200.0f, 300.0f, 400.0f };
        static constexpr float midHz[] = { 400.0f, 800.0f, 1500.0f, 3000.0f, 5000.0f };
        static constexpr float highHz[] = { 2500.0f, 5000.0f, 7500.0f, 10000.0f, 12500.0f };
        // The shelf Q doubles over the range, from 0.55 at 0 dB to 1.1 at 12 dB.
        setBand(0, lowShelf, stepValue(lowHz, params[0]), params[1],
                0.55f + 0.55f * std::fabs(params[1]) / 12.0f, 1.0f);
        // The bell tightens much more than the shelves: Q 0.45 near 0 dB, 1.325 at 6 dB and 2.2 at
        // 12 dB.
        setBand(1, bell, stepValue(midHz, params[2]), params[3],
                0.45f + 1.75f * std::fabs(params[3]) / 12.0f, 1.0f);
        setBand(2, highShelf, stepValue(highHz, params[4]), params[5],
                0.55f + 0.55f * std::fabs(params[5]) / 12.0f, 1.0f);
        setDriveAmount(params[6] * 0.01f);
        setOutputGain(dbToGain(params[7]));
    }
};

// Valve program EQ: separate boost and cut shelves at the low end, so both can act at once.
class ClassicTube2Band final : public EqUnit {
public:
    using EqUnit::EqUnit;

protected:
    // Both limits are 0.9, so the drive is constant and this EQ colours the sound even with all
    // bands flat.
    void onPrepareExtra() override { useDrive(4, 0.9f, 0.9f, 0.06f); }

    void onParamsChanged() noexcept override
    {
        static constexpr float lowHz[] = { 20.0f, 30.0f, 60.0f, 100.0f };
        static constexpr float highHz[] = { 3000.0f, 4000.0f, 5000.0f, 8000.0f, 10000.0f, 12000.0f, 16000.0f };
        const float low = stepValue(lowHz, params[0]);
        // Boost and cut differ in corner and Q, so turning up both leaves a curve rather than
        // cancelling. Full settings reach +13.5 dB at 1.1 times the selected frequency and -17.5
        // dB at 0.65 times.
        setBand(0, lowShelf, 1.1f * low, 1.35f * params[1], 1.1f, 1.0f);
        setBand(1, lowShelf, 0.65f * low, -1.75f * params[2], 0.42f, 1.0f);
        // A higher Bandwidth lowers the Q exponentially: 2.6 at 0, about 0.95 at 5 and 0.35 at 10.
        // The boost reaches 16 dB.
        setBand(2, bell, stepValue(highHz, params[3]), 1.6f * params[4],
                2.6f * std::pow(0.13461539f, std::min(params[5] / 10.0f, 1.0f)), 1.0f);
        setBand(3, highShelf, 10000.0f, -1.6f * params[6], 0.5f, 1.0f);
        setDriveAmount(0.0f);
        setOutputGain(dbToGain(params[7]));
    }
};

// Two boosting bells with a cutting bell between them in the chain, all with fixed Q, ahead of a
// constant drive.
class TubeMidEq final : public EqUnit {
public:
    using EqUnit::EqUnit;

protected:
    void onPrepareExtra() override { useDrive(3, 0.9f, 0.9f, 0.06f); }

    void onParamsChanged() noexcept override
    {
        static constexpr float lowHz[] = { 200.0f, 300.0f, 500.0f, 700.0f, 1000.0f };
        static constexpr float dipHz[] = { 200.0f, 300.0f, 500.0f, 700.0f, 1000.0f, 1500.0f,
                                           2000.0f, 3000.0f, 4000.0f, 5000.0f, 7000.0f };
        static constexpr float highHz[] = { 1500.0f, 2000.0f, 3000.0f, 4000.0f, 5000.0f };
        setBand(0, bell, stepValue(lowHz, params[0]), params[1], 0.9f, 1.0f);
        // The control counts the depth of the dip upwards, so the sign is turned here.
        setBand(1, bell, stepValue(dipHz, params[2]), -params[3], 1.1f, 1.0f);
        setBand(2, bell, stepValue(highHz, params[4]), params[5], 1.2f, 1.0f);
        setDriveAmount(0.0f);
        setOutputGain(dbToGain(params[6]));
    }
};

// High- and low-pass pair: one resonant section each at 12 dB, a fourth-order Butterworth pair
// with the resonance on its second section at 24 dB.
class TubePassFilters final : public EqUnit {
public:
    using EqUnit::EqUnit;

protected:
    void onPrepareExtra() override
    {
        useDrive(4, 0.3f, 4.0f, 0.1f);
        // All bands here are low-pass or high-pass with a gain of 0 dB, so only their enable may
        // take them out.
        for (auto& b : bands)
            b.skipWhenFlat = false;
    }

    void onParamsChanged() noexcept override
    {
        const float r = params[3] * 0.01f;
        const float lowCut = params[0];
        const float highCut = params[1];
        // This control starts at 10 Hz, so its off limit is 10.5 Hz; setLowCut would switch off
        // everything up to 20.5 Hz.
        const float hpOn = lowCut > 10.5f ? 1.0f : 0.0f;
        const float lpOn = highCut < 21900.0f ? 1.0f : 0.0f;
        // Both branches set the same four bands to the same types, so changing the slope glides Q
        // and enable without switching a response.
        if (choice(params[2]) == 1) {
            setBand(0, highpass, lowCut, 0.0f, 0.5412f, hpOn);
            // 0.5412 and 1.3066 are the two section Qs of a fourth-order Butterworth filter. Full
            // resonance raises the second to 3.3066.
            setBand(1, highpass, lowCut, 0.0f, 1.3066f + 2.0f * r, hpOn);
            setBand(2, lowpass, highCut, 0.0f, 0.5412f, lpOn);
            setBand(3, lowpass, highCut, 0.0f, 1.3066f + 2.0f * r, lpOn);
        } else {
            setBand(0, highpass, lowCut, 0.0f, kButterworthQ + 2.3f * r, hpOn);
            // The unused second section still follows the cutoff, so it fades in at the right
            // frequency when the steeper slope is chosen.
            setBand(1, highpass, lowCut, 0.0f, kButterworthQ, 0.0f);
            setBand(2, lowpass, highCut, 0.0f, kButterworthQ + 2.3f * r, lpOn);
            setBand(3, lowpass, highCut, 0.0f, kButterworthQ, 0.0f);
        }
        setDriveAmount(params[4] * 0.01f);
        // The resonance peak is compensated by up to -3 dB.
        setOutputGain(dbToGain(params[5] - 3.0f * r));
    }
};

} // namespace

// These functions are the factory entries of the type table; each must build the class whose
// onParamsChanged matches the parameter order of its row.
std::unique_ptr<FxUnit> createChannelStripEq(const FxTypeInfo& info) { return makeFx<ChannelStripEq>(info); }
std::unique_ptr<FxUnit> createWarmDeskEq(const FxTypeInfo& info) { return makeFx<WarmDeskEq>(info); }
// The Punch Desk row maps to ClassAConsole1970s, so parameter changes in one must be carried over
// to the other.
std::unique_ptr<FxUnit> createPunchDeskEq(const FxTypeInfo& info) { return makeFx<ClassAConsole1970s>(info); }
// The Tube Program row maps to ClassicTube2Band in the same way.
std::unique_ptr<FxUnit> createTubeProgramEq(const FxTypeInfo& info) { return makeFx<ClassicTube2Band>(info); }
std::unique_ptr<FxUnit> createTubeMidEq(const FxTypeInfo& info) { return makeFx<TubeMidEq>(info); }
std::unique_ptr<FxUnit> createTubePassFilters(const FxTypeInfo& info) { return makeFx<TubePassFilters>(info); }
std::unique_ptr<FxUnit> createParametricEq(const FxTypeInfo& info) { return makeFx<ParametricEq>(info); }
std::unique_ptr<FxUnit> createGraphicEq(const FxTypeInfo& info) { return makeFx<GraphicEq>(info); }
std::unique_ptr<FxUnit> createTiltEq(const FxTypeInfo& info) { return makeFx<TiltEq>(info); }

} // namespace orrery::fx::detail
