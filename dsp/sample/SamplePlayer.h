#pragma once
// Plays one zone of a sound source for a voice: chooses the zone for the note, sets up
// direction, loop region and loop crossfade, places the start point, and then adds the zone's
// audio, resampled to the note's pitch by 4-point cubic interpolation, into the voice's stereo
// buffers block by block.
//
// Audio thread only: start (at note-on) and render (once per block) allocate nothing, take no
// lock and make no system call. The caller sets sampleRate (the host rate) before start and reads
// done to learn that a one-shot has finished. Bad zone data (non-finite rate or tuning, channels
// of different lengths, loops outside the data) plays silence or a clamped loop, never reads
// outside the zone.
#include "dsp/sample/SoundSource.h"

#include <cstdint>

namespace orrery::dsp {

struct SamplePlayParams {
    static constexpr int kLoopAuto = 0;      // the zone's own loop
    static constexpr int kLoopWhole = 1;     // loop the whole zone
    static constexpr int kLoopOneShot = 2;   // never loop (so does any other value)

    float start = 0.0f;         // 0..1, start point as a fraction of the zone
    float startRandom = 0.0f;   // 0..1, random extra offset as a fraction of the zone
    bool reverse = false;
    int loopMode = kLoopAuto;
    float loopXfade = 0.0f;     // 0..1
    int timbreShift = 0;        // key offset for the zone choice only
};

struct SamplePlayer {
    const SampleZone* zone = nullptr;   // not owned; null when idle
    double sampleRate = 48000.0;        // host rate, set by the caller before start
    double pos = 0.0;                   // read position in zone samples
    bool reverse = false;
    bool loop = false;                  // a loop is active
    bool done = true;                   // nothing (more) to play
    std::int64_t loopStart = 0;         // active loop, start inclusive
    std::int64_t loopEnd = 0;           // end exclusive
    std::int64_t xfade = 0;             // loop crossfade length in zone samples
    float corr = 0.0f;                  // 0..1, likeness of the two crossfaded regions
    float fadeGain = 1.0f;              // start fade-in gain
    float fadeInc = 0.0f;               // its step per output sample
    float lastGain = -1.0f;             // previous block's gain; -1 before the first block

    // Samples of the zone actually played: the shorter channel of a stereo zone.
    std::int64_t length = 0;

    // Prepares one note; the seed drives the random start (one per player of a voice).
    void start(const SoundSource* source, int note, int velocity, const SamplePlayParams& params,
               std::uint32_t seed) noexcept;

    // Adds count samples to both buffers (never clears them). frequency is the note's pitch in
    // Hz (0 or less: the zone's root pitch); the gain glides linearly from the previous block's.
    void render(float* left, float* right, int count, double frequency, float gain) noexcept;

private:
    template <bool Reverse, bool Looping>
    void renderBlock(float* left, float* right, int count, double inc, double fadeLen, float g, float dg) noexcept;
};

} // namespace orrery::dsp
