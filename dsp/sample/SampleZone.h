#pragma once
// One key and velocity zone of a sound source: a mono or stereo recording with the key it was
// recorded at and an optional sustain loop. Factory generators render into it, the audio import
// loads into it; once its source is published it never changes, so players read it without a
// lock.
#include <cstdint>
#include <vector>

namespace orrery::dsp {

struct SampleZone {
    std::vector<float> left;        // first (or only) channel
    std::vector<float> right;       // second channel; empty for a mono zone, else as long as left
    double sampleRate = 48000.0;    // rate the samples were recorded or rendered at
    int rootNote = 60;              // key at which the zone plays at its recorded pitch
    float fineCents = 0.0f;         // the recording sounds this many cents above rootNote
    int loKey = 0, hiKey = 127;     // inclusive key range
    int loVel = 0, hiVel = 127;     // inclusive velocity range
    bool loop = false;              // the zone carries a sustain loop
    std::int64_t loopStart = 0;     // first sample of the loop
    std::int64_t loopEnd = 0;       // one past the last sample of the loop
};

} // namespace orrery::dsp
