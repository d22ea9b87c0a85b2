// The colour stages of a layer: noise, the eight waveshaper curves with their DC blocker, the
// bit and rate crusher and the two frequency shifters, measured on rendered buffers.
#include "engine/voice/Waveshape.h"
#include "tests/engine/voice/SampleVoiceRig.h"
#include "tests/support/AllocCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <set>

namespace orrery::test {
namespace {

constexpr int kChunk = kVoiceChunk;

struct Stereo {
    std::vector<float> left, right;
};

// Both channels get the same samples, so a test can require equal outputs from stages that treat
// the sides alike.
Stereo sine(double hz, float amplitude, int total)
{
    Stereo s;
    s.left.resize(static_cast<std::size_t>(total));
    for (int i = 0; i < total; ++i)
        s.left[static_cast<std::size_t>(i)]
            = amplitude * static_cast<float>(std::sin(2.0 * std::numbers::pi * hz * i / kRigRate));
    s.right = s.left;
    return s;
}

// Processes the buffers in place and leaves the layer's state alone between chunks. Random
// generator, DC blocker, held crusher values and shifters therefore have to carry on across chunk
// borders, or the measurements would pick up the seams.
void runColour(SampleVoiceRig& rig, Stereo& io, int chunk = kChunk)
{
    const int total = static_cast<int>(io.left.size());
    for (int at = 0; at < total; at += chunk)
        rig.voice->applyColour(SampleVoiceRig::kLayer, rig.ctx, io.left.data() + at, io.right.data() + at,
                               std::min(chunk, total - at));
}

// from must lie below x.size(): unlike rms, this does not guard against an empty range, which
// would divide by zero.
double mean(const std::vector<float>& x, std::size_t from = 0)
{
    double s = 0.0;
    for (std::size_t i = from; i < x.size(); ++i)
        s += x[i];
    return s / static_cast<double>(x.size() - from);
}

// The input is silent, so any level in the output is noise, and a changed generator state shows
// that numbers were drawn. The floor itself, 0.0001, still counts as off; 0.00011 is the first
// value here that must sound.
TEST(VoiceColour, NoiseAtOrBelowTheFloorAddsAndDrawsNothing)
{
    for (const float amount : { 0.0f, 0.0001f, 0.00011f }) {
        SampleVoiceRig rig;
        rig.set("Noise", amount);
        rig.layer().rng = 0xabcdef01u;
        Stereo io { std::vector<float>(256, 0.0f), std::vector<float>(256, 0.0f) };
        runColour(rig, io);
        const bool drew = rig.layer().rng != 0xabcdef01u;
        EXPECT_EQ(drew, amount > 0.0001f) << amount;
        EXPECT_EQ(rms(io.left) > 0.0, amount > 0.0001f) << amount;
    }
}

TEST(VoiceColour, NoiseColourShapesTheTwoChannels)
{
    // Colour 0: white on the left; the right is 0.1 white + 0.9 of white smoothed by a one-pole
    // of 0.5, so it carries 0.37 of the power and correlates with the left by 0.55 / sqrt(0.37).
    // Negative colours are the same on both sides; positive ones brighten (less low-frequency
    // power, measured as a negative lag-1 correlation).
    struct Case {
        float colour;
        double powerRatio;   // right / left
        double correlation;  // left with right
    };
    // With white noise of power 1, the smoothed part holds 0.5 of the current sample and has power
    // 0.25 / (1 - 0.25) = 1/3. The right side, 0.1 white + 0.9 smoothed, then has power 0.01 +
    // 0.81 / 3 + 2 x 0.1 x 0.9 x 0.5 = 0.37, and its share of the current white sample is 0.1 +
    // 0.45 = 0.55.
    const Case cases[] = { { 0.0f, 0.37, 0.55 / std::sqrt(0.37) }, { -1.0f, 1.0, 1.0 }, { -0.4f, 1.0, 1.0 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.colour);
        SampleVoiceRig rig;
        rig.set("Noise", 1.0f);
        rig.set("NoiseColor", c.colour);
        Stereo io { std::vector<float>(96000, 0.0f), std::vector<float>(96000, 0.0f) };
        runColour(rig, io);
        double ll = 0.0, rr = 0.0, lr = 0.0;
        for (std::size_t i = 0; i < io.left.size(); ++i) {
            ll += io.left[i] * io.left[i];
            rr += io.right[i] * io.right[i];
            lr += io.left[i] * io.right[i];
        }
        EXPECT_NEAR(rr / ll, c.powerRatio, 0.02);
        EXPECT_NEAR(lr / std::sqrt(ll * rr), c.correlation, 0.02);
        if (c.colour == 0.0f) {
            EXPECT_NEAR(rms(io.left), 0.5 / std::sqrt(3.0), 0.01);  // half of uniform white in [-1, 1)
        }
        if (c.colour < 0.0f) {
            // Exact equality, not just a high correlation: for negative colours both sides must
            // carry the very same samples.
            EXPECT_EQ(io.left, io.right);
        }
    }

    // Multiplies neighbouring samples and divides by the power. Unrelated neighbours average out
    // to about 0, a slowly moving dark signal comes close to 1, and one that tends to change sign
    // from sample to sample goes negative.
    auto lagCorrelation = [](float colour) {
        SampleVoiceRig rig;
        rig.set("Noise", 1.0f);
        rig.set("NoiseColor", colour);
        Stereo io { std::vector<float>(48000, 0.0f), std::vector<float>(48000, 0.0f) };
        runColour(rig, io);
        double c0 = 0.0, c1 = 0.0;
        for (std::size_t i = 1; i < io.left.size(); ++i) {
            c0 += io.left[i] * io.left[i];
            c1 += io.left[i] * io.left[i - 1];
        }
        return c1 / c0;
    };
    EXPECT_LT(lagCorrelation(1.0f), -0.2);   // bright
    EXPECT_NEAR(lagCorrelation(0.0f), 0.0, 0.02);
    EXPECT_GT(lagCorrelation(-1.0f), 0.9);   // dark
}

// A tolerance of 0 demands the exact float, which is used where the curve must hit its fixed point
// without rounding.
struct ShapeCase {
    const char* name;
    int type;
    float amount;
    float x;
    float expect;
    float tolerance;
};

TEST(VoiceColour, WaveshapeCurvesMeetTheirFixedPoints)
{
    // T(x) = x (27 + x^2) / (27 + 9 x^2). Dividing by T(1) is what keeps 1 at 1; an input of 2
    // gives 0.98413 / 0.77778, about 1.2653, so the soft clip can exceed 1.
    const float bent = (2.0f * 31.0f / 63.0f) / (28.0f / 36.0f);  // T(2) / T(1)
    const ShapeCase cases[] = {
        { "soft clip keeps 1 at amount 0", 0, 0.0f, 1.0f, 1.0f, 0.0f },
        { "soft clip keeps 1 at amount 0.3", 0, 0.3f, 1.0f, 1.0f, 0.0f },
        { "soft clip keeps 1 at amount 1", 0, 1.0f, 1.0f, 1.0f, 0.0f },
        { "soft clip bends 2 at amount 0", 0, 0.0f, 2.0f, bent, 1e-6f },
        { "soft clip is odd", 0, 0.5f, -1.0f, -1.0f, 0.0f },
        { "hard clip drives into the rail", 1, 1.0f, 0.1f, 1.0f, 0.0f },
        { "hard clip at amount 0 passes 0.5", 1, 0.0f, 0.5f, 0.5f, 0.0f },
        { "wavefold keeps 1", 2, 0.0f, 1.0f, 1.0f, 0.0f },
        { "wavefold folds 2 to 0", 2, 0.0f, 2.0f, 0.0f, 0.0f },
        { "wavefold folds 3 to -1", 2, 0.0f, 3.0f, -1.0f, 0.0f },
        { "wavefold folds -2 to 0", 2, 0.0f, -2.0f, 0.0f, 0.0f },
        { "asymmetric keeps silence", 3, 1.0f, 0.0f, 0.0f, 0.0f },
        { "tube keeps silence", 4, 1.0f, 0.0f, 0.0f, 0.0f },
        { "tube saturates towards 1", 4, 1.0f, 1.0f, 1.0f - std::exp(-16.0f), 1e-6f },
        { "tube saturates towards -0.85", 4, 1.0f, -1.0f, -0.85f * (1.0f - std::exp(-19.2f)), 1e-6f },
        { "rectify at amount 1", 5, 1.0f, -0.5f, 1.0f - 0.63f, 1e-6f },
        { "rectify at amount 0 passes", 5, 0.0f, -0.5f, -0.5f, 0.0f },
        { "sine fold keeps 1 at amount 0", 6, 0.0f, 1.0f, 1.0f, 1e-6f },
        { "sine fold folds 2 to 0", 6, 0.0f, 2.0f, 0.0f, 1e-6f },
        { "bitwise at amount 0 keeps 0.5", 7, 0.0f, 0.5f, 16383.0f / 32768.0f, 0.0f },
        { "bitwise flips masked bits", 7, 1.0f, 0.0f, static_cast<float>(32767 & 0x5a5a) / 32768.0f, 0.0f },
        { "unknown types pass", 8, 1.0f, 0.7f, 0.7f, 0.0f },
    };
    for (const ShapeCase& c : cases)
        EXPECT_NEAR(waveshape(c.x, c.type, c.amount), c.expect, c.tolerance) << c.name;
}

// The curve scales by 32767, drops the fraction and divides by 32768, so 0.5 becomes 16383 /
// 32768. Cutting costs less than one step and the unequal scales at most one more, hence the bound
// of two steps.
TEST(VoiceColour, BitwiseAtAmountZeroOnlyQuantisesTo16Bits)
{
    for (float x = -1.0f; x <= 1.0f; x += 0.001237f) {
        const float y = waveshape(x, 7, 0.0f);
        // Scaling by a power of two is exact in float, so a whole number here means that y lies on
        // the 16-bit grid.
        EXPECT_EQ(y * 32768.0f, std::trunc(y * 32768.0f));
        EXPECT_LE(std::fabs(y - x), 2.0f / 32768.0f);
    }
}

TEST(VoiceColour, ShaperMixesAndBlocksTheDcOfAsymmetricCurves)
{
    struct Case {
        const char* name;
        float type;
        float mix;
        bool blocksDc;
    };
    const Case cases[] = {
        { "rectify", 5.0f, 1.0f, true },
        { "asymmetric", 3.0f, 1.0f, true },
        { "bitwise", 7.0f, 1.0f, true },
        { "soft clip", 0.0f, 1.0f, false },
        { "rectify dry", 5.0f, 0.0f, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SampleVoiceRig rig;
        rig.set("WsOn", 1.0f);
        rig.set("WsType", c.type);
        rig.set("WsAmount", 1.0f);
        rig.set("WsMix", c.mix);
        // 500 Hz takes 96 samples per cycle, so the last 48000 samples hold 500 whole cycles. The
        // tone then averages to zero and the mean taken from there is pure DC.
        const Stereo dry = sine(500.0, 1.0f, 96000);
        Stereo io = dry;
        runColour(rig, io);
        EXPECT_TRUE(allFinite(io.left) && allFinite(io.right));
        EXPECT_EQ(io.left, io.right);
        // Rectified at amount 1 the sine would carry a DC of 2 x 2/pi - 0.63; the blocker takes
        // it out within a few thousand samples.
        EXPECT_NEAR(mean(io.left, 48000), 0.0, 0.002);
        // The blocker also runs on the dry signal at mix 0, so the output is only close to the
        // input and not identical to it.
        if (c.mix == 0.0f) {
            for (std::size_t i = 0; i < dry.left.size(); i += 1000)
                EXPECT_NEAR(io.left[i], dry.left[i], 0.02);  // only the blocker's slight phase lead
        } else {
            // Silence would pass the DC check too; this makes sure that a shaped signal is still
            // there.
            EXPECT_GT(rms(io.left, 48000), 0.3);
        }
    }
}

// The number of held samples is the sample rate over the crush rate, 48000 / 12000 = 4, and never
// less than 1. Values snap to steps of 1 / 2^(bits - 1), also for fractional depths: 3.5 bits give
// 2^2.5, about 5.66 levels per unit. The 1.2 amplitude goes past full scale, and the expected
// values are rounded there but not clipped.
TEST(VoiceColour, CrusherQuantisesAndHoldsAtItsRate)
{
    struct Case {
        const char* name;
        float bits;
        float rateHz;
        int holdSamples;  // length of the runs of held values
    };
    const Case cases[] = {
        { "1 bit at the sample rate", 1.0f, 48000.0f, 1 },
        { "8 bits above the sample rate", 8.0f, 96000.0f, 1 },
        { "16 bits at a quarter rate", 16.0f, 12000.0f, 4 },
        { "3.5 bits at an eighth", 3.5f, 6000.0f, 8 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SampleVoiceRig rig;
        rig.set("CrushOn", 1.0f);
        rig.set("CrushBits", c.bits);
        rig.set("CrushRate", c.rateHz);
        rig.set("CrushMix", 1.0f);
        const Stereo dry = sine(100.0, 1.2f, 9600);
        Stereo io = dry;
        runColour(rig, io);

        const float levels = std::exp2(c.bits - 1.0f);
        std::set<float> values;
        // Runs begin where i + 1 is a multiple of holdSamples: with 4, at 3, 7 and 11, so indices
        // 4 to 6 map back to 3. The loop skips the first holdSamples indices because 0 to 2 come
        // before the first run, and runStart would wrap below zero for them.
        for (std::size_t i = static_cast<std::size_t>(c.holdSamples); i < io.left.size(); ++i) {
            const float q = io.left[i] * levels;
            EXPECT_NEAR(q, std::round(q), 1e-3f);  // a step of the bit depth
            values.insert(io.left[i]);
            // Re-sampled from the current input on the first sample of each run.
            const std::size_t runStart = i - (i + 1) % static_cast<std::size_t>(c.holdSamples);
            EXPECT_NEAR(io.left[i], io.left[runStart], 1e-6f);
            if ((i + 1) % static_cast<std::size_t>(c.holdSamples) == 0) {
                EXPECT_NEAR(io.left[i], std::round(levels * dry.left[i]) / levels, 1e-6f);
            }
        }
        if (c.bits == 1.0f) {
            // At 1 bit there is one level per unit, so inputs up to 1.2 round to -1, 0 or 1. Small
            // negative inputs may round to -0, which the set treats as equal to 0.
            EXPECT_EQ(values, (std::set<float> { -1.0f, 0.0f, 1.0f }));
        }
    }
}

TEST(VoiceColour, SeriesShiftersMoveTheToneAndSkipANearZeroSecondShift)
{
    struct Case {
        float shift1, shift2;
        double expectHz;
        bool secondRuns;
    };
    // In series the shifts add up: 1000 + 200 - 300 = 900 Hz. A second shift of up to 0.01 Hz in
    // either direction is skipped, while 0.02 Hz runs.
    const Case cases[] = {
        { 200.0f, 0.0f, 1200.0, false },
        { 200.0f, 0.01f, 1200.0, false },
        { 200.0f, -0.01f, 1200.0, false },
        { 200.0f, 0.02f, 1200.02, true },
        { 200.0f, -300.0f, 900.0, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.shift1 << " then " << c.shift2);
        SampleVoiceRig rig;
        rig.set("FsOn", 1.0f);
        rig.set("FsRouting", 0.0f);
        rig.set("FsMix", 1.0f);
        rig.set("Fs1", c.shift1);
        rig.set("Fs2", c.shift2);
        Stereo io = sine(1000.0, 0.5f, 48000);
        runColour(rig, io);
        // The flag is still unset in a new rig's second shifter, so it tells whether that shifter
        // has run. The frequency check cannot: its 0.5 Hz tolerance does not separate 1200.02 from
        // 1200.
        EXPECT_EQ(rig.layer().shifter2.hasLastMix, c.secondRuns);
        // Leaves out the first 0.1 s, in which the shifter is still settling.
        const std::vector<float> late(io.left.begin() + 4800, io.left.end());
        EXPECT_NEAR(measureHz(late), c.expectHz, 0.5);
        EXPECT_NEAR(rms(late), 0.5 / std::numbers::sqrt2, 0.02);
    }
}

// At mix m the first shifter is weighted 1 - m / 2 and the second m / 2. For the 0.5 input at m =
// 0.5 that makes 0.75 x 0.5 = 0.375 at 1200 Hz and 0.25 x 0.5 = 0.125 at 700 Hz.
TEST(VoiceColour, ParallelShiftersBlendFromTheFirstToTheMeanOfBoth)
{
    struct Case {
        float mix;
        double first, second;  // amplitudes of the two shifted tones
    };
    const Case cases[] = { { 0.0f, 0.5, 0.0 }, { 1.0f, 0.25, 0.25 }, { 0.5f, 0.375, 0.125 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mix);
        SampleVoiceRig rig;
        rig.set("FsOn", 1.0f);
        rig.set("FsRouting", 1.0f);
        rig.set("FsMix", c.mix);
        rig.set("Fs1", 200.0f);
        rig.set("Fs2", -300.0f);
        // After the 4800 settling samples exactly one second is left, which holds whole cycles of
        // 700, 1000 and 1200 Hz, so the projections do not leak into each other.
        Stereo io = sine(1000.0, 0.5f, 52800);
        runColour(rig, io);
        const std::vector<float> late(io.left.begin() + 4800, io.left.end());
        EXPECT_NEAR(toneAmplitude(late, 1200.0), c.first, 0.01);
        EXPECT_NEAR(toneAmplitude(late, 700.0), c.second, 0.01);
        // In parallel the mix blends the two shifters and not the dry signal, so the original tone
        // must be gone even at mix 0.
        EXPECT_LT(toneAmplitude(late, 1000.0), 0.01);
    }
}

TEST(VoiceColour, NonFiniteInputLeavesFiniteOutputThroughEveryStage)
{
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    constexpr float kInf = std::numeric_limits<float>::infinity();
    for (int type = 0; type < kNumWaveshapes; ++type) {
        for (const float routing : { 0.0f, 1.0f }) {
            SampleVoiceRig rig;
            rig.set("Noise", 0.3f);
            rig.set("WsOn", 1.0f);
            rig.set("WsType", static_cast<float>(type));
            rig.set("CrushOn", 1.0f);
            rig.set("CrushBits", 16.0f);
            rig.set("FsOn", 1.0f);
            rig.set("FsRouting", routing);
            // Well above the limit under which the series routing skips the second shifter, so
            // both shifters meet the bad samples in either routing.
            rig.set("Fs2", 50.0f);
            Stereo io = sine(300.0, 0.5f, 4800);
            for (std::size_t i = 0; i < io.left.size(); i += 7) {
                // Only indices divisible by 7 are hit: left gets NaN at even ones and infinity at
                // odd ones, right gets -infinity at multiples of 21 and otherwise 3.0e38. That
                // last value is finite but overflows float as soon as a stage scales it by more
                // than about 1.13.
                io.left[i] = i % 2 == 0 ? kNaN : kInf;
                io.right[i] = i % 3 == 0 ? -kInf : 3.0e38f;
            }
            runColour(rig, io);
            EXPECT_TRUE(allFinite(io.left) && allFinite(io.right)) << type << " " << routing;
            // Finite output alone could also be silence; the level check shows that the good
            // samples in between still come through.
            EXPECT_GT(rms(io.left), 0.01);
        }
    }
}

TEST(VoiceColour, EveryStageAllocatesNothing)
{
    ORRERY_SKIP_UNLESS_COUNTING_ALLOCATIONS();
    SampleVoiceRig rig;
    rig.set("Noise", 0.3f);
    rig.set("WsOn", 1.0f);
    rig.set("WsType", 5.0f);
    rig.set("CrushOn", 1.0f);
    rig.set("FsOn", 1.0f);
    rig.set("FsRouting", 1.0f);
    Stereo io = sine(300.0, 0.5f, kChunk);
    // Opened after the rig and buffers are built, as those allocate. No chunk has been processed
    // yet, so anything a stage allocated on its first call would count as well.
    AllocScope scope;
    // The same buffer goes round 100 times, with the output of one pass as the input of the next;
    // only the allocation count matters here, not the sound.
    for (int k = 0; k < 100; ++k)
        rig.voice->applyColour(SampleVoiceRig::kLayer, rig.ctx, io.left.data(), io.right.data(), kChunk);
    EXPECT_EQ(scope.count(), 0u);
}

} // namespace
} // namespace orrery::test
