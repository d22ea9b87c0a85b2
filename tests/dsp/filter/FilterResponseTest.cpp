// Measured responses of the filter engines: impulse responses read by a direct DFT.
#include "dsp/filter/VoiceFilter.h"

#include "dsp/filter/TwoPoleEngine.h"
#include "tests/dsp/filter/FilterTestKit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

namespace {

using orrery::test::gainDbAt;
using orrery::test::impulseResponse;
using orrery::test::Knobs;
using orrery::test::makeFilter;

constexpr double kRate = 48000.0;

using Complex = std::complex<double>;
using Prototype = Complex (*)(Complex s);

// Analogue prototypes normalised to the cutoff. The filter's trapezoidal integrators with the
// tangent prewarp are their bilinear transforms, so the digital response at f is the prototype's
// at s = j tan(pi f / sr) / tan(pi fc / sr), exactly.
Complex lowpass2(Complex s, double k) { return 1.0 / (s * s + k * s + 1.0); }
Complex highpass2(Complex s, double k) { return s * s / (s * s + k * s + 1.0); }
Complex bandpass2(Complex s, double k) { return s / (s * s + k * s + 1.0); }
Complex lowpass1(Complex s) { return 1.0 / (s + 1.0); }
Complex highpass1(Complex s) { return s / (s + 1.0); }

const Prototype kLp12 = [](Complex s) { return lowpass2(s, 1.414); };
const Prototype kHp12 = [](Complex s) { return highpass2(s, 1.414); };
const Prototype kLp24 = [](Complex s) { return lowpass2(s, 1.848) * lowpass2(s, 0.765); };
const Prototype kHp24 = [](Complex s) { return highpass2(s, 1.848) * highpass2(s, 0.765); };
const Prototype kBp6 = [](Complex s) { return 1.414 * bandpass2(s, 1.414); };
const Prototype kNotch = [](Complex s) { return (s * s + 1.0) / (s * s + 2.0 * s + 1.0); };
const Prototype kLp6 = [](Complex s) { return lowpass1(s); };
const Prototype kHp6 = [](Complex s) { return highpass1(s); };
const Prototype kLp6x2 = [](Complex s) { return lowpass1(s) * lowpass1(s); };
const Prototype kLp6x4 = [](Complex s) { return lowpass1(s) * lowpass1(s) * lowpass1(s) * lowpass1(s); };
const Prototype kLp6x3 = [](Complex s) { return lowpass1(s) * lowpass1(s) * lowpass1(s); };
const Prototype kHp6x2 = [](Complex s) { return highpass1(s) * highpass1(s); };
const Prototype kHp6x4 = [](Complex s) { return highpass1(s) * highpass1(s) * highpass1(s) * highpass1(s); };
const Prototype kBp6x2 = [](Complex s) { return 2.0 * lowpass1(s) * highpass1(s); };
const Prototype kAllpass = [](Complex) { return Complex(1.0); };
const Prototype kMorphNotch = [](Complex s) { return (s * s + 1.0) / (s * s + 1.414 * s + 1.0); };
// Classic Peak: unity plus k (G - 1) times the band-pass; at resonance 0, k = 1.5 and G = +3 dB.
const Prototype kPeak = [](Complex s) { return 1.0 + 1.5 * (std::pow(10.0, 3.0 / 20.0) - 1.0) * bandpass2(s, 1.5); };
const Prototype kPeakFull = [](Complex s) { return 1.0 + 0.15 * (std::pow(10.0, 15.0 / 20.0) - 1.0) * bandpass2(s, 0.15); };

struct Probe {
    const char* type;
    Knobs knobs;
    Prototype prototype;
};

// Cutoff 1 kHz, resonance 0, unless noted.
const Probe kProbes[] = {
    { "classic_lp12", {}, kLp12 },
    { "classic_hp12", {}, kHp12 },
    { "classic_lp24", {}, kLp24 }, // dampings 1.848 and 0.765: fourth-order Butterworth
    { "classic_hp24", {}, kHp24 },
    { "classic_lp6", {}, kLp6 },   // k = 2: low-pass plus band-pass is a one-pole low-pass
    { "classic_hp6", {}, kHp6 },
    { "classic_bp6", {}, kBp6 },
    { "classic_peak", {}, kPeak },
    { "classic_peak", { .resonance = 1.0f }, kPeakFull },
    { "classic_notch", {}, kNotch },
    // SVF Morph: low-pass, band-pass, high-pass and notch at VARIANT 0, 1/3, 2/3 and 1.
    { "svf_morph", { .variant = 0.0f }, kLp12 },
    { "svf_morph", { .variant = 1.0f / 3.0f }, kBp6 },
    { "svf_morph", { .variant = 2.0f / 3.0f }, kHp12 },
    { "svf_morph", { .variant = 1.0f }, kMorphNotch },
    // Zero resonance: the Sallen-Key loop opens into two one-poles (low-pass) or one (high-pass).
    { "sallen_lp", {}, kLp6x2 },
    { "sallen_hp", {}, kHp6 },
    // Zero resonance: the ladder is a plain cascade of one-poles, tapped at stage 4 or 2.
    { "ladder_lp24", {}, kLp6x4 },
    { "ladder_lp12", {}, kLp6x2 },
    // The tap sets: y4, y3, (1 - L)^2, (1 - L)^4, 2 (y1 - y2). A fixed input gain (Power) is
    // taken back at the output, so small signals see the plain response.
    { "ladder_hp", {}, kHp6x4 },
    { "ladder_bp", { .variant = 1.0f }, kBp6x2 },
    { "ota_lp24", {}, kLp6x4 },
    { "diode_hp", {}, kHp6x2 },
    { "power_lp", {}, kLp6x4 },
    { "fat_hp", {}, kHp6x4 },
    { "warm_lp", {}, kLp6x3 },
    { "warm_hp", {}, kHp6x2 },
    // Smooth LP crossfades from section 1 alone (12 dB) to both sections (24 dB).
    { "smooth_lp", { .variant = 0.0f }, kLp12 },
    { "smooth_lp", { .variant = 1.0f }, kLp24 },
    { "allpass_2", {}, kAllpass },
    { "allpass_6", { .variant = 1.0f }, kAllpass },
};

constexpr double kProbeHz[] = { 50.0, 200.0, 500.0, 800.0, 1000.0, 1250.0, 2000.0, 4000.0, 10000.0 };

TEST(FilterResponse, MatchesTheAnaloguePrototypes)
{
    const double cutoffWarp = std::tan(std::numbers::pi * 1000.0 / kRate);
    for (const auto& p : kProbes) {
        const auto ir = impulseResponse(p.type, kRate, p.knobs, 16384);
        for (double hz : kProbeHz) {
            const Complex s(0.0, std::tan(std::numbers::pi * hz / kRate) / cutoffWarp);
            const double expectDb = 20.0 * std::log10(std::abs(p.prototype(s)) + 1e-12);
            const double left = gainDbAt(ir.left, hz, kRate);
            const double right = gainDbAt(ir.right, hz, kRate);
            if (expectDb < -60.0) {
                EXPECT_LT(left, -60.0) << p.type << " at " << hz << " Hz, variant " << p.knobs.variant;
                continue;
            }
            EXPECT_NEAR(left, expectDb, 0.02 + 0.002 * std::fabs(expectDb))
                << p.type << " at " << hz << " Hz, variant " << p.knobs.variant;
            EXPECT_NEAR(right, left, 1e-3) << p.type << " at " << hz << " Hz";
        }
    }
}

// With resonance the response peaks at the cutoff, whatever the engine: each family's tuning
// (ladder feedback, diode correction table, Sallen-Key loop) keeps the peak where the knob is.
// (The Subtle and Smooth types resonate only gently and the Colorful ones detune their
// sections on purpose; they are left out.)
TEST(FilterResponse, ResonancePeaksAtTheCutoff)
{
    constexpr const char* kTypes[] = {
        "classic_lp12", "classic_lp18", "classic_lp24", "classic_hp12", "classic_hp24", "classic_bp12", "svf_lp",
        "svf_hp",       "ladder_lp24",  "ladder_lp12",  "ladder_bp",    "ladder_hp",    "diode_lp24",   "diode_hp",
        "ota_lp24",     "ota_lp12",     "ota_bp",       "ota_hp",       "pole2_lp",     "pole2_hp",     "sallen_lp",
        "sallen_hp",    "fat_lp",       "fat_hp",       "power_lp",     "power_hp",     "warm_lp",
        "warm_hp",      "edge_lp",      "edge_hp",
    };
    for (const char* type : kTypes) {
        const auto ir = impulseResponse(type, kRate, Knobs { .cutoff = 1000.0f, .resonance = 0.8f }, 16384, 1e-4f);
        const double peak = orrery::test::peakFrequency(ir.left, 300.0, 3000.0, kRate, 1.005);
        EXPECT_NEAR(peak, 1000.0, 100.0) << type;
        EXPECT_GT(gainDbAt(ir.left, peak, kRate), gainDbAt(ir.left, peak / 2.0, kRate) + 3.0) << type;
    }
}

TEST(FilterResponse, SallenKeyLowpassFallsTwelveDbPerOctave)
{
    for (float resonance : { 0.0f, 0.5f }) {
        const auto ir = impulseResponse("sallen_lp", kRate, Knobs { .cutoff = 100.0f, .resonance = resonance }, 16384);
        const double octave = gainDbAt(ir.left, 2000.0, kRate) - gainDbAt(ir.left, 1000.0, kRate);
        EXPECT_NEAR(octave, -12.0, 0.3) << resonance;
    }
}

// VARIANT ("Spread") moves the left cutoff up and the right one down by half an octave.
TEST(FilterResponse, SpreadDetunesTheChannels)
{
    const double up = 1000.0 * std::sqrt(2.0), down = 1000.0 / std::sqrt(2.0);
    for (const char* type : { "classic_lp12", "classic_lp24", "classic_hp12" }) {
        const auto ir = impulseResponse(type, kRate, Knobs { .cutoff = 1000.0f, .variant = 1.0f }, 16384);
        EXPECT_NEAR(gainDbAt(ir.left, up, kRate), -3.01, 0.05) << type;
        EXPECT_NEAR(gainDbAt(ir.right, down, kRate), -3.01, 0.05) << type;
    }
    // Near the top the left channel stops at 0.47 x the sample rate (22560 Hz at 48 kHz).
    namespace detail = orrery::dsp::detail;
    auto f = makeFilter("classic_lp12", kRate, Knobs { .cutoff = 20000.0f, .variant = 1.0f });
    const auto section = [](float hz) {
        return detail::svfSection(detail::warpGain(hz, 48000.0f), 1.414f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f).a11;
    };
    EXPECT_FLOAT_EQ(f.impl->current[0], section(22560.0f));
    EXPECT_FLOAT_EQ(f.impl->current[1], section(20000.0f / std::sqrt(2.0f)));
}

// Dual Notch: both notches on the cutoff at VARIANT 0, 1.5 octaves either side at VARIANT 1.
TEST(FilterResponse, DualNotchPlacesItsNotches)
{
    const auto centred = impulseResponse("dual_notch", kRate, Knobs { .cutoff = 1000.0f }, 16384);
    EXPECT_LT(gainDbAt(centred.left, 1000.0, kRate), -60.0);
    const auto wide = impulseResponse("dual_notch", kRate, Knobs { .cutoff = 1000.0f, .variant = 1.0f }, 16384);
    EXPECT_LT(gainDbAt(wide.left, 1000.0 * std::exp2(1.5), kRate), -60.0);
    EXPECT_LT(gainDbAt(wide.left, 1000.0 * std::exp2(-1.5), kRate), -60.0);
    EXPECT_GT(gainDbAt(wide.left, 1000.0, kRate), -12.0);
}

} // namespace
