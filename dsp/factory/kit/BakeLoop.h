#pragma once
// The loop-baking step of finishLoop, on one channel.
#include <cstdint>
#include <vector>

namespace orrery::dsp::detail {

// One channel: blends the last samples of the loop [s, e) into the samples before s, so the jump
// from e - 1 back to s continues the waveform, then repeats the loop from s over `tail` samples
// after e (never growing x).
void bakeLoop(std::vector<float>& x, std::int64_t s, std::int64_t e, std::int64_t crossfade, bool equalPower,
              std::int64_t tail);

} // namespace orrery::dsp::detail
