#pragma once
// The impulse-response generator of the convolution unit: eight synthetic stereo spaces, each
// built from seeded noise, state-variable filters, resonators, comb feedback, sinusoidal
// partials or grains. Nothing is read from files. Every response ends with a 20 ms fade to
// exactly zero and is normalised to unit energy per channel; the same space, channel and
// sample rate always give the same samples. Message thread only (it allocates and is costly).
#include <vector>

namespace orrery::fx::detail {

inline constexpr int kNumSpaces = 8;

// Length of each space in seconds, in the order of the "Space" choices.
inline constexpr float kSpaceSeconds[kNumSpaces] = { 3.0f, 1.6f, 2.5f, 0.5f, 1.8f, 2.2f, 1.4f, 2.6f };

// Number of samples of a space's response at a sample rate: int(rate * seconds).
int impulseResponseLength(int space, float sampleRate) noexcept;

// Fills `out` with one channel (0 left, 1 right) of a space (0..7; any other index takes the
// recipe of space 7) at the given sample rate.
void generateIr(int space, int channel, float sampleRate, std::vector<float>& out);

} // namespace orrery::fx::detail
