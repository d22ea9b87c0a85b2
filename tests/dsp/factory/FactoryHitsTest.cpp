// The Hits & FX sources: the source contract over all fourteen, the generators' lengths and
// stereo shapes (sweeps that move, a whoosh that flies by, a cymbal that swells, a tape that
// stops), the glitch burst's fragment lengths, and one source played in the instrument.
#include "dsp/factory/ZoneBuilder.h"
#include "dsp/factory/hits/HitGenerators.h"
#include "dsp/factory/kit/KitMath.h"
#include "tests/dsp/factory/SourceMeasures.h"
#include "tests/dsp/factory/harness/ProcessorPlayback.h"
#include "tests/dsp/factory/harness/SourceContract.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <utility>
#include <vector>

namespace orrery::test::factory {
namespace {

using dsp::SampleZone;
using namespace dsp::detail;

const SourceCase kHitsSources[] = {
    { .id = "factory:fx/noise_riser", .pitch = PitchCheck::skip, .why = "band-passed noise sweeping up", .hash = 0x308ed04a7154c534ull },
    { .id = "factory:fx/tonal_riser", .pitch = PitchCheck::skip, .why = "a pitch climbing two octaves", .hash = 0xc31b4c28c43f6e64ull },
    { .id = "factory:fx/cinematic_impact", .pitch = PitchCheck::skip, .why = "a falling boom under random debris", .hash = 0x78034f485280cd9dull },
    { .id = "factory:fx/metal_impact", .pitch = PitchCheck::skip, .why = "random inharmonic modes", .hash = 0x9a061e6fd2e44167ull },
    { .id = "factory:fx/downsweep", .pitch = PitchCheck::skip, .why = "resonant noise sweeping down", .hash = 0xa8ab09f18131413eull },
    { .id = "factory:fx/upsweep", .pitch = PitchCheck::skip, .why = "resonant noise sweeping up", .hash = 0x1339d6f6228111caull },
    { .id = "factory:fx/laser_zap", .pitch = PitchCheck::skip, .why = "an FM pitch dive", .hash = 0xa6700de380ab09c6ull },
    { .id = "factory:fx/fm_zap", .pitch = PitchCheck::skip, .why = "an inharmonic FM blip", .hash = 0xd2e9de45c4b9df6cull },
    { .id = "factory:fx/sub_drop", .pitch = PitchCheck::skip, .why = "a falling sine", .hash = 0xd0c2e4627920b980ull },
    { .id = "factory:fx/reverse_cymbal", .pitch = PitchCheck::skip, .why = "reversed cymbal noise", .hash = 0x415b28203600a105ull },
    { .id = "factory:fx/whoosh", .pitch = PitchCheck::skip, .why = "band-passed air", .hash = 0xbc6ae1e156285d17ull },
    { .id = "factory:fx/glitch_burst", .pitch = PitchCheck::skip, .why = "crushed noisy fragments at five rates", .hash = 0x9af10bd6ee688e68ull },
    { .id = "factory:fx/tape_stop", .pitch = PitchCheck::skip, .why = "a chord slowing to a halt", .hash = 0x981866e26baeb010ull },
    { .id = "factory:fx/thunder", .pitch = PitchCheck::skip, .why = "low-passed noise", .hash = 0x184d9070728327e7ull },
};

INSTANTIATE_TEST_SUITE_P(Hits, FactorySource, testing::ValuesIn(kHitsSources), sourceCaseName);

TEST(HitsInTheInstrument, ThunderPlaysThroughAProcessor)
{
    expectPlaysInProcessor("factory:fx/thunder", PitchCheck::skip);
}

// ---- the generators -----------------------------------------------------------------------------

using Generator = std::function<void(SampleZone&, Rng&)>;

SampleZone rendered(const Generator& gen, std::uint32_t seed = 0x417u)
{
    SampleZone z;
    Rng rng(seed);
    gen(z, rng);
    return z;
}

// Mean power of a channel over [from, to) of its length.
double powerIn(const std::vector<float>& x, double from, double to)
{
    const auto a = static_cast<std::size_t>(from * static_cast<double>(x.size()));
    const auto b = static_cast<std::size_t>(to * static_cast<double>(x.size()));
    double sum = 0.0;
    for (std::size_t i = a; i < b; ++i)
        sum += double(x[i]) * x[i];
    return sum / static_cast<double>(std::max<std::size_t>(b - a, 1));
}

double db(double ratio) { return 10.0 * std::log10(ratio); }

TEST(HitGenerators, StereoOneShotsNoLongerThanTheirLength)
{
    struct Case {
        const char* name;
        Generator gen;
        std::size_t length;
    };
    const Case kCases[] = {
        { "noiseRiser", noiseRiser, 192000 },   { "tonalRiser", tonalRiser, 192000 },
        { "impactBoom", impactBoom, 216000 },   { "metalImpact", metalImpact, 168000 },
        { "downsweep", [](SampleZone& z, Rng& r) { sweep(z, r, false); }, 134400 },
        { "upsweep", [](SampleZone& z, Rng& r) { sweep(z, r, true); }, 105600 },
        { "laserZap", laserZap, 24000 },        { "fmZap", fmZap, 28800 },
        { "subDrop", subDrop, 105600 },         { "reverseCymbal", reverseCymbal, 144000 },
        { "whoosh", whoosh, 76800 },            { "glitchBurst", glitchBurst, 52800 },
        { "tapeStop", tapeStop, 76800 },        { "thunder", thunder, 264000 },
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const SampleZone z = rendered(c.gen);
        EXPECT_FALSE(z.loop);
        ASSERT_EQ(z.right.size(), z.left.size());
        EXPECT_GT(z.left.size(), c.length / 4);
        EXPECT_LE(z.left.size(), c.length);
    }
}

TEST(HitGenerators, SweepsAndWhooshMoveWhereTheySay)
{
    // The upsweep's band climbs and its energy builds; the downsweep's falls and dies away.
    auto brightness = [](const std::vector<float>& x, double from, double to) {
        // Power of the first difference against the signal's: rises with the band's centre.
        const auto a = static_cast<std::size_t>(from * static_cast<double>(x.size()));
        const auto b = static_cast<std::size_t>(to * static_cast<double>(x.size()));
        double d = 0.0, p = 0.0;
        for (std::size_t i = a + 1; i < b; ++i) {
            d += (double(x[i]) - x[i - 1]) * (double(x[i]) - x[i - 1]);
            p += double(x[i]) * x[i];
        }
        return d / p;
    };
    const SampleZone up = rendered([](SampleZone& z, Rng& r) { sweep(z, r, true); });
    const SampleZone down = rendered([](SampleZone& z, Rng& r) { sweep(z, r, false); });
    EXPECT_GT(db(brightness(up.left, 0.7, 0.9) / brightness(up.left, 0.1, 0.3)), 10.0);
    EXPECT_GT(db(brightness(down.left, 0.1, 0.3) / brightness(down.left, 0.7, 0.9)), 10.0);
    EXPECT_GT(db(powerIn(up.left, 0.6, 0.9) / powerIn(up.left, 0.05, 0.2)), 10.0);
    EXPECT_GT(db(powerIn(down.left, 0.05, 0.2) / powerIn(down.left, 0.6, 0.9)), 10.0);

    // The whoosh flies from left to right.
    const SampleZone w = rendered(whoosh);
    EXPECT_GT(db(powerIn(w.left, 0.05, 0.25) / powerIn(w.right, 0.05, 0.25)), 8.0);
    EXPECT_GT(db(powerIn(w.right, 0.75, 0.9) / powerIn(w.left, 0.75, 0.9)), 8.0);
}

TEST(HitGenerators, ReverseCymbalSwellsIntoItsEnd)
{
    const SampleZone z = rendered(reverseCymbal);
    ASSERT_EQ(z.left.size(), 144000u);   // the swell ends loud: nothing is trimmed
    EXPECT_EQ(z.left.back(), 0.0f);       // the 6 ms fade closes it
    std::size_t loudest = 0;
    for (std::size_t i = 0; i < z.left.size(); ++i)
        if (std::abs(z.left[i]) > std::abs(z.left[loudest]))
            loudest = i;
    EXPECT_GT(loudest, 144000u - 4800u);
    EXPECT_LT(db(powerIn(z.left, 0.0, 0.1) / powerIn(z.left, 0.9, 1.0)), -30.0);
}

TEST(HitGenerators, SubDropIsTheSameForAnySeedAndInBothChannels)
{
    const SampleZone a = rendered(subDrop, 1u), b = rendered(subDrop, 0xdeadbeefu);
    EXPECT_EQ(a.left, b.left);
    EXPECT_EQ(a.left, a.right);
    // The metal impact's two sheets differ from the first samples on.
    const SampleZone m = rendered(metalImpact);
    double diff = 0.0, sum = 0.0;
    for (std::size_t i = 0; i < 4800; ++i) {
        diff += std::abs(double(m.left[i]) - m.right[i]);
        sum += std::abs(double(m.left[i]));
    }
    EXPECT_GT(diff / sum, 0.2);
}

TEST(HitGenerators, TapeStopFallsSilentAtOnePointFiveSeconds)
{
    // The chord's gain reaches zero at 1.5 s (sample 72000): from there on only the DC
    // blocker's decay remains, each sample 0.9995 of the one before, until the trim and fade.
    const SampleZone z = rendered(tapeStop);
    ASSERT_GT(z.left.size(), 72000u + 960u + 100u);
    for (const std::vector<float>* ch : { &z.left, &z.right }) {
        std::size_t off = 0;
        for (std::size_t i = 72002; i + 960 < ch->size(); ++i)
            off += std::abs(double((*ch)[i]) - 0.9995 * (*ch)[i - 1]) > 1e-6 * std::abs(double((*ch)[i - 1])) + 1e-12;
        EXPECT_EQ(off, 0u);
    }
    // Before it, the chord is loud.
    EXPECT_GT(db(powerIn(z.left, 0.0, 0.3) / (double(z.left[72100]) * z.left[72100] + 1e-30)), 20.0);
}

// The tape stop's two chords, 12 cents apart, beat against each other: every half second of the
// sounding chord (stepped 50 ms, up to the standstill at 1.5 s) keeps its channels correlated at
// or above 0.2, so a mono bus never loses it. Hard-panned, stretches of it read -0.16.
TEST(HitGenerators, TapeStopChannelsNeverFallIntoOppositePhase)
{
    const SampleZone z = rendered(tapeStop);
    for (std::size_t from = 0; from + 24000 <= 72000; from += 2400) {
        double ll = 0.0, rr = 0.0, lr = 0.0;
        for (std::size_t i = from; i < from + 24000; ++i) {
            ll += double(z.left[i]) * z.left[i];
            rr += double(z.right[i]) * z.right[i];
            lr += double(z.left[i]) * z.right[i];
        }
        EXPECT_GE(lr / std::sqrt(ll * rr), 0.2) << "from " << from / 48000.0 << " s";
    }
}

TEST(HitGenerators, GlitchFragmentsShrinkBySeventyTwoSamples)
{
    const int kExpected[] = { 2160, 2088, 2016, 1944, 1872, 1800, 1727 };
    for (int c = 0; c < 7; ++c)
        EXPECT_EQ(glitchFragmentLength(c), kExpected[c]) << c;
    EXPECT_EQ(glitchFragmentLength(24), 431);
    EXPECT_EQ(glitchFragmentLength(30), 64);
    EXPECT_EQ(glitchFragmentLength(100), 64);
}

// ---- measured against the designs ---------------------------------------------------------------

// The boom's body falls from 58 Hz towards 30 Hz (30 + 28 e^(-t / 0.3)); the laser's carrier
// dives from 4950 Hz towards 150 Hz (150 + 4800 e^(-t / 0.05)). Counted in whole cycles of the
// rendered zone over stretches of each fall (low-passed under the debris, the FM sidebands and
// the room) against the design's mean frequency over the same stretch. The laser is counted
// from 0.1 s, once its FM index (2.5 e^(-t / 0.08)) no longer swings the carrier backwards.
TEST(HitSources, BoomAndLaserFallAsDesigned)
{
    struct Case {
        const char* id;
        double lowPassHz;
        double (*cyclesAt)(double t);   // the design's phase
        std::vector<std::pair<double, double>> spans;
    };
    const Case kCases[] = {
        { "factory:fx/cinematic_impact", 100.0, [](double t) { return 30.0 * t - 28.0 * 0.3 * std::exp(-t / 0.3); },
          { { 0.02, 0.15 }, { 0.15, 0.4 }, { 0.4, 1.0 }, { 1.0, 2.0 }, { 2.0, 3.0 } } },
        { "factory:fx/laser_zap", 1000.0, [](double t) { return 150.0 * t - 4800.0 * 0.05 * std::exp(-t / 0.05); },
          { { 0.1, 0.14 }, { 0.14, 0.2 }, { 0.2, 0.4 } } },
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.id);
        const dsp::SoundSource& s = measure::renderedSource(c.id);
        ASSERT_EQ(s.zones.size(), 1u);
        const std::vector<double> x = measure::lowPassed(measure::monoOf(s.zones.front()), c.lowPassHz);
        for (const auto& [from, to] : c.spans) {
            SCOPED_TRACE(from);
            const measure::MeanPitch p = measure::meanPitch(x, from, to, c.cyclesAt);
            EXPECT_NEAR(measure::cents(p.measuredHz, p.designHz), 0.0, 40.0) << p.measuredHz << " Hz against " << p.designHz;
        }
    }
}

// Seven saws about 110 Hz 2^(2 s^2) at the position s of the 4 s riser: two octaves up by its end.
TEST(HitSources, TonalRiserClimbsTwoOctaves)
{
    const dsp::SoundSource& s = measure::renderedSource("factory:fx/tonal_riser");
    ASSERT_EQ(s.zones.size(), 1u);
    const std::vector<double> x = measure::monoOf(s.zones.front());
    for (const double position : { 0.15, 0.3, 0.5, 0.7, 0.9, 0.95 }) {
        SCOPED_TRACE(position);
        const double designHz = 110.0 * std::exp2(2.0 * position * position);
        const double hz = measure::periodicHz(x, static_cast<std::size_t>(position * 192000.0), designHz);
        EXPECT_NEAR(measure::cents(hz, designHz), 0.0, 15.0) << hz << " Hz";
    }
}

// Six crackles of band-passed noise, each starting between 50 and 550 ms where its first draw
// puts it, placed in the field by its third and fading e-fold every 30 ms. The thunder's
// generator is replayed: 30 rumble points and two noise draws per sample of the 5.5 s come
// first; then each crackle draws its start, centre and angle and one noise value per sample it
// writes. Each crackle's own noise then shows in the zone: the second difference of each
// channel correlates with it at the crackle's first sample (not a sample earlier), left against
// right as the cosine against the sine of its angle, and less and less as it fades.
TEST(HitSources, ThunderCracklesWhereTheirDrawsPutThem)
{
    const char* id = "factory:fx/thunder";
    const dsp::SoundSource& s = measure::renderedSource(id);
    ASSERT_EQ(s.zones.size(), 1u);
    const SampleZone& z = s.zones.front();
    constexpr std::int64_t kLength = 264000;
    Rng rng = zoneRng(baseSeed(id), 0, 0);
    rng = measure::advanced(rng, 30 + 2 * kLength);

    double fadeSum = 0.0;
    for (int c = 0; c < 6; ++c) {
        SCOPED_TRACE(c);
        const std::int64_t start = nearest((0.05 + 0.5 * rng.uniform()) * 48000.0);
        rng.next();   // the centre
        const double angle = rng.uniform() * std::numbers::pi / 2.0;
        const std::int64_t count = std::min<std::int64_t>(7200, kLength - start);
        const std::vector<float> noise = measure::drawnNoise(rng, 0, count);
        rng = measure::advanced(rng, count);
        ASSERT_LE(start + 2160, static_cast<std::int64_t>(z.left.size()));

        // The correlation of a channel's second difference over [start + from, start + to)
        // with the crackle's noise, `lag` samples later.
        auto follow = [&](const std::vector<float>& ch, std::int64_t from, std::int64_t to, std::int64_t lag) {
            double sum = 0.0;
            for (std::int64_t m = from; m < to; ++m) {
                const auto n = static_cast<std::size_t>(start + m);
                if (m - lag >= 0 && m - lag < count)
                    sum += (double(ch[n]) - 2.0 * ch[n - 1] + ch[n - 2]) * noise[static_cast<std::size_t>(m - lag)];
            }
            return sum;
        };
        auto both = [&](std::int64_t lag) { return std::hypot(follow(z.left, 0, 1440, lag), follow(z.right, 0, 1440, lag)); };
        const double left = follow(z.left, 0, 1440, 0), right = follow(z.right, 0, 1440, 0);
        const double unrelated = std::sqrt((std::pow(both(300), 2) + std::pow(both(600), 2) + std::pow(both(900), 2)) / 3.0);
        EXPECT_GT(std::hypot(left, right), 10.0 * unrelated) << "no crackle starts here";
        EXPECT_LT(both(-1), 0.15 * std::hypot(left, right)) << "it starts a sample earlier";
        EXPECT_NEAR(std::atan2(right, left), angle, 0.03);

        // The fade from the first 15 ms to 30 ms later, against e^(-m / 1440) weighted by the
        // crackle's own noise power in each stretch.
        auto weighted = [&](std::int64_t from, std::int64_t to) {
            double e = 0.0;
            for (std::int64_t m = from; m < to; ++m)
                e += std::exp(-static_cast<double>(m) / 1440.0) * noise[static_cast<std::size_t>(m)] * noise[static_cast<std::size_t>(m)];
            return e;
        };
        const double measured = (follow(z.left, 0, 720, 0) + follow(z.right, 0, 720, 0))
                                / (follow(z.left, 1440, 2160, 0) + follow(z.right, 1440, 2160, 0));
        fadeSum += measured / (weighted(0, 720) / weighted(1440, 2160));
    }
    EXPECT_NEAR(fadeSum / 6.0, 1.0, 0.1) << "the crackles fade e-fold in 30 ms";
}

} // namespace
} // namespace orrery::test::factory
