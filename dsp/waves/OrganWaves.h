#pragma once
// The drawbar scheme of the organ waves: a registration is a row of nine drawbar values 0..8
// (16', 5 1/3', 8', 4', 2 2/3', 2', 1 3/5', 1 1/3', 1').
namespace orrery::dsp::detail {

// The nine drawbar levels of the registration at x (0..1) along n >= 2 rows: each step is 3 dB,
// 8 is level 1 and 0 is silent; neighbouring rows are blended linearly in amplitude.
void lerpRegs(const int (*rows)[9], int n, double x, double* out);

} // namespace orrery::dsp::detail
