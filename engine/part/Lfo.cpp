/*
 * Moves an LFO's clock through its cycles and turns the place it has reached into one output value
 * per block. tick() runs advance() and then shape(): the first works out the rate, moves the phase
 * and calls newCycle() when the phase wraps, the second evaluates the wave there and applies
 * smoothing, delay, fade, polarity and depth. The random waves read values that restart() draws
 * and newCycle() shifts, so the caller sets the generator state before restart().
 */
#include "engine/part/Lfo.h"

#include "dsp/XorShift32.h"
#include "params/ChoiceLists.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace orrery {

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

// The integer part of a stored choice value; a non-finite value reads as -1, which no table
// accepts, so a damaged value falls back to the plain behaviour instead of indexing anything.
int wholePart(float v) noexcept
{
    if (!std::isfinite(v))
        return -1;
    // Clamped first, since casting a float outside int's range is undefined; 2.9 reads as 2.
    return static_cast<int>(std::clamp(v, -1.0e6f, 1.0e6f));
}

using dsp::xorshift32;

// A state's top 24 bits as a value in [0, 1).
double unit(std::uint32_t x) noexcept { return static_cast<double>(x >> 8) / 16777216.0; }

double heartbeatPulse(double p, double centre) noexcept
{
    const double d = 25.0 * (p - centre);
    return std::exp(-d * d);
}

// One row per wave number: the wave's value at phase p (0..1), -1..1.
using WaveFn = double (*)(double p, const Lfo& lfo) noexcept;

constexpr WaveFn kWaves[kNumLfoWaves] = {
    /* Sine          */ [](double p, const Lfo&) noexcept { return std::sin(kTwoPi * p); },
    /* Triangle      */ [](double p, const Lfo&) noexcept { return p < 0.5 ? 4.0 * p - 1.0 : 3.0 - 4.0 * p; },
    /* Saw Up        */ [](double p, const Lfo&) noexcept { return 2.0 * p - 1.0; },
    /* Saw Down      */ [](double p, const Lfo&) noexcept { return 1.0 - 2.0 * p; },
    /* Square        */ [](double p, const Lfo&) noexcept { return p < 0.5 ? 1.0 : -1.0; },
    /* Pulse 25%     */ [](double p, const Lfo&) noexcept { return p < 0.25 ? 1.0 : -1.0; },
    /* Pulse 10%     */ [](double p, const Lfo&) noexcept { return p < 0.1 ? 1.0 : -1.0; },
    /* Sample & Hold */ [](double, const Lfo& l) noexcept { return static_cast<double>(l.current); },
    /* Smooth Random */
    [](double p, const Lfo& l) noexcept {
        // A half cosine carries the value from the previous random number to the current one;
        // since newCycle() makes the current one the previous, consecutive cycles join up.
        const double x = 0.5 - 0.5 * std::cos(std::numbers::pi * p);
        return static_cast<double>(l.previous) + static_cast<double>(l.current - l.previous) * x;
    },
    /* Exp Up        */ [](double p, const Lfo&) noexcept { return (std::exp2(4.0 * p) - 1.0) / 7.5 - 1.0; },
    /* Exp Down      */ [](double p, const Lfo&) noexcept { return (std::exp2(4.0 * (1.0 - p)) - 1.0) / 7.5 - 1.0; },
    /* Stairs 4      */ [](double p, const Lfo&) noexcept { return std::floor(4.0 * p) / 1.5 - 1.0; },
    /* Stairs 8      */ [](double p, const Lfo&) noexcept { return std::floor(8.0 * p) / 3.5 - 1.0; },
    /* Bounce        */ [](double p, const Lfo&) noexcept { return 2.0 * std::abs(std::sin(std::numbers::pi * p)) - 1.0; },
    /* Wobble        */
    [](double p, const Lfo&) noexcept { return 0.7 * std::sin(kTwoPi * p) + 0.3 * std::sin(3.0 * kTwoPi * p + 0.5); },
    /* Chaos         */ [](double, const Lfo& l) noexcept { return 2.0 * static_cast<double>(l.chaos) - 1.0; },
    /* Trill         */
    [](double p, const Lfo&) noexcept {
        const double q = 4.0 * p;
        return q - std::floor(q) < 0.5 ? 1.0 : -1.0;
    },
    /* Heartbeat     */
    [](double p, const Lfo&) noexcept {
        // Rests near -1, peaks at about 1 at phase 0.1 and at about 0.2 (2 x 0.6 - 1) at phase
        // 0.3.
        return 2.0 * (heartbeatPulse(p, 0.1) + 0.6 * heartbeatPulse(p, 0.3)) - 1.0;
    },
};

} // namespace

void Lfo::restart(double startPhase) noexcept
{
    phase = std::isfinite(startPhase) ? startPhase : 0.0;
    elapsed = 0.0;
    started = true;
    // A xorshift generator never leaves zero, so a zero state is swapped for a fixed seed.
    const std::uint32_t x1 = xorshift32(state != 0 ? state : 0x9E3779B9u);
    const std::uint32_t x2 = xorshift32(x1);
    const std::uint32_t x3 = xorshift32(x2);
    current = static_cast<float>(2.0 * unit(x1) - 1.0);
    // With both ends equal, Smooth Random stays level through the first cycle.
    previous = current;
    next = static_cast<float>(2.0 * unit(x2) - 1.0);
    chaos = static_cast<float>(0.37 + 0.2 * unit(x3));
    state = x3;
}

void Lfo::tick(int numSamples, const float* params, double bpm, float rateScale, float depthOffset,
               const double* ppq) noexcept
{
    shape(advance(numSamples, params, bpm, rateScale, ppq), params, depthOffset);
}

double Lfo::advance(int numSamples, const float* params, double bpm, float rateScale, const double* ppq) noexcept
{
    return advance(numSamples, pace(params, bpm, rateScale), ppq);
}

Lfo::Pace Lfo::pace(const float* params, double bpm, float rateScale) const noexcept
{
    // Rate: free in Hz, or one cycle per sync division at the given tempo.
    const int sync = wholePart(params[lfoparam::sync]);
    double rate = 1.0;
    // Below 1, a damaged -1 included, runs free in Hz; a number past the table keeps 1 Hz. At 120
    // BPM a division of half a beat gives 2 / 0.5 = 4 Hz.
    if (sync < 1)
        rate = params[lfoparam::rate];
    else if (sync < kNumSyncDivs)
        rate = bpm / 60.0 / kSyncDivs[sync].beats;
    rate *= rateScale;
    Pace p;
    p.rate = std::isfinite(rate) ? std::clamp(rate, 0.001, 200.0) : 0.001;
    p.lockable = sync >= 1 && sync < kNumSyncDivs && wholePart(params[lfoparam::trigger]) == 0;
    if (p.lockable) {
        p.beats = kSyncDivs[sync].beats;
        p.startPhase = std::isfinite(params[lfoparam::phase]) ? params[lfoparam::phase] : 0.0;
    }
    return p;
}

double Lfo::advance(int numSamples, const Pace& pace, const double* ppq) noexcept
{
    const double dt = sampleRate > 0.0 ? std::max(numSamples, 0) / sampleRate : 0.0;
    elapsed += dt;

    // A free-trigger synced LFO follows the song position while the transport plays, so it
    // lands on the same phase at the same bar however the song was started; every other
    // setting runs from its own phase.
    if (pace.lockable && ppq != nullptr && std::isfinite(*ppq)) {
        const double x = *ppq / pace.beats + pace.startPhase;
        // Position 5 with a 4-beat division and start phase 0.25 gives x = 1.5 and phase 0.5.
        // floor() also folds positions before zero: -0.25 becomes 0.75.
        const double newPhase = x - std::floor(x);
        // A fall of more than half a cycle counts as a wrap (0.95 to 0.02); a smaller step back,
        // as from a short jump in the song, keeps the random values.
        if (newPhase < phase - 0.5)
            newCycle();
        phase = newPhase;
    } else {
        phase += pace.rate * dt;
        if (phase >= 1.0) {
            // Drops all whole cycles at once; however many passed, newCycle() runs once per call.
            phase -= std::floor(phase);
            newCycle();
        }
    }
    return dt;
}

void Lfo::advanceSteps(int numSamples, int step, const Pace& pace) noexcept
{
    // A step of 0 would never move the loop below on.
    if (step < 1)
        return;
    const auto stepSeconds = [this](int n) { return sampleRate > 0.0 ? std::max(n, 0) / sampleRate : 0.0; };
    const double fullStep = stepSeconds(step);
    for (int t = 0; t < numSamples; t += step) {
        const int n = std::min(step, numSamples - t);
        const double dt = n == step ? fullStep : stepSeconds(n);
        elapsed += dt;
        phase += pace.rate * dt;
        if (phase >= 1.0) {
            phase -= std::floor(phase);
            newCycle();
        }
    }
}

void Lfo::newCycle() noexcept
{
    previous = current;
    current = next;
    state = xorshift32(state);
    next = static_cast<float>(2.0 * unit(state) - 1.0);
    // The logistic map; from a start between 0 and 1 it stays there, at most 3.9 / 4 = 0.975.
    chaos = 3.9f * chaos * (1.0f - chaos);
}

void Lfo::shape(double dt, const float* params, float depthOffset) noexcept
{
    const int wave = wholePart(params[lfoparam::wave]);
    double w = wave >= 0 && wave < kNumLfoWaves ? kWaves[wave](phase, *this) : 0.0;

    const float smooth = params[lfoparam::smooth];
    if (smooth > 0.0f) {
        const double s = smooth;
        // The time constant grows with the square of the setting: 0.2 gives about 10 ms, 1 about
        // 250 ms. The small constant keeps the division away from zero.
        w += (static_cast<double>(smoothed) - w) * std::exp(-dt / (0.25 * s * s + 0.0001));
    }
    // Caught before it is stored, since a NaN in `smoothed` would come back through the filter at
    // the next call.
    if (!std::isfinite(w))
        w = 0.0;
    smoothed = static_cast<float>(w);

    const double delay = params[lfoparam::delay];
    const double fade = params[lfoparam::fade];
    double f = 1.0;
    if (elapsed < delay)
        f = 0.0;
    else if (fade > 0.0)
        f = std::min((elapsed - delay) / fade, 1.0);

    const double shaped = params[lfoparam::unipolar] >= 0.5f ? 0.5 * w + 0.5 : w;
    const float depthSum = depthOffset + params[lfoparam::depth];
    const double depth = std::isfinite(depthSum) ? std::clamp(depthSum, 0.0f, 1.0f) : 0.0;
    // Fade and depth scale the value after the unipolar shift, so a fading unipolar LFO rises from
    // 0 and not from its midpoint.
    output = static_cast<float>(f * shaped * depth);
}

} // namespace orrery
