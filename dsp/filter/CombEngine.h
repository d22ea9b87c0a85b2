#pragma once
// Kind DelayComb: a feedback comb per channel on the filter's two delay lines, tuned so the
// loop's fundamental sits on the cutoff, with a one-pole damping low-pass in the loop and, for
// the pipes, three first-order allpass stages that disperse the overtones. The closed pipe runs
// half the period with negative feedback, which leaves the odd harmonics. The saturation stage
// sits on the loop input. Both channels share the coefficients.
#include "dsp/filter/FilterCore.h"

namespace orrery::dsp::detail {

void fillComb(FilterCore& core, const Ctx& ctx, int stages, bool negative, bool pipe, bool closed) noexcept;
void computeComb(const Ctx& ctx) noexcept;
void processComb(FilterCore& core, float* left, float* right, int n, bool hard) noexcept;

} // namespace orrery::dsp::detail
