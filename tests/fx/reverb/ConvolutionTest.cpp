// The convolution unit and what it is built from: the synthesised spaces, the partitioned stage
// (spread or not, the same bits), and the unit's response against the generated spaces at zero
// latency, its pre-delay, its space changes and a prepare running beside a live unit.
#include "tests/fx/FxProbe.h"
#include "tests/fx/reverb/ReverbProbe.h"

#include "fx/kit/ConvStage.h"
#include "fx/FxRegistry.h"
#include "fx/reverb/ImpulseResponse.h"

#include "dsp/XorShift32.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

namespace orrery::fx::test {
namespace {

using detail::ConvStage;
using detail::generateIr;
using detail::kNumSpaces;

std::vector<float> noiseOf(int n, std::uint32_t seed, float level)
{
    std::vector<float> x(static_cast<std::size_t>(n));
    dsp::XorShift32 rng(seed);
    for (float& v : x)
        v = level * rng.nextBipolar();
    return x;
}

TEST(ImpulseResponse, EverySpaceHasItsLengthUnitEnergyAndASilentEnd)
{
    std::vector<float> left, right, again;
    for (int space = 0; space < kNumSpaces; ++space) {
        generateIr(space, 0, 48000.0f, left);
        generateIr(space, 1, 48000.0f, right);
        generateIr(space, 0, 48000.0f, again);
        const std::size_t n = static_cast<std::size_t>(48000.0f * detail::kSpaceSeconds[space]);
        ASSERT_EQ(left.size(), n) << space;
        ASSERT_EQ(right.size(), n) << space;
        double el = 0.0, er = 0.0;
        for (std::size_t i = 0; i < n; ++i) {
            el += double(left[i]) * left[i];
            er += double(right[i]) * right[i];
        }
        EXPECT_NEAR(el, 1.0, 1e-5) << space;
        EXPECT_NEAR(er, 1.0, 1e-5) << space;
        EXPECT_EQ(left.back(), 0.0f) << space;
        EXPECT_EQ(right.back(), 0.0f) << space;
        EXPECT_NE(left, right) << space;
        EXPECT_EQ(left, again) << space;
    }
    generateIr(3, 0, 48000.0f, left);
    EXPECT_EQ(left.size(), 24000u);
    generateIr(0, 0, 48000.0f, left);
    EXPECT_EQ(left.size(), 144000u);
}

TEST(ImpulseResponse, CathedralReflectionsLandOnTime)
{
    // Each reflection is a one-sample spike on low-passed noise, so the sharpest corner within
    // a millisecond either side is the reflection itself: 13, 21, 34, 47, 61 and 83 ms on the
    // left, 2 ms later on the right.
    constexpr float kSeconds[6] = { 0.013f, 0.021f, 0.034f, 0.047f, 0.061f, 0.083f };
    std::vector<float> ir;
    for (int channel = 0; channel < 2; ++channel) {
        generateIr(0, channel, 48000.0f, ir);
        for (const float seconds : kSeconds) {
            const int expected = static_cast<int>(48000.0f * (0.002f * static_cast<float>(channel) + seconds));
            int best = -1;
            float sharpest = 0.0f;
            for (int i = expected - 48; i <= expected + 48; ++i) {
                const float corner = std::fabs(ir[static_cast<std::size_t>(i)]
                                               - 0.5f * (ir[static_cast<std::size_t>(i - 1)] + ir[static_cast<std::size_t>(i + 1)]));
                if (corner > sharpest) {
                    sharpest = corner;
                    best = i;
                }
            }
            EXPECT_EQ(best, expected) << "channel " << channel << ", " << seconds << " s";
        }
    }
}

TEST(ConvStage, SpreadingThePartitionsChangesNoOutputBit)
{
    // Block 64, six partitions from offset 64; a second response swapped in mid-block.
    constexpr int kBlock = 64, kParts = 6, kLength = kBlock * (kParts + 1);
    const std::vector<float> irL = noiseOf(kLength, 1, 0.3f), irR = noiseOf(kLength, 2, 0.3f);
    const std::vector<float> otherL = noiseOf(kLength, 3, 0.3f), otherR = noiseOf(kLength, 4, 0.3f);
    std::vector<float> spectra, otherSpectra;
    ConvStage::buildSpectra(irL.data(), irR.data(), kLength, kBlock, kBlock, kParts, spectra);
    ConvStage::buildSpectra(otherL.data(), otherR.data(), kLength, kBlock, kBlock, kParts, otherSpectra);

    ConvStage spread, plain;
    spread.prepare(kBlock, kParts, true);
    plain.prepare(kBlock, kParts, false);
    spread.setSpectra(spectra.data(), kParts);
    plain.setSpectra(spectra.data(), kParts);

    const int n = 4000, swapAt = 2000 + 17;
    const std::vector<float> xL = noiseOf(n, 5, 1.0f), xR = noiseOf(n, 6, 1.0f);
    std::vector<float> sL(n), sR(n), pL(n), pR(n);
    for (int t = 0; t < n; ++t) {
        if (t == swapAt) {
            spread.setSpectra(otherSpectra.data(), kParts);
            plain.setSpectra(otherSpectra.data(), kParts);
        }
        spread.process(xL[t], xR[t], sL[t], sR[t]);
        plain.process(xL[t], xR[t], pL[t], pR[t]);
    }
    EXPECT_EQ(sL, pL);
    EXPECT_EQ(sR, pR);

    // And both are the convolution with taps 64 onward: out(t) = sum of h(m) x(t - m).
    double worst = 0.0;
    for (int t = 0; t < swapAt - kBlock; ++t) {
        double yl = 0.0, yr = 0.0;
        for (int m = kBlock; m < kLength && m <= t; ++m) {
            yl += double(irL[m]) * xL[t - m];
            yr += double(irR[m]) * xR[t - m];
        }
        worst = std::max({ worst, std::fabs(yl - sL[t]), std::fabs(yr - sR[t]) });
    }
    EXPECT_LT(worst, 1e-4);
}

// The unit's impulse response with Mix 100 % (wet gain 0.9), both output filters off and full
// width, rendered in blocks of 37 samples so every stage boundary falls mid-block.
void expectSpaceResponse(FxProbe& probe, int space, float rate, int delaySamples)
{
    std::vector<float> irL, irR;
    generateIr(space, 0, rate, irL);
    generateIr(space, 1, rate, irR);
    const int n = static_cast<int>(irL.size()) + delaySamples + 256;
    std::vector<float> l(static_cast<std::size_t>(n), 0.0f), r(static_cast<std::size_t>(n), 0.0f);
    l[0] = r[0] = 1.0f;
    for (int pos = 0; pos < n; pos += 37)
        probe.process(l.data() + pos, r.data() + pos, std::min(37, n - pos));
    double worst = 0.0;
    for (int i = 0; i < n; ++i) {
        const int k = i - delaySamples;
        const bool inside = k >= 0 && k < static_cast<int>(irL.size());
        const double wantL = inside ? 0.9 * irL[static_cast<std::size_t>(k)] : 0.0;
        const double wantR = inside ? 0.9 * irR[static_cast<std::size_t>(k)] : 0.0;
        worst = std::max({ worst, std::fabs(l[static_cast<std::size_t>(i)] - wantL), std::fabs(r[static_cast<std::size_t>(i)] - wantR) });
    }
    EXPECT_LT(worst, 1e-4) << "space " << space << " at " << rate << " Hz, delay " << delaySamples;
}

const std::initializer_list<Setting> kWetOnly = { { "Mix", 100.0f }, { "Low Cut", 20.0f }, { "High Cut", 20000.0f }, { "Width", 100.0f } };

TEST(ConvolutionSpace, ImpulseResponseIsTheGeneratedSpaceAtZeroLatency)
{
    FxProbe probe("convolution_space", kWetOnly);
    EXPECT_EQ(probe->getLatencySamples(), 0);
    std::vector<float> l(2400, 0.0f), r(2400, 0.0f);
    for (int space = 0; space < kNumSpaces; ++space) {
        probe.set("Space", static_cast<float>(space));
        probe.process(l, r); // the 24 ms cross-fade to the new space
        probe->reset();
        expectSpaceResponse(probe, space, 48000.0f, 0);
    }
    // At 96 kHz the long partitions are 4096 samples.
    for (const int space : { 0, 3 }) {
        FxProbe fast("convolution_space", kWetOnly, 96000.0);
        fast.set("Space", static_cast<float>(space));
        std::vector<float> a(4800, 0.0f), b(4800, 0.0f);
        fast.process(a, b);
        fast->reset();
        expectSpaceResponse(fast, space, 96000.0f, 0);
    }
}

TEST(ConvolutionSpace, PreDelayShiftsTheWholeResponse)
{
    FxProbe probe("convolution_space", { { "Space", 3.0f }, { "Pre-Delay", 10.0f }, { "Mix", 100.0f }, { "Low Cut", 20.0f },
                                         { "High Cut", 20000.0f }, { "Width", 100.0f } });
    expectSpaceResponse(probe, 3, 48000.0f, 480);
}

// Two units on the same noise; the second changes "Space" at `changeAt` (and back at `backAt`
// when that is positive). With both output filters off and Mix 100 % the output is 0.9 x the
// wet sum, so the ratio of the two outputs is the second unit's space gain.
struct SpaceChange {
    std::vector<float> steadyL, changedL, changedR;
};

SpaceChange renderSpaceChange(int changeAt, int backAt)
{
    FxProbe steady("convolution_space", kWetOnly);
    FxProbe changing("convolution_space", kWetOnly);
    const int n = 24000;
    SpaceChange out { noiseOf(n, 21, 0.5f), noiseOf(n, 21, 0.5f), noiseOf(n, 22, 0.5f) };
    std::vector<float> steadyR = out.changedR;
    for (int pos = 0; pos < n; pos += 64) {
        if (pos == changeAt)
            changing.set("Space", 3.0f);
        if (pos == backAt)
            changing.set("Space", 0.0f);
        steady.process(out.steadyL.data() + pos, steadyR.data() + pos, 64);
        changing.process(out.changedL.data() + pos, out.changedR.data() + pos, 64);
    }
    return out;
}

TEST(ConvolutionSpace, SpaceChangeFadesOutSwapsAtZeroAndFadesIn)
{
    const int at = 9600;
    const SpaceChange s = renderSpaceChange(at, -1);
    const double step = 1.0 / (0.012 * 48000.0);
    int swap = -1;
    for (int i = at; i < at + 700 && swap < 0; ++i) {
        if (s.changedL[static_cast<std::size_t>(i)] == 0.0f && s.changedR[static_cast<std::size_t>(i)] == 0.0f) {
            swap = i;
        } else if (std::fabs(s.steadyL[static_cast<std::size_t>(i)]) > 1e-3f) {
            const double gain = s.changedL[static_cast<std::size_t>(i)] / s.steadyL[static_cast<std::size_t>(i)];
            EXPECT_NEAR(gain, 1.0 - (i - at + 1) * step, 1e-3) << "sample " << i;
        }
    }
    EXPECT_NEAR(swap, at + 575, 1) << "the wet signal reaches zero after 12 ms";
    // The new space then fades in over the next 12 ms.
    EXPECT_LT(energyOf(s.changedL, s.changedR, swap + 1, swap + 289), 0.2 * energyOf(s.changedL, s.changedR, swap + 577, swap + 865));
}

TEST(ConvolutionSpace, AChangeWithdrawnBeforeTheSwapFadesBackUntouched)
{
    const int at = 9600, back = at + 320;
    const SpaceChange s = renderSpaceChange(at, back);
    double lowest = 1.0;
    for (int i = at; i < back + 400; ++i)
        if (std::fabs(s.steadyL[static_cast<std::size_t>(i)]) > 1e-3f)
            lowest = std::min(lowest, static_cast<double>(s.changedL[static_cast<std::size_t>(i)] / s.steadyL[static_cast<std::size_t>(i)]));
    EXPECT_NEAR(lowest, 1.0 - 321.0 / 576.0, 0.01);
    // Once the gain is back at 1, nothing distinguishes the two units.
    const std::vector<float> tailSteady(s.steadyL.begin() + back + 400, s.steadyL.end());
    const std::vector<float> tailChanged(s.changedL.begin() + back + 400, s.changedL.end());
    EXPECT_EQ(tailSteady, tailChanged);
}

TEST(ConvolutionSpace, PreparingAnotherUnitLeavesALiveOneUntouched)
{
    // A unit plays on this thread while a second one is built and prepared on another (as the
    // message thread does while audio runs); the live unit's output is what it is alone.
    const int index = findFxTypeIndex("convolution_space");
    const int n = 480000;
    const std::vector<float> inL = noiseOf(n, 31, 0.5f), inR = noiseOf(n, 32, 0.5f);
    auto live = createFx(index);
    auto alone = createFx(index);
    live->prepare(48000.0, 64);
    alone->prepare(48000.0, 64);

    std::atomic<bool> started { false }, finished { false };
    std::thread builder([&] {
        started = true;
        auto fresh = createFx(index);
        fresh->prepare(96000.0, 512);
        finished = true;
    });
    while (!started)
        std::this_thread::yield();
    std::vector<float> l = inL, r = inR;
    int done = 0;
    do {
        live->process(l.data() + done, r.data() + done, 64, FxContext {});
        done += 64;
    } while (!finished && done + 64 <= n);
    builder.join();

    std::vector<float> refL = inL, refR = inR;
    for (int pos = 0; pos < done; pos += 64)
        alone->process(refL.data() + pos, refR.data() + pos, 64, FxContext {});
    EXPECT_TRUE(std::equal(l.begin(), l.begin() + done, refL.begin()));
    EXPECT_TRUE(std::equal(r.begin(), r.begin() + done, refR.begin()));
}

} // namespace
} // namespace orrery::fx::test
