#pragma once
// Where the mixer writes one host block: the main output and the enabled stereo outputs 2..8.
// The pointers address sample 0 of the host block; the mixer writes each sub-block at its
// position within the block.

namespace orrery {

inline constexpr int kNumExtraOutputs = 7;  // "Out 2" .. "Out 8"

struct OutputBuses {
    float* mainLeft = nullptr;
    float* mainRight = nullptr;  // null for a mono main output: it gets the mean of left and right
    // Outputs 2..8 (index 0 is "Out 2"); null unless the host enabled the bus as stereo, and a
    // part routed to a missing output plays through the main mix instead.
    float* left[kNumExtraOutputs] {};
    float* right[kNumExtraOutputs] {};
};

} // namespace orrery
