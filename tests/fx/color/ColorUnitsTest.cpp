#include "tests/fx/FxUnitProbe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace orrery::test {
namespace {

std::vector<ParamSetting> bedOnly(std::vector<ParamSetting> extra)
{
    std::vector<ParamSetting> s = { { "Crackle", 0 }, { "Hiss", 0 }, { "Hum", 0 } };
    s.insert(s.end(), extra.begin(), extra.end());
    return s;
}

// Hum of 0.0501 (-26 dB) at 100 %: fundamental 0.625 of it, then 1/2, 0.3 and 0.12 at the 2nd,
// 3rd and 5th harmonics of the mains frequency, scaled by "Level".
TEST(NoiseBed, HumLevelHarmonicsAndMainsFrequency)
{
    struct Case {
        float humFreq;
        float levelDb;
        double mains;
    };
    const Case cases[] = { { 0, 0, 50.0 }, { 1, 0, 60.0 }, { 0, -20, 50.0 }, { 0, 12, 50.0 } };
    const double fundamental = 0.05011873 * 0.625;
    const double harmonics[][2] = { { 1, 1.0 }, { 2, 0.5 }, { 3, 0.3 }, { 4, 0.0 }, { 5, 0.12 } };
    for (const Case& c : cases) {
        auto unit = makeFxUnit("noise_bed", bedOnly({ { "Hum", 100 }, { "Hum Freq", c.humFreq }, { "Level", c.levelDb } }));
        StereoSignal s(48000);
        processSignal(*unit, s);
        const double level = std::pow(10.0, c.levelDb / 20.0);
        for (const auto& h : harmonics)
            EXPECT_NEAR(amplitudeAt(s.left, 4800, 43200, h[0] * c.mains), fundamental * h[1] * level, 0.002 * fundamental * level)
                << c.mains << " Hz mains, harmonic " << h[0] << ", level " << c.levelDb << " dB";
        // The other mains frequency is absent.
        EXPECT_LT(amplitudeAt(s.left, 4800, 43200, c.mains == 50.0 ? 60.0 : 50.0), 1e-5);
    }
}

// Hiss of 0.0398 (-28 dB) uniform white noise at 100 %, through the tone low-pass (Q 0.6). At a
// 1 kHz tone its noise bandwidth is pi/2 * 0.6 * 1000 Hz, so the RMS is the raw RMS times
// sqrt(942.5 / 24000). Full width gives each side its own noise; zero width makes the bed mono.
TEST(NoiseBed, HissLevelAndWidth)
{
    const double expected = 0.039810713 / std::sqrt(3.0) * std::sqrt(std::numbers::pi / 2.0 * 0.6 * 1000.0 / 24000.0);
    auto wide = makeFxUnit("noise_bed", bedOnly({ { "Hiss", 100 }, { "Tone", 1000 }, { "Width", 100 } }));
    StereoSignal s(240000);
    processSignal(*wide, s);
    EXPECT_NEAR(rmsOf(s.left, 4800, 235200), expected, 0.05 * expected);
    EXPECT_NEAR(rmsOf(s.right, 4800, 235200), expected, 0.05 * expected);
    double cross = 0.0;
    for (int i = 4800; i < s.size(); ++i)
        cross += static_cast<double>(s.left[static_cast<size_t>(i)]) * s.right[static_cast<size_t>(i)];
    EXPECT_LT(std::fabs(cross / 235200) / (expected * expected), 0.05);

    auto mono = makeFxUnit("noise_bed", bedOnly({ { "Hiss", 100 }, { "Crackle", 100 }, { "Width", 0 } }));
    StereoSignal m(9600);
    processSignal(*mono, m);
    EXPECT_EQ(m.left, m.right);
}

TEST(NoiseBed, NothingSelectedLeavesTheSignalUntouched)
{
    auto unit = makeFxUnit("noise_bed", bedOnly({}));
    StereoSignal s = sineSignal(440.0, 0.5, 9600);
    const StereoSignal in = s;
    processSignal(*unit, s);
    EXPECT_EQ(s.left, in.left);
    EXPECT_EQ(s.right, in.right);
}

// The odd residue tanh(v) - v has no even harmonics; the biased residue brings them in.
TEST(Exciter, HarmonicsBalanceChoosesOddOrEvenOrders)
{
    const auto render = [](float harmonics) {
        auto unit = makeFxUnit("exciter", { { "Highs", 100 }, { "Lows", 0 }, { "Harmonics", harmonics } });
        StereoSignal s = sineSignal(4000.0, 0.3, 24000);
        processSignal(*unit, s);
        return s;
    };
    const StereoSignal odd = render(100.0f);
    const StereoSignal even = render(0.0f);
    const double fundamental = amplitudeAt(odd.left, 4800, 19200, 4000.0);
    EXPECT_LT(toDb(amplitudeAt(odd.left, 4800, 19200, 8000.0) / fundamental), -100.0);
    EXPECT_LT(toDb(amplitudeAt(odd.left, 4800, 19200, 16000.0) / fundamental), -100.0);
    EXPECT_GT(toDb(amplitudeAt(odd.left, 4800, 19200, 12000.0) / fundamental), -20.0);
    EXPECT_GT(toDb(amplitudeAt(even.left, 4800, 19200, 8000.0) / fundamental), -20.0);
}

TEST(Exciter, NoHighsNoLowsIsTheDrySignalTimesTheOutputGain)
{
    auto unit = makeFxUnit("exciter", { { "Highs", 0 }, { "Lows", 0 }, { "Output", 6 } });
    StereoSignal s = sineSignal(3000.0, 0.4, 4096);
    const StereoSignal in = s;
    processSignal(*unit, s);
    const float gain = std::pow(10.0f, 6.0f / 20.0f);
    for (size_t i = 0; i < in.left.size(); ++i)
        ASSERT_FLOAT_EQ(s.left[i], in.left[i] * gain) << i;
}

struct SpectrumCase {
    const char* id;
    std::vector<ParamSetting> base;
    const char* knob;
    float from, to;
    double hz;
    double minChangeDb, maxChangeDb;
};

double changeDb(const SpectrumCase& c, double amplitude)
{
    std::vector<ParamSetting> a = c.base, b = c.base;
    a.push_back({ c.knob, c.from });
    b.push_back({ c.knob, c.to });
    return sineResponseDb(c.id, b, c.hz, amplitude) - sineResponseDb(c.id, a, c.hz, amplitude);
}

// The colour units' spectral controls, measured with quiet sines: a slower tape rolls off the top
// and moves the head bump down, cassette formulations and age set the band, the tilt tilts,
// wear dulls the record.
TEST(ColorUnits, SpectralControlsActWhereTheyShould)
{
    const std::vector<ParamSetting> cleanTape = { { "Wow/Flutter", 0 }, { "Drive", 0 }, { "Console", 0 } };
    const std::vector<ParamSetting> cleanCassette = { { "Wow", 0 }, { "Flutter", 0 }, { "Hiss", 0 }, { "Dropouts", 0 } };
    const std::vector<ParamSetting> cleanVinyl = { { "Wow", 0 }, { "Crackle", 0 }, { "Noise", 0 }, { "Rumble", 0 } };
    const SpectrumCase cases[] = {
        { "tape_machine", cleanTape, "Speed", 2, 0, 15000.0, -9.0, -4.0 },  // 30 ips -> 7.5 ips
        { "tape_machine", cleanTape, "Speed", 2, 0, 55.0, 2.0, 5.0 },       // the 7.5 ips bump
        { "tape_machine", cleanTape, "Speed", 2, 0, 1000.0, -0.5, 0.5 },
        { "cassette", cleanCassette, "Type", 0, 2, 14000.0, 3.0, 8.0 },     // Type I -> Type IV
        { "cassette", cleanCassette, "Age", 0, 100, 11000.0, -30.0, -15.0 },
        { "tube_saturator", { { "Drive", 0 } }, "Tone", 0, 100, 8000.0, 10.0, 12.5 },
        { "tube_saturator", { { "Drive", 0 } }, "Tone", 0, 100, 100.0, -12.5, -10.0 },
        { "vinyl_simulator", cleanVinyl, "Wear", 0, 100, 12000.0, -30.0, -18.0 },
        { "vinyl_simulator", cleanVinyl, "Wear", 0, 100, 300.0, -1.0, 1.0 },
    };
    for (const SpectrumCase& c : cases) {
        const double db = changeDb(c, 0.01);
        EXPECT_GE(db, c.minChangeDb) << c.id << " " << c.knob << " at " << c.hz << " Hz";
        EXPECT_LE(db, c.maxChangeDb) << c.id << " " << c.knob << " at " << c.hz << " Hz";
    }
    // "Tone" 50 leaves the tube saturator flat.
    EXPECT_NEAR(sineResponseDb("tube_saturator", { { "Drive", 0 }, { "Tone", 50 } }, 100.0, 0.001),
                sineResponseDb("tube_saturator", { { "Drive", 0 }, { "Tone", 50 } }, 8000.0, 0.001), 0.7);
}

// Dropouts last 30 to 250 ms at 1.5 per second on average at 100 %, and never happen at 0 %.
TEST(Cassette, DropoutsDuckTheSignalBriefly)
{
    struct Dips {
        int count = 0;
        int longestWindows = 0;
    };
    const auto findDips = [](float dropouts) {
        auto unit = makeFxUnit("cassette", { { "Dropouts", dropouts }, { "Hiss", 0 }, { "Wow", 0 }, { "Flutter", 0 } });
        StereoSignal s = sineSignal(1000.0, 0.3, 480000);
        processSignal(*unit, s);
        Dips dips;
        int run = 0;
        for (int w = 1; w < 1000; ++w) { // 10 ms windows over 10 s
            const double level = rmsOf(s.left, w * 480, 480) / (0.3 / std::sqrt(2.0));
            if (level < 0.8) {
                dips.count += run == 0;
                ++run;
                dips.longestWindows = std::max(dips.longestWindows, run);
            } else {
                run = 0;
            }
        }
        return dips;
    };
    EXPECT_EQ(findDips(0.0f).count, 0);
    const Dips full = findDips(100.0f);
    EXPECT_GE(full.count, 5);
    EXPECT_LE(full.count, 30);
    EXPECT_LE(full.longestWindows, 30);
}

TEST(ColorUnits, MixZeroReturnsTheInput)
{
    for (const char* id : { "tape_machine", "tube_saturator", "vinyl_simulator", "cassette" }) {
        auto unit = makeFxUnit(id, { { "Mix", 0 } });
        ASSERT_NE(unit, nullptr) << id;
        StereoSignal s = sineSignal(440.0, 0.6, 4096);
        const StereoSignal in = s;
        processSignal(*unit, s);
        EXPECT_EQ(s.left, in.left) << id;
        EXPECT_EQ(s.right, in.right) << id;
    }
}

} // namespace
} // namespace orrery::test
