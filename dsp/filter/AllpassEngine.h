#pragma once
// Kind AllpassChain: 2 to 8 first-order trapezoidal allpass stages (the type's kindParam) with
// feedback from the chain output to its input, one sample late, and a saturating input stage.
// The allpass types output the chain alone (a phase shifter coloured by the feedback); the
// phasers mix it with the input in equal parts, which makes the notches. VARIANT spreads the
// stage frequencies over up to +-2 octaves. Both channels share the coefficients.
#include "dsp/filter/FilterCore.h"

namespace orrery::dsp::detail {

void fillAllpass(FilterCore& core, const Ctx& ctx, int stages, bool phaser) noexcept;
void computeAllpass(const Ctx& ctx) noexcept;
void processAllpass(FilterCore& core, float* left, float* right, int n, bool hard) noexcept;

} // namespace orrery::dsp::detail
