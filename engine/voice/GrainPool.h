#pragma once
// The grain cloud of one oscillator voice of a granular sample layer: 48 grains read from one
// sample zone. Not the effect units' grain (fx::detail::Grain). Audio thread only.
#include "dsp/sample/SampleZone.h"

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

// The cloud's mean spawn rate in grains per second for a density (0 and up) and a grain size in
// seconds: rises with density, falls with size, kept within 2..200 and to at most 40 overlapping
// grains.
double grainRate(double density, double sizeSeconds) noexcept;

// The semitone offsets a grain may take under "Pitch Quant" mode 1..3 ("Octaves", "Fifths",
// "Triad") within a pitch range: the set's entries no larger than range + 0.01 in magnitude,
// written to out (room for 13); returns their number. Mode 0 ("Free") has none.
int grainPitchChoices(int quantMode, float range, float* out) noexcept;

} // namespace orrery
