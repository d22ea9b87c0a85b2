// The waveguide string measured: tuning and decay time, harmonic partials on low strings, stage
// dropping at high pitches, the glide back to pitch (sharp or flat), the buzzing bridge, and the
// pluck burst's size and draws.
#include "dsp/factory/kit/WaveguideString.h"
#include "tests/dsp/factory/kit/KitTestTools.h"

#include <gtest/gtest.h>

#include <cmath>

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
    // partials flat (with its corner at 2.3 Hz they ran 7 and 10 cents flat at 65 Hz, 10 and 14
    // at 41 Hz, and the octave of a low note sounded below it).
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
    // allows; the loop makes that up, so the top notes ring as long as asked (before: a click of
    // a few hundredths of a second) and stay in tune with the loss filter opened.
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

TEST(WaveguideString, EveryLoopDiesAwayHoweverLongItsDecay)
{
    // However long the decay asked for, at whatever pitch and brightness, the loop stays below 1
    // at every frequency: an impulse's energy never grows, not even below the fundamental, where
    // a loop gain above 1 would make up the loss filter's damping and feed a low hum.
    for (double hz : { 55.0, 440.0, 2093.0, 8000.0 })
        for (double brightness : { 0.0, 0.5, 1.0 }) {
            SCOPED_TRACE(std::to_string(hz) + " Hz, brightness " + std::to_string(brightness));
            WaveguideString s;
            s.init(hz, { .decay = 1e6, .brightness = brightness });
            double early = 0.0, late = 0.0;
            for (int i = 0; i < 20 * 48000; ++i) {
                const double y = s.tick(i == 0 ? 1.0 : 0.0);
                ASSERT_TRUE(std::isfinite(y));
                if (i >= 48000 && i < 2 * 48000)
                    early += y * y;
                if (i >= 19 * 48000)
                    late += y * y;
            }
            EXPECT_LE(late, early);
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
    // yet the fundamental rings close to its decay (the loop's fast DC blocker used to drain what
    // the one-sided contact rectifies out of it every period: at E2 it fell in 0.73 of its time),
    // while the upper partials of E4 stay far above a string's without the bridge (at E2 a bright
    // string keeps them anyway).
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
