#pragma once
// The grain cloud of one oscillator voice of a granular sample layer: 48 grains read from one
// sample zone. Not the effect units' grain (fx::detail::Grain). Audio thread only.
#include "dsp/SampleZone.h"

#include <cstdint>

namespace orrery {

inline constexpr int kGrainsPerPool = 48;

struct Grain {
    double position = 0.0;   // samples
    double increment = 0.0;  // samples per output sample, negative when reversed
    std::int64_t age = 0;
    std::int64_t length = 0;
    float panLeft = 1.0f;
    float panRight = 1.0f;
    float gain = 1.0f;
    float window = 1.0f;     // taper of the grain window
    bool active = false;
    bool reverse = false;
};

struct GrainPool {
    Grain grains[kGrainsPerPool];
    const dsp::SampleZone* zone = nullptr;
    double hostRate = 48000.0;
    double playhead = 0.0;    // samples
    double spawnTimer = 0.0;  // samples
    std::uint32_t state = 0x6c8e9cf5u;
    float gain = -1.0f;       // output gain; -1 until the first sub-block
    float previousGain = -1.0f;
};

} // namespace orrery
