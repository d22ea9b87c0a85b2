/*
 * Does the slower work behind tick: turning the sample rate and tone fields into the delay sizes,
 * smoothing rates and filter coefficients that the per-sample code reads. prepare comes first,
 * since the later steps divide by or clamp against sampleRate. The high cut has two possible
 * writers: updateFilters sets it when bbdTracking is off, controlUpdate when it is on.
 */
#include "fx/kit/StereoDelayCore.h"

#include <algorithm>
#include <cmath>

namespace orrery::fx::detail {

namespace {

// Damping (1/Q) of the two cascaded sections of a fourth-order Butterworth, 2cos(pi/8) and
// 2cos(3pi/8); the single second-order section below uses sqrt(2).
constexpr float kButterworth4K[2] = { 1.847759f, 0.765367f };
constexpr float kButterworth2K = 1.4142135f;

void setLfo(Lfo& lfo, float hz, float rate, int shape)
{
    lfo.increment = hz / rate;
    lfo.shape = shape;
    lfo.phase = 0.0f;
    lfo.current = lfo.previous = 0.0f;
}

} // namespace

void StereoDelayCore::prepare(float rate, float seconds)
{
    sampleRate = rate;
    const int length = std::max(8, static_cast<int>(seconds * rate) + 68);
    for (DelayLine& line : lines)
        line.setup(length);
    for (GlideTap& tap : taps) {
        tap.glideCoeff = 1.0f - std::exp(-1.0f / (0.16f * rate));
        tap.fadeStep = 1.0f / (0.045f * rate);
    }
    feedback.setTimeConstant(0.06f, rate);
    cross.setTimeConstant(0.06f, rate);
    modDepth.setTimeConstant(0.15f, rate);
    wow.setTimeConstant(0.15f, rate);
    // Keeps room above the longest target for modulation. With LFOs within +-1, the offsets reach
    // 0.02 (modDepth), 0.0044 (wow) and 0.0005 (flutter) of the rate, 0.0249 in total against the
    // 0.03 held back. Raising a depth means raising this too.
    maxDelay = static_cast<float>(lines[0].mask - 3) - 0.03f * rate - 4.0f;
    wowDepth = 0.0022f * rate;
    flutterDepth = 0.00025f * rate;
    modLfo[0].rng = 0x1234567u;
    modLfo[1].rng = 0x7654321u;
    // The wow LFOs restart with every prepare so a render repeats after each one.
    wowLfo[0].rng = 0xABCDEFu;
    wowLfo[1].rng = 0x9E3779B9u;
    wowLfo[2].rng = 0x9E3779B9u;
    wowLfo[3].rng = 0x13579Bu;
    setLfo(wowLfo[0], 0.9f, rate, 6);
    setLfo(wowLfo[1], 0.37f, rate, 0);
    setLfo(wowLfo[2], 6.3f, rate, 0);
    setLfo(wowLfo[3], 13.0f, rate, 6);
    updateFilters();
}

void StereoDelayCore::reset() noexcept
{
    for (int ch = 0; ch < 2; ++ch) {
        lines[ch].clear();
        lowCut[ch].reset();
        highCut[ch][0].reset();
        highCut[ch][1].reset();
        bell[ch].reset();
        modLfo[ch].current = modLfo[ch].previous = 0.0f;
    }
    modLfo[0].phase = 0.0f;
    // Wraps the offset into [0, 1), so -0.25 starts the right LFO at 0.75.
    modLfo[1].phase = stereoPhase - std::floor(stereoPhase);
}

// With slope 2 the second section keeps its old coefficients, as tone skips it; a slope change
// therefore needs fresh coefficients before the next sample.
void StereoDelayCore::setHighCut(int channel, float hz) noexcept
{
    if (slope == 4) {
        highCut[channel][0].lowpassDamped(sampleRate, hz, kButterworth4K[0]);
        highCut[channel][1].lowpassDamped(sampleRate, hz, kButterworth4K[1]);
    } else {
        highCut[channel][0].lowpassDamped(sampleRate, hz, kButterworth2K);
    }
}

void StereoDelayCore::updateFilters() noexcept
{
    bellActive = std::fabs(bellDb) > 0.01f;
    // A boost in the loop would raise the loop gain: the feedback gives back what the bell adds.
    // Only a bell that runs trims, so a negligible gain leaves the feedback exactly as set.
    feedbackTrim = bellActive && bellDb > 0.0f ? std::pow(10.0f, -bellDb / 20.0f) : 1.0f;
    const float lowCorner = lowCutHz < 1.0f ? 1.0f : std::min(lowCutHz, 0.49f * sampleRate);
    for (int ch = 0; ch < 2; ++ch) {
        lowCut[ch].setCutoff(sampleRate, lowCorner);
        bell[ch].bell(sampleRate, std::min(110.0f, 0.497f * sampleRate), 0.9f, bellDb);
    }
    if (!bbdTracking) {
        const float highCorner = highCutHz < 5.0f ? 5.0f : std::min(highCutHz, 0.497f * sampleRate);
        for (int ch = 0; ch < 2; ++ch)
            setHighCut(ch, highCorner);
    }
    // No real cutoff is near -1, so the next controlUpdate sets both channels again, picking up a
    // new slope or highCutHz.
    trackedCutoff[0] = trackedCutoff[1] = -1.0f;
}

void StereoDelayCore::controlUpdate() noexcept
{
    if (!bbdTracking)
        return;
    for (int ch = 0; ch < 2; ++ch) {
        const GlideTap& tap = taps[ch];
        // During a crossfade the cutoff follows the delay being faded to. The 1 ms floor keeps the
        // division below finite.
        const float d = std::max((tap.fading ? tap.fadeTo : tap.current) / sampleRate, 0.001f);
        // 80 % of the Nyquist frequency of the chip's clock at this delay: longer is darker.
        float f = 0.8f * bbdStages / (4.0f * d);
        // For example, 4096 stages at 0.5 s give 1638.4 Hz, unless highCutHz is lower.
        f = f < 500.0f ? 500.0f : std::min(f, highCutHz);
        // Recomputes only after a move of more than 0.4 %, about 6.6 Hz at 1638 Hz, so a resting
        // head costs no coefficient updates.
        if (std::fabs(f - trackedCutoff[ch]) > 0.004f * f) {
            trackedCutoff[ch] = f;
            setHighCut(ch, std::min(f, 0.497f * sampleRate));
        }
    }
}

} // namespace orrery::fx::detail
