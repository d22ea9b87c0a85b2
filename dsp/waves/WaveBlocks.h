#pragma once
// Building blocks of the wave generators: single partials, the band-limited series of the classic
// shapes, spectral roll-offs, phase functions and a seeded hash for repeatable "random" values.
// All pure functions in double precision; the sampled cycles go through Spectrum::fromTime.
#include "dsp/Spectrum.h"
#include "dsp/wavetable/WaveDefs.h"

#include <cstdint>

namespace orrery::dsp::detail {

inline constexpr double kPi = 3.14159265358979323846;
inline constexpr double kTwoPi = 2.0 * kPi;

// A * sin(2 pi k t + phi): re[k] += A sin phi, im[k] += A cos phi. k outside 1..512 is ignored.
void partial(Spectrum& s, int k, double amplitude, double phase);

// The dispersed phase -pi k^2 / count of harmonic k: spreads the energy of the cycle instead of
// stacking every harmonic's peak at t = 0.
double dispersedPhase(int k, int count) noexcept;

// Rising ramp from -L at t = 0 to +L at t = 1, read at t + shift (harmonics 1..512).
void sawPartials(Spectrum& s, double level, double shift);
// +L on the first half of the cycle, -L on the second (odd harmonics 1..511).
void squarePartials(Spectrum& s, double level);
// Sine-phase triangle: 0 at t = 0, +L at 1/4, -L at 3/4 (odd harmonics 1..511).
void trianglePartials(Spectrum& s, double level);
// +L on [0, w), -L on [w, 1), less the mean, harmonics 1..topHarmonic.
void pulsePartials(Spectrum& s, double width, double level, int topHarmonic = Spectrum::kMaxHarmonic);

// Multiplies re[k] and im[k] of every harmonic k = 1..512 by weight(k).
template <typename Weight>
void weightHarmonics(Spectrum& s, Weight weight)
{
    for (int k = 1; k <= Spectrum::kMaxHarmonic; ++k) {
        const double g = weight(k);
        s.re[static_cast<std::size_t>(k)] *= g;
        s.im[static_cast<std::size_t>(k)] *= g;
    }
}

// Roll-offs multiply re[k] and im[k] of every harmonic by a weight of k / corner.
void onePoleRollOff(Spectrum& s, double corner);   // 1 / sqrt(1 + y^2)
void twoPoleRollOff(Spectrum& s, double corner);   // 1 / sqrt(1 + y^4)
void resonantRollOff(Spectrum& s, double corner);  // 1 / ((1 - y^2)^2 + (y / 4)^2), a squared Q = 4 two-pole

double frac(double x) noexcept;          // x - floor(x)
double triangleShape(double p) noexcept; // T(p): 0 at 0, 1 at 1/4, -1 at 3/4
double nearest(double x) noexcept;       // nearest integer, halves away from zero
double smoothstep(double u) noexcept;    // u^2 (3 - 2u)
double gaussian(double x) noexcept;     // exp(-x^2)
double foldShape(double u) noexcept;     // u in [0, 1): -1 up to +1 at 1/2 and back down to -1

// Hash of (seed, n, salt) in [0, 1), the same on every machine: n is a harmonic or step number,
// the salt keeps different uses apart.
double hashValue(std::uint32_t seed, std::uint32_t n, std::uint32_t salt) noexcept;

// Seeded values that glide smoothly from one seeded set to the next across a table of
// `segments` segments; at pos = 1 the set of seed `segments` is reached exactly.
class SeedMorph {
public:
    SeedMorph(int segments, double pos) noexcept;
    double operator()(std::uint32_t n, std::uint32_t salt) const noexcept;

private:
    std::uint32_t seedA;
    std::uint32_t seedB;
    double e;
};

} // namespace orrery::dsp::detail
