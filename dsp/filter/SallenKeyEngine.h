#pragma once
// Kind SallenKey: a one-pole input stage followed by a two-pole Sallen-Key loop built from
// trapezoidal one-pole sections, with positive feedback into a saturated loop node; low-pass
// (kindParam 0) or high-pass (kindParam 1). The node is solved from the linear equations without
// delay and saturated afterwards. Both channels share the nine coefficients.
#include "dsp/filter/FilterCore.h"

namespace orrery::dsp::detail {

void computeSallenKey(const Ctx& ctx) noexcept;
void processSallenKey(FilterCore& core, float* left, float* right, int n, bool hard) noexcept;

} // namespace orrery::dsp::detail
