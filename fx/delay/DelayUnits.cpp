// The delay units that are thin parameter mappings over one StereoDelayCore. Each maps its
// parameters onto the core's tone section, drive, modulation and feedback in onParamsChanged,
// and per block aims the two read heads at the delay time (free or tempo-synced).
#include "fx/delay/DelayUnits.h"

#include "fx/kit/DelayRules.h"
#include "dsp/NonFinite.h"
#include "fx/FxBase.h"
#include "fx/kit/StereoDelayCore.h"

#include <algorithm>
#include <cmath>

namespace orrery::fx::detail {
namespace {

// Builds five delay effects on one shared stereo core, differing in input routing, head times,
// tone, drive and modulation. Parameter changes are turned into core settings and smoother
// targets; each block then converts the delay time to samples, aims the heads, and sends cleaned
// samples through tickAndMix(), which runs the core and blends wet with dry. The units whose high
// cut may follow the delay time also run controlUpdate() every 32 samples, after aiming the heads.
// The flag fresh goes along with the targets, so that first values are taken at once instead of
// gliding in.
constexpr float kCoreSeconds = 5.5f;
// One over the square root of two. It keeps the power of a sum of two unrelated channels equal to
// their average; identical channels at 0.5 give 0.707.
constexpr float kMonoSum = 0.70710677f;

// The numbers are stored in GlideTap::mode through a cast, so they are fixed explicitly.
enum class TapMode { glide = 0, crossfade = 1 };

// What every core-based delay shares: the core, the mix and width smoothers, and the small
// steps of the parameter mapping.
class CoreDelayUnit : public FxBase {
public:
    using FxBase::FxBase;

    void reset() override { core.reset(); }

protected:
    // Derived units call this first and then set up the core, which has to be prepared for the
    // sample rate by that time.
    void onPrepare() override
    {
        // Free-running heads need at most 4 s: a Time of 2000 ms, doubled on the right by the
        // Multi-Mode "Dual" voicing at full Spread. The rest is headroom, for modulation among
        // other things.
        core.prepare(sampleRateF, kCoreSeconds);
        mix.setTimeConstant(0.03f, sampleRateF);
        width.setTimeConstant(0.03f, sampleRateF);
    }

    void setTapMode(TapMode mode) noexcept
    {
        for (GlideTap& tap : core.taps)
            tap.mode = static_cast<int>(mode);
    }

    void setFeedbackPercent(float percent) noexcept { core.setFeedbackPercent(percent, fresh); }

    // Depth is in samples, so callers multiply seconds by the sample rate.
    void setModulation(float depthSamples, float rateHz, int shape, float stereoPhase) noexcept
    {
        core.setModulation(depthSamples, rateHz, shape, stereoPhase, fresh);
    }

    void setTone(float lowCutHz, float highCutHz, int slope, float bellDb) noexcept
    {
        core.setTone(lowCutHz, highCutHz, slope, bellDb);
    }

    // Comes last in every onParamsChanged(): with fresh set it also settles the core's cross-feed
    // and wow, whose targets must be in place by then.
    void setOutput(float mixPercent, float widthAmount) noexcept
    {
        mix.setTarget(mixPercent / 100.0f, fresh);
        width.setTarget(widthAmount, fresh);
        if (fresh) {
            core.cross.snap();
            core.wow.snap();
        }
    }

    float delaySamples(float timeMs, float sync, const FxContext& ctx) const noexcept
    {
        // With Sync off, 375 ms at 48 kHz becomes 18000 samples.
        return static_cast<float>(delayTimeSeconds(timeMs, sync, ctx.bpm)) * sampleRateF;
    }

    void aimTaps(float left, float right) noexcept { core.aimTaps(left, right, fresh); }

    // One stereo sample through the core and the output stage.
    void tickAndMix(float& left, float& right, float feedL, float feedR, float inL, float inR) noexcept
    {
        // The feed and the dry input are separate arguments because a unit may send the core
        // something other than its input: ping-pong feeds one mono side while the dry part stays
        // stereo.
        float wetL, wetR;
        core.tick(feedL, feedR, wetL, wetR);
        delayOutput(inL, inR, wetL, wetR, mix.next(), width.next(), left, right);
    }

    StereoDelayCore core;
    Smoother mix;
    Smoother width;
};

class StereoDelay final : public CoreDelayUnit {
public:
    using CoreDelayUnit::CoreDelayUnit;

protected:
    // Sync sits third here, after Offset, unlike in the other units of this file that have Time
    // first.
    enum { time, offset, sync, feedback, lowCut, highCut, widthParam, mixParam };

    void onPrepare() override
    {
        CoreDelayUnit::onPrepare();
        setTapMode(TapMode::glide);
        // No parameter changes the drive of this unit, so it is set once.
        core.drive = 0.35f;
    }

    void onParamsChanged() noexcept override
    {
        setFeedbackPercent(params[feedback]);
        setTone(params[lowCut], params[highCut], 2, 0.0f);
        core.updateFilters();
        // Zero depth means no delay modulation; the rate is only a placeholder.
        setModulation(0.0f, 0.1f, 0, 0.25f);
        setOutput(params[mixParam], params[widthParam] / 100.0f);
    }

    void processBlock(float* left, float* right, int numSamples, const FxContext& ctx) noexcept override
    {
        const float t = delaySamples(params[time], params[sync], ctx);
        // Offset lengthens or shortens the right head alone, from half to one and a half times the
        // left: 375 ms with 15 % gives 431.25 ms.
        aimTaps(t, t * (1.0f + params[offset] / 100.0f));
        for (int i = 0; i < numSamples; ++i) {
            const float inL = dsp::finiteOrZero(left[i]);
            const float inR = dsp::finiteOrZero(right[i]);
            tickAndMix(left[i], right[i], inL, inR, inL, inR);
        }
    }
};

class PingPongDelay final : public CoreDelayUnit {
public:
    using CoreDelayUnit::CoreDelayUnit;

protected:
    enum { time, sync, feedback, lowCut, highCut, drive, widthParam, mixParam };

    void onPrepare() override
    {
        CoreDelayUnit::onPrepare();
        setTapMode(TapMode::glide);
        // Set once and at once, since cross-feed is always full in this unit; onParamsChanged()
        // does not touch it.
        core.cross.setTarget(1.0f, true);
    }

    void onParamsChanged() noexcept override
    {
        setFeedbackPercent(params[feedback]);
        setTone(params[lowCut], params[highCut], 2, 0.0f);
        core.updateFilters();
        // Runs from 0.35 at Drive 0 to 3.35 at 100.
        core.drive = std::max(0.35f + 0.03f * params[drive], 0.2f);
        setModulation(0.0f, 0.1f, 0, 0.25f);
        setOutput(params[mixParam], params[widthParam] / 100.0f);
    }

    void processBlock(float* left, float* right, int numSamples, const FxContext& ctx) noexcept override
    {
        const float t = delaySamples(params[time], params[sync], ctx);
        // Equal heads keep the bounces evenly spaced: at 375 ms the left sounds first, the right
        // at 750 ms.
        aimTaps(t, t);
        // Only the left line takes the (mono) input; full cross-feed then bounces every echo
        // to the other side.
        for (int i = 0; i < numSamples; ++i) {
            const float inL = dsp::finiteOrZero(left[i]);
            const float inR = dsp::finiteOrZero(right[i]);
            tickAndMix(left[i], right[i], (inL + inR) * kMonoSum, 0.0f, inL, inR);
        }
    }
};

class AnalogBbdDelay final : public CoreDelayUnit {
public:
    using CoreDelayUnit::CoreDelayUnit;

protected:
    enum { time, sync, feedback, tone, modRate, modDepth, drive, mixParam };
    static constexpr int kControlBlock = 32;

    void onPrepare() override
    {
        CoreDelayUnit::onPrepare();
        setTapMode(TapMode::glide);
    }

    void onParamsChanged() noexcept override
    {
        setFeedbackPercent(params[feedback]);
        // Tone moves the corner in equal ratios: 2000 Hz at 0, about 4900 Hz at 50, 12000 Hz at
        // 100.
        setTone(70.0f, 2000.0f * std::pow(6.0f, params[tone] / 100.0f), 4, 1.0f);
        // The fixed corner first, then tracking: the first control tick replaces it with the
        // corner of the delay time, with the tone setting as its ceiling.
        core.bbdTracking = false;
        core.updateFilters();
        core.bbdStages = 4096.0f;
        core.bbdTracking = true;
        core.drive = std::max(0.7f + 0.025f * params[drive], 0.2f);
        // At most 4 ms. The default depth of 25 % is 1 ms, 48 samples at 48 kHz.
        setModulation(sampleRateF * (params[modDepth] / 100.0f) * 0.004f, params[modRate], 1, 0.25f);
        setOutput(params[mixParam], 1.0f);
    }

    void processBlock(float* left, float* right, int numSamples, const FxContext& ctx) noexcept override
    {
        const float t = delaySamples(params[time], params[sync], ctx);
        // The right head is 2 % longer, 306 ms against 300, so the two sides do not coincide.
        aimTaps(t, t * 1.02f);
        for (int start = 0; start < numSamples; start += kControlBlock) {
            const int end = std::min(start + kControlBlock, numSamples);
            // Runs before the samples of its chunk and after aimTaps(), because the tracked corner
            // depends on the delay time.
            core.controlUpdate();
            for (int i = start; i < end; ++i) {
                const float inL = dsp::finiteOrZero(left[i]);
                const float inR = dsp::finiteOrZero(right[i]);
                tickAndMix(left[i], right[i], inL, inR, inL, inR);
            }
        }
    }
};

class RetroModDelay final : public CoreDelayUnit {
public:
    using CoreDelayUnit::CoreDelayUnit;

protected:
    enum { time, sync, feedback, modRate, modDepth, shape, tone, mixParam };
    static constexpr int kShapeLfo[3] = { 0, 1, 6 }; // "Sine", "Triangle", "Random" (smooth)

    void onPrepare() override
    {
        CoreDelayUnit::onPrepare();
        setTapMode(TapMode::glide);
        core.drive = 0.9f;
    }

    void onParamsChanged() noexcept override
    {
        setFeedbackPercent(params[feedback]);
        // From 1800 Hz at Tone 0 to 11700 Hz at 100, again in equal ratios.
        setTone(90.0f, 1800.0f * std::pow(6.5f, params[tone] / 100.0f), 2, 1.5f);
        core.updateFilters();
        // Up to 6 ms of swing, less at fast rates so the pitch wobble stays musical.
        const float depth = sampleRateF * (params[modDepth] / 100.0f) * 6.0f / std::max(std::sqrt(params[modRate]), 1.0f) * 0.001f;
        const int s = std::clamp(static_cast<int>(params[shape] + 0.5f), 0, 2);
        // Half a cycle between the channels, where the other units use a quarter.
        setModulation(depth, params[modRate], kShapeLfo[s], 0.5f);
        setOutput(params[mixParam], 1.0f);
    }

    void processBlock(float* left, float* right, int numSamples, const FxContext& ctx) noexcept override
    {
        const float t = delaySamples(params[time], params[sync], ctx);
        aimTaps(t, t);
        for (int i = 0; i < numSamples; ++i) {
            const float inL = dsp::finiteOrZero(left[i]);
            const float inR = dsp::finiteOrZero(right[i]);
            tickAndMix(left[i], right[i], inL, inR, inL, inR);
        }
    }
};

// The five voicings of the Multi-Mode Delay. Amounts marked "per Mod" and "per Spread" are
// multiplied by Mod/100 and Spread/100; hc is the high-cut factor on the Tone corner.
struct ModeVoicing {
    TapMode tapMode;
    bool bbdTracking;
    float lowCutHz;
    // Scales the Tone corner; only "Tape" lowers it, to 0.7.
    float highCutFactor;
    int slope;
    float bellDb;
    float drive;
    float modSecondsPerMod;  // delay modulation depth, seconds at Mod 100
    float modRateHz;
    int modShape;
    // Only "Tape" uses this, and its modSecondsPerMod is zero, so Mod drives either wow or plain
    // modulation, never both.
    float wowPerMod;
    float cross;
    float pingPongInput;
    float spreadBase;        // right head lengthened by spreadPerSpread * Spread/100
    float spreadPerSpread;
    // Ping-pong goes from 0.3 at Spread 0 to 1.0 at 100; the others stay at 1.
    float widthBase;
    float widthPerSpread;
};

// Picked by the Mode value, so the rows must keep the order of kSwissModes in DelayTypes.cpp.
constexpr ModeVoicing kModeVoicings[] = {
    // "Digital": clean, jumps between times through a crossfade.
    { .tapMode = TapMode::crossfade, .bbdTracking = false, .lowCutHz = 30.0f, .highCutFactor = 1.0f, .slope = 2,
      .bellDb = 0.0f, .drive = 0.3f, .modSecondsPerMod = 0.0015f, .modRateHz = 0.8f, .modShape = 0, .wowPerMod = 0.0f,
      .cross = 0.0f, .pingPongInput = 0.0f, .spreadBase = 0.0f, .spreadPerSpread = 0.25f, .widthBase = 1.0f,
      .widthPerSpread = 0.0f },
    // "Analog": bucket-brigade darkening, glides (bends) to a new time.
    { .tapMode = TapMode::glide, .bbdTracking = true, .lowCutHz = 60.0f, .highCutFactor = 1.0f, .slope = 4,
      .bellDb = 0.0f, .drive = 1.2f, .modSecondsPerMod = 0.003f, .modRateHz = 0.5f, .modShape = 1, .wowPerMod = 0.0f,
      .cross = 0.0f, .pingPongInput = 0.0f, .spreadBase = 0.0f, .spreadPerSpread = 0.25f, .widthBase = 1.0f,
      .widthPerSpread = 0.0f },
    // "Tape": wow and flutter, head bump, saturation.
    { .tapMode = TapMode::glide, .bbdTracking = false, .lowCutHz = 50.0f, .highCutFactor = 0.7f, .slope = 2,
      .bellDb = 3.0f, .drive = 1.5f, .modSecondsPerMod = 0.0f, .modRateHz = 0.5f, .modShape = 0, .wowPerMod = 1.0f,
      .cross = 0.0f, .pingPongInput = 0.0f, .spreadBase = 0.0f, .spreadPerSpread = 0.25f, .widthBase = 1.0f,
      .widthPerSpread = 0.0f },
    // "Ping-Pong": mono input into the left line, full cross-feed, Spread sets the width.
    { .tapMode = TapMode::crossfade, .bbdTracking = false, .lowCutHz = 30.0f, .highCutFactor = 1.0f, .slope = 2,
      .bellDb = 0.0f, .drive = 0.3f, .modSecondsPerMod = 0.0015f, .modRateHz = 0.8f, .modShape = 0, .wowPerMod = 0.0f,
      .cross = 1.0f, .pingPongInput = 1.0f, .spreadBase = 0.0f, .spreadPerSpread = 0.0f, .widthBase = 0.3f,
      .widthPerSpread = 0.7f },
    // "Dual": the right echo up to twice as long as the left.
    { .tapMode = TapMode::crossfade, .bbdTracking = false, .lowCutHz = 30.0f, .highCutFactor = 1.0f, .slope = 2,
      .bellDb = 0.0f, .drive = 0.3f, .modSecondsPerMod = 0.0015f, .modRateHz = 0.8f, .modShape = 0, .wowPerMod = 0.0f,
      .cross = 0.0f, .pingPongInput = 0.0f, .spreadBase = 0.0f, .spreadPerSpread = 1.0f, .widthBase = 1.0f,
      .widthPerSpread = 0.0f },
};

class MultiModeDelay final : public CoreDelayUnit {
public:
    using CoreDelayUnit::CoreDelayUnit;

protected:
    enum { mode, time, sync, feedback, tone, mod, spreadParam, mixParam };
    static constexpr int kControlBlock = 32;

    // The tap mode is not set here, as it belongs to the voicing and changes with Mode.
    void onPrepare() override
    {
        CoreDelayUnit::onPrepare();
        pingPongInput.setTimeConstant(0.04f, sampleRateF);
        spread.setTimeConstant(0.06f, sampleRateF);
    }

    void onParamsChanged() noexcept override
    {
        const int m = std::clamp(static_cast<int>(params[mode] + 0.5f), 0, static_cast<int>(std::size(kModeVoicings)) - 1);
        const ModeVoicing& v = kModeVoicings[m];
        const float modAmount = params[mod] / 100.0f;
        const float spreadAmount = params[spreadParam] / 100.0f;
        // From 1500 Hz to 18000 Hz; Tone 65 gives about 7540 Hz, which "Tape" lowers to about
        // 5280.
        const float h = 1500.0f * std::pow(12.0f, params[tone] / 100.0f);

        setTapMode(v.tapMode);
        setFeedbackPercent(params[feedback]);
        setTone(v.lowCutHz, v.highCutFactor * h, v.slope, v.bellDb);
        // Leaving "Analog" turns tracking off first, so the fixed high cut is recomputed.
        core.bbdTracking = false;
        core.bbdStages = 4096.0f;
        core.updateFilters();
        core.bbdTracking = v.bbdTracking;
        core.drive = v.drive;
        setModulation(sampleRateF * modAmount * v.modSecondsPerMod, v.modRateHz, v.modShape, 0.25f);
        core.wow.setTarget(std::clamp(modAmount * v.wowPerMod, 0.0f, 1.0f), fresh);
        // Cross-feed, input routing and spread are smoothed targets, so a change of mode blends
        // from one routing to the other.
        core.cross.setTarget(v.cross, fresh);
        pingPongInput.setTarget(v.pingPongInput, fresh);
        spread.setTarget(v.spreadBase + v.spreadPerSpread * spreadAmount, fresh);
        setOutput(params[mixParam], v.widthBase + v.widthPerSpread * spreadAmount);
    }

    void processBlock(float* left, float* right, int numSamples, const FxContext& ctx) noexcept override
    {
        const float t = delaySamples(params[time], params[sync], ctx);
        for (int start = 0; start < numSamples; start += kControlBlock) {
            const int end = std::min(start + kControlBlock, numSamples);
            // Moves the smoother on by the whole chunk and yields one value for it. The heads are
            // therefore aimed again per chunk, not once per block as in the other units.
            const float s = spread.advance(end - start);
            aimTaps(t, t * (1.0f + s));
            core.controlUpdate();
            for (int i = start; i < end; ++i) {
                const float inL = dsp::finiteOrZero(left[i]);
                const float inR = dsp::finiteOrZero(right[i]);
                // "Ping-Pong" fades the input to a mono sum into the left line only.
                const float v = pingPongInput.next();
                // At v = 0 both lines get their own channel; at v = 1 the left gets the mono sum
                // and the right nothing.
                tickAndMix(left[i], right[i], inL + v * ((inL + inR) * kMonoSum - inL), (1.0f - v) * inR, inL, inR);
            }
        }
    }

private:
    Smoother pingPongInput;
    Smoother spread;
};

} // namespace

// The classes above are local to this file, so these functions, listed by address in kDelayTypes,
// are the way to create them.
std::unique_ptr<FxUnit> createStereoDelay(const FxTypeInfo& info) { return makeFx<StereoDelay>(info); }
std::unique_ptr<FxUnit> createPingPongDelay(const FxTypeInfo& info) { return makeFx<PingPongDelay>(info); }
std::unique_ptr<FxUnit> createAnalogBbdDelay(const FxTypeInfo& info) { return makeFx<AnalogBbdDelay>(info); }
std::unique_ptr<FxUnit> createRetroModDelay(const FxTypeInfo& info) { return makeFx<RetroModDelay>(info); }
std::unique_ptr<FxUnit> createMultiModeDelay(const FxTypeInfo& info) { return makeFx<MultiModeDelay>(info); }

} // namespace orrery::fx::detail
