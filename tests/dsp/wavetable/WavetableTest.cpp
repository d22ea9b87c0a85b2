/*
 * Checks Wavetable reads against tables whose contents make the right answer computable by hand:
 * pure sines, markers that encode frame and level, and noise that exposes a wrong index. Each test
 * passes mip data to makeBaseTable, may derive a variant with makeDerivedTable, then reads through
 * process, processBlock or getPreview. The per-sample process is checked by value and then serves
 * as the reference for the block form.
 */
#include "dsp/wavetable/Wavetable.h"

#include "dsp/Mip.h"
#include "dsp/XorShift32.h"
#include "tests/support/AllocCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

using namespace orrery::dsp;
using namespace orrery::dsp::detail;

namespace {

std::vector<float> frameOf(const Spectrum& s)
{
    std::vector<float> frame(kMipFrameSize);
    Mip::synthesize(s, frame.data());
    return frame;
}

// A table whose every frame holds a pure sine of peak 1, not normalised.
std::unique_ptr<Wavetable> sineTable(int frames)
{
    Spectrum s;
    // One sine coefficient gives sin(2 pi t), which peaks at 1 a quarter cycle in; the tests that
    // read at phase 0.25 rely on that.
    s.im[1] = 1.0;
    const auto one = frameOf(s);
    std::vector<float> data;
    for (int f = 0; f < frames; ++f)
        data.insert(data.end(), one.begin(), one.end());
    return makeBaseTable(frames, data);
}

// Frame f holds the constant 100 f + (level + 1) in every sample of every level, guards
// included, so a read reveals exactly which frames and levels it mixed.
std::unique_ptr<Wavetable> markerTable(int frames)
{
    // Frame f starts at f * kMipFrameSize, and its level l fills kMipOffsets[l] up to
    // kMipOffsets[l + 1]; frame 2, level 3 holds 204.
    std::vector<float> data(static_cast<std::size_t>(frames) * kMipFrameSize);
    for (int f = 0; f < frames; ++f)
        for (int l = 0; l < kMipLevels; ++l)
            for (int i = kMipOffsets[l]; i < kMipOffsets[l + 1]; ++i)
                data[static_cast<std::size_t>(f * kMipFrameSize + i)] = static_cast<float>(100 * f + l + 1);
    return makeBaseTable(frames, data);
}

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNan = std::numeric_limits<float>::quiet_NaN();

} // namespace

TEST(Wavetable, IncrementChoosesTheMipLevel)
{
    // A single frame leaves the level as the only variable: a result of 5 means level 4 alone. The
    // increment's sign is ignored, and from 0.5 upwards the read is silent.
    const auto table = markerTable(1);
    struct Case { float increment; float expect; };
    const Case kCases[] = {
        { 0.0f, 1.0f },     { 0.0008f, 1.0f },  { -0.0008f, 1.0f },
        { 0.0009f, 1.216f }, // level 1 blended with 78.4 % of level 0
        { 0.001f, 2.0f },   { 0.01f, 5.0f },    { 0.3f, 10.0f }, { 0.45f, 10.0f }, { 0.49f, 10.0f },
        { 0.5f, 0.0f },     { -0.5f, 0.0f },    { 3.0f, 0.0f },
    };
    for (const Case& c : kCases)
        EXPECT_NEAR(table->process(0.3, 0.0f, c.increment), c.expect, 1e-4f) << c.increment;
}

TEST(Wavetable, PositionChoosesAndBlendsFrames)
{
    // Three frames make the position span two steps: 0.25 lands halfway between frames 0 and 1,
    // giving (1 + 101) / 2 = 51. Positions outside 0 to 1 are held at the end frames.
    const auto table = markerTable(3);
    struct Case { float position; float expect; };
    const Case kCases[] = { { -1.0f, 1.0f }, { 0.0f, 1.0f }, { 0.25f, 51.0f }, { 0.5f, 101.0f },
                            { 0.75f, 151.0f }, { 1.0f, 201.0f }, { 7.0f, 201.0f } };
    for (const Case& c : kCases)
        EXPECT_NEAR(table->process(0.1, c.position, 0.0001f), c.expect, 1e-3f) << c.position;

    const auto single = markerTable(1);
    EXPECT_EQ(single->process(0.1, 0.7f, 0.0001f), 1.0f);
    EXPECT_EQ(single->getNumFrames(), 1);
    EXPECT_EQ(table->getNumFrames(), 3);
}

TEST(Wavetable, OnlyTheFractionalPhaseCounts)
{
    const auto table = sineTable(2);
    const float a = table->process(0.25, 0.5f, 0.001f);
    // 1.25 and -0.75 both reduce to 0.25 without rounding, so exact equality is fair; the negative
    // phase must wrap upwards, not mirror to 0.75.
    EXPECT_EQ(table->process(1.25, 0.5f, 0.001f), a);
    EXPECT_EQ(table->process(-0.75, 0.5f, 0.001f), a);
    EXPECT_NEAR(a, 1.0f, 1e-6f);
}

TEST(Wavetable, SineTableAndItsVariantsAtAQuarterCycle)
{
    const auto table = sineTable(4);
    const auto hollow = makeDerivedTable(*table, 0);
    const auto octaves = makeDerivedTable(*table, 1);
    const auto twelfths = makeDerivedTable(*table, 2);
    for (float inc : { 0.0f, 0.0005f, 0.0009f, 0.003f, 0.05f, 0.1f })
        EXPECT_NEAR(table->process(0.25, 0.3f, inc), 1.0f, 1e-6f) << inc;
    for (float inc : { 0.2f, 0.3f, 0.49f })
        EXPECT_NEAR(table->process(0.25, 0.3f, inc), 1.0f, 1e-6f) << inc;

    // The sine is 1 here and -1 half a cycle later, so 1.2 fits 0.6 times their difference. A
    // double-speed read sits at phase 0.5 and adds 0, leaving 0.72; a triple-speed read sits at
    // 0.75, where the sine is -1, hence the minus 0.42.
    EXPECT_NEAR(hollow->process(0.25, 0.0f, 0.001f), 1.2f, 1e-5f);
    EXPECT_NEAR(octaves->process(0.25, 0.0f, 0.001f), 0.72f, 1e-5f);
    EXPECT_NEAR(twelfths->process(0.25, 0.0f, 0.001f), 0.75f - 0.42f, 1e-5f);
    // The faster read falls silent on its own once its increment reaches 0.5.
    EXPECT_NEAR(octaves->process(0.25, 0.0f, 0.3f), 0.72f, 1e-5f);
    // Three times 0.2 is 0.6, past the limit, so the 0.42 term drops out and 0.75 remains.
    EXPECT_NEAR(twelfths->process(0.25, 0.0f, 0.2f), 0.75f, 1e-5f);
    EXPECT_EQ(octaves->getNumFrames(), 4);
    EXPECT_EQ(makeDerivedTable(*hollow, 1), nullptr); // variants exist only over base tables
}

TEST(Wavetable, HollowVariantCancelsEvenHarmonics)
{
    Spectrum saw;
    for (int k = 1; k <= Spectrum::kMaxHarmonic; ++k)
        saw.im[static_cast<std::size_t>(k)] = 1.0 / k;
    const auto base = makeBaseTable(1, frameOf(saw));
    const auto hollow = makeDerivedTable(*base, 0);

    // One cycle at an increment that reads level 0 only, analysed back into harmonics.
    Spectrum out;
    const double inc = 1.0 / Spectrum::kAnalysisSize;
    out.fromTime([&](double t) { return static_cast<double>(hollow->process(t, 0.0f, static_cast<float>(inc))); });
    for (int k = 1; k <= 40; ++k) {
        const double level = std::hypot(out.re[static_cast<std::size_t>(k)], out.im[static_cast<std::size_t>(k)]);
        // Subtracting a copy half a cycle away cancels even harmonics and doubles odd ones: k = 2
        // must vanish, k = 3 must reach 1.2 / 3 = 0.4. The hypotenuse ignores phase.
        EXPECT_NEAR(level, k % 2 == 1 ? 1.2 / k : 0.0, 1e-4) << k;
    }
}

TEST(Wavetable, NonFiniteAndExtremeArgumentsStayFiniteAndInBounds)
{
    const auto table = markerTable(3);
    const auto twelfths = makeDerivedTable(*table, 2);
    // Adding 1 to -1e-300 rounds to exactly 1.0, so wrapping can land on the very end of the
    // cycle. At 1e300 a double has no fractional part left.
    const double kPhases[] = { 0.0, 0.999999999999, -1e-300, 1e300, -1e300, std::nan(""), INFINITY, -INFINITY };
    const float kPositions[] = { 0.0f, 1.0f, -kInf, kInf, kNan, 1e30f, -1e30f };
    const float kIncrements[] = { 0.0f, 0.001f, -0.2f, kInf, -kInf, kNan, 1e-40f, std::numeric_limits<float>::denorm_min() };
    for (const Wavetable* t : { table.get(), twelfths.get() })
        for (double ph : kPhases)
            for (float pos : kPositions)
                for (float inc : kIncrements) {
                    const float v = t->process(ph, pos, inc);
                    ASSERT_TRUE(std::isfinite(v)) << ph << " " << pos << " " << inc;
                    // A non-finite phase or increment must give exact silence, while a non-finite
                    // position still has to select a frame.
                    if (!std::isfinite(ph) || !std::isfinite(inc)) {
                        ASSERT_EQ(v, 0.0f);
                    }
                }
    EXPECT_EQ(table->process(0.2, kNan, 0.0001f), 1.0f); // NaN position reads the first frame
}

// The run form must return what per-sample reads return, bit for bit, whatever the run length
// (the voice's chunks end anywhere) and wherever phases fall: wrapped or not, at the level and
// frame blends, and non-finite phases inside a run.
TEST(Wavetable, RunsMatchPerSampleReadsExactly)
{
    // The fixed seed repeats the same table and phases on every run, and noise makes a read one
    // sample off show up.
    XorShift32 rng(7);
    std::vector<float> data(static_cast<std::size_t>(3 * kMipFrameSize));
    for (auto& v : data)
        v = rng.nextBipolar();
    const auto table = makeBaseTable(3, data);
    const auto hollow = makeDerivedTable(*table, 0);
    const float kPositions[] = { 0.0f, 0.37f, 1.0f };
    const float kIncrements[] = { 0.0003f, 0.0009f, 0.013f, 0.3f, 0.6f };
    const int kLengths[] = { 1, 3, 4, 7, 32, 37 };
    std::vector<double> phases(37);
    std::vector<float> run(37);
    for (const Wavetable* t : { table.get(), hollow.get() })
        for (float pos : kPositions)
            for (float inc : kIncrements)
                for (int n : kLengths) {
                    for (int k = 0; k < n; ++k)
                        phases[static_cast<std::size_t>(k)] = 3.0 * static_cast<double>(rng.nextBipolar());
                    phases[0] = 0.25;
                    // Index 5 needs at least six samples, so runs of 1, 3 and 4 keep finite phases
                    // throughout.
                    if (n > 5) {
                        phases[2] = std::nan("");
                        phases[5] = -INFINITY;
                    }
                    t->processBlock(phases.data(), pos, inc, run.data(), n);
                    for (int k = 0; k < n; ++k) {
                        const float one = t->process(phases[static_cast<std::size_t>(k)], pos, inc);
                        // Comparing bit patterns tells -0 from +0, which float equality would not.
                        std::uint32_t a, b;
                        std::memcpy(&a, &run[static_cast<std::size_t>(k)], 4);
                        std::memcpy(&b, &one, 4);
                        ASSERT_EQ(a, b) << "position " << pos << " increment " << inc << " run " << n << " sample " << k;
                    }
                }
}

TEST(Wavetable, ProcessAllocatesNothing)
{
    ORRERY_SKIP_UNLESS_COUNTING_ALLOCATIONS();
    // Building the tables allocates, so both must exist before the scope starts counting.
    const auto table = sineTable(3);
    const auto octaves = makeDerivedTable(*table, 1);
    orrery::test::AllocScope scope;
    float sum = 0.0f;
    for (int i = 0; i < 1000; ++i)
        sum += table->process(i * 0.013, i * 0.001f, 0.02f) + octaves->process(i * 0.013, 0.5f, 0.0009f);
    EXPECT_EQ(scope.count(), 0u);
    EXPECT_TRUE(std::isfinite(sum));
}

TEST(Wavetable, PreviewDrawsOneCycle)
{
    const auto table = sineTable(2);
    // 5 lies outside the sine's range, so a point left unwritten fails.
    std::vector<float> out(256, 5.0f);
    table->getPreview(0.5f, out.data(), 256);
    for (int k = 0; k < 256; ++k)
        EXPECT_NEAR(out[static_cast<std::size_t>(k)], std::sin(2.0 * M_PI * k / 256.0), 1e-6) << k;

    const auto hollow = makeDerivedTable(*table, 0);
    hollow->getPreview(0.0f, out.data(), 256);
    // Point 64 of 256 is a quarter cycle, where process also gives 1.2 for the hollow sine.
    EXPECT_NEAR(out[64], 1.2f, 1e-5f);

    // A zero or negative count must leave the buffer alone, and a null buffer must be tolerated.
    std::vector<float> untouched(4, 5.0f);
    table->getPreview(0.0f, untouched.data(), 0);
    hollow->getPreview(0.0f, untouched.data(), -3);
    table->getPreview(0.0f, nullptr, 256);
    hollow->getPreview(0.0f, nullptr, 256);
    for (float v : untouched)
        EXPECT_EQ(v, 5.0f);
}
