#pragma once
// Kind DiodeLadder ("Diode LP 24"): a four-stage diode ladder whose stages load their
// neighbours, with global feedback solved without delay and the saturation stage on the ladder
// input. The trapezoidal discretisation is written as a general linear state-space recursion
// around the saturation stage; both channels share the coefficients.
#include "dsp/filter/FilterCore.h"

namespace orrery::dsp::detail {

// Cutoff correction by feedback K (index = K, linear in between): the coupled ladder's -3 dB
// point relative to its stage frequency, so the knob cutoff stays where it is as K rises.
inline constexpr float kDiodeTarget[20] = {
    0.1496f, 0.3715f, 0.6494f, 0.8964f, 1.0701f, 1.1708f, 1.2146f, 1.2283f, 1.2263f, 1.2139f,
    1.202f,  1.212f,  1.2374f, 1.2809f, 1.3183f, 1.349f,  1.3804f, 1.4125f, 1.4454f, 0.0f,
};

void fillDiode(FilterCore& core, const Ctx& ctx) noexcept;
void computeDiodeLadder(const Ctx& ctx) noexcept;
void processDiodeLadder(FilterCore& core, float* left, float* right, int n, bool hard) noexcept;

} // namespace orrery::dsp::detail
