#pragma once
// The transport of one sub-block, built by the processor from the host's play head and passed
// to every part.

namespace orrery {

struct HostInfo {
    double bpm = 120.0;
    double ppq = 0.0;  // position in quarter notes at the start of the sub-block
    bool playing = false;
};

} // namespace orrery
