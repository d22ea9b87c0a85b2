#include "dsp/waves/OrganWaves.h"

#include "dsp/waves/WaveBlocks.h"
#include "dsp/waves/WaveFamilies.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

// Organ timbres. Four drawbar organs glide between registrations of nine drawbars, one sine per
// drawbar; the others are pipe, reed, combo, harmonium and calliope spectra written as partial
// series, and one overdriven drawbar sum sampled in the time domain. All depend only on pos.
namespace orrery::dsp::detail {

void lerpRegs(const int (*rows)[9], int n, double x, double* out)
{
    // Each drawbar step is 3 dB and 8 is full level; 0 is silent, not -24 dB.
    const auto level = [](int v) { return v >= 1 ? std::pow(10.0, 3.0 * (v - 8) / 20.0) : 0.0; };
    const double t = x * (n - 1);
    const int seg = std::min(static_cast<int>(t), n - 2);
    const double u = t - seg;
    for (int d = 0; d < 9; ++d) {
        const double a = level(rows[seg][d]);
        const double b = level(rows[seg + 1][d]);
        out[d] = a + (b - a) * u;
    }
}

namespace {

// The harmonic each drawbar feeds (16', 5 1/3', 8', 4', 2 2/3', 2', 1 3/5', 1 1/3', 1') when
// harmonic 1 is the 16' pitch, and when it is the 8' pitch (0: the drawbar feeds nothing).
constexpr int kSixteenFootHarmonics[9] = { 1, 3, 2, 4, 6, 8, 10, 12, 16 };
constexpr int kEightFootHarmonics[9] = { 0, 0, 1, 2, 3, 4, 5, 6, 8 };

template <int N>
void drawbars(const int (&regs)[N][9], const int (&harmonics)[9], double pos, Spectrum& s)
{
    static_assert(N >= 2);
    double levels[9];
    lerpRegs(regs, N, pos, levels);
    for (int d = 0; d < 9; ++d)
        if (harmonics[d] > 0)
            partial(s, harmonics[d], levels[d], 0.0);
}

void fullDrawbars(int, double pos, Spectrum& s)
{
    constexpr int kRegs[][9] = { { 8, 8, 8, 8, 8, 8, 8, 8, 8 }, { 8, 8, 8, 8, 0, 0, 0, 0, 0 },
                                 { 8, 6, 8, 6, 4, 4, 0, 0, 6 }, { 8, 8, 8, 0, 0, 0, 0, 0, 8 } };
    drawbars(kRegs, kSixteenFootHarmonics, pos, s);
}

void jazz888(int, double pos, Spectrum& s)
{
    constexpr int kRegs[][9] = { { 8, 8, 8, 0, 0, 0, 0, 0, 0 }, { 8, 8, 8, 8, 0, 0, 0, 0, 0 },
                                 { 8, 8, 8, 0, 0, 0, 0, 0, 8 }, { 8, 8, 8, 4, 0, 0, 0, 8, 8 } };
    drawbars(kRegs, kSixteenFootHarmonics, pos, s);
}

void gospel(int, double pos, Spectrum& s)
{
    constexpr int kRegs[][9] = { { 8, 8, 8, 8, 0, 0, 0, 0, 0 }, { 8, 8, 8, 8, 0, 8, 0, 0, 8 },
                                 { 8, 6, 8, 0, 0, 0, 4, 0, 0 } };
    drawbars(kRegs, kSixteenFootHarmonics, pos, s);
}

void flute8(int, double pos, Spectrum& s)
{
    constexpr int kRegs[][9] = { { 0, 0, 8, 0, 0, 0, 0, 0, 0 }, { 0, 0, 8, 6, 0, 0, 0, 0, 0 },
                                 { 0, 0, 8, 6, 0, 4, 0, 0, 3 } };
    drawbars(kRegs, kEightFootHarmonics, pos, s);
}

// The first four drawbars full and the other five at half level, overdriven by tanh.
void rockDrive(int, double pos, Spectrum& s)
{
    const double g = 1.0 + 3.0 * pos;
    s.fromTime([g](double t) {
        const double sum = std::sin(kTwoPi * t) + std::sin(kTwoPi * 3.0 * t) + std::sin(kTwoPi * 2.0 * t)
                         + std::sin(kTwoPi * 4.0 * t)
                         + 0.5 * (std::sin(kTwoPi * 6.0 * t) + std::sin(kTwoPi * 8.0 * t) + std::sin(kTwoPi * 10.0 * t)
                                  + std::sin(kTwoPi * 12.0 * t) + std::sin(kTwoPi * 16.0 * t));
        return std::tanh(0.25 * g * sum);
    });
}

void theatreTibia(int, double pos, Spectrum& s)
{
    partial(s, 1, 1.0, 0.0);
    partial(s, 2, 0.2 + 0.7 * pos, 0.0);
    partial(s, 3, 0.25 * pos, 0.0);
    partial(s, 4, 0.5 * pos, 0.0);
    partial(s, 6, 0.12 * pos, 0.0);
    partial(s, 8, 0.2 * (pos * pos), 0.0);
}

// A principal with a strong octave, and a mixture of octave and fifth ranks drawn in.
void pipePrincipal(int, double pos, Spectrum& s)
{
    for (int k = 1; k <= 40; ++k)
        partial(s, k, std::pow(k, -1.4) * (k == 2 ? 1.6 : 1.0), 0.0);
    for (int k : { 4, 6, 8, 12, 16, 24 })
        partial(s, k, 0.25 * pos, 0.0);
}

// A 120-harmonic saw through a resonance of gain 3 moving from harmonic 8 to 16.
void reedOrgan(int, double pos, Spectrum& s)
{
    for (int k = 1; k <= 120; ++k)
        partial(s, k, -2.0 / (kPi * k), 0.0);
    const double c = 8.0 + 8.0 * pos;
    weightHarmonics(s, [c](int k) {
        const double y = (k - c) / 5.0;
        return 1.0 + 2.0 * std::exp(-(y * y));
    });
    onePoleRollOff(s, 40.0);
}

void cathedralMixture(int, double pos, Spectrum& s)
{
    for (int k = 1; k <= 16; ++k)
        partial(s, k, std::pow(k, -1.5), 0.0);
    const double m = 0.15 + 0.35 * pos;
    for (int k : { 2, 3, 4, 6, 8 })
        partial(s, k, m, 0.0);
    for (int k : { 12, 16, 24, 32 })
        partial(s, k, 0.7 * m, 0.0);
}

// A square fading into a saw over fixed even harmonics, which the saw cancels exactly at the end.
void combo(int, double pos, Spectrum& s)
{
    squarePartials(s, 1.0 - 0.6 * pos);
    sawPartials(s, 0.6 * pos, 0.0);
    for (int k = 2; k <= Spectrum::kMaxHarmonic; k += 2)
        partial(s, k, 1.2 / (kPi * k), 0.0);
    twoPoleRollOff(s, 60.0);
}

void harmonium(int, double pos, Spectrum& s)
{
    const double even = 0.4 + 0.4 * pos;
    for (int k = 1; k <= 80; ++k)
        partial(s, k, (k % 2 == 1 ? 1.0 : even) / std::pow(k, 0.8), 0.0);
    weightHarmonics(s, [](int k) {
        const double y = (k - 12.0) / 6.0;
        return 1.0 + 1.5 * std::exp(-(y * y));
    });
    twoPoleRollOff(s, 36.0);
}

// Four whistle harmonics over a fixed hashed breath bed.
void calliope(int, double pos, Spectrum& s)
{
    partial(s, 1, 1.0, 0.0);
    partial(s, 2, 0.15, 0.0);
    partial(s, 3, 0.35 + 0.2 * pos, 0.0);
    partial(s, 5, 0.12 * pos, 0.0);
    for (int k = 6; k <= 30; ++k) {
        const auto n = static_cast<std::uint32_t>(k);
        partial(s, k, 0.01 * hashValue(0, n, 61), kTwoPi * hashValue(0, n, 62));
    }
}

} // namespace

void addOrganWaves(Builder& b)
{
    constexpr const char* kCategory = "Organ";
    b.add("organ/full_drawbars",     "Full Drawbars",       kCategory, 8, fullDrawbars);
    b.add("organ/jazz_888",          "Jazz 888",            kCategory, 8, jazz888);
    b.add("organ/gospel",            "Gospel Registration", kCategory, 8, gospel);
    b.add("organ/flute8",            "Flute 8'",            kCategory, 8, flute8);
    b.add("organ/rock_drive",        "Rock Drawbars",       kCategory, 8, rockDrive);
    b.add("organ/theatre_tibia",     "Theatre Tibia",       kCategory, 8, theatreTibia);
    b.add("organ/pipe_principal",    "Pipe Principal",      kCategory, 8, pipePrincipal);
    b.add("organ/reed_organ",        "Reed Organ",          kCategory, 8, reedOrgan);
    b.add("organ/cathedral_mixture", "Cathedral Mixture",   kCategory, 8, cathedralMixture);
    b.add("organ/combo",             "Combo Organ",         kCategory, 8, combo);
    b.add("organ/harmonium",         "Harmonium",           kCategory, 8, harmonium);
    b.add("organ/calliope",          "Calliope",            kCategory, 8, calliope);
}

} // namespace orrery::dsp::detail
