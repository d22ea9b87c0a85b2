#pragma once
// Three band-limited single-cycle waves in the mip frame layout (saw, square, triangle), built
// once per process on first use and read-only afterwards: the oscillator tables of the pad,
// bowed, brass, plucked, vocal, percussion and hit renderers.
#include <vector>

namespace orrery::dsp::detail {

struct BasicShapes {
    std::vector<float> sawWave;        // rising ramp -1 .. +1, the jump at phase 0
    std::vector<float> squareWave;     // +1 in the first half cycle, -1 in the second
    std::vector<float> triangleWave;   // 0 at phase 0, +1 at a quarter, -1 at three quarters
};

// The process-wide shapes; the first call builds them (other threads wait).
const BasicShapes& shapes();

} // namespace orrery::dsp::detail
