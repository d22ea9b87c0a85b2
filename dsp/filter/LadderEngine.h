#pragma once
// Kind Ladder: four trapezoidal one-pole low-pass stages in series with global negative
// feedback resolved without delay, the saturation stage inside the loop on the ladder input
// (so resonance and drive interact as in a transistor or OTA ladder), and an output that mixes
// the ladder input and the four stage outputs with five tap weights: the same ladder gives
// low-, band- and high-pass responses of several slopes. Both channels share the coefficients.
#include "dsp/filter/FilterCore.h"

namespace orrery::dsp::detail {

struct LadderSpec {
    float feedback; // at full resonance
    float bassComp; // input boost offsetting the passband loss of the feedback
    float tap[5];   // weights of the ladder input and of stages 1 to 4
    float satKnee, satBias, satHardness;
    float driveRangeDb, driveComp, driveOffsetDb;
    float gain;
};

void fillLadder(FilterCore& core, const Ctx& ctx, const LadderSpec& spec) noexcept;
LadderSpec ladderSpec(int typeIndex, float v) noexcept;
void computeLadder(const Ctx& ctx) noexcept;
void processLadder(FilterCore& core, float* left, float* right, int n, bool hard) noexcept;

} // namespace orrery::dsp::detail
