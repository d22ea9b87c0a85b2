// Multi-Tap Delay: one mono line read by up to eight gliding taps placed inside the delay time
// by a rhythmic pattern; the taps pan alternately left and right, widening and fading towards
// the last, which sits at the full time and alone feeds back. The tone filters sit before the
// line, so every tap, the first pass included, is filtered.
#include "fx/delay/MultiTapDelay.h"

#include "fx/kit/DelayLine.h"
#include "fx/kit/DelayRules.h"
#include "dsp/NonFinite.h"
#include "fx/FxBase.h"
#include "fx/kit/FxFilters.h"
#include "fx/kit/GlideTap.h"
#include "fx/kit/Smoother.h"

#include <algorithm>
#include <cmath>

namespace orrery::fx::detail {
namespace {

constexpr int kMaxTaps = 8;
// Values must rise and end at 1, because tapPosition divides by entry n - 1 to put the last tap on
// the full time.
constexpr float kRandom[kMaxTaps] = { 0.13f, 0.21f, 0.37f, 0.46f, 0.58f, 0.71f, 0.83f, 1.0f };

// The rounded pattern parameter is compared with these values, so their order fixes its meaning; a
// number outside the list falls through to even spacing.
enum TapPattern { even, swing, accelerate, decelerate, dotted, scattered };

// Position of tap k of n as a fraction of the delay time; the last tap lands on 1.
float tapPosition(int pattern, int k, int n) noexcept
{
    // Even spacing: four taps give 0.25, 0.5, 0.75 and 1.
    const float x = static_cast<float>(k + 1) / static_cast<float>(n);
    switch (pattern) {
    // Every other tap, from the first, comes a third of a step late: four taps give 0.3325, 0.5,
    // 0.8325, 1. With an odd count the last tap is a late one too, and min holds it at 1.
    case swing: return k % 2 == 0 ? std::min((static_cast<float>(k) + 1.33f) / static_cast<float>(n), 1.0f) : x;
    // Gaps shrink towards the end: four taps give 0.5, 0.71, 0.87, 1. Squaring in the next case
    // makes them grow instead: 0.0625, 0.25, 0.5625, 1.
    case accelerate: return std::sqrt(x);
    case decelerate: return x * x;
    case dotted: {
        // Running sums of long-short steps (0.75, 0.25, 0.75, ...).
        auto runningSum = [](int upTo) {
            float c = 0.0f;
            for (int j = 0; j <= upTo; ++j)
                c += j % 2 == 0 ? 0.75f : 0.25f;
            return c;
        };
        // Four taps have sums 0.75, 1, 1.75, 2 and so land on 0.375, 0.5, 0.875, 1. The divisor is
        // at least 0.75, since n is never below 1.
        return runningSum(k) / runningSum(n - 1);
    }
    case scattered: return kRandom[k] / kRandom[n - 1];
    default: return x;
    }
}

class MultiTapDelay final : public FxBase {
public:
    using FxBase::FxBase;

    // Clears the audio history only; gains, tap positions and their targets stay as they are.
    void reset() override
    {
        line.clear();
        lowCut.reset();
        toneLp.reset();
    }

protected:
    enum { time, sync, patternParam, tapsParam, feedbackParam, spread, tone, mixParam };

    void onPrepare() override
    {
        line.setup(std::max(8, static_cast<int>(5.5f * sampleRateF) + 68));
        // Needs the buffer that setup has just sized. The longest delay stays 12 samples short of
        // it.
        maxDelay = static_cast<float>(line.buffer.size() - 4) - 8.0f;
        for (GlideTap& tap : taps) {
            tap.mode = 0;
            // One-pole coefficient for a 0.18 s time constant, about 1/8640 per sample at 48 kHz.
            tap.glideCoeff = 1.0f - std::exp(-1.0f / (0.18f * sampleRateF));
            tap.fadeStep = 1.0f / (0.045f * sampleRateF);
        }
        for (int k = 0; k < kMaxTaps; ++k) {
            leftGain[k].setTimeConstant(0.04f, sampleRateF);
            rightGain[k].setTimeConstant(0.04f, sampleRateF);
            feedbackSelect[k].setTimeConstant(0.04f, sampleRateF);
        }
        feedback.setTimeConstant(0.06f, sampleRateF);
        mix.setTimeConstant(0.03f, sampleRateF);
        lowCut.setCutoff(sampleRateF, std::min(60.0f, 0.49f * sampleRateF));
    }

    void onParamsChanged() noexcept override
    {
        // The parameter counts from zero: 0 means one tap, 7 means eight. The clamp keeps n within
        // 1 to 8, which the divisions by n and the table lookups rely on.
        const int n = std::clamp(static_cast<int>(params[tapsParam] + 0.5f), 0, kMaxTaps - 1) + 1;
        const int p = static_cast<int>(params[patternParam] + 0.5f);
        const float v = params[spread] / 100.0f;
        // Scaling by the root of the count keeps the summed power roughly steady: 0.6 for four
        // taps, 0.42 for eight.
        const float u = 1.2f / std::sqrt(static_cast<float>(n));
        computePositions(p, n);
        for (int k = 0; k < kMaxTaps; ++k) {
            // Unused taps fade out through their smoothers rather than stopping at once, so
            // lowering the count does not click.
            if (k >= n) {
                leftGain[k].setTarget(0.0f, fresh);
                rightGain[k].setTarget(0.0f, fresh);
                feedbackSelect[k].setTarget(0.0f, fresh);
                continue;
            }
            const float side = k % 2 == 0 ? -1.0f : 1.0f;
            // With four taps and full spread the pans are -0.55, 0.7, -0.85 and 1. Staying within
            // -1 to 1 keeps the square roots below valid.
            const float pan = side * v * (0.4f + 0.6f * static_cast<float>(k + 1) / static_cast<float>(n));
            const float level = u * (1.0f - 0.5f * static_cast<float>(k) / static_cast<float>(n));
            // A centred tap has gain 1 on both sides, and the cap stops the near side from rising
            // above that. Pan -0.55 gives left 1 and right 0.67, before level.
            leftGain[k].setTarget(level * std::min(std::sqrt((1.0f - pan) / 2.0f) * 1.4142135f, 1.0f), fresh);
            rightGain[k].setTarget(level * std::min(std::sqrt((1.0f + pan) / 2.0f) * 1.4142135f, 1.0f), fresh);
            // When the count changes, the old and new last taps crossfade as the feedback source.
            feedbackSelect[k].setTarget(k == n - 1 ? 1.0f : 0.0f, fresh);
        }
        feedback.setTarget(std::clamp(params[feedbackParam] / 100.0f, 0.0f, 1.0f) * 0.97f, fresh);
        // Cutoff runs exponentially from 1500 Hz through about 5200 Hz at half to 18 kHz.
        toneLp.lowpassDamped(sampleRateF, 1500.0f * std::pow(12.0f, params[tone] / 100.0f), 1.4142135f);
        mix.setTarget(params[mixParam] / 100.0f, fresh);
    }

    void processBlock(float* left, float* right, int numSamples, const FxContext& ctx) noexcept override
    {
        const float t = std::clamp(
            static_cast<float>(delayTimeSeconds(params[time], params[sync], ctx.bpm)) * sampleRateF, 8.0f, maxDelay);
        for (int k = 0; k < kMaxTaps; ++k) {
            GlideTap& tap = taps[k];
            // Positions never exceed 1, so clamping t bounds every tap. Short times still need the
            // floor: 8 samples at 0.0625 would be 0.5 and becomes 3.
            tap.target = std::max(t * positions[k], 3.0f);
            if (fresh) {
                tap.current = tap.target;
                tap.fading = false;
            }
        }
        for (int i = 0; i < numSamples; ++i) {
            // A NaN or infinity let in here would keep circulating through the line and filters.
            const float inL = dsp::finiteOrZero(left[i]);
            const float inR = dsp::finiteOrZero(right[i]);
            float wetL = 0.0f, wetR = 0.0f, loop = 0.0f;
            for (int k = 0; k < kMaxTaps; ++k) {
                const float gl = leftGain[k].next();
                const float gr = rightGain[k].next();
                const float gf = feedbackSelect[k].next();
                // Smoothers and taps are stepped for silent taps too; only the mixing is skipped
                // when all three gains are zero.
                const float x = taps[k].read(line, 0.0f);
                if (gl != 0.0f || gr != 0.0f || gf != 0.0f) {
                    wetL += gl * x;
                    wetR += gr * x;
                    loop += gf * x;
                }
            }
            const float fb = feedback.next();
            // The filters sit inside the loop, so each repeat is filtered again.
            const float y = toneLp.process(lowCut.highpass((inL + inR) * 0.5f + fb * loop));
            line.write(saturateWrite(y, 0.35f));
            const float m = mix.next();
            // Both signals are at full level at mix 0.5; at 0.25 dry is 1 and wet 0.5, at 0.75 the
            // reverse.
            const float dry = std::min(2.0f - 2.0f * m, 1.0f);
            const float wet = std::min(2.0f * m, 1.0f);
            left[i] = inL * dry + wetL * wet;
            right[i] = inR * dry + wetR * wet;
        }
    }

private:
    // Taps in use sit at their pattern's fractions (never closer than 1.5 % of the time); the
    // unused ones rest at the full time.
    void computePositions(int pattern, int numTaps) noexcept
    {
        // The smallest fraction a pattern yields is 1/64, about 0.0156, from decelerate with eight
        // taps, just above the floor.
        for (int k = 0; k < kMaxTaps; ++k)
            positions[k] = k < numTaps ? std::max(tapPosition(pattern, k, numTaps), 0.015f) : 1.0f;
    }

    DelayLine line;
    GlideTap taps[kMaxTaps];
    Smoother leftGain[kMaxTaps];
    Smoother rightGain[kMaxTaps];
    Smoother feedbackSelect[kMaxTaps];
    Smoother feedback;
    Smoother mix;
    OnePole lowCut;
    SvfSection toneLp;
    float positions[kMaxTaps] = { 0.25f, 0.5f, 0.75f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f };
    float maxDelay = 1000.0f;
};

} // namespace

std::unique_ptr<FxUnit> createMultiTapDelay(const FxTypeInfo& info)
{
    return makeFx<MultiTapDelay>(info);
}

} // namespace orrery::fx::detail
