// The generators' reverb: reproducible from its seed, silent until the first line returns, its
// argument limits, a tail that falls by 60 dB in the decay time, a band of noise answered as loud
// as its average power gain says, evened outputs that answer every held partial alike on both
// sides without moving, and blends that play their mix of the room's answers.
#include "dsp/factory/kit/Reverb.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

namespace orrery::dsp::detail {
namespace {

struct Wet {
    std::vector<double> left, right;
};

Wet impulseResponse(Reverb r, std::size_t n)
{
    Wet w { std::vector<double>(n), std::vector<double>(n) };
    for (std::size_t i = 0; i < n; ++i)
        r.process(i == 0 ? 1.0 : 0.0, i == 0 ? -0.5 : 0.0, w.left[i], w.right[i]);
    return w;
}

TEST(Reverb, SameArgumentsAndSeedRepeatAndSeedZeroIsTheGoldenRatioSeed)
{
    const Wet a = impulseResponse(Reverb(2.0, 1.0, 6000.0, 1234u), 20000);
    const Wet b = impulseResponse(Reverb(2.0, 1.0, 6000.0, 1234u), 20000);
    EXPECT_EQ(a.left, b.left);
    EXPECT_EQ(a.right, b.right);
    EXPECT_EQ(impulseResponse(Reverb(2.0, 1.0, 6000.0, 0u), 20000).left,
              impulseResponse(Reverb(2.0, 1.0, 6000.0, 2654435769u), 20000).left);
    EXPECT_NE(impulseResponse(Reverb(2.0, 1.0, 6000.0, 99u), 20000).left, a.left);
}

TEST(Reverb, ArgumentLimits)
{
    auto same = [](Reverb x, Reverb y) {
        const Wet a = impulseResponse(std::move(x), 12000), b = impulseResponse(std::move(y), 12000);
        return a.left == b.left && a.right == b.right;
    };
    EXPECT_TRUE(same(Reverb(0.01, 1.0, 6000.0, 7u), Reverb(0.05, 1.0, 6000.0, 7u)));
    EXPECT_TRUE(same(Reverb(1.0, 1.0, 0.5, 7u), Reverb(1.0, 1.0, 1.0, 7u)));
    EXPECT_TRUE(same(Reverb(1.0, 1.0, 30000.0, 7u), Reverb(1.0, 1.0, 23520.0, 7u)));
    EXPECT_TRUE(same(Reverb(1.0, NAN, 6000.0, 7u), Reverb(1.0, 1.0, 6000.0, 7u)));

    const Reverb tiny(1.0, 0.001, 6000.0, 7u);
    for (int i = 0; i < Reverb::kLines; ++i)
        EXPECT_EQ(tiny.lineLength(i), 8);
    for (int i = 0; i < Reverb::kDiffusers; ++i)
        EXPECT_EQ(tiny.diffuserLength(i), 4);
    const Reverb base(1.0, 1.0, 6000.0, 7u);
    EXPECT_GE(base.lineLength(0), static_cast<int>(0.97 * 1427));
    EXPECT_LE(base.lineLength(7), static_cast<int>(1.03 * 3109));
    EXPECT_EQ(base.diffuserLength(2), 379);
}

TEST(Reverb, SilenceStaysSilentAndTheFirstEchoWaitsForTheShortestLine)
{
    Reverb r(3.0, 1.0, 7000.0, 5u);
    for (int i = 0; i < 5000; ++i) {
        double l = 1.0, rr = 1.0;
        r.process(0.0, 0.0, l, rr);
        ASSERT_EQ(l, 0.0);
        ASSERT_EQ(rr, 0.0);
    }
    const Reverb shape(3.0, 1.0, 7000.0, 5u);
    int shortest = shape.lineLength(0);
    for (int i = 1; i < Reverb::kLines; ++i)
        shortest = std::min(shortest, shape.lineLength(i));
    const Wet w = impulseResponse(shape, 6000);
    for (int i = 0; i < shortest; ++i) {
        ASSERT_EQ(w.left[static_cast<std::size_t>(i)], 0.0) << i;
        ASSERT_EQ(w.right[static_cast<std::size_t>(i)], 0.0) << i;
    }
    EXPECT_TRUE(std::any_of(w.left.begin(), w.left.end(), [](double x) { return x != 0.0; }));
}

TEST(Reverb, TailFallsSixtyDecibelsInTheDecayTime)
{
    const double decay = 1.5;
    const std::size_t n = 4 * 48000;
    const Wet w = impulseResponse(Reverb(decay, 1.0, 23520.0, 11u), n);
    auto energyDb = [&](double fromSec) {
        const auto from = static_cast<std::size_t>(fromSec * 48000.0);
        double e = 0.0;
        for (std::size_t i = from; i < from + 4800; ++i)
            e += w.left[i] * w.left[i] + w.right[i] * w.right[i];
        return 10.0 * std::log10(e);
    };
    // Over one second the level falls by 60 / decay dB (the damping is out of the way).
    EXPECT_NEAR(energyDb(0.5) - energyDb(1.5), 60.0 / decay, 4.0);
}

// Noise below 1 kHz, its channels independent, meets so many of the room's modes that its answer
// is as loud as the room's average over frequency; held or evened alike.
TEST(Reverb, AnswersABandOfNoiseAsLoudAsItsAveragePowerGain)
{
    struct Room {
        double decay, size, dampingHz;
    };
    for (const Room room : { Room { 2.5, 1.3, 5000.0 }, Room { 3.0, 1.0, 7000.0 }, Room { 4.5, 1.0, 7000.0 } }) {
        for (const bool evened : { false, true }) {
            SCOPED_TRACE(testing::Message() << room.decay << " s, size " << room.size << (evened ? ", evened" : ", still"));
            Reverb r(room.decay, room.size, room.dampingHz, 21u);
            const double expected = 10.0 * std::log10(r.averagePowerGain());
            if (evened)
                r.blendOutputs(Reverb::kEvened);
            std::uint32_t x = 12345u;
            auto noise = [&x] {
                x ^= x << 13;
                x ^= x >> 17;
                x ^= x << 5;
                return static_cast<double>(x >> 8) / 8388608.0 - 1.0;
            };
            const double a = 1.0 - std::exp(-2.0 * std::numbers::pi * 1000.0 / 48000.0);
            double inL = 0.0, inR = 0.0, fed = 0.0, answered = 0.0;
            for (int i = 0; i < 30 * 48000; ++i) {
                inL += a * (noise() - inL);
                inR += a * (noise() - inR);
                double l = 0.0, rr = 0.0;
                r.process(inL, inR, l, rr);
                if (i >= 6 * 48000) {
                    fed += inL * inL + inR * inR;
                    answered += l * l + rr * rr;
                }
            }
            EXPECT_NEAR(10.0 * std::log10(answered / fed), expected, 0.5);
        }
    }
}

// A held sine, the same on both inputs (as a mono pipe enters its room), of a whole number of
// cycles per period: the wet's balance (left over right, dB) and correlation over one period of
// its steady state, the largest difference between that period and the next, the spread of the
// left channel's level in 100 ms windows over the period, and the period itself.
struct HeldAnswer {
    double balanceDb = 0.0;
    double correlation = 0.0;
    double periodDrift = 0.0;
    double levelSpreadDb = 0.0;
    std::vector<double> left, right;
};

HeldAnswer answerToHeldSine(Reverb r, std::int64_t period, double cycles)
{
    constexpr int kSettling = 4;   // periods: the 2 s tail falls by 240 dB
    HeldAnswer a;
    std::vector<double>& left = a.left;
    std::vector<double>& right = a.right;
    left.resize(static_cast<std::size_t>(period));
    right.resize(static_cast<std::size_t>(period));
    double ll = 0.0, rr = 0.0, lr = 0.0;
    for (int p = 0; p < kSettling + 2; ++p) {
        for (std::int64_t i = 0; i < period; ++i) {
            const double x = std::sin(2.0 * std::numbers::pi * cycles * static_cast<double>(i) / static_cast<double>(period));
            double l = 0.0, rt = 0.0;
            r.process(x, x, l, rt);
            const auto k = static_cast<std::size_t>(i);
            if (p == kSettling) {
                left[k] = l;
                right[k] = rt;
                ll += l * l;
                rr += rt * rt;
                lr += l * rt;
            } else if (p == kSettling + 1) {
                a.periodDrift = std::max({ a.periodDrift, std::abs(l - left[k]), std::abs(rt - right[k]) });
            }
        }
    }
    a.balanceDb = 10.0 * std::log10(ll / rr);
    a.correlation = lr / std::sqrt(ll * rr);
    double lowest = 1e300, highest = 0.0;
    for (std::size_t w = 0; w + 4800 <= left.size(); w += 2400) {
        double sum = 0.0;
        for (std::size_t i = w; i < w + 4800; ++i)
            sum += left[i] * left[i];
        lowest = std::min(lowest, sum);
        highest = std::max(highest, sum);
    }
    a.levelSpreadDb = 10.0 * std::log10(highest / lowest);
    return a;
}

// Held still, the network answers each held partial with a lean and a phase of its own (here from
// -13 to +19 dB, correlations from -0.98 to +0.96): a sound of few partials leans or cancels
// wherever they happen to fall. Evened, every partial's room is equally loud on both sides and
// uncorrelated between them, and, nothing in it moving, its level holds as still as the still
// room's. A blend plays exactly its mix of the four answers, and the still room's answers read
// through answer() are those process() gives unblended.
TEST(Reverb, EvenedOutputsAnswerEveryHeldPartialAlikeOnBothSidesWithoutMoving)
{
    const std::int64_t period = 96000;   // 2 s, a grid of 0.5 Hz
    double stillLean = 0.0, stillCorrelation = 1.0;
    for (double cycles = 100.0; cycles <= 2000.0; cycles += 197.0) {   // 50 Hz to 1 kHz, uneven steps
        SCOPED_TRACE(testing::Message() << cycles / 2.0 << " Hz");
        const HeldAnswer still = answerToHeldSine(Reverb(2.0, 1.3, 5000.0, 77u), period, cycles);
        stillLean = std::max(stillLean, std::abs(still.balanceDb));
        stillCorrelation = std::min(stillCorrelation, still.correlation);

        Reverb evened(2.0, 1.3, 5000.0, 77u);
        evened.blendOutputs(Reverb::kEvened);
        const HeldAnswer a = answerToHeldSine(std::move(evened), period, cycles);
        EXPECT_LE(std::abs(a.balanceDb), 0.5);
        EXPECT_LE(std::abs(a.correlation), 0.1);
        EXPECT_LE(a.periodDrift, 1e-9);
        EXPECT_LE(a.levelSpreadDb, still.levelSpreadDb + 0.05) << "the evened room moves the level";
    }
    EXPECT_GE(stillLean, 10.0);
    EXPECT_LE(stillCorrelation, -0.5);

    const Reverb::Blend blend { { 0.3, -0.2, 0.7, 0.1 }, { 0.05, 0.6, -0.4, 0.9 } };
    Reverb answers(2.0, 1.3, 5000.0, 77u), blended(2.0, 1.3, 5000.0, 77u), plain(2.0, 1.3, 5000.0, 77u);
    blended.blendOutputs(blend);
    double worst = 0.0, stillWorst = 0.0;
    for (int i = 0; i < 20000; ++i) {
        const double inL = std::sin(0.01 * i) + (i == 0 ? 1.0 : 0.0), inR = std::cos(0.013 * i);
        Reverb::Answers a;
        answers.answer(inL, inR, a);
        double l = 0.0, r = 0.0, sl = 0.0, sr = 0.0;
        blended.process(inL, inR, l, r);
        plain.process(inL, inR, sl, sr);
        const double v[4] = { a.stillL, a.stillR, a.evenL, a.evenR };
        double wantL = 0.0, wantR = 0.0;
        for (std::size_t k = 0; k < 4; ++k) {
            wantL += blend.left[k] * v[k];
            wantR += blend.right[k] * v[k];
        }
        worst = std::max({ worst, std::abs(l - wantL), std::abs(r - wantR) });
        stillWorst = std::max({ stillWorst, std::abs(sl - a.stillL), std::abs(sr - a.stillR) });
    }
    EXPECT_LE(worst, 1e-12);
    EXPECT_EQ(stillWorst, 0.0);
}

} // namespace
} // namespace orrery::dsp::detail
