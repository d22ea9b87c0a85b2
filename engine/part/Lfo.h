#pragma once
// The engine's modulation LFO: eight per part (LFO 1 and 2 of each layer, ticked once per
// sub-block) and two per voice layer (ticked once per voice chunk with modulated rate and
// depth). One tick advances a whole block and yields one value for it.
//
// Not the effect units' LFO (fx::detail::Lfo). Audio thread only; no tables, no allocation.
#include <cstdint>

namespace orrery {

// Offsets of an LFO's ten parameters within its block (layer offsets 313.. and 323..).
namespace lfoparam {
inline constexpr int wave = 0, rate = 1, sync = 2, depth = 3, delay = 4, fade = 5, phase = 6,
                     trigger = 7, smooth = 8, unipolar = 9;
}

inline constexpr int kNumLfoWaves = 18;

struct Lfo {
    double sampleRate = 48000.0;
    double phase = 0.0;    // 0..1
    double elapsed = 0.0;  // seconds since the last restart
    float output = 0.0f;
    float smoothed = 0.0f;
    float current = 0.0f;   // random values of the current, previous and next cycle, -1..1
    float previous = 0.0f;
    float next = 0.0f;
    float chaos = 0.4f;
    bool started = false;
    std::uint32_t state = 0x12345678u;

    // Advances by numSamples and sets `output`. `params` are the LFO's ten values; `ppq` is the
    // transport position in quarter notes, null while the transport is stopped.
    void tick(int numSamples, const float* params, double bpm, float rateScale, float depthOffset,
              const double* ppq) noexcept;

    // The two halves of tick(), for a caller that moves an LFO nobody listens to: advance()
    // moves the clock (phase, elapsed time, the random values of each new cycle) and returns
    // the step in seconds; shape() sets `smoothed` and `output` from where the clock stands.
    // Without smoothing, shape() depends only on the clock and `params`, so a run of advance()
    // calls followed by one shape() with the same params ends exactly where ticks would.
    double advance(int numSamples, const float* params, double bpm, float rateScale, const double* ppq) noexcept;
    void shape(double dt, const float* params, float depthOffset) noexcept;

    // What advance() reads from the values and the tempo, worked out once for a caller that
    // advances the same LFO several times under the same values.
    struct Pace {
        double rate = 1.0;        // cycles per second, when not locked to the song position
        double beats = 1.0;       // the sync division's length, when it may be
        double startPhase = 0.0;
        bool lockable = false;    // a synced free-trigger LFO follows the song position
    };
    Pace pace(const float* params, double bpm, float rateScale) const noexcept;
    double advance(int numSamples, const Pace& pace, const double* ppq) noexcept;

    // advance(n, pace, nullptr) for each of the steps of at most `step` samples that cover
    // numSamples, in one call and with the same arithmetic as those calls, for a clock that
    // nothing reads between the steps. Steps below 1 sample move nothing.
    void advanceSteps(int numSamples, int step, const Pace& pace) noexcept;

    // Starts a new phrase or note from the generator `state` the caller has just set: phase =
    // startPhase, elapsed 0, marked started, and the random values and chaos drawn from three
    // steps of the generator (which keeps the last of them).
    void restart(double startPhase) noexcept;

private:
    void newCycle() noexcept;  // the random values and chaos move on by one cycle
};

} // namespace orrery
