// Measured behaviour of the utility units: stereo width, mid/side gains, pan law, mono and
// swap, the mono-bass crossover and the clean-up filters.
#include "tests/fx/FxProbe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace orrery::fx::test {
namespace {

// Each test builds its own FxProbe from a unit id and named settings, runs synthetic signals
// through it in place, and checks the result against a closed-form value, so no test depends on
// another. Steady-state levels are read from the later part of a render, where filter transients
// have died away, and over whole cycles of the tones. Filter shapes are predicted in the
// tangent-warped frequency of a bilinear design, because the plain analogue formula drifts from it
// towards the top of the band.
constexpr double kRate = 48000.0;

// Side-to-mid level ratio in dB of a stereo pair over its last `tail` samples.
double sideToMidDb(const std::vector<float>& l, const std::vector<float>& r, int tail)
{
    std::vector<float> mid(static_cast<size_t>(tail)), side(static_cast<size_t>(tail));
    // `tail` must not exceed the length of the pair: the subtraction is unsigned and would wrap.
    const size_t start = l.size() - static_cast<size_t>(tail);
    for (size_t i = 0; i < static_cast<size_t>(tail); ++i) {
        mid[i] = 0.5f * (l[start + i] + r[start + i]);
        side[i] = 0.5f * (l[start + i] - r[start + i]);
    }
    return 20.0 * std::log10(rms(side.data(), tail) / rms(mid.data(), tail));
}

// The side signal 0.5 (l - r) of a pair.
std::vector<float> sideOf(const std::vector<float>& l, const std::vector<float>& r)
{
    std::vector<float> side(l.size());
    // With l = s and r = -s this returns s itself, so its level compares directly with the source
    // tone.
    for (size_t i = 0; i < l.size(); ++i)
        side[i] = 0.5f * (l[i] - r[i]);
    return side;
}

TEST(StereoImager, WidthScalesTheSideSignal)
{
    // Input: mid at 440 Hz, side at 660 Hz of equal level (side/mid 0 dB).
    struct Case { float width; float sideDb; double expectDb; };
    // Width is a linear factor on the side, so 200 % gives 20 log10(2) = 6.0206 dB, while "Side"
    // is already in dB and gives exactly -6.
    constexpr Case kCases[] = {
        { 100.0f, 0.0f, 0.0 }, { 200.0f, 0.0f, 6.0206 }, { 50.0f, 0.0f, -6.0206 }, { 100.0f, -6.0f, -6.0 },
    };
    for (const Case& c : kCases) {
        FxProbe probe("stereo_imager", { { "Width", c.width }, { "Side", c.sideDb } });
        // The measured 4800 samples hold 44 cycles of 440 Hz and 66 of 660 Hz, so both levels come
        // out exact and the unprocessed ratio is 0 dB.
        const std::vector<float> m = sine(440.0, kRate, 9600, 0.2f), s = sine(660.0, kRate, 9600, 0.2f);
        std::vector<float> l(m.size()), r(m.size());
        for (size_t i = 0; i < m.size(); ++i) {
            l[i] = m[i] + s[i];
            r[i] = m[i] - s[i];
        }
        probe.process(l, r);
        EXPECT_NEAR(sideToMidDb(l, r, 4800), c.expectDb, 0.01) << "width " << c.width << " side " << c.sideDb;
    }
}

TEST(StereoImager, ZeroWidthIsMonoAndDefaultsAreTransparent)
{
    FxProbe mono("stereo_imager", { { "Width", 0.0f } });
    std::vector<float> l = sine(440.0, kRate, 4800, 0.5f), r = sine(700.0, kRate, 4800, 0.3f);
    mono.process(l, r);
    // Exact equality, since a side of zero leaves both outputs computed from the mid alone; a
    // level ratio would be the logarithm of zero here.
    EXPECT_EQ(l, r);

    FxProbe neutral("stereo_imager");
    std::vector<float> a = sine(440.0, kRate, 4800, 0.5f), b = sine(700.0, kRate, 4800, 0.3f);
    const std::vector<float> inA = a, inB = b;
    neutral.process(a, b);
    // The tolerance leaves room for rounding in float arithmetic.
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_NEAR(a[i], inA[i], 1e-6f);
        EXPECT_NEAR(b[i], inB[i], 1e-6f);
    }
}

TEST(StereoImager, BassMonoHighPassesOnlyTheSide)
{
    // Second-order Butterworth high-pass at 200 Hz on the side: a 50 Hz side loses about
    // 24 dB, a 2 kHz side passes; the mid is untouched.
    for (double hz : { 50.0, 2000.0 }) {
        FxProbe probe("stereo_imager", { { "Bass Mono", 200.0f } });
        const std::vector<float> s = sine(hz, kRate, 48000, 0.3f);
        std::vector<float> l(s.size()), r(s.size());
        for (size_t i = 0; i < s.size(); ++i) {
            // The mid is a constant 0.1, which a high-pass reaching the mid would remove; the last
            // check of the loop relies on this.
            l[i] = 0.1f + s[i];
            r[i] = 0.1f - s[i];
        }
        probe.process(l, r);
        const std::vector<float> side = sideOf(l, r);
        const double db = 20.0 * std::log10(rms(side.data() + 24000, 24000) / rms(s.data() + 24000, 24000));
        // Frequency relative to the 200 Hz corner after bilinear warping. At 50 Hz w is about
        // 0.25, so w^4 / (1 + w^4) is 0.0039, a power ratio of -24.1 dB.
        const double w = std::tan(3.14159265358979323846 * hz / kRate) / std::tan(3.14159265358979323846 * 200.0 / kRate);
        EXPECT_NEAR(db, 10.0 * std::log10(std::pow(w, 4) / (1.0 + std::pow(w, 4))), 0.1) << hz;
        EXPECT_NEAR(0.5f * (l.back() + r.back()), 0.1f, 1e-6f);
    }
}

// ---------------------------------------------------------------------------------------------
TEST(Utility, PanGainPolarityMonoAndSwap)
{
    struct Case {
        std::vector<Setting> settings;
        float expectL, expectR; // output for an input of L = 1, R = 0.5
    };
    const float g6 = std::pow(10.0f, -6.0f / 20.0f);
    // Worked from mid 0.75 and side 0.25: Width 200 doubles the side to 0.5, giving 1.25 and 0.25.
    // Pan 50 puts the equal-power angle at 0.375 pi, so the far side gets 1.414 * 0.383 = 0.541
    // while the near side is held at unity.
    const std::vector<Case> cases = {
        { {}, 1.0f, 0.5f },
        { { { "Gain", -6.0f } }, g6, 0.5f * g6 },
        { { { "Pan", -100.0f } }, 1.0f, 0.0f }, // the near side stays at unity
        { { { "Pan", 100.0f } }, 0.0f, 0.5f },
        { { { "Pan", 50.0f } }, std::sqrt(2.0f) * std::cos(0.375f * 3.14159265f), 0.5f },
        { { { "Invert L", 1.0f } }, -1.0f, 0.5f },
        { { { "Invert R", 1.0f } }, 1.0f, -0.5f },
        { { { "Mono", 1.0f } }, 0.75f, 0.75f },
        { { { "Swap L/R", 1.0f } }, 0.5f, 1.0f },
        { { { "Swap L/R", 1.0f }, { "Mono", 1.0f } }, 0.75f, 0.75f },
        { { { "Width", 200.0f } }, 1.25f, 0.25f },
        { { { "Width", 0.0f } }, 0.75f, 0.75f },
    };
    for (const Case& c : cases) {
        FxProbe probe("utility");
        for (const Setting& s : c.settings)
            probe.set(s.name, s.value);
        // Prepares again once the settings are in: the 64 samples last only 1.3 ms, far less than
        // the 20 ms time constant of the swap test below, so the values must be in place from the
        // start.
        probe->prepare(kRate, 512);
        std::vector<float> l(64, 1.0f), r(64, 0.5f);
        probe.process(l, r);
        // Names only the first setting, so rows that begin with the same one share a label in a
        // failure message.
        const char* label = c.settings.empty() ? "defaults" : c.settings[0].name;
        EXPECT_NEAR(l.back(), c.expectL, 1e-6f) << label;
        EXPECT_NEAR(r.back(), c.expectR, 1e-6f) << label;
    }
}

TEST(Utility, SwitchingSwapCrossfadesInsteadOfJumping)
{
    FxProbe probe("utility");
    // Opposite constants make the swap a full step of 2. A 20 ms exponential moves at most about 2
    // / 960 = 0.002 per sample, well under the 0.01 limit.
    std::vector<float> l(24000, 1.0f), r(24000, -1.0f);
    probe.process(l.data(), r.data(), 480);
    probe.set("Swap L/R", 1.0f);
    probe.process(l.data() + 480, r.data() + 480, 24000 - 480);
    for (size_t i = 481; i < l.size(); ++i)
        EXPECT_LT(std::fabs(l[i] - l[i - 1]), 0.01f) << i;
    // 20 ms time constant: fully swapped within a few tenths of a second.
    EXPECT_NEAR(l.back(), -1.0f, 1e-5f);
}

// ---------------------------------------------------------------------------------------------
TEST(MonoBass, MonoInputPassesWithAFlatMagnitude)
{
    for (float slope : { 0.0f, 1.0f }) {
        FxProbe probe("mono_bass", { { "Slope", slope } });
        // The crossover's bands sum to an all-pass, which turns the phase but keeps the level, so
        // magnitudes are compared rather than samples.
        const std::vector<float> ir = probe.impulseResponse(1 << 15);
        for (double hz : { 20.0, 60.0, 120.0, 240.0, 1000.0, 10000.0 })
            EXPECT_NEAR(magnitudeDb(ir, hz, kRate), 0.0, 0.01) << hz << " Hz, slope " << slope;
    }
}

TEST(MonoBass, SideBelowTheCrossoverIsRemoved)
{
    // A pure side signal keeps only the crossover's high band: the 24 dB Linkwitz-Riley
    // high-pass at 120 Hz is -6 dB at the crossover and about 48 dB down two octaves below.
    const auto lr4High = [](double hz) {
        const double w = std::tan(3.14159265358979323846 * hz / kRate) / std::tan(3.14159265358979323846 * 120.0 / kRate);
        // The same fraction as in the bass-mono test, but here it is an amplitude (two cascaded
        // Butterworth sections), hence 20 log10: 0.5 or -6.02 dB at 120 Hz, and -48.2 dB at 30 Hz.
        return 20.0 * std::log10(std::pow(w, 4) / (1.0 + std::pow(w, 4)));
    };
    for (double hz : { 30.0, 120.0, 2000.0 }) {
        // No settings are passed, so this also pins the default crossover at 120 Hz and the
        // default slope at 24 dB.
        FxProbe probe("mono_bass");
        const std::vector<float> s = sine(hz, kRate, 96000, 0.3f);
        std::vector<float> l = s, r = s;
        for (float& v : r)
            v = -v;
        probe.process(l, r);
        const std::vector<float> side = sideOf(l, r);
        EXPECT_NEAR(20.0 * std::log10(rms(side.data() + 48000, 48000) / rms(s.data() + 48000, 48000)), lr4High(hz), 0.05)
            << hz;
    }
}

TEST(MonoBass, WidthScalesOnlyTheHighs)
{
    FxProbe probe("mono_bass", { { "Width", 200.0f } });
    // 3 kHz lies 25 times above the default crossover, so the high-pass loss is negligible and
    // only the doubled width shows.
    const std::vector<float> s = sine(3000.0, kRate, 48000, 0.2f);
    std::vector<float> l = s, r = s;
    for (float& v : r)
        v = -v;
    probe.process(l, r);
    const std::vector<float> side = sideOf(l, r);
    EXPECT_NEAR(20.0 * std::log10(rms(side.data() + 24000, 24000) / rms(s.data() + 24000, 24000)), 6.0206, 0.05);
}

// ---------------------------------------------------------------------------------------------
TEST(CleanUp, DefaultsOnlyRemoveDc)
{
    FxProbe probe("clean_up");
    const std::vector<float> in = sine(1000.0, kRate, 96000, 0.3f);
    std::vector<float> l = in;
    for (float& v : l)
        v += 0.5f;
    std::vector<float> r = l;
    probe.process(l, r);
    // Any offset left over would raise this level: the full 0.5 would add about 8 dB.
    EXPECT_NEAR(20.0 * std::log10(rms(l.data() + 48000, 48000) / rms(in.data() + 48000, 48000)), 0.0, 0.01);
    double mean = 0.0;
    for (size_t i = 48000; i < l.size(); ++i)
        mean += l[i];
    // The 48000 samples span 1000 whole cycles, so the sine averages to zero and the mean is the
    // remaining offset.
    EXPECT_NEAR(mean / 48000.0, 0.0, 1e-4);
}

TEST(CleanUp, CutsAreFourthOrderButterworth)
{
    // The DC blocker is off because its own low-frequency loss would add to the low-cut readings.
    FxProbe probe("clean_up", { { "Low Cut", 100.0f }, { "High Cut", 5000.0f }, { "DC Block", 0.0f } });
    const std::vector<float> ir = probe.impulseResponse(1 << 15);
    const auto butterworth4 = [](double ratio) { return -10.0 * std::log10(1.0 + std::pow(ratio, 8.0)); };
    // Compare in the bilinear-warped frequency the sections are designed in.
    const auto warped = [](double hz) { return std::tan(3.14159265358979323846 * hz / kRate); };
    // A low cut mirrors the low-pass curve, so the ratio is corner over frequency: 4 at 25 Hz, or
    // about -48 dB. The other cut is too far away to matter.
    for (double hz : { 25.0, 50.0, 100.0, 200.0 })
        EXPECT_NEAR(magnitudeDb(ir, hz, kRate), butterworth4(warped(100.0) / warped(hz)), 0.05) << hz;
    // Warping counts here: 10 kHz is 2.26 times the corner instead of 2, so the expected loss is
    // 28.3 dB rather than 24.1.
    for (double hz : { 2500.0, 5000.0, 10000.0 })
        EXPECT_NEAR(magnitudeDb(ir, hz, kRate), butterworth4(warped(hz) / warped(5000.0)), 0.05) << hz;
}

} // namespace
} // namespace orrery::fx::test
