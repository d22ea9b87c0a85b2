#pragma once
// Halves the rate of a 96 kHz render with a 95-tap half-band low-pass (Blackman-Harris
// windowed, unity gain at DC), centred so the output has no delay: output sample k is centred
// on input sample 2k, with input outside the vector counted as zero. Safe on several threads.
#include <vector>

namespace orrery::dsp::detail {

// in.size() / 2 samples (integer division).
std::vector<float> decimate2(const std::vector<double>& in);

// The 95 taps, index 47 the centre (built once, read-only).
const std::vector<double>& halfBandTaps();

} // namespace orrery::dsp::detail
