#include "dsp/filter/Vowels.h"
#include "dsp/waves/Formants.h"
#include "dsp/waves/WaveBlocks.h"
#include "dsp/waves/WaveFamilies.h"

#include <algorithm>
#include <cmath>

// Basses and leads of electronic dance music: growls, wobbles, screeches, talking basses,
// detuned and stacked saws, chords, and folded or quantised shapes. Every generator depends only
// on pos.
namespace orrery::dsp::detail {
namespace {

// A phase-modulated sine folded back at +-1: both the index and the fold gain rise.
void freshGrowl(int, double pos, Spectrum& s)
{
    const double c = 0.5 + 3.5 * pos;
    const double b = 1.0 + 2.0 * pos;
    s.fromTime([c, b](double t) {
        const double x = std::sin(kTwoPi * t + c * std::sin(kTwoPi * 2.0 * t));
        return foldShape(frac((b * x + 1.0) * 0.25));
    });
}

// Three saws drifting apart in phase: the beating of a detuned stack, frozen into frames.
void detunedMotion(int, double pos, Spectrum& s)
{
    sawPartials(s, 0.6, 0.0);
    sawPartials(s, 0.5, 0.5 * pos);
    sawPartials(s, 0.35, -0.31 * pos);
    twoPoleRollOff(s, 60.0);
}

// Saw and square through a Q = 5 low-pass (plain magnitude) opening from harmonic 1.2 to 48.
void wobble(int, double pos, Spectrum& s)
{
    sawPartials(s, 0.7, 0.0);
    squarePartials(s, 0.5);
    const double c = 1.2 * std::pow(40.0, pos);
    weightHarmonics(s, [c](int k) {
        const double y = k / c;
        const double d = 1.0 - y * y;
        const double q = y / 5.0;
        return 1.0 / std::sqrt(d * d + q * q);
    });
}

// A synced ramp tapering over the cycle on top of a square step, with a moving spectral bump.
void screech(int, double pos, Spectrum& s)
{
    const double b = 2.0 + 5.0 * pos;
    s.fromTime([b](double t) { return (t < 0.5 ? 0.3 : -0.3) + (1.0 - t) * (2.0 * frac(b * t) - 1.0); });
    const double c = 10.0 + 30.0 * pos;
    weightHarmonics(s, [c](int k) {
        const double y = (k - c) * 0.125;
        return 1.0 + 3.0 * std::exp(-(y * y));
    });
}

// Odd harmonics off a comb of spacing 3 to 9 drop to a quarter; the fundamental stays full.
void hollowSquare(int, double pos, Spectrum& s)
{
    squarePartials(s, 1.0);
    const int c = static_cast<int>(6.0 * pos) + 3;
    for (int k = 2; k <= Spectrum::kMaxHarmonic; ++k) {
        const double g = k % c == 0 ? 1.0 : 0.25;
        s.re[static_cast<std::size_t>(k)] *= g;
        s.im[static_cast<std::size_t>(k)] *= g;
    }
}

// Nested phase modulation under tanh; the outer depth 3 sin(pi pos) is strongest mid-table.
void neuro(int, double pos, Spectrum& s)
{
    const double b = std::sin(kPi * pos);
    s.fromTime([b, pos](double t) {
        const double inner = std::sin(kTwoPi * 3.0 * t + 2.0 * pos * std::sin(kTwoPi * t));
        return std::tanh(2.0 * std::sin(kTwoPi * t + 3.0 * b * inner));
    });
}

// A 55 Hz saw series through the bass voice's formants, talking o, a, e, i, a, o.
void talkingBass(int, double pos, Spectrum& s)
{
    constexpr int kSeq[] = { 3, 0, 1, 2, 0, 3 };
    const FormantEnvelope env(vowelMorph(0, kSeq, pos));
    for (int k = 1; k <= 145; ++k)
        partial(s, k, -2.0 * (0.15 + 3.0 * env(55.0 * k)) / (kPi * k), 0.0);
}

// A 65 Hz series through the bass formants gliding from "u" to "a" and back ("yoy").
void dubstepYoy(int, double pos, Spectrum& s)
{
    const FormantEnvelope env(blendVowels(kVowels[0][4], kVowels[0][0], std::sin(kPi * pos)));
    for (int k = 1; k <= 138; ++k) {
        const double w = k % 2 == 0 ? 0.6 : 1.0;
        partial(s, k, (0.1 + 4.0 * env(65.0 * k)) * w / k, 0.0);
    }
}

// A saw, an inverted saw read at t + d and an octave-up saw read at t + d/2.
void raveStack(int, double pos, Spectrum& s)
{
    const double d = 0.1 + 0.35 * pos;
    sawPartials(s, 1.0, 0.0);
    for (int k = 1; k <= Spectrum::kMaxHarmonic; ++k)
        partial(s, k, 1.6 / (kPi * k), kTwoPi * k * d);
    Spectrum octave;
    for (int m = 1; m <= Spectrum::kMaxHarmonic / 2; ++m)
        partial(octave, m, -1.0 / (kPi * m), kTwoPi * m * (d / 2.0));
    for (int m = 1; m <= Spectrum::kMaxHarmonic / 2; ++m) {
        s.re[static_cast<std::size_t>(2 * m)] += octave.re[static_cast<std::size_t>(m)];
        s.im[static_cast<std::size_t>(2 * m)] += octave.im[static_cast<std::size_t>(m)];
    }
}

// A saw with a boost of 6 moving from harmonic 6 to 90 and widening from 2 to 20 harmonics.
void laserLead(int, double pos, Spectrum& s)
{
    sawPartials(s, 1.0, 0.0);
    const double b = std::pow(10.0, pos);
    const double c = std::pow(15.0, pos);
    weightHarmonics(s, [b, c](int k) {
        const double y = (k - 6.0 * c) / (2.0 * b);
        return 1.0 + 5.0 * std::exp(-(y * y));
    });
}

// Five slightly shifted saws; only the closing roll-off changes across the table.
void trancePluck(int, double pos, Spectrum& s)
{
    for (double shift : { 0.0, 0.0034, 0.0123, 0.0252, 0.044 })
        sawPartials(s, 0.3, shift);
    twoPoleRollOff(s, 200.0 * std::pow(0.015, pos));
}

// Saw-like stacks on harmonics 4, 5 and 6 (a major triad two octaves up) and a growing fourth
// stack, on harmonic 8 in the first half of the table and on 7 in the second.
void futureChord(int, double pos, Spectrum& s)
{
    for (int m = 1; m <= 128; ++m)
        partial(s, 4 * m, 2.0 / (kPi * m), 0.0);
    for (int m = 1; m <= 102; ++m)
        partial(s, 5 * m, 2.0 / (kPi * m), 0.3);
    for (int m = 1; m <= 85; ++m)
        partial(s, 6 * m, 2.0 / (kPi * m), 0.6);
    const int c = pos > 0.5 ? 7 : 8;
    for (int m = 1; c * m <= Spectrum::kMaxHarmonic; ++m)
        partial(s, c * m, 1.4 * pos / (kPi * m), 0.9);
    onePoleRollOff(s, 40.0 * std::pow(2.0, 2.0 * pos));
}

// A clipped square with a growing third-harmonic sine and a boost near harmonic 7.
void riddimSquare(int, double pos, Spectrum& s)
{
    const double b = 1.5 + 6.5 * pos;
    s.fromTime([b, pos](double t) {
        const double q = t < 0.5 ? 1.0 : -1.0;
        return std::clamp(b * (0.6 * q + 0.6 * pos * std::sin(kTwoPi * 3.0 * t)), -1.0, 1.0);
    });
    weightHarmonics(s, [pos](int k) {
        const double y = (k - 7.0) / 3.0;
        return 1.0 + 1.5 * pos * std::exp(-(y * y));
    });
}

// A ramp of slope 0.9a folded back at +-1.
void electroFold(int, double pos, Spectrum& s)
{
    const double a = 1.0 + 3.0 * pos;
    s.fromTime([a](double t) { return foldShape(frac(((2.0 * t - 1.0) * a * 0.9 + 1.0) * 0.25)); });
}

// A phase-modulated folded sine quantised to 16 down to 3 levels per unit.
void tearout(int, double pos, Spectrum& s)
{
    const double levels = 16.0 - 13.0 * pos;
    const double a = 1.0 + 4.0 * pos;
    s.fromTime([levels, a](double t) {
        const double y = foldShape(frac((std::sin(kTwoPi * t + a * std::sin(kTwoPi * 2.0 * t)) * 1.6 + 1.0) * 0.25));
        return nearest(y * levels) / levels;
    });
    onePoleRollOff(s, 160.0);
}

// Nine saws spreading in phase, tilted up by 1.5 pos dB per octave.
void hyperSaw(int, double pos, Spectrum& s)
{
    const double b = 0.002 + 0.03 * pos;
    for (double spread : { 0.0, 0.11, 0.23, 0.37, 0.52, 0.61, 0.74, 0.83, 0.95 })
        sawPartials(s, 0.22, b * spread);
    const double slope = 1.5 * pos / 6.0206;
    weightHarmonics(s, [slope](int k) { return std::pow(static_cast<double>(k), slope); });
    onePoleRollOff(s, 300.0);
}

} // namespace

void addEdmWaves(Builder& b)
{
    constexpr const char* kCategory = "EDM";
    b.add("edm/fresh_growl",    "Fresh Growl",      kCategory, 24, freshGrowl);
    b.add("edm/detuned_motion", "Detuned Motion",   kCategory, 24, detunedMotion);
    b.add("edm/wobble",         "Wobble Bass",      kCategory, 24, wobble);
    b.add("edm/screech",        "Screech Lead",     kCategory, 24, screech);
    b.add("edm/hollow_square",  "Hollow Square",    kCategory, 16, hollowSquare);
    b.add("edm/neuro",          "Neuro Bass",       kCategory, 24, neuro);
    b.add("edm/talking_bass",   "Talking Bass",     kCategory, 24, talkingBass);
    b.add("edm/dubstep_yoy",    "Dubstep Yoy",      kCategory, 24, dubstepYoy);
    b.add("edm/rave_stack",     "Rave Stack",       kCategory, 16, raveStack);
    b.add("edm/laser_lead",     "Laser Lead",       kCategory, 16, laserLead);
    b.add("edm/trance_pluck",   "Trance Pluck",     kCategory, 16, trancePluck);
    b.add("edm/future_chord",   "Future Chord",     kCategory, 16, futureChord);
    b.add("edm/riddim_square",  "Riddim Square",    kCategory, 16, riddimSquare);
    b.add("edm/electro_fold",   "Electro Fold Saw", kCategory, 16, electroFold);
    b.add("edm/tearout",        "Tearout",          kCategory, 24, tearout);
    b.add("edm/hyper_saw",      "Hyper Saw",        kCategory, 16, hyperSaw);
}

} // namespace orrery::dsp::detail
