// The waveguide string measured: tuning and decay time, harmonic partials on low strings, the
// loop below 1 at every frequency for every setting and no partial growing, stage dropping at
// high pitches, the glide back to pitch (sharp or flat), the buzzing bridge, and the pluck burst's
// size and draws.
#include "dsp/factory/kit/WaveguideString.h"
#include "tests/dsp/factory/kit/KitTestTools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

namespace orrery::dsp::detail {
namespace {

using namespace kittest;

std::vector<double> pluck(double f0, const StringParams& p, std::size_t n)
{
    WaveguideString s;
    s.init(f0, p);
    Rng rng(3u);
    const std::vector<double> burst = pluckExcitation(f0, 0.6, 0.2, rng, 1.0, 0.3);
    std::vector<double> y(n);
    for (std::size_t i = 0; i < n; ++i)
        y[i] = s.tick(i < burst.size() ? burst[i] : 0.0);
    return y;
}

TEST(WaveguideString, TunedAndDecaysInItsTime)
{
    struct Case {
        double hz;
        StringParams params;
    };
    const Case kCases[] = {
        { 440.0, { .decay = 2.0, .brightness = 0.5 } },
        { 110.0, { .decay = 2.0, .brightness = 0.9 } },
        { 1000.0, { .decay = 2.0, .brightness = 0.7, .dispersion = 0.3, .stages = 4 } },
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.hz);
        const std::vector<double> y = pluck(c.hz, c.params, 3 * 48000);
        EXPECT_NEAR(cents(toneHz(y, 4800, 48000, c.hz), c.hz), 0.0, 1.0);
        // The fundamental falls 60 dB in 2 s: 30 dB from 0.25 s to 1.25 s.
        const double early = std::abs(toneAt(y, 9600, 14400, c.hz));
        const double late = std::abs(toneAt(y, 57600, 62400, c.hz));
        EXPECT_NEAR(20.0 * std::log10(late / early), -30.0, 1.5);
    }
}

TEST(WaveguideString, LowStringsKeepTheirPartialsHarmonic)
{
    // The loop is tuned at the fundamental; its DC blocker's phase must not leave the upper
    // partials flat (a blocker whose phase lead reaches far up a low string puts its octave
    // audibly below twice the note).
    for (double hz : { 41.2, 65.41, 130.8 }) {
        SCOPED_TRACE(hz);
        const std::vector<double> y = pluck(hz, { .decay = 4.0, .brightness = 0.6 }, 4 * 48000);
        const double f1 = toneHz(y, 4800, y.size(), hz);
        EXPECT_NEAR(cents(f1, hz), 0.0, 1.0);
        for (int k = 2; k <= 4; ++k)
            EXPECT_NEAR(cents(toneHz(y, 4800, y.size(), k * hz), k * f1), 0.0, 1.0) << "partial " << k;
    }
}

TEST(WaveguideString, TopNotesRingTheirDecayInTune)
{
    // A dull string's loss filter takes more from a high fundamental per period than its decay
    // allows; the loop makes that up, so the top notes ring as long as asked (not a click of a
    // few hundredths of a second) and stay in tune with the loss filter opened.
    struct Case {
        double hz;
        StringParams params;
    };
    const Case kCases[] = {
        { 2093.0, { .decay = 2.2, .brightness = 0.42 } },                                  // felt piano's top
        { 1865.0, { .decay = 1.96, .brightness = 0.55 } },                                 // harp's
        { 2093.0, { .decay = 0.5, .brightness = 0.4 } },                                   // pizzicato's
        { 1568.0, { .decay = 2.4, .brightness = 0.6, .dispersion = 0.1, .stages = 1 } },   // zither's
        { 4186.0, { .decay = 3.0, .brightness = 0.0, .dispersion = 0.3, .stages = 2 } },
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.hz);
        const std::vector<double> y = pluck(c.hz, c.params, 3 * 48000);
        EXPECT_NEAR(cents(toneHz(y, 4800, 28800, c.hz), c.hz), 0.0, 1.0);
        // 60 dB in `decay`: the fall from 0.1 s over a third of it is 20 dB.
        const double t1 = 0.1, t2 = t1 + c.params.decay / 3.0;
        const auto at = [&](double t) {
            const auto from = static_cast<std::size_t>(t * 48000.0);
            return std::abs(toneAt(y, from, from + 2400, c.hz));
        };
        EXPECT_NEAR(20.0 * std::log10(at(t2) / at(t1)), -20.0, 1.5);
    }
}

// One trip round the string's loop at w radians per sample, as a magnitude: the loop gain, the
// one-pole loss filter (1 - c) / (1 - c z^-1), the DC blocker (1 - z^-1) / (1 - p z^-1) and the
// four-point Lagrange read at the line's fractional delay (the all-passes pass everything).
double loopMagnitude(const WaveguideString& s, double w)
{
    const std::complex<double> z1 = std::polar(1.0, -w);
    const double c = s.lossCoefficientUsed(), p = s.dcBlockerPole();
    const double h = s.loopDelay() - std::floor(s.loopDelay());
    const double weights[4] = { -h * (h - 1.0) * (h - 2.0) / 6.0, (h + 1.0) * (h - 1.0) * (h - 2.0) / 2.0,
                                -(h + 1.0) * h * (h - 2.0) / 2.0, (h + 1.0) * h * (h - 1.0) / 6.0 };
    const std::complex<double> read = weights[0] + z1 * (weights[1] + z1 * (weights[2] + z1 * weights[3]));
    return s.loopGain() * std::abs((1.0 - c) / (1.0 - c * z1)) * std::abs((1.0 - z1) / (1.0 - p * z1)) * std::abs(read);
}

TEST(WaveguideString, TheLoopStaysBelowOneAtEveryFrequency)
{
    // For every pitch, brightness and decay the string accepts, however far beyond the factory's
    // settings: a loop above 1 at any frequency makes that frequency grow for ever. The corners a
    // bright, long string reaches are among them (C7 for 9 s, E8 for half a second).
    std::vector<double> pitches;
    for (double hz = 27.5; hz < 20000.0; hz *= std::exp2(1.0 / 3.0))
        pitches.push_back(hz);
    pitches.insert(pitches.end(), { 82.41, 2093.0, 5274.0, 23520.0 });
    double worst = 0.0;
    for (double hz : pitches)
        for (double brightness : { -1.0, 0.0, 0.25, 0.5, 0.75, 0.9, 1.0, 2.0 })
            for (double decay : { 0.0, 0.5, 2.0, 9.0, 60.0, 1e6 })
                for (int stages : { 0, 4 }) {
                    WaveguideString s;
                    s.init(hz, { .decay = decay, .brightness = brightness, .dispersion = 0.5, .stages = stages });
                    for (int k = 0; k <= 4096; ++k) {
                        const double w = std::numbers::pi * k / 4096.0;
                        const double m = loopMagnitude(s, w);
                        worst = std::max(worst, m);
                        ASSERT_LT(m, 1.0) << hz << " Hz, brightness " << brightness << ", decay " << decay << " s, "
                                          << stages << " stages: " << m << " at " << w * 48000.0 / (2.0 * std::numbers::pi) << " Hz";
                    }
                }
    EXPECT_GT(worst, 0.9999);   // the sweep reaches loops that ring for ever but for the cap
}

TEST(WaveguideString, NoPartialOfABrightLongStringGrows)
{
    // E2 on a bright string with a decay longer than any note: every partial holds or falls from
    // half a second to ten seconds, none rises under the rest (the sum of their energies cannot
    // show one partial growing while the others fall).
    const double f = 82.41;
    const std::vector<double> y = pluck(f, { .decay = 1e6, .brightness = 1.0 }, 10 * 48000 + 24000);
    for (double v : y)
        ASSERT_TRUE(std::isfinite(v));
    // Each partial's level through a Hann window of half a second, where the neighbours leak
    // nothing that could move it by the hundredths of a decibel it falls.
    const double f1 = toneHz(y, 24000, 72000, f);
    auto level = [&y](std::size_t from, double hz) {
        std::complex<double> sum;
        for (std::size_t i = 0; i < 24000; ++i) {
            const double w = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * (static_cast<double>(i) + 0.5) / 24000.0);
            sum += w * y[from + i] * std::polar(1.0, -2.0 * std::numbers::pi * hz * static_cast<double>(from + i) / 48000.0);
        }
        return std::abs(sum);
    };
    for (int k = 1; k <= 24; ++k) {
        SCOPED_TRACE(k);
        EXPECT_LE(20.0 * std::log10(level(480000, k * f1) / level(24000, k * f1)), 0.0);
    }
}

TEST(WaveguideString, HighPitchesDropStagesButKeepTwoSamplesOfDelay)
{
    WaveguideString s;
    s.init(12000.0, { .dispersion = 0.85, .stages = 8 });
    EXPECT_LT(s.stagesUsed(), 8);
    EXPECT_GE(s.loopDelay(), 3.0);
    s.init(23000.0, { .dispersion = 0.85, .stages = 8 });
    EXPECT_EQ(s.stagesUsed(), 0);
    EXPECT_GE(s.loopDelay(), 2.0);
    s.init(0.0, {});   // no frequency: tuned to 1 Hz, still a working string
    EXPECT_TRUE(std::isfinite(s.tick(1.0)));
    s.init(440.0, { .decay = 1e6 });
    EXPECT_LE(s.loopGain(), 0.99999);
}

TEST(WaveguideString, GlidesToPitchFromSharpAndFromFlat)
{
    const double f = 220.0;
    for (double glide : { 100.0, -100.0 }) {
        SCOPED_TRACE(glide);
        const std::vector<double> y = pluck(f, { .decay = 3.0, .brightness = 0.8, .glideCents = glide, .glideMs = 60.0 },
                                            2 * 48000);
        // Early on the string sounds well off pitch in the glide's direction; after ten time
        // constants it is in tune. The flat start needs a longer line than the tuned one.
        EXPECT_GT(std::copysign(1.0, glide) * cents(toneHz(y, 0, 4800, f, 2400), f), 30.0);
        EXPECT_NEAR(cents(toneHz(y, 28800, 96000, f), f), 0.0, 1.0);
    }
    WaveguideString flat;
    flat.init(f, { .glideCents = -1200.0 });
    WaveguideString tuned;
    tuned.init(f, {});
    EXPECT_GT(flat.lineSize(), tuned.lineSize());
}

TEST(WaveguideString, TensionBuzzesWithoutDetuning)
{
    // The loop shortens only while the output is positive: each cycle is bent (a buzzing
    // bridge), so the upper partials grow while the fundamental keeps its pitch.
    const double f = 220.0;
    const std::vector<double> loose = pluck(f, { .decay = 2.0, .brightness = 0.8 }, 96000);
    const std::vector<double> taut = pluck(f, { .decay = 2.0, .brightness = 0.8, .tension = 1.0 }, 96000);
    auto edge = [](const std::vector<double>& y) {   // slope energy over signal energy
        double e = 0.0, d = 0.0;
        for (std::size_t i = 4800; i < 14400; ++i) {
            e += y[i] * y[i];
            d += (y[i] - y[i - 1]) * (y[i] - y[i - 1]);
        }
        return d / e;
    };
    EXPECT_GT(edge(taut), 1.3 * edge(loose));
    EXPECT_NEAR(cents(toneHz(taut, 4800, 48000, f), f), 0.0, 2.0);
}

TEST(WaveguideString, ABuzzingStringKeepsItsFundamentalAndItsBuzz)
{
    // A sitar's strings at E2 and E4: the bridge bends every cycle and feeds the upper partials,
    // yet the fundamental rings close to its decay (a DC blocker fast enough to drain, every
    // period, what the one-sided contact rectifies out of it would cut its ring short), while the
    // upper partials of E4 stay far above a string's without the bridge (at E2 a bright string
    // keeps them anyway).
    struct Case {
        double hz, decay, minBuzzDb;
    };
    const Case kCases[] = { { 82.41, 4.5, 0.0 }, { 329.6, 3.14, 15.0 } };   // 0: buzz not read
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.hz);
        auto render = [&c](double tension) {
            WaveguideString s;
            s.init(c.hz, { .decay = c.decay, .brightness = 0.75, .tension = tension });
            Rng rng(7u);
            const std::vector<double> burst = pluckExcitation(c.hz, 0.85, 0.1, rng, 1.0, 0.5);
            std::vector<double> y(static_cast<std::size_t>(2.5 * 48000));
            for (std::size_t i = 0; i < y.size(); ++i)
                y[i] = s.tick(i < burst.size() ? burst[i] : 0.0);
            return y;
        };
        const std::vector<double> loose = render(0.0), buzzing = render(0.6);
        auto level = [](const std::vector<double>& y, double t, double hz) {
            const auto from = static_cast<std::size_t>(t * 48000.0);
            return 20.0 * std::log10(std::abs(toneAt(y, from, from + 9600, hz)));
        };
        // From 0.25 s to 2.25 s the fundamental falls no faster than in 0.8 of its decay.
        const double fall = level(buzzing, 2.25, c.hz) - level(buzzing, 0.25, c.hz);
        EXPECT_GT(fall, -120.0 / (0.8 * c.decay));
        if (c.minBuzzDb <= 0.0)
            continue;
        // Harmonics 12 to 16 a second in.
        auto upper = [&](const std::vector<double>& y) {
            double sum = 0.0;
            for (int k = 12; k <= 16; ++k)
                sum += std::pow(10.0, level(y, 1.0, k * c.hz) / 10.0);
            return 10.0 * std::log10(sum);
        };
        EXPECT_GT(upper(buzzing) - upper(loose), c.minBuzzDb);
    }
}

TEST(PluckExcitation, SizesPulseAndDraws)
{
    Rng rng(9u);
    const std::vector<double> burst = pluckExcitation(100.0, 1.0, 0.25, rng, 0.5, 0.0);
    EXPECT_EQ(burst.size(), 360u);   // L = 240, D = 120
    Rng expect(9u);
    for (int i = 0; i < 240; ++i)
        expect.next();
    EXPECT_EQ(rng.state, expect.state);
    // Without noise the low-passed pulse rises in its first half and falls in its second.
    EXPECT_GT(burst[100], 0.0);
    EXPECT_LT(burst[200], 0.0);

    Rng a(1u), b(1u), c(1u), d(1u);
    EXPECT_EQ(pluckExcitation(100.0, 0.5, 0.9, a, 1.0, 0.5), pluckExcitation(100.0, 0.5, 0.5, b, 1.0, 0.5));
    EXPECT_EQ(pluckExcitation(100.0, 0.5, 0.0, c, 1.0, 0.5), pluckExcitation(100.0, 0.5, 0.02, d, 1.0, 0.5));
    Rng e(1u);
    EXPECT_EQ(pluckExcitation(20000.0, 0.5, 0.25, e, 0.5, 0.5).size(), 8u + 1u);   // 8 at least, D = 1
}

} // namespace
} // namespace orrery::dsp::detail
