/*
 * Instantiates the network and early-reflection templates that the header declares extern, and
 * implements the control side of the output stage. Without a snap the setters only move smoother
 * targets; control() then glides the cutoffs per sub-block, and design() turns them into the
 * coefficients and switches that process() reads.
 */
#include "fx/kit/ReverbKit.h"

namespace orrery::fx::detail {

template struct ReverbFdn<8>;
template struct ReverbFdn<16>;
template struct ReverbEarly<16>;
template struct ReverbEarly<24>;

void ReverbOutput::prepare(float rate) noexcept
{
    sampleRate = rate;
    lowCut.setTimeConstant(0.05f, rate);
    highCut.setTimeConstant(0.05f, rate);
    dry.setTimeConstant(0.03f, rate);
    wet.setTimeConstant(0.03f, rate);
    width.setTimeConstant(0.03f, rate);
}

void ReverbOutput::setFilters(float lowCutHz, float highCutHz, bool snap) noexcept
{
    lowCut.setTarget(lowCutHz, snap);
    highCut.setTarget(highCutHz, snap);
    // control() skips settled cutoffs, so a snap has to design here or the old filters would stay.
    if (snap)
        design();
}

void ReverbOutput::setMix(float mixPercent, bool snap, float wetScale) noexcept
{
    const MixGains g = mixGains(mixPercent, wetScale);
    dry.setTarget(g.dry, snap);
    wet.setTarget(g.wet, snap);
}

void ReverbOutput::control(int samples) noexcept
{
    if (lowCut.settled() && highCut.settled())
        return;
    if (samples >= 1) {
        lowCut.advance(samples);
        highCut.advance(samples);
    }
    design();
}

void ReverbOutput::design() noexcept
{
    lowCutActive = lowCut.current > 20.5f;
    // At 48 kHz the limit is 19900 Hz (0.45 rate is 21600), at 44.1 kHz 19845 Hz.
    highCutActive = highCut.current < std::min(0.45f * sampleRate, 19900.0f);
    const float gLow = SvfSection::warp(sampleRate, lowCut.current);
    const float gHigh = SvfSection::warp(sampleRate, highCut.current);
    // Input minus kDamping times band minus low leaves the high-pass.
    highpassL.setCoefficients(gLow, kDamping, 1.0f, -kDamping, -1.0f);
    highpassR.setCoefficients(gLow, kDamping, 1.0f, -kDamping, -1.0f);
    lowpassL.setCoefficients(gHigh, kDamping, 0.0f, 0.0f, 1.0f);
    lowpassR.setCoefficients(gHigh, kDamping, 0.0f, 0.0f, 1.0f);
}

void ReverbOutput::reset() noexcept
{
    // Clears the filter memories only; coefficients and glides carry on.
    highpassL.reset();
    highpassR.reset();
    lowpassL.reset();
    lowpassR.reset();
}

} // namespace orrery::fx::detail
