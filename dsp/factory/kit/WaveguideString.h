#pragma once
// A plucked or struck string: one feedback loop of a fractional delay line, a one-pole loss
// low-pass, a loop gain, a DC blocker (its corner 0.3 % of the fundamental, so its phase leaves
// the partials harmonic) and up to eight dispersion all-passes. init tunes the line
// so the whole loop (filters' phase delays included) lasts one period of the fundamental and
// sets the gain so the fundamental falls by 60 dB in the requested time, at every pitch: where
// the loss filter would take more from the fundamental than the decay allows (high notes, dull
// strings), it is opened just enough, and the loop stays below 1 at every frequency. The string can start
// sharp or flat and glide to pitch, and can buzz against a bridge that shortens the loop while
// its output is positive (tension: the cycle bends and the upper partials grow).
// pluckExcitation makes the burst fed into the loop. Double precision at 48 kHz.
//
// Typical use: init, then tick once per output sample, feeding the burst first and zeros after.
#include "dsp/factory/Rng.h"

#include <array>
#include <vector>

namespace orrery::dsp::detail {

struct StringParams {
    double decay = 2.0;        // seconds for the fundamental to fall by 60 dB (at least 0.01)
    double brightness = 0.5;   // 0 .. 1: loss filter coefficient 0.78 - 0.765 brightness (or less, see above)
    double dispersion = 0.0;   // all-pass coefficient magnitude, 0 .. 0.85: stiffness
    int stages = 0;            // all-pass stages, 0 .. 8
    double tension = 0.0;      // loop shortening while the output is positive (buzz); 0 = none
    double glideCents = 0.0;   // pitch offset at the start; 0 = none
    double glideMs = 1.0;      // time constant of the glide back to pitch (at least 1)
};

class WaveguideString {
public:
    // Tunes the string to f0 Hz (limited to 1 .. 23520) and clears every signal state.
    void init(double f0, const StringParams& params);

    // Feeds one excitation sample into the loop and returns one output sample.
    double tick(double x) noexcept;

    double loopDelay() const noexcept { return delay; }   // line delay in samples, at least 2
    int stagesUsed() const noexcept { return stageCount; }
    double loopGain() const noexcept { return gain; }
    double lossCoefficientUsed() const noexcept { return lossCoefficient; }   // the loss filter as opened
    double dcBlockerPole() const noexcept { return dcPole; }
    std::size_t lineSize() const noexcept { return line.size(); }

private:
    std::vector<double> line;
    int mask = 0;
    int writeIndex = 0;
    double delay = 2.0;
    double maxReadDelay = 2.0;   // longest delay the line can serve
    double lossCoefficient = 0.0;
    double lossState = 0.0;
    double gain = 0.0;
    double dcPole = 0.9997;
    double dcIn = 0.0, dcOut = 0.0;
    double allpassCoefficient = 0.0;
    int stageCount = 0;
    std::array<double, 8> apIn {};
    std::array<double, 8> apOut {};
    double tension = 0.0;
    double glide = 0.0;
    double glideFactor = 0.0;
    double lastOutput = 0.0;
    double readDelay = -1.0;            // the delay the weights below are for; -1: none yet
    int readWhole = 0;
    std::array<double, 4> lagrange {};   // 4-point Lagrange weights of the fractional read
};

// The burst of one pluck: L = max(trunc(P lengthPeriods), 8) samples (P = 48000 / f0) of a
// sin^2-windowed pulse (positive in its first half, negative in its second) mixed with noise
// (one bipolar draw per sample, taken also when noise is 0), low-passed by two one-poles set by
// brightness (600 .. 14000 Hz and 1.5 times that), then comb-filtered at the pluck position
// (D = nearest(P clamp(position, 0.02, 0.5)), at least 1): L + D samples.
std::vector<double> pluckExcitation(double f0, double brightness, double position, Rng& rng, double lengthPeriods,
                                    double noise);

} // namespace orrery::dsp::detail
