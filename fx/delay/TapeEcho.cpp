// Tape Echo: a mono tape loop read by three playback heads at fixed spacings (1, 1.94 and 2.87
// times the head-1 delay), panned for a stereo echo. A time change glides like a tape-speed
// change; wow and flutter wobble all heads in proportion to their distance; the record path
// high-passes, darkens, bumps the lows at 105 Hz and saturates what it writes.
#include "fx/delay/TapeEcho.h"

#include "fx/kit/DelayLine.h"
#include "fx/kit/DelayRules.h"
#include "dsp/NonFinite.h"
#include "fx/FxBase.h"
#include "fx/kit/FxFilters.h"
#include "fx/kit/FxLfo.h"
#include "fx/kit/Smoother.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace orrery::fx::detail {
namespace {

// One playback head. processBlock reads it at spacing · delay + wobble · m samples, where delay is
// head 1's gliding delay and m the shared wow-and-flutter offset.
struct Head {
    float spacing;       // delay relative to head 1
    // The values follow 1 + 0.4 · (spacing − 1), so 1.94 gives 1.376 and 2.87 gives 1.748; a moved
    // head needs its factor worked out again.
    float wobble;        // wow-and-flutter factor
    float gainL, gainR;  // pan
};

constexpr Head kHeads[3] = {
    { .spacing = 1.0f, .wobble = 1.0f, .gainL = 0.85f, .gainR = 0.45f },
    { .spacing = 1.94f, .wobble = 1.376f, .gainL = 0.45f, .gainR = 0.85f },
    { .spacing = 2.87f, .wobble = 1.748f, .gainL = 0.68f, .gainR = 0.68f },
};

// "Heads" choice -> heads on (bit h = head h + 1).
constexpr std::uint8_t kHeadMasks[7] = { 0b001, 0b010, 0b100, 0b011, 0b110, 0b101, 0b111 };

struct LfoSetup {
    float hz;
    int shape;
    std::uint32_t seed;
};

// Wow 1, wow 2, flutter 1, flutter 2.
constexpr LfoSetup kWowLfos[4] = {
    { .hz = 0.8f, .shape = 6, .seed = 0x2468ACEu },
    { .hz = 0.42f, .shape = 0, .seed = 2654435769u },
    { .hz = 7.1f, .shape = 0, .seed = 2654435769u },
    { .hz = 15.0f, .shape = 6, .seed = 0x1357u },
};

constexpr float kFeedbackScale = 0.6683439f; // 10^(-3.5/20): gives back the head bump's boost

class TapeEcho final : public FxBase {
public:
    using FxBase::FxBase;

    // Clears the audio history only. The smoothers, the gliding delay and the LFO phases keep
    // their values; onPrepare is what restarts the LFOs.
    void reset() override
    {
        line.clear();
        feedbackHp.reset();
        toneLp.reset();
        headBump.reset();
        for (int ch = 0; ch < 2; ++ch) {
            outHp[ch].reset();
            outLp[ch].reset();
        }
    }

protected:
    // Indices into params, so their order is the order of the effect's parameters. The last is
    // mixParam because the smoother member already takes the name mix.
    enum { time, sync, heads, intensity, wowFlutter, saturation, tone, mixParam };

    void onPrepare() override
    {
        line.setup(std::max(8, static_cast<int>(5.5f * sampleRateF) + 68));
        const float size = static_cast<float>(line.buffer.size());
        // Keeps room for interpolation and 30 ms of wobble. With LFOs within ±1 and full depth, m
        // peaks at 5.6 ms, which head 3 scales by 1.748 to about 9.8 ms.
        maxDelay = (size - 4.0f - 0.03f * sampleRateF) / kHeads[2].spacing; // head 3 stays inside the line
        // One-pole step with a 0.22 s time constant. When the target is more than about 0.055 s
        // away (2640 samples at 48 kHz), the quarter-sample limit in processBlock governs instead.
        delayCoeff = 1.0f - std::exp(-1.0f / (0.22f * sampleRateF));
        for (Smoother& g : headGain)
            g.setTimeConstant(0.04f, sampleRateF);
        feedback.setTimeConstant(0.06f, sampleRateF);
        headNorm.setTimeConstant(0.04f, sampleRateF);
        wowAmount.setTimeConstant(0.15f, sampleRateF);
        mix.setTimeConstant(0.03f, sampleRateF);
        width.setTimeConstant(0.03f, sampleRateF);
        // The LFOs restart with every prepare, so a render repeats after each one.
        for (int j = 0; j < 4; ++j) {
            wowLfo[j] = Lfo {};
            wowLfo[j].increment = kWowLfos[j].hz / sampleRateF;
            wowLfo[j].shape = kWowLfos[j].shape;
            wowLfo[j].rng = kWowLfos[j].seed;
        }
        // Depths in samples: 2.5 ms of wow is 120 samples at 48 kHz, 0.3 ms of flutter is 14.4.
        wowDepth = 0.0025f * sampleRateF;
        flutterDepth = 0.0003f * sampleRateF;
        feedbackHp.setCutoff(sampleRateF, std::min(60.0f, 0.49f * sampleRateF));
        for (OnePole& hp : outHp)
            hp.setCutoff(sampleRateF, std::min(45.0f, 0.49f * sampleRateF));
        // +3.5 dB bell at 105 Hz, Q 0.9.
        headBump.setCoefficients(SvfSection::warp(sampleRateF, std::min(105.0f, 0.497f * sampleRateF)), 0.908359f, 1.0f,
                                 0.45076f, 0.0f);
    }

    void onParamsChanged() noexcept override
    {
        // Rounds the choice to an index and keeps it inside kHeadMasks. Choice 5 gives mask 0b101:
        // heads 1 and 3 on, so on = 2 and headNorm goes to 0.5.
        const int h = std::clamp(static_cast<int>(params[heads] + 0.5f), 0, 6);
        int on = 0;
        for (int j = 0; j < 3; ++j) {
            const bool active = (kHeadMasks[h] >> j) & 1u;
            headGain[j].setTarget(active ? 1.0f : 0.0f, fresh);
            on += active ? 1 : 0;
        }
        headNorm.setTarget(1.0f / static_cast<float>(std::max(on, 1)), fresh);
        // Full intensity gives 0.6683 · 0.97 = 0.648. The bell's peak gain of 1.496 brings that to
        // 0.97 at 105 Hz, so the linear part of the loop stays below unity.
        feedback.setTarget(kFeedbackScale * std::clamp(params[intensity] / 100.0f, 0.0f, 1.0f) * 0.97f, fresh);
        wowAmount.setTarget(params[wowFlutter] / 100.0f, fresh);
        drive = 0.5f + 3.5f * params[saturation] / 100.0f;
        // Tone moves the corner in octaves: 0 gives 4500 Hz and 100 gives 4500 · 2^1.4, about 11
        // 876 Hz. The output low-pass sits 1.3 times higher.
        const float f = 4500.0f * std::exp2(1.4f * params[tone] / 100.0f);
        toneLp.lowpassDamped(sampleRateF, f, 1.4142135f);
        for (SvfSection& lp : outLp)
            lp.lowpassDamped(sampleRateF, 1.3f * f, 1.4142135f);
        mix.setTarget(params[mixParam] / 100.0f, fresh);
        width.setTarget(1.0f, fresh);
    }

    void processBlock(float* left, float* right, int numSamples, const FxContext& ctx) noexcept override
    {
        // Worked out once per block; the loop then glides delay towards it. The upper limit keeps
        // head 3 inside the line.
        const float target = std::clamp(
            static_cast<float>(delayTimeSeconds(params[time], params[sync], ctx.bpm)) * sampleRateF, 16.0f, maxDelay);
        // A fresh unit starts at its delay time instead of gliding there from the last value.
        if (fresh)
            delay = target;
        for (int i = 0; i < numSamples; ++i) {
            // A NaN written to the line would come back through the feedback and stay in the loop.
            const float inL = dsp::finiteOrZero(left[i]);
            const float inR = dsp::finiteOrZero(right[i]);
            // A time change glides like a tape-speed change: at most a quarter sample per sample.
            delay += std::clamp(delayCoeff * (target - delay), -0.25f, 0.25f);

            const float a = wowAmount.next();
            const float w0 = wowLfo[0].next(), w1 = wowLfo[1].next(), w2 = wowLfo[2].next(), w3 = wowLfo[3].next();
            // The 1 + … terms keep m at or above zero while the LFOs stay within ±1, so wobble
            // lengthens the delay and does not pull a head below its nominal spacing.
            const float m = a * (wowDepth * (1.0f + 0.6f * w0 + 0.4f * w1) + flutterDepth * (1.0f + 0.7f * w2 + 0.3f * w3));

            float sumL = 0.0f, sumR = 0.0f, sum = 0.0f;
            for (int j = 0; j < 3; ++j) {
                const float g = headGain[j].next();
                // A head that was switched off is still read while its gain fades; the read is
                // skipped once both gain and target are zero.
                if (g > 0.0f || headGain[j].target > 0.0f) {
                    const float x = g * line.hermite(kHeads[j].spacing * delay + kHeads[j].wobble * m);
                    sumL += kHeads[j].gainL * x;
                    sumR += kHeads[j].gainR * x;
                    sum += x;
                }
            }
            // The feedback is scaled by 1/heads so that more heads cannot raise the loop gain. The
            // output uses the square root instead: three heads give 1.2 · 0.577 = 0.69.
            const float n = headNorm.next();
            const float r = headBump.process(toneLp.process(feedbackHp.highpass(sum * n)));
            const float fb = feedback.next();
            // Written after the heads are read, so this sample's input first reaches a head on a
            // later sample.
            line.write(saturateWrite(fb * r + (inL + inR) * 0.5f, drive));

            const float y = 1.2f * std::sqrt(n);
            const float wetL = outLp[0].process(outHp[0].highpass(sumL * y));
            const float wetR = outLp[1].process(outHp[1].highpass(sumR * y));
            delayOutput(inL, inR, wetL, wetR, mix.next(), width.next(), left[i], right[i]);
        }
    }

private:
    DelayLine line;
    Smoother headGain[3];
    Smoother feedback;
    Smoother headNorm;
    Smoother wowAmount;
    Smoother mix;
    Smoother width;
    Lfo wowLfo[4];
    OnePole feedbackHp;
    OnePole outHp[2];
    SvfSection toneLp;
    SvfSection headBump;
    SvfSection outLp[2];
    // Head 1's current delay in samples; it carries the glide from one block to the next.
    float delay = 1000.0f;
    float delayCoeff = 0.0f;
    float maxDelay = 1000.0f;
    float drive = 1.0f;
    float wowDepth = 0.0f;
    float flutterDepth = 0.0f;
};

} // namespace

std::unique_ptr<FxUnit> createTapeEcho(const FxTypeInfo& info)
{
    return makeFx<TapeEcho>(info);
}

} // namespace orrery::fx::detail
