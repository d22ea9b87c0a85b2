#pragma once
// Kind FourPole: two state-variable sections in series per channel, each with its own cutoff
// ratio, damping, output mix and limiter, behind one saturating input stage. Section 2's mix
// can add section 1's output directly, which lets the Smooth types crossfade from 12 to 24 dB.
#include "dsp/filter/FilterCore.h"

namespace orrery::dsp::detail {

struct Svf4Spec {
    float ratio1, ratio2; // section cutoffs as multiples of the knob cutoff
    float spread;         // octaves, applied to both sections
    float k1, k2;
    float direct2;        // weight of section 1's output in the final output
    float mix1LP, mix1BP, mix1HP;
    float mix2LP, mix2BP, mix2HP;
    float limitThreshold, limitAmount;
    float satKnee, satBias, satHardness;
    float driveRangeDb, driveComp, driveOffsetDb;
    float gain;
};

void fillSvf4(FilterCore& core, const Ctx& ctx, const Svf4Spec& spec) noexcept;
Svf4Spec fourPoleSpec(int typeIndex, float r, float v) noexcept;
void computeFourPole(const Ctx& ctx) noexcept;
void processFourPole(FilterCore& core, float* left, float* right, int n, bool hard) noexcept;

} // namespace orrery::dsp::detail
