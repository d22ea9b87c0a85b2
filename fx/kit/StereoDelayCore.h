#pragma once
// The stereo feedback delay at the heart of the delay units: two lines with gliding or
// crossfading read heads, a wet tone chain (low cut, 12 or 24 dB high cut, a 110 Hz bell),
// cross-feed from straight to ping-pong, a saturating feedback write, delay modulation by two
// LFOs, tape wow and flutter, and a bucket-brigade mode whose high cut follows the delay time.
//
// The owning unit sizes it in onPrepare (prepare allocates), clears it in reset, writes the
// smoother targets, tap targets, LFO rates and tone fields in onParamsChanged (then calls
// updateFilters), and calls tick once per stereo sample in processBlock.
#include "fx/kit/DelayLine.h"
#include "fx/kit/DelayRules.h"
#include "fx/kit/FxFilters.h"
#include "fx/kit/FxLfo.h"
#include "fx/kit/GlideTap.h"
#include "fx/kit/Smoother.h"

#include <algorithm>
#include <cmath>

namespace orrery::fx::detail {

struct StereoDelayCore {
    float sampleRate = 48000.0f;
    DelayLine lines[2];
    GlideTap taps[2];
    OnePole lowCut[2];
    SvfSection highCut[2][2];
    SvfSection bell[2];
    Smoother feedback;
    Smoother cross;     // 0 straight, 1 ping-pong
    Smoother modDepth;  // samples
    Smoother wow;       // 0..1
    Lfo modLfo[2];
    Lfo wowLfo[4];      // wow 1, wow 2, flutter 1, flutter 2
    float maxDelay = 1000.0f;
    float wowDepth = 100.0f;
    float flutterDepth = 10.0f;
    float drive = 0.3f;
    float lowCutHz = 30.0f;
    float highCutHz = 12000.0f;
    float bellDb = 0.0f;
    float feedbackTrim = 1.0f;
    float bbdStages = 4096.0f;
    float stereoPhase = 0.25f;
    float trackedCutoff[2] = { -1.0f, -1.0f };
    int slope = 2;      // 2: 12 dB per octave, 4: 24 dB per octave
    bool bbdTracking = false;
    bool bellActive = false;

    // Sizes both lines for `seconds` of delay at `rate` and sets every rate-dependent constant.
    // Allocates: message thread only.
    void prepare(float rate, float seconds);

    // Clears lines, tone states and the modulation LFOs' phases; leaves smoothers, taps and
    // wow LFOs alone.
    void reset() noexcept;

    // Recomputes the tone section from lowCutHz, highCutHz, bellDb and slope.
    void updateFilters() noexcept;

    // Bucket-brigade tracking (only while bbdTracking): call once per 32-sample sub-block.
    void controlUpdate() noexcept;

    // Feedback from a percentage, held to 0..100 % and scaled so the loop stays below unity.
    void setFeedbackPercent(float percent, bool snap) noexcept
    {
        feedback.setTarget(std::clamp(percent / 100.0f, 0.0f, 1.0f) * 0.97f, snap);
    }

    // Depth in samples (kept to [0, 0.01 sampleRate]), LFO rate in Hz, LFO shape, and the
    // right LFO's phase offset against the left.
    void setModulation(float depthSamples, float rateHz, int shape, float phaseOffset, bool snap) noexcept
    {
        modDepth.setTarget(std::clamp(depthSamples, 0.0f, 0.01f * sampleRate), snap);
        for (Lfo& lfo : modLfo) {
            lfo.increment = std::max(rateHz, 0.0f) / sampleRate;
            lfo.shape = shape;
        }
        if (phaseOffset != stereoPhase) {
            stereoPhase = phaseOffset;
            alignStereoPhase();
        }
    }

    // The tone fields; updateFilters applies them.
    void setTone(float lowHz, float highHz, int newSlope, float newBellDb) noexcept
    {
        lowCutHz = lowHz;
        highCutHz = highHz;
        slope = newSlope;
        bellDb = newBellDb;
    }

    // Both heads aimed at their delays in samples (at least 3, at most the lines allow);
    // `snap` (a fresh unit) starts them at their settings instead of gliding there.
    void aimTaps(float left, float right, bool snap) noexcept
    {
        const float targets[2] = { left, right };
        for (int ch = 0; ch < 2; ++ch) {
            GlideTap& tap = taps[ch];
            tap.target = std::clamp(targets[ch], 3.0f, maxDelay);
            if (snap) {
                tap.current = tap.target;
                tap.fading = false;
            }
        }
    }

    // Aligns the right modulation LFO to the left one after stereoPhase changed.
    void alignStereoPhase() noexcept
    {
        const float p = modLfo[0].phase + stereoPhase;
        modLfo[1].phase = p - std::floor(p);
    }

    float tone(int channel, float x) noexcept
    {
        const float hp = x - lowCut[channel].lowpass(x);
        float y = highCut[channel][0].process(hp);
        if (slope == 4)
            y = highCut[channel][1].process(y);
        if (bellActive)
            y = bell[channel].process(y);
        return y;
    }

    // Both heads read at their modulation offsets (no wow) and through the tone section; for
    // units that run their own feedback path instead of tick.
    void readTaps(float& outL, float& outR) noexcept
    {
        const float md = modDepth.next();
        const float offL = md * (modLfo[0].next() + 1.0f);
        const float offR = md * (modLfo[1].next() + 1.0f);
        outL = tone(0, taps[0].read(lines[0], offL));
        outR = tone(1, taps[1].read(lines[1], offR));
    }

    // One stereo sample through both lines. Reads happen before writes, so the shortest delay
    // is 2 samples; units keep their targets at 3 or more.
    template <class Saturator>
    void tick(float inL, float inR, float& outL, float& outR, Saturator&& saturator) noexcept
    {
        const float md = modDepth.next();
        const float l = modLfo[0].next();
        const float r = modLfo[1].next();
        const float a = wow.next();
        float offL = md * (l + 1.0f);
        float offR = md * (r + 1.0f);
        if (a > 0.0f) {
            const float w0 = wowLfo[0].next();
            const float w1 = wowLfo[1].next();
            const float w2 = wowLfo[2].next();
            const float w3 = wowLfo[3].next();
            const float e = a * (wowDepth * (1.0f + 0.6f * w0 + 0.4f * w1) + flutterDepth * (1.0f + 0.7f * w2 + 0.3f * w3));
            offL += e;
            offR += e;
        }
        float yL = taps[0].read(lines[0], offL);
        float yR = taps[1].read(lines[1], offR);
        yL = tone(0, yL);
        yR = tone(1, yR);
        outL = yL;
        outR = yR;
        const float fb = feedback.next() * feedbackTrim;
        const float c = cross.next();
        lines[0].write(saturateWrite(inL + fb * (yL + c * (yR - yL)), drive, saturator, 0));
        lines[1].write(saturateWrite(inR + fb * (yR + c * (yL - yR)), drive, saturator, 1));
    }

    void tick(float inL, float inR, float& outL, float& outR) noexcept
    {
        tick(inL, inR, outL, outR, [](int, float v) noexcept { return tanhApprox(v); });
    }

private:
    void setHighCut(int channel, float hz) noexcept;
};

} // namespace orrery::fx::detail
