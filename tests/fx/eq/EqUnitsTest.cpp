// Measured responses of the EQ units against the band formulas: each band is the bilinear-warped
// state-variable prototype of its response code, the unit is the product of its bands (times
// the drive stage's DC blocker and the output gain where present).
#include "tests/fx/FxProbe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <vector>

namespace orrery::fx::test {
namespace {

constexpr double kRate = 48000.0;
constexpr double kPi = 3.14159265358979323846;

enum Response { lowpass = 0, highpass = 1, bell = 7, lowShelf = 8, highShelf = 9, onePoleHighpass = 100 };

struct Band {
    Response type;
    double hz, gainDb, q;
};

// One band as the response table defines it (g warped, k = 1/Q, A = 10^(dB/40)).
std::complex<double> bandResponse(const Band& b, double hz, double sampleRate)
{
    const double f = std::clamp(b.hz, 5.0, 0.497 * sampleRate);
    double g = std::tan(kPi * f / sampleRate);
    const double k = 1.0 / std::max(b.q, 0.025);
    const double A = std::pow(10.0, b.gainDb / 40.0);
    switch (b.type) {
    case lowpass: return svfResponse(g, k, 0.0, 0.0, 1.0, hz, sampleRate);
    case highpass: return svfResponse(g, k, 1.0, -k, -1.0, hz, sampleRate);
    case bell: {
        const double kb = 1.0 / (std::max(b.q, 0.025) * A);
        return svfResponse(g, kb, 1.0, kb * (A * A - 1.0), 0.0, hz, sampleRate);
    }
    case lowShelf:
        g /= std::sqrt(A);
        return svfResponse(g, k, 1.0, k * (A - 1.0), A * A - 1.0, hz, sampleRate);
    case highShelf:
        g *= std::sqrt(A);
        return svfResponse(g, k, A * A, k * (1.0 - A) * A, 1.0 - A * A, hz, sampleRate);
    case onePoleHighpass: {
        const std::complex<double> s(0.0, std::tan(kPi * hz / sampleRate) / std::tan(kPi * b.hz / sampleRate));
        return s / (1.0 + s);
    }
    }
    return 1.0;
}

// The drive stage's 3 Hz DC blocker: (1 - z^-1) / (1 - R z^-1).
std::complex<double> dcBlocker(double hz, double sampleRate)
{
    const double R = 1.0 - 2.0 * kPi * 3.0 / sampleRate;
    const std::complex<double> z1 = std::polar(1.0, -2.0 * kPi * hz / sampleRate);
    return (1.0 - z1) / (1.0 - R * z1);
}

struct EqCase {
    const char* id;
    std::vector<Setting> settings;
    std::vector<Band> bands;
    bool driveStage;  // the unit runs its drive stage and DC blocker
    double outputDb;
};

// Linear units are measured with a small impulse. The drive stages are normalised to unity
// small-signal gain, but their bias puts the operating point where a float resolves only about
// 1e-8, so they are measured with a 1e-2 impulse (distortion products near -70 dB) and only
// where the response is above -40 dB, more loosely below -12 dB.
TEST(EqUnits, ResponsesFollowTheBandFormulas)
{
    const std::vector<EqCase> cases = {
        { "parametric_eq",
          { { "Low Shelf", 6.0f }, { "Freq 1", 1000.0f }, { "Gain 1", 12.0f }, { "Q 1", 2.0f },
            { "Freq 2", 5000.0f }, { "Gain 2", -8.0f }, { "Q 2", 0.7f }, { "High Shelf", -4.0f } },
          { { lowShelf, 100, 6, 0.7 }, { bell, 1000, 12, 2 }, { bell, 5000, -8, 0.7 }, { highShelf, 8000, -4, 0.7 } },
          false, 0.0 },
        { "parametric_eq", { { "Freq 1", 300.0f }, { "Gain 1", -18.0f }, { "Q 1", 0.1f } },
          { { bell, 300, -18, 0.1 } }, false, 0.0 },
        { "graphic_eq", { { "1 kHz", 12.0f } }, { { bell, 1000, 10.2, 2.5 } }, false, 0.0 },
        { "graphic_eq", { { "63 Hz", -12.0f }, { "500 Hz", 4.0f }, { "8 kHz", 12.0f } },
          { { bell, 63, -10.2, 2.5 }, { bell, 500, 3.4, 2.1 }, { bell, 8000, 10.2, 2.5 } }, false, 0.0 },
        { "tilt_eq", { { "Tilt", 12.0f } }, { { lowShelf, 800, -6, 0.5 }, { highShelf, 800, 6, 0.5 } }, false, 0.0 },
        { "tilt_eq", { { "Tilt", -5.0f }, { "Center", 2000.0f }, { "Low Cut", 60.0f }, { "High Cut", 9000.0f }, { "Output", -3.0f } },
          { { lowShelf, 2000, 2.5, 0.5 }, { highShelf, 2000, -2.5, 0.5 }, { highpass, 60, 0, 0.70710677 }, { lowpass, 9000, 0, 0.70710677 } },
          false, -3.0 },
        { "channel_strip_eq",
          { { "Low Cut", 100.0f }, { "Low", 6.0f }, { "Low Mid", -9.0f }, { "High Mid", 4.0f }, { "High", -3.0f },
            { "High Cut", 10000.0f }, { "Output", 2.0f } },
          { { highpass, 100, 0, 0.70710677 }, { lowShelf, 100, 6, 0.7 }, { bell, 400, -9, 0.7 + 0.045 * 9 },
            { bell, 2500, 4, 0.7 + 0.045 * 4 }, { highShelf, 8000, -3, 0.7 }, { lowpass, 10000, 0, 0.70710677 } },
          true, 2.0 },
        { "channel_strip_eq", {}, {}, true, 0.0 }, // defaults: drive stage and DC blocker only
        { "warm_desk_eq", { { "High Pass", 1.0f } }, // 50 Hz at 18 dB per octave
          { { highpass, 50, 0, 1.0 }, { onePoleHighpass, 50, 0, 0 } }, true, 0.0 },
        { "warm_desk_eq", { { "Low Freq", 3.0f }, { "Low Gain", 8.0f }, { "Mid Freq", 4.0f }, { "Mid Gain", -10.0f }, { "High Gain", 5.0f } },
          { { lowShelf, 110, 8, 0.95 }, { bell, 4800, -10, 0.95 }, { highShelf, 12000, 5, 0.6 } }, true, 0.0 },
        { "warm_desk_eq", { { "Low Freq", 0.0f }, { "Low Gain", 12.0f } }, {}, true, 0.0 }, // "Off" silences the shelf
        { "punch_desk_eq", { { "Mid Gain", 12.0f }, { "Low Gain", -6.0f }, { "High Freq", 1.0f }, { "High Gain", 3.0f } },
          { { lowShelf, 100, -6, 0.825 }, { bell, 1500, 12, 2.2 }, { highShelf, 5000, 3, 0.6875 } }, true, 0.0 },
        { "tube_program_eq", { { "Low Boost", 10.0f }, { "Low Atten", 10.0f }, { "High Boost", 5.0f }, { "Bandwidth", 10.0f }, { "High Atten", 4.0f } },
          { { lowShelf, 66, 13.5, 1.1 }, { lowShelf, 39, -17.5, 0.42 }, { bell, 10000, 8, 0.35 }, { highShelf, 10000, -6.4, 0.5 } },
          true, 0.0 },
        { "tube_mid_eq", { { "Low Peak", 10.0f }, { "Dip", 5.0f }, { "High Peak", 8.0f }, { "Output", -2.0f } },
          { { bell, 500, 10, 0.9 }, { bell, 1000, -5, 1.1 }, { bell, 3000, 8, 1.2 } }, true, -2.0 },
        { "tube_pass_filters", { { "Low Cut", 200.0f }, { "High Cut", 5000.0f }, { "Slope", 1.0f } },
          { { highpass, 200, 0, 0.5412 }, { highpass, 200, 0, 1.3066 }, { lowpass, 5000, 0, 0.5412 }, { lowpass, 5000, 0, 1.3066 } },
          true, 0.0 },
        { "tube_pass_filters", { { "Low Cut", 300.0f }, { "Resonance", 100.0f } },
          { { highpass, 300, 0, 0.70710677 + 2.3 } }, true, -3.0 },
    };
    const double probes[] = { 25.0, 50.0, 100.0, 200.0, 400.0, 1000.0, 2000.0, 4000.0, 8000.0, 12000.0, 18000.0 };
    for (const EqCase& c : cases) {
        FxProbe probe(c.id);
        for (const Setting& s : c.settings)
            probe.set(s.name, s.value);
        probe->prepare(kRate, 512);
        const std::vector<float> ir = probe.impulseResponse(1 << 16, c.driveStage ? 1e-2f : 1e-4f);
        for (double hz : probes) {
            std::complex<double> h = std::pow(10.0, c.outputDb / 20.0);
            for (const Band& b : c.bands)
                h *= bandResponse(b, hz, kRate);
            if (c.driveStage)
                h *= dcBlocker(hz, kRate);
            const double expect = toDb(h);
            if (c.driveStage && expect < -40.0)
                continue;
            // Down the slopes of the drive units, distortion products of the probe show.
            const double tolerance = c.driveStage && expect < -12.0 ? 0.6 : 0.03;
            EXPECT_NEAR(magnitudeDb(ir, hz, kRate), expect, tolerance) << c.id << " at " << hz << " Hz";
        }
    }
}

TEST(EqUnits, FlatDefaultsPassTheInputSampleForSample)
{
    for (const char* id : { "parametric_eq", "graphic_eq", "tilt_eq" }) {
        FxProbe probe(id);
        std::vector<float> l(4096), r(4096);
        std::uint32_t state = 7u;
        for (size_t i = 0; i < l.size(); ++i) {
            state = state * 1664525u + 1013904223u;
            l[i] = static_cast<float>(state >> 8) / 16777216.0f - 0.5f;
            r[i] = 0.25f * l[i];
        }
        const std::vector<float> inL = l, inR = r;
        probe.process(l, r);
        EXPECT_EQ(l, inL) << id;
        EXPECT_EQ(r, inR) << id;
    }
}

TEST(EqUnits, FrequenciesAreHeldBelowNyquist)
{
    // At 16 kHz a 12 kHz high shelf or a 20 kHz bell would lie above Nyquist; the bands clamp
    // their frequency at 0.497 of the rate and stay finite and stable.
    constexpr double rate = 16000.0;
    FxProbe probe("parametric_eq", { { "Freq 1", 20000.0f }, { "Gain 1", 12.0f }, { "High Shelf", 12.0f } }, rate);
    const std::vector<float> ir = probe.impulseResponse(1 << 14, 1e-3f);
    for (float v : ir)
        ASSERT_TRUE(std::isfinite(v));
    const Band bands[] = { { bell, 0.497 * rate, 12, 1 }, { highShelf, 8000, 12, 0.7 } };
    for (double hz : { 100.0, 1000.0, 4000.0, 7000.0 }) {
        std::complex<double> h = 1.0;
        for (const Band& b : bands)
            h *= bandResponse(b, hz, rate);
        EXPECT_NEAR(magnitudeDb(ir, hz, rate), toDb(h), 0.03) << hz;
    }
}

TEST(EqUnits, ParameterChangesGlideWithoutJumps)
{
    // A gain step of 18 dB on a bell: the output envelope moves over tens of milliseconds,
    // never by more than a fraction of a dB between consecutive 4-sample updates.
    FxProbe probe("parametric_eq", { { "Freq 1", 1000.0f } });
    std::vector<float> l = sine(1000.0, kRate, 48000, 0.1f), r = l;
    probe.process(l.data(), r.data(), 4800);
    probe.set("Gain 1", 18.0f);
    probe.process(l.data() + 4800, r.data() + 4800, 48000 - 4800);
    double previous = 0.0;
    for (int start = 4800; start + 48 <= 48000; start += 48) { // one 1 kHz cycle per window
        const double level = 20.0 * std::log10(rms(l.data() + start, 48) / (0.1 / std::sqrt(2.0)));
        if (start > 4800) {
            EXPECT_LT(std::fabs(level - previous), 1.5) << start;
        }
        previous = level;
    }
    EXPECT_NEAR(previous, 18.0, 0.05);
}

} // namespace
} // namespace orrery::fx::test
