#pragma once
// Kind LoFi: sample-and-hold at three times the cutoff, rounding to a number of levels set by
// VARIANT ("Bits", 16 down to 3 bits), and a resonant two-pole low-pass at the cutoff that
// smooths the steps. The saturation stage sits before the quantiser; the hold phase is shared
// by both channels, so they step together.
#include "dsp/filter/FilterCore.h"

namespace orrery::dsp::detail {

void fillLoFi(FilterCore& core, const Ctx& ctx) noexcept;
void computeLoFi(const Ctx& ctx) noexcept;
void processLoFi(FilterCore& core, float* left, float* right, int n, bool hard) noexcept;

} // namespace orrery::dsp::detail
