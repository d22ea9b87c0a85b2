// Ring Drive: ring modulation by an internal carrier (sine, triangle or soft square) and an
// asymmetric drive stage, in either order or blended, computed at twice the sample rate so the
// products fold less; the right carrier can run up to 4 % faster and a quarter cycle ahead.
#include "fx/creative/RingDrive.h"

#include "dsp/NonFinite.h"
#include "fx/FxBase.h"
#include "fx/kit/FxFilters.h"
#include "fx/kit/FxMath.h"
#include "fx/kit/Halfband.h"
#include "fx/kit/SaturationCurves.h"
#include "fx/kit/Smoother.h"

#include <algorithm>
#include <cmath>

namespace orrery::fx::detail {
namespace {

// The values are compared with the rounded Order parameter, so they must follow the order of its
// choices. A value that matches neither fireThenRing nor blend is treated as ringThenFire.
enum Order { ringThenFire, fireThenRing, blend };
enum Shape { sine, triangle, square };

// Expects u in 0..1, which is why callers wrap it first. The triangle starts at -1, crosses zero
// at 0.25 and peaks at +1 at 0.5. The square is a sine driven five times into a soft curve; its
// rounded edges carry weaker high harmonics that could fold.
inline float carrier(int shape, float u) noexcept
{
    switch (shape) {
    case triangle: return u < 0.5f ? 4.0f * u - 1.0f : 3.0f - 4.0f * u;
    case square: return tanhApprox(5.0f * parabolicSine(u));
    default: return parabolicSine(u);
    }
}

// The drive curve; the even term makes it asymmetric.
inline float fire(float v) noexcept
{
    // The even term stays below 0.15. An input of 1 reaches the curve as 1.075, but -1 as -0.925.
    return tanhApprox(v + 0.15f * v * v / (1.0f + v * v));
}

// Also right for negative input: -0.25 becomes 0.75.
inline float wrap(float u) noexcept
{
    return u - std::floor(u);
}

// Each input sample becomes two, both are modulated and driven with the carrier advanced between
// them, and the pair is filtered back to one sample before tone, DC blocking and mix.
class RingDrive final : public FxBase {
public:
    // A halfband filter is defined relative to the sample rate, so one design serves every rate
    // and need not be repeated in onPrepare.
    explicit RingDrive(const FxTypeInfo& typeInfo) noexcept : FxBase(typeInfo)
    {
        float up[kHalfbandCoeffs], down[kHalfbandCoeffs];
        halfband::design(up, kHalfbandCoeffs, 0.04);
        halfband::design(down, kHalfbandCoeffs, 0.04);
        for (int ch = 0; ch < 2; ++ch) {
            upsampler[ch].setCoefficients(up);
            downsampler[ch].setCoefficients(down);
        }
    }

    void reset() override
    {
        for (int ch = 0; ch < 2; ++ch) {
            upsampler[ch].reset();
            downsampler[ch].reset();
            toneLp[ch].reset();
            dcBlock[ch].reset();
            phases[ch] = 0.0f;
        }
    }

protected:
    enum { frequencyParam, driveParam, order, shape, spreadParam, tone, mixParam };

    void onPrepare() override
    {
        frequency.setTimeConstant(0.03f, sampleRateF);
        drive.setTimeConstant(0.03f, sampleRateF);
        spread.setTimeConstant(0.03f, sampleRateF);
        mix.setTimeConstant(0.03f, sampleRateF);
        for (DcBlocker& dc : dcBlock)
            dc.R = 1.0f - 75.398224f / sampleRateF; // 12 Hz
    }

    void onParamsChanged() noexcept override
    {
        frequency.setTarget(params[frequencyParam], fresh);
        // Decibels to linear gain: 20 dB gives 10, for which processBlock scales the result by 1 /
        // (1 + 0.5 * 3.32), about 0.38.
        drive.setTarget(std::pow(10.0f, params[driveParam] / 20.0f), fresh);
        spread.setTarget(params[spreadParam] / 100.0f, fresh);
        mix.setTarget(params[mixParam] / 100.0f, fresh);
        for (SvfSection& lp : toneLp)
            lp.lowpassDamped(sampleRateF, params[tone], 1.4144272f); // Q 0.707
    }

    void processBlock(float* left, float* right, int numSamples, const FxContext&) noexcept override
    {
        const int o = static_cast<int>(params[order] + 0.5f);
        const int s = static_cast<int>(params[shape] + 0.5f);
        // The length of one step at the doubled rate; multiplied by a frequency, it gives cycles
        // per step. At 48000 Hz, 440 Hz advances the phase by about 0.0046.
        const float halfRate = 1.0f / (2.0f * sampleRateF);
        float* io[2] = { left, right };
        for (int i = 0; i < numSamples; ++i) {
            const float f = frequency.next();
            const float s2 = spread.next();
            const float g = drive.next();
            const float m = mix.next();
            const float in[2] = { dsp::finiteOrZero(left[i]), dsp::finiteOrZero(right[i]) };
            float over[2][2];
            for (int ch = 0; ch < 2; ++ch)
                upsampler[ch].process(in[ch], over[ch][0], over[ch][1]);
            // Only the right carrier is detuned: at full spread, 440 Hz on the left meets 457.6 Hz
            // on the right.
            const float inc[2] = { f * halfRate, f * (1.0f + 0.04f * s2) * halfRate };
            for (int k = 0; k < 2; ++k) {
                // The quarter-cycle lead is added on reading and never stored, so it shrinks with
                // Spread. Any phase difference built up by the detuning remains until a reset.
                const float c[2] = { carrier(s, wrap(phases[0])), carrier(s, wrap(phases[1] + 0.25f * s2)) };
                for (int ch = 0; ch < 2; ++ch) {
                    const float x = over[ch][k];
                    if (o == fireThenRing)
                        over[ch][k] = c[ch] * fire(g * x);
                    else if (o == blend)
                        over[ch][k] = 0.5f * (c[ch] * fire(g * x) + fire(g * c[ch] * x));
                    else
                        over[ch][k] = fire(g * c[ch] * x);
                }
                // The phases advance once per oversampled step, after both channels have used
                // them.
                for (int ch = 0; ch < 2; ++ch)
                    phases[ch] = wrap(phases[ch] + inc[ch]);
            }
            // Level compensation for the drive.
            const float comp = 1.0f / (1.0f + 0.5f * std::log2(g));
            for (int ch = 0; ch < 2; ++ch) {
                const float down = flush(downsampler[ch].process(over[ch][0], over[ch][1]) * comp);
                // The uneven drive curve can leave an offset, so the DC blocker follows it.
                const float y = dcBlock[ch].process(toneLp[ch].process(down));
                io[ch][i] = flush(in[ch] + m * (y - in[ch]));
            }
        }
    }

private:
    HalfbandUpsampler upsampler[2];
    HalfbandDownsampler downsampler[2];
    SvfSection toneLp[2];
    DcBlocker dcBlock[2];
    Smoother frequency;  // Hz
    Smoother drive;      // linear gain
    Smoother spread;     // 0..1
    Smoother mix;        // 0..1
    // Carrier positions in cycles, 0..1, without the right side's lead.
    float phases[2] = {};
};

} // namespace

std::unique_ptr<FxUnit> createRingDrive(const FxTypeInfo& info)
{
    return makeFx<RingDrive>(info);
}

} // namespace orrery::fx::detail
