// The reverb building blocks on their own: the network's decay law and its limits, its seeded
// layout, the early taps, the pre-delay and the output stage's mix, width and filter switches.
#include "tests/fx/reverb/ReverbProbe.h"

#include "fx/kit/ReverbKit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace orrery::fx::test {
namespace {

using detail::ReverbFdn;

// Left and right impulse response of a network, `seconds` long.
template <int N>
void networkResponse(ReverbFdn<N>& fdn, double rate, double seconds, std::vector<float>& left, std::vector<float>& right)
{
    const int n = static_cast<int>(rate * seconds);
    left.assign(static_cast<std::size_t>(n), 0.0f);
    right.assign(static_cast<std::size_t>(n), 0.0f);
    for (int i = 0; i < n; ++i) {
        const float x = i == 0 ? 1.0f : 0.0f;
        fdn.process(x, x, left[static_cast<std::size_t>(i)], right[static_cast<std::size_t>(i)]);
    }
}

TEST(ReverbFdn, LosesSixtyDecibelsPerDecayTime)
{
    for (const float decay : { 0.5f, 1.5f }) {
        auto fdn16 = std::make_unique<ReverbFdn<16>>();
        fdn16->prepare(48000.0f, detail::kHallMs, 1.0f, 81u);
        fdn16->setParams(1.0f, decay, 20000.0f, 1.0f, 250.0f, 0.0f, 0.5f);
        std::vector<float> l, r;
        networkResponse(*fdn16, 48000.0, decay, l, r);
        EXPECT_NEAR(rt60Seconds(l, r, 48000.0, 500.0, 4000.0), decay, 0.08 * decay) << "16 lines, decay " << decay;

        auto fdn8 = std::make_unique<ReverbFdn<8>>();
        fdn8->prepare(48000.0f, detail::kRoomMs, 1.0f, 28685u);
        fdn8->setParams(1.0f, decay, 20000.0f, 1.0f, 250.0f, 0.0f, 0.5f);
        networkResponse(*fdn8, 48000.0, decay, l, r);
        EXPECT_NEAR(rt60Seconds(l, r, 48000.0, 500.0, 4000.0), decay, 0.08 * decay) << "8 lines, decay " << decay;
    }
}

TEST(ReverbFdn, ThirtySecondsStaysBelowUnityAndNeverGrows)
{
    // At the longest decay every line keeps a gain below 0.99995, and in the low mids (where
    // the lines' interpolation costs nothing) the energy falls by 2 dB per second, 60 dB in 30 s
    // (measured over two seconds, past the beating of neighbouring modes).
    auto fdn = std::make_unique<ReverbFdn<16>>();
    fdn->prepare(48000.0f, detail::kHallMs, 1.6f, 81u);
    fdn->setParams(1.6f, 30.0f, 20000.0f, 1.0f, 280.0f, 0.35f, 0.46f);
    for (float g : fdn->gain)
        EXPECT_LE(g, 0.99995f);
    std::vector<float> l, r;
    networkResponse(*fdn, 48000.0, 4.0, l, r);
    for (std::vector<float>* channel : { &l, &r }) {
        detail::CookbookBiquad hp, lp;
        hp.design(detail::CookbookBiquad::highpass, 48000.0, 300.0, 0.70710678, 0.0);
        lp.design(detail::CookbookBiquad::lowpass, 48000.0, 1000.0, 0.70710678, 0.0);
        for (float& v : *channel)
            v = lp.process(hp.process(v));
    }
    const double first = energyOf(l, r, 48000, 96000), third = energyOf(l, r, 144000, 192000);
    EXPECT_NEAR(dbRatio(third, first), -4.0, 0.6);
}

TEST(ReverbFdn, BassMultiplierShelvesTheLowBand)
{
    auto fdn = std::make_unique<ReverbFdn<16>>();
    fdn->prepare(48000.0f, detail::kHallMs, 1.0f, 18961u);
    fdn->setParams(1.0f, 1.0f, 20000.0f, 1.0f, 300.0f, 0.0f, 0.5f);
    for (float s : fdn->shelf)
        EXPECT_EQ(s, 0.0f);

    // Twice the decay below the crossover: the low band rings about twice as long.
    fdn->setParams(1.0f, 1.0f, 20000.0f, 2.0f, 300.0f, 0.0f, 0.5f);
    std::vector<float> l, r;
    networkResponse(*fdn, 48000.0, 2.0, l, r);
    const double low = rt60Seconds(l, r, 48000.0, 20.0, 80.0);
    const double high = rt60Seconds(l, r, 48000.0, 2000.0, 6000.0);
    EXPECT_NEAR(low / high, 2.0, 0.3);
}

TEST(ReverbFdn, SeedFixesTheLayoutAtEveryRate)
{
    auto a = std::make_unique<ReverbFdn<8>>();
    auto b = std::make_unique<ReverbFdn<8>>();
    a->prepare(44100.0f, detail::kMidMs, 1.6f, 20497u);
    b->prepare(96000.0f, detail::kMidMs, 1.6f, 20497u);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(a->leftSign[i], b->leftSign[i]);
        EXPECT_EQ(a->inputSign[i], b->inputSign[i]);
        EXPECT_EQ(a->rateFactor[i], b->rateFactor[i]);
        EXPECT_EQ(a->phase[i], b->phase[i]);
        // Odd lines enter the right sum inverted, so a mono network output is still stereo.
        EXPECT_EQ(a->rightSign[i], (i % 2 == 0) ? a->leftSign[i] : -a->leftSign[i]);
    }

    // Silence in, silence out; after an impulse, reset returns to the same start.
    std::vector<float> l1, r1, l2, r2;
    a->setParams(1.0f, 1.0f, 8000.0f, 1.1f, 250.0f, 0.3f, 0.5f);
    networkResponse(*a, 44100.0, 0.2, l1, r1);
    a->reset();
    networkResponse(*a, 44100.0, 0.2, l2, r2);
    EXPECT_EQ(l1, l2);
    EXPECT_EQ(r1, r2);
    EXPECT_NE(l1, r1);
}

TEST(ReverbKit, RingsFitTheLowestRate)
{
    // At 8 kHz the modulation reaches at most 32 samples and a 0.51 s pre-delay ring holds 4096.
    auto fdn = std::make_unique<ReverbFdn<16>>();
    fdn->prepare(8000.0f, detail::kSmallMs, 2.0f, 41905u);
    EXPECT_EQ(fdn->maxDepth, 32.0f);
    fdn->setParams(0.0f, 1.0f, 8000.0f, 1.0f, 250.0f, 1.0f, 1.0f);
    for (int i = 0; i < 16; ++i) {
        EXPECT_GE(fdn->length[i], 2.0f);
        EXPECT_LE(fdn->depth[i], 0.45f * fdn->length[i]);
    }
    detail::ReverbPreDelay pre;
    pre.prepare(8000.0f, 0.51f);
    EXPECT_EQ(pre.left.mask + 1, 4096);
}

TEST(ReverbEarly, TapsSpanTheirTimeWithUnitEnergy)
{
    auto early = std::make_unique<detail::ReverbEarly<24>>();
    early->prepare(48000.0f, 85.0f, 1.5f, 18962u);
    double sumL = 0.0, sumR = 0.0;
    int crosses = 0;
    float longest = 0.0f;
    for (int k = 0; k < 24; ++k) {
        sumL += double(early->leftGain[k]) * early->leftGain[k];
        sumR += double(early->rightGain[k]) * early->rightGain[k];
        crosses += early->leftCross[k] + early->rightCross[k];
        longest = std::max({ longest, early->leftTap[k], early->rightTap[k] });
        EXPECT_GE(early->leftTap[k], 0.04f * 85.0f * 48.0f);
    }
    EXPECT_NEAR(sumL, 1.0, 1e-5);
    EXPECT_NEAR(sumR, 1.0, 1e-5);
    // The last tap lies just under the span; at scale 1.5 it still fits the ring.
    EXPECT_LT(longest, 85.0f * 48.0f);
    EXPECT_GT(longest, 0.98f * 85.0f * 48.0f);
    EXPECT_LT(1.5f * longest, static_cast<float>(early->left.mask - 2));
    EXPECT_GT(crosses, 4);
    EXPECT_LT(crosses, 24);
}

TEST(ReverbOutput, MixEndsWidthAndFilterSwitches)
{
    detail::ReverbOutput out;
    out.prepare(48000.0f);

    const detail::MixGains dryOnly = detail::mixGains(0.0f), wetOnly = detail::mixGains(100.0f), half = detail::mixGains(50.0f);
    EXPECT_EQ(dryOnly.dry, 1.0f);
    EXPECT_EQ(dryOnly.wet, 0.0f);
    EXPECT_EQ(wetOnly.dry, 0.0f);
    EXPECT_EQ(wetOnly.wet, 1.0f);
    EXPECT_NEAR(half.dry, 0.70710678f, 1e-6f);
    EXPECT_NEAR(half.wet, 0.70710678f, 1e-6f);

    out.setMix(100.0f, true);
    out.width.setTarget(0.0f, true);
    out.setFilters(20.0f, 20000.0f, true);
    EXPECT_FALSE(out.lowCutActive);
    EXPECT_FALSE(out.highCutActive);
    float l = 0.3f, r = -0.2f;
    out.process(l, r, 0.5f, 0.1f);
    EXPECT_FLOAT_EQ(l, 0.3f);
    EXPECT_EQ(l, r);

    // Cutoffs glide only through control(n); control(0) redesigns without moving them.
    out.setFilters(200.0f, 5000.0f, false);
    out.control(0);
    EXPECT_EQ(out.lowCut.current, 20.0f);
    EXPECT_EQ(out.highCut.current, 20000.0f);
    out.control(32);
    EXPECT_GT(out.lowCut.current, 20.0f);
    EXPECT_TRUE(out.lowCutActive);
    EXPECT_TRUE(out.highCutActive);

    // The high cut switches off at min(0.45 rate, 19900) Hz: 20 kHz is off at every rate,
    // 19870 Hz only at 44.1 kHz. The low cut switches off at 20.5 Hz.
    for (const float rate : { 44100.0f, 48000.0f, 96000.0f, 192000.0f }) {
        detail::ReverbOutput o;
        o.prepare(rate);
        o.setFilters(20.5f, 20000.0f, true);
        EXPECT_FALSE(o.lowCutActive);
        EXPECT_FALSE(o.highCutActive);
        o.setFilters(21.0f, 19870.0f, true);
        EXPECT_TRUE(o.lowCutActive);
        EXPECT_EQ(o.highCutActive, rate > 44100.0f) << rate;
    }
}

TEST(ReverbKit, SoftLimiterBendsAboveTwoAndStaysBelowFour)
{
    EXPECT_EQ(detail::softLimit(1.5f), 1.5f);
    EXPECT_EQ(detail::softLimit(-2.0f), -2.0f);
    EXPECT_GT(detail::softLimit(3.0f), 2.0f);
    EXPECT_LT(detail::softLimit(3.0f), 3.0f);
    EXPECT_LE(detail::softLimit(1e30f), 4.0f);
    EXPECT_EQ(detail::softLimit(-7.0f), -detail::softLimit(7.0f));
}

} // namespace
} // namespace orrery::fx::test
