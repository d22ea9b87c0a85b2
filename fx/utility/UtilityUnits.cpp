// The "Utility" units: Stereo Imager (mid/side gains and width, optional high-pass on the
// side), Utility (gain, constant-power pan, width, polarity, mono, swap), Mono Bass (a
// Linkwitz-Riley split that makes the lows mono and scales the width of the highs) and Clean Up
// (DC blocker and fourth-order Butterworth low and high cut). Every switch and gain glides, so
// nothing here clicks.
#include "dsp/NonFinite.h"
#include "fx/FxBase.h"
#include "fx/kit/FxFilters.h"
#include "fx/kit/LRCrossover.h"
#include "fx/kit/Smoother.h"
#include "fx/utility/UtilityUnits.h"

#include <algorithm>
#include <cmath>

namespace orrery::fx::detail {
namespace {

// Runs four small stereo processors that share one pattern. onPrepare sets the glide times from
// the sample rate, onParamsChanged turns the parameter array into smoother targets, and
// processBlock steps the smoothers while it rewrites both channels in place. Each block is checked
// for non-finite samples before and after the work, and a hit calls reset, because a NaN that
// enters a recursive filter would stay in it. Mono Bass and Clean Up also glide their cutoffs,
// recomputing coefficients once per short chunk.
constexpr float kSqrt2 = 1.4142135f;
// Samples between coefficient updates while a cutoff glides. A block of 100 is cut into 32, 32, 32
// and 4, which spares a filter redesign at each sample.
constexpr int kSubBlock = 32;

// Rounds instead of truncating, so a stored 0.9999 still selects entry 1.
inline int choice(float v) noexcept
{
    return static_cast<int>(std::lround(v));
}

// The factor is ln(10) / 20, which turns the power of ten into a single exp. 0 dB gives 1, +6 dB
// about 1.995 and -24 dB about 0.063.
inline float dbToGain(float db) noexcept
{
    return std::exp(db * 0.115129255f);
}

//==============================================================================================
class StereoImager final : public FxBase {
public:
    explicit StereoImager(const FxTypeInfo& typeInfo) : FxBase(typeInfo) {}

    // Only the filter remembers past audio. The smoothers keep their positions, so clearing after
    // a bad sample doesn't move a gain.
    void reset() override { sideFilter.reset(); }

protected:
    void onPrepare() override
    {
        // Times are in seconds and need the rate: 30 ms is 1440 samples at 48 kHz.
        width.setTimeConstant(0.030f, sampleRateF);
        midGain.setTimeConstant(0.030f, sampleRateF);
        sideGain.setTimeConstant(0.030f, sampleRateF);
        outputGain.setTimeConstant(0.030f, sampleRateF);
    }

    void onParamsChanged() noexcept override
    {
        // Percent becomes a factor on the side signal: 0 is mono, 1 leaves the image as it is, 2
        // doubles the side.
        width.setTarget(params[0] * 0.01f, fresh);
        midGain.setTarget(dbToGain(params[1]), fresh);
        sideGain.setTarget(dbToGain(params[2]), fresh);
        outputGain.setTarget(dbToGain(params[4]), fresh);
        // The bottom of the range means off. The half hertz of slack keeps a value that lands a
        // hair above 20 from switching the filter in.
        bassMono = params[3] > 20.5f;
        // A second-order Butterworth high-pass: the damping is 1/Q = sqrt(2), and the weights 1,
        // -sqrt(2), -1 take the band and low parts away from the input. It is recomputed even
        // while bassMono is off, so the coefficients are current when the flag turns on.
        sideFilter.setCoefficients(SvfSection::warp(sampleRateF, params[3]), kSqrt2, 1.0f, -kSqrt2, -1.0f);
    }

    void processBlock(float* left, float* right, int n, const FxContext&) noexcept override
    {
        if (dsp::silenceNonFinite(left, right, n))
            reset();
        for (int i = 0; i < n; ++i) {
            const float w = width.next();
            const float gm = midGain.next();
            const float gs = sideGain.next();
            const float out = outputGain.next();
            // The halves make the round trip exact at unity gains. Left 0.8 and right 0.2 give mid
            // 0.5 and side 0.3, which add and subtract back to 0.8 and 0.2; with width 0 both
            // outputs are 0.5.
            const float mid = 0.5f * (left[i] + right[i]) * gm;
            float side = 0.5f * (left[i] - right[i]);
            // Only the side is filtered. Below the corner the difference between the channels
            // fades out and they become equal, while the bass held in the mid keeps its level.
            if (bassMono)
                side = sideFilter.process(side);
            side *= w * gs;
            left[i] = out * (mid + side);
            right[i] = out * (mid - side);
        }
        // Catches values that went bad inside the loop, so they neither leave the unit nor survive
        // in the filter for the next block.
        if (dsp::silenceNonFinite(left, right, n))
            reset();
    }

private:
    Smoother width;
    Smoother midGain;
    Smoother sideGain;
    Smoother outputGain;
    SvfSection sideFilter;
    bool bassMono = false;
};

//==============================================================================================
class UtilityFx final : public FxBase {
public:
    explicit UtilityFx(const FxTypeInfo& typeInfo) : FxBase(typeInfo) {}

    // Nothing to clear: no audio is carried from one sample to the next, and the smoothers hold
    // only gains.
    void reset() override {}

protected:
    void onPrepare() override
    {
        leftGain.setTimeConstant(0.020f, sampleRateF);
        rightGain.setTimeConstant(0.020f, sampleRateF);
        width.setTimeConstant(0.020f, sampleRateF);
        swap.setTimeConstant(0.020f, sampleRateF);
    }

    void onParamsChanged() noexcept override
    {
        const float g = dbToGain(params[0]);
        // Constant power at the centre is unity on both sides; towards one side the near
        // channel stays at g while the far one falls.
        const float theta = (params[1] * 0.01f + 1.0f) * 0.7853982f;
        // Pan -100 to 100 maps theta to 0 to pi/2. At the centre both products are 1. At +50 theta
        // is 1.178, so the left factor is 0.541 and the right one, 1.307, is capped at 1. The cap
        // keeps panning from ever boosting a channel.
        float gl = g * std::min(kSqrt2 * std::cos(theta), 1.0f);
        float gr = g * std::min(kSqrt2 * std::sin(theta), 1.0f);
        // Polarity is the sign of the gain, so the smoother carries a flip through zero instead of
        // jumping from +g to -g.
        if (choice(params[3]) == 1)
            gl = -gl;
        if (choice(params[4]) == 1)
            gr = -gr;
        leftGain.setTarget(gl, fresh);
        rightGain.setTarget(gr, fresh);
        // Mono overrides the Width setting by aiming at zero side. Switching it off glides back to
        // whatever Width holds.
        width.setTarget(choice(params[5]) == 1 ? 0.0f : params[2] * 0.01f, fresh);
        swap.setTarget(choice(params[6]) == 1 ? 1.0f : 0.0f, fresh);
    }

    void processBlock(float* left, float* right, int n, const FxContext&) noexcept override
    {
        if (dsp::silenceNonFinite(left, right, n))
            reset();
        for (int i = 0; i < n; ++i) {
            const float gl = leftGain.next();
            const float gr = rightGain.next();
            const float w = width.next();
            const float s = swap.next();
            const float l = left[i], r = right[i];
            // The swap is a crossfade: s = 0 keeps the channels, s = 1 exchanges them, and halfway
            // both carry the average. It comes before width and gains, so pan and polarity apply
            // to the output channels, whichever input feeds them.
            const float a = l + s * (r - l);
            const float b = r + s * (l - r);
            const float mid = 0.5f * (a + b);
            const float side = 0.5f * (a - b) * w;
            // Gains come after the mono fold. Mono together with Invert L therefore yields a left
            // channel that is the exact negative of the right when pan is centred.
            left[i] = (mid + side) * gl;
            right[i] = (mid - side) * gr;
        }
        if (dsp::silenceNonFinite(left, right, n))
            reset();
    }

private:
    Smoother leftGain;
    Smoother rightGain;
    Smoother width;
    Smoother swap;
};

//==============================================================================================
class MonoBass final : public FxBase {
public:
    explicit MonoBass(const FxTypeInfo& typeInfo) : FxBase(typeInfo) {}

    // One crossover per channel, and both are cleared together so that left and right restart from
    // the same state.
    void reset() override
    {
        crossover[0].clear();
        crossover[1].clear();
    }

protected:
    void onPrepare() override
    {
        width.setTimeConstant(0.030f, sampleRateF);
        outputGain.setTimeConstant(0.030f, sampleRateF);
        frequency.setTimeConstant(0.040f, sampleRateF);
    }

    void onParamsChanged() noexcept override
    {
        width.setTarget(params[2] * 0.01f, fresh);
        outputGain.setTarget(dbToGain(params[3]), fresh);
        frequency.setTarget(params[0], fresh);
        const bool fourth = choice(params[1]) == 1;
        // A change of slope changes the filter structure, so the old memory is dropped and the
        // coefficients are set at once. They use frequency.current, not the target, so a glide
        // under way continues from where it is. A plain frequency change skips this and is picked
        // up in processBlock.
        if (fourth != fourthOrder || fresh) {
            fourthOrder = fourth;
            for (auto& x : crossover) {
                x.clear();
                x.set(frequency.current, sampleRateF, fourthOrder);
            }
        }
    }

    void processBlock(float* left, float* right, int n, const FxContext&) noexcept override
    {
        if (dsp::silenceNonFinite(left, right, n))
            reset();
        for (int start = 0; start < n; start += kSubBlock) {
            const int m = std::min(kSubBlock, n - start);
            // Coefficients need work only while the cutoff moves. Advancing by m, the real chunk
            // length, keeps a short last chunk from speeding up the glide.
            if (!frequency.settled()) {
                frequency.advance(m);
                crossover[0].set(frequency.current, sampleRateF, fourthOrder);
                crossover[1].set(frequency.current, sampleRateF, fourthOrder);
            }
            for (int i = start; i < start + m; ++i) {
                float lowL, highL, lowR, highR;
                crossover[0].process(left[i], lowL, highL);
                crossover[1].process(right[i], lowR, highR);
                const float w = width.next();
                const float out = outputGain.next();
                const float mid = 0.5f * (lowL + lowR) + 0.5f * (highL + highR);
                // The side is built from the highs alone; the difference between the lows is
                // dropped, which is what makes them mono. Lows of 0.6 and 0.2 reach the mid as 0.4
                // and leave equally on both sides, whatever the width.
                const float side = w * 0.5f * (highL - highR);
                left[i] = out * (mid + side);
                right[i] = out * (mid - side);
            }
        }
        if (dsp::silenceNonFinite(left, right, n))
            reset();
    }

private:
    LRCrossover crossover[2];
    Smoother width;
    Smoother outputGain;
    Smoother frequency; // Hz
    // Agrees with the Slope default of 1. The fresh test in onParamsChanged still sets the
    // coefficients when no change of slope is seen.
    bool fourthOrder = true;
};

//==============================================================================================
class CleanUp final : public FxBase {
public:
    explicit CleanUp(const FxTypeInfo& typeInfo) : FxBase(typeInfo) {}

    void reset() override
    {
        for (int c = 0; c < 2; ++c) {
            for (int j = 0; j < 2; ++j) {
                highpass[c][j].reset();
                lowpass[c][j].reset();
            }
            dc[c].reset();
        }
    }

protected:
    void onPrepare() override
    {
        outputGain.setTimeConstant(0.030f, sampleRateF);
        lowCut.setTimeConstant(0.040f, sampleRateF);
        highCut.setTimeConstant(0.040f, sampleRateF);
        // A fixed 8 Hz corner, below the lowest Low Cut setting of 10 Hz, so it needs setting only
        // when the sample rate does.
        dc[0].setCorner(sampleRateF, 8.0f);
        dc[1].setCorner(sampleRateF, 8.0f);
    }

    void onParamsChanged() noexcept override
    {
        outputGain.setTarget(dbToGain(params[3]), fresh);
        lowCut.setTarget(params[0], fresh);
        highCut.setTarget(params[1], fresh);
        dcBlock = choice(params[2]) == 1;
        // processBlock recomputes only while a cutoff is gliding, so a fresh start with settled
        // smoothers would otherwise run on coefficients nobody had set.
        if (fresh)
            updateCoeffs();
    }

    void processBlock(float* left, float* right, int n, const FxContext&) noexcept override
    {
        if (dsp::silenceNonFinite(left, right, n))
            reset();
        float* io[2] = { left, right };
        for (int start = 0; start < n; start += kSubBlock) {
            const int m = std::min(kSubBlock, n - start);
            // Either cutoff moving is enough to advance both, since updateCoeffs derives both
            // filters together.
            if (!lowCut.settled() || !highCut.settled()) {
                lowCut.advance(m);
                highCut.advance(m);
                updateCoeffs();
            }
            for (int i = start; i < start + m; ++i) {
                // Taken once per frame, outside the channel loop. Inside it the glide would run at
                // double speed and the two channels would get different gains.
                const float g = outputGain.next();
                for (int c = 0; c < 2; ++c) {
                    float x = io[c][i];
                    if (dcBlock)
                        x = dc[c].process(x);
                    if (highpassActive)
                        x = highpass[c][1].process(highpass[c][0].process(x));
                    if (lowpassActive)
                        x = lowpass[c][1].process(lowpass[c][0].process(x));
                    io[c][i] = x * g;
                }
            }
        }
        if (dsp::silenceNonFinite(left, right, n))
            reset();
    }

private:
    void updateCoeffs() noexcept
    {
        // The end stops bypass the filters. The tests use the gliding values, so a move from 10 to
        // 100 Hz brings the high-pass in once it passes 10.5 Hz.
        highpassActive = lowCut.current > 10.5f;
        // The first limit keeps the cutoff under half the sample rate and decides at 44.1 kHz
        // (21609 Hz); at 48 kHz it would be 23520 Hz, so 21900 Hz decides.
        lowpassActive = highCut.current < 0.49f * sampleRateF && highCut.current < 21900.0f;
        const float gh = SvfSection::warp(sampleRateF, lowCut.current);
        const float gl = SvfSection::warp(sampleRateF, highCut.current);
        // Fourth-order Butterworth pairs.
        constexpr float k1 = 1.847759f;
        // k1 and k2 are the 1/Q values of the two sections, for Q of about 0.541 and 1.307. In
        // series their gains at the cutoff multiply to 0.707, the usual -3 dB.
        constexpr float k2 = 0.7653669f;
        for (int c = 0; c < 2; ++c) {
            highpass[c][0].setCoefficients(gh, k1, 1.0f, -k1, -1.0f);
            highpass[c][1].setCoefficients(gh, k2, 1.0f, -k2, -1.0f);
            // Weights 0, 0, 1 pass just the low output; the high-pass above uses the same damping
            // with the subtracting weights.
            lowpass[c][0].setCoefficients(gl, k1, 0.0f, 0.0f, 1.0f);
            lowpass[c][1].setCoefficients(gl, k2, 0.0f, 0.0f, 1.0f);
        }
    }

    SvfSection highpass[2][2]; // [channel][section]
    SvfSection lowpass[2][2];
    DcBlocker dc[2];
    Smoother outputGain;
    Smoother lowCut;  // Hz
    Smoother highCut; // Hz
    bool dcBlock = true;
    bool highpassActive = false;
    bool lowpassActive = false;
};

} // namespace

// The unit classes sit in an unnamed namespace, so other files can build them only through these
// four factories, whose addresses fill kUtilityTypes.
std::unique_ptr<FxUnit> createStereoImager(const FxTypeInfo& info) { return makeFx<StereoImager>(info); }
std::unique_ptr<FxUnit> createUtility(const FxTypeInfo& info) { return makeFx<UtilityFx>(info); }
std::unique_ptr<FxUnit> createMonoBass(const FxTypeInfo& info) { return makeFx<MonoBass>(info); }
std::unique_ptr<FxUnit> createCleanUp(const FxTypeInfo& info) { return makeFx<CleanUp>(info); }

} // namespace orrery::fx::detail
