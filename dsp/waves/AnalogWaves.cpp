/*
 * Turns a frame index and a table position into the harmonics of one oscillator frame, written
 * into the caller's Spectrum. Shapes with a simple series are laid down harmonic by harmonic, and
 * a roll-off comes last because it shapes what is already there; other shapes go to fromTime as a
 * function over one cycle. No state passes from one frame to the next. The registration function
 * at the end hands the generators to the Builder.
 */
#include "dsp/waves/WaveBlocks.h"
#include "dsp/waves/WaveFamilies.h"

#include <algorithm>
#include <cmath>

// The classic oscillator shapes and their usual sweeps: filter darkening, pulse width, hard sync,
// drive, detuned stacks and slow analog drift. Every generator depends only on (j, pos).
namespace orrery::dsp::detail {
namespace {

void sine(int j, double pos, Spectrum& s)
{
    // Frame 0 is a true sine; the curve below would already bend it with a drive of 0.3. Dividing
    // by tanh(a) holds the peak at 1 up to the last drive of 2.5.
    if (j == 0) {
        partial(s, 1, 1.0, 0.0);
        return;
    }
    const double a = 0.3 + 2.2 * (pos * pos);
    const double norm = std::tanh(a);
    s.fromTime([a, norm](double t) { return std::tanh(a * std::sin(kTwoPi * t)) / norm; });
}

void triangle(int, double pos, Spectrum& s)
{
    trianglePartials(s, 1.0);
    if (pos > 0.0)
        onePoleRollOff(s, 60.0 * std::pow(0.02, pos));
}

void saw(int, double pos, Spectrum& s)
{
    sawPartials(s, 1.0, 0.0);
    // The cutoff falls geometrically from 400 to 400 * 0.00375 = 1.5, passing about 24.5 halfway.
    // At pos = 0 the filter is skipped.
    if (pos > 0.0)
        twoPoleRollOff(s, 400.0 * std::pow(0.00375, pos));
}

void square(int, double pos, Spectrum& s)
{
    squarePartials(s, 1.0);
    if (pos > 0.0)
        twoPoleRollOff(s, 400.0 * std::pow(0.00375, pos));
}

void pulsePwm(int, double pos, Spectrum& s) { pulsePartials(s, 0.5 - 0.46 * pos, 1.0); }

// At pos = 1 the even harmonics are gone and the odd ones are -4/(pi k): a square of level -1.
void sawSquare(int, double pos, Spectrum& s)
{
    for (int k = 1; k <= Spectrum::kMaxHarmonic; ++k) {
        const double sign = k % 2 == 0 ? 1.0 : -1.0;
        // Even harmonics scale by 1 - pos and odd ones by 1 + pos: halfway they are -1/(pi k) and
        // -3/(pi k).
        partial(s, k, -2.0 * (1.0 - sign * pos) / (kPi * k), 0.0);
    }
}

void syncSweep(int, double pos, Spectrum& s)
{
    // The inner ramp runs 1 to 8 times per cycle and restarts at the wrap. At pos = 0.5, r is
    // about 2.83, so the third ramp is cut off at 83 % of its length.
    const double r = std::pow(2.0, 3.0 * pos);
    s.fromTime([r](double t) { return (2.0 * frac(r * t) - 1.0) * (1.0 - 0.15 * t); });
}

void supersaw(int, double pos, Spectrum& s)
{
    struct Voice { double a, b; };
    constexpr Voice kSideVoices[] = { { 0.131, -0.031 }, { 0.377, 0.027 }, { 0.613, -0.019 },
                                      { 0.211, 0.013 },  { 0.853, -0.009 }, { 0.497, 0.021 } };
    // A frame holds harmonics of a single pitch, so the side saws are offset against the centre
    // one rather than truly detuned. At pos = 0 they all coincide; at pos = 1 the first side voice
    // is offset by 0.131 * 0.08 - 0.031 = -0.0205.
    sawPartials(s, 0.32, 0.0);
    for (const Voice& v : kSideVoices)
        sawPartials(s, 0.2, (pos * v.a) * 0.08 + pos * v.b);
}

void triSaw(int, double pos, Spectrum& s)
{
    // The peak moves from mid-cycle to 0.995, not to 1, so the falling side keeps a length of
    // 0.005 and its division stays defined.
    const double p = 0.5 + 0.495 * pos;
    s.fromTime([p](double t) { return t < p ? 2.0 * t / p - 1.0 : 1.0 - 2.0 * (t - p) / (1.0 - p); });
}

void sineTri(int, double pos, Spectrum& s)
{
    partial(s, 1, 1.0 - pos, 0.0);
    trianglePartials(s, pos);
}

void syncSquare(int, double pos, Spectrum& s)
{
    const double r = std::pow(6.0, pos);
    s.fromTime([r](double t) { return frac(r * t) < 0.5 ? 1.0 : -1.0; });
}

// Each harmonic's level wanders by up to +-17.5 % and its phase by up to +-0.3 rad, gliding
// through five seeded states across the table.
void driftSaw(int, double pos, Spectrum& s)
{
    const SeedMorph m(4, pos);
    for (int k = 1; k <= Spectrum::kMaxHarmonic; ++k) {
        const auto n = static_cast<std::uint32_t>(k);
        const double amp = -2.0 / (kPi * k) * (1.0 + 0.35 * (m(n, 11) - 0.5));
        const double phase = 0.6 * (m(n, 12) - 0.5);
        partial(s, k, amp, phase);
    }
    onePoleRollOff(s, 180.0);
}

void driftSquare(int, double pos, Spectrum& s)
{
    const SeedMorph m(4, pos);
    for (int k = 1; k <= Spectrum::kMaxHarmonic; ++k) {
        const auto n = static_cast<std::uint32_t>(k);
        // Even harmonics, absent from a true square, leak in at up to 4 % of the 4/(pi k) level.
        const double leak = k % 2 == 1 ? 1.0 : 0.04 * m(n, 21);
        const double phase = 0.5 * (m(n, 23) - 0.5);
        const double amp = 4.0 / (kPi * k) * leak * (1.0 + 0.3 * (m(n, 22) - 0.5));
        partial(s, k, amp, phase);
    }
    onePoleRollOff(s, 200.0);
}

void resoSaw(int, double pos, Spectrum& s)
{
    sawPartials(s, 1.0, 0.0);
    resonantRollOff(s, 80.0 * std::pow(0.01875, pos));
}

void resoSquare(int, double pos, Spectrum& s)
{
    squarePartials(s, 1.0);
    resonantRollOff(s, 80.0 * std::pow(0.025, pos));
}

// While a |sin| stays within 1 this is the sine itself; beyond, the wave folds back at +-1.
void westFold(int, double pos, Spectrum& s)
{
    const double a = 0.9 + 4.1 * pos;
    s.fromTime([a](double t) {
        // With x = a sin, u is (x + 1) / 4 wrapped into one period: x = 0.5 gives 0.375 and
        // returns as 0.5, while x = 2 gives 0.75 and folds to 0.
        const double u = frac((a * std::sin(kTwoPi * t) + 1.0) * 0.25);
        return u < 0.5 ? 4.0 * u - 1.0 : 3.0 - 4.0 * u;
    });
}

void drivenSine(int, double pos, Spectrum& s)
{
    const double a = std::pow(14.0, pos);
    // The small second harmonic breaks the half-wave symmetry; without it tanh would yield odd
    // harmonics only.
    s.fromTime([a](double t) { return std::tanh(a * (std::sin(kTwoPi * t) + 0.15 * std::sin(2.0 * kTwoPi * t))); });
}

void octaveSaw(int, double pos, Spectrum& s)
{
    sawPartials(s, 1.0, 0.0);
    // Adds a saw one octave up at 0.8 pos of the main saw's level; m stops at half the top
    // harmonic so that 2m stays in range.
    for (int m = 1; m <= Spectrum::kMaxHarmonic / 2; ++m)
        partial(s, 2 * m, -1.6 * pos / (kPi * m), 0.0);
    onePoleRollOff(s, 300.0);
}

void syncTriangle(int, double pos, Spectrum& s)
{
    const double r = std::pow(7.0, pos);
    s.fromTime([r](double t) {
        const double q = frac((r * t - 0.25) + 0.25);
        return (q < 0.5 ? 4.0 * q - 1.0 : 3.0 - 4.0 * q) * (1.0 - 0.3 * t);
    });
}

void monoStack(int, double pos, Spectrum& s)
{
    sawPartials(s, 1.0 - 0.5 * pos, 0.0);
    for (int m = 1; m <= 255; m += 2) // a square one octave up: harmonics 2, 6, 10, ... 510
        partial(s, 2 * m, 2.4 * pos / (kPi * m), 0.0);
    squarePartials(s, 0.4 * (1.0 - pos));
    twoPoleRollOff(s, 200.0 * std::pow(0.15, 0.6 * pos));
}

// The ramp rises to c at t = b and returns to -1 along a half cosine over the last fraction a.
void softSaw(int, double pos, Spectrum& s)
{
    const double a = 0.002 + 0.448 * pos;
    const double b = 1.0 - a;
    const double c = 1.0 - 2.0 * a;
    s.fromTime([a, b, c](double t) {
        if (t <= b)
            return 2.0 * t - 1.0;
        // c equals 2b - 1, the ramp's value at t = b, so the pieces meet without a step. At pos =
        // 1, a = 0.45, b = 0.55 and c = 0.1.
        return c + (-1.0 - c) * (0.5 - 0.5 * std::cos(kPi * (t - b) / a));
    });
}

void trapezoid(int, double pos, Spectrum& s)
{
    // A gain of 60 clips wherever the triangle exceeds 1/60 in size, leaving nearly a square; at
    // pos = 1 the gain is 1 and the triangle keeps its own slope.
    const double g = 60.0 * std::pow(1.0 / 60.0, pos);
    s.fromTime([g](double t) { return std::clamp(g * triangleShape(t), -1.0, 1.0); });
}

} // namespace

// The number in each row is the frame count; a higher one divides the same sweep of pos into finer
// steps.
void addAnalogWaves(Builder& b)
{
    constexpr const char* kCategory = "Analog";
    b.add("analog/sine",          "Sine",                  kCategory, 8,  sine);
    b.add("analog/triangle",      "Triangle",              kCategory, 8,  triangle);
    b.add("analog/saw",           "Saw",                   kCategory, 16, saw);
    b.add("analog/square",        "Square",                kCategory, 16, square);
    b.add("analog/pulse_pwm",     "Pulse PWM",             kCategory, 24, pulsePwm);
    b.add("analog/saw_square",    "Saw to Square",         kCategory, 16, sawSquare);
    b.add("analog/sync_sweep",    "Sync Sweep",            kCategory, 24, syncSweep);
    b.add("analog/supersaw",      "Supersaw",              kCategory, 24, supersaw);
    b.add("analog/tri_saw",       "Triangle to Saw",       kCategory, 16, triSaw);
    b.add("analog/sine_tri",      "Sine to Triangle",      kCategory, 8,  sineTri);
    b.add("analog/sync_square",   "Square Sync",           kCategory, 16, syncSquare);
    b.add("analog/drift_saw",     "Analog Drift Saw",      kCategory, 16, driftSaw);
    b.add("analog/drift_square",  "Analog Drift Square",   kCategory, 16, driftSquare);
    b.add("analog/reso_saw",      "Resonant Saw Sweep",    kCategory, 24, resoSaw);
    b.add("analog/reso_square",   "Resonant Square Sweep", kCategory, 16, resoSquare);
    b.add("analog/west_fold",     "West Coast Fold",       kCategory, 16, westFold);
    b.add("analog/driven_sine",   "Driven Sine",           kCategory, 16, drivenSine);
    b.add("analog/octave_saw",    "Octave Stack Saw",      kCategory, 16, octaveSaw);
    b.add("analog/sync_triangle", "Sync Triangle",         kCategory, 16, syncTriangle);
    b.add("analog/mono_stack",    "Mono Synth Stack",      kCategory, 16, monoStack);
    b.add("analog/soft_saw",      "Soft Saw",              kCategory, 16, softSaw);
    b.add("analog/trapezoid",     "Trapezoid Morph",       kCategory, 16, trapezoid);
}

} // namespace orrery::dsp::detail
