/*
 * Checks the delay building blocks from the inside out: the ring buffer and its interpolated
 * reads, the tap that moves between delay times, the stereo feedback core built on both, the time,
 * mix and saturation rules, and the grain pitch shifter. The lower tests fill a line with a ramp,
 * so a value read back tells the delay it came from. The core tests send impulses through a
 * fixture and find the repeats by position and energy. Several tests set public state directly,
 * such as a tap's current delay, to reach a condition without rendering up to it.
 */
#include "fx/kit/DelayLine.h"
#include "fx/kit/DelayRules.h"
#include "fx/kit/GlideTap.h"
#include "fx/kit/GrainPitchShifter.h"
#include "fx/kit/StereoDelayCore.h"

#include "tests/support/AllocCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace orrery::fx::detail {
namespace {

// Fills a line with 1, 2, ... length, so a read at delay d gives length - d + 1. The callers here
// pass powers of two, which setup() keeps as they are, so the whole buffer holds ramp values and
// no read meets an unwritten zero.
DelayLine rampLine(int length)
{
    DelayLine line;
    line.setup(length);
    for (int i = 0; i < length; ++i)
        line.write(static_cast<float>(i + 1)); // newest = length
    return line;
}

TEST(DelayLine, SizesToPowersOfTwo)
{
    DelayLine line;
    line.setup(1000);
    EXPECT_EQ(line.buffer.size(), 1024u);
    // The mask is the size minus one, which works as a wrap only for powers of two. Hence 1000
    // grows to 1024, 1024 stays, and even a request for 1 gets 8 samples.
    EXPECT_EQ(line.mask, 1023);
    line.setup(1024);
    EXPECT_EQ(line.buffer.size(), 1024u);
    line.setup(1);
    EXPECT_EQ(line.buffer.size(), 8u);
}

TEST(DelayLine, ReadsAtTheirDelayAndHoldToTheWrittenPast)
{
    DelayLine line = rampLine(64); // newest value 64 at delay 1, value 64 - d + 1 at delay d
    EXPECT_FLOAT_EQ(line.hermite(5.0f), 60.0f);
    EXPECT_FLOAT_EQ(line.hermite(5.5f), 59.5f); // Hermite is exact on a ramp
    // The four-point read also needs the sample one newer than its position. Delay 1 is the newest
    // there is, so shorter delays are held at 2; at the far end the limit is mask - 3.
    EXPECT_FLOAT_EQ(line.hermite(1.0f), line.hermite(2.0f));
    EXPECT_FLOAT_EQ(line.hermite(1e9f), line.hermite(static_cast<float>(line.mask - 3)));
    // A NaN delay must end up at the lower limit too, since it would otherwise turn into an
    // arbitrary buffer index.
    EXPECT_FLOAT_EQ(line.hermite(std::numeric_limits<float>::quiet_NaN()), line.hermite(2.0f));
    // Delay 3.25 on this ramp reads 64 - 3.25 + 1 = 61.75. The linear read needs fewer neighbours
    // than the Hermite one, so its limits are wider: 1 and mask - 2.
    EXPECT_FLOAT_EQ(line.linear(3.25f), 64.0f - 2.25f);
    EXPECT_FLOAT_EQ(line.linear(0.0f), line.linear(1.0f));
    EXPECT_FLOAT_EQ(line.linear(1e9f), line.linear(static_cast<float>(line.mask - 2)));
}

// ---- GlideTap ------------------------------------------------------------------------------

TEST(GlideTap, GlideSlewsAtMostThreeQuarterSamplePerRead)
{
    DelayLine line = rampLine(32768);
    GlideTap tap;
    tap.current = tap.target = 1000.0f;
    tap.glideCoeff = 0.5f; // fast coefficient: the slew limit is what holds it back
    tap.target = 20000.0f;
    float last = tap.current;
    for (int i = 0; i < 1000; ++i) {
        tap.read(line, 0.0f);
        // Unlimited, the first step would be 0.5 * 19000 = 9500 samples. At 0.75 per read the read
        // position still moves forward by a quarter sample each time, so a lengthening delay plays
        // slowed down but not backwards. A thousand reads give 1000 + 750 = 1750.
        ASSERT_LE(tap.current - last, 0.75f + 1e-3f);
        ASSERT_GT(tap.current, last);
        last = tap.current;
    }
    EXPECT_NEAR(tap.current, 1750.0f, 1.0f);
}

TEST(GlideTap, CrossfadeCompletesThenReadsOnlyTheNewDelay)
{
    DelayLine line = rampLine(32768);
    GlideTap tap;
    tap.mode = 1;
    // A fade of 45 ms at 48 kHz takes 2160 reads. The step is summed in float, so the count may
    // miss by one.
    tap.fadeStep = 1.0f / (0.045f * 48000.0f);
    tap.current = tap.target = 1000.0f;
    tap.target = 20000.0f;
    const int expectReads = static_cast<int>(std::ceil(1.0f / tap.fadeStep));
    int reads = 0;
    // Setting a target doesn't start the fade; the next read does. The loop therefore has to read
    // before it looks at fading, and the cap stops it if the fade never ends.
    do {
        tap.read(line, 0.0f);
        ++reads;
    } while (tap.fading && reads < 100000);
    EXPECT_NEAR(reads, expectReads, 1);
    EXPECT_EQ(tap.current, 20000.0f);
    EXPECT_FLOAT_EQ(tap.read(line, 0.0f), line.hermite(20000.0f));

    // Equal-power midpoint: both delays weigh about cos(pi/4).
    GlideTap mid = tap;
    // The copied tap rests at 20000, so the first read only starts a new fade, which is then moved
    // to its middle by hand. The ramp gives 12769 and 31769 there, so about 0.7071 * 44538 = 31493
    // is expected; the tolerance covers the step the read may add.
    mid.target = 1000.0f;
    mid.read(line, 0.0f);
    mid.fadePos = 0.5f;
    const float expect = 0.7071f * (line.hermite(20000.0f) + line.hermite(1000.0f));
    EXPECT_NEAR(mid.read(line, 0.0f), expect, 0.002f * expect);
}

TEST(GlideTap, SmallCrossfadeTargetIsTakenAtOnce)
{
    DelayLine line = rampLine(4096);
    GlideTap tap;
    tap.mode = 1;
    tap.current = 1000.0f;
    // A move of 0.4 samples is too small to be worth a fade: the first read already comes from the
    // new delay, and current takes the target's value.
    tap.target = 1000.4f;
    EXPECT_FLOAT_EQ(tap.read(line, 0.0f), line.hermite(1000.4f));
    EXPECT_FALSE(tap.fading);
    EXPECT_EQ(tap.current, 1000.4f);
}

// ---- StereoDelayCore -----------------------------------------------------------------------

struct CoreFixture {
    StereoDelayCore core;
    explicit CoreFixture(float rate, float delaySamples, float feedback = 0.0f, float cross = 0.0f)
    {
        // The cuts are set before prepare() because nothing calls updateFilters() afterwards. They
        // are opened as wide as they go, so that the filters hardly colour the repeats being
        // measured.
        core.lowCutHz = 0.0f;       // 1 Hz
        core.highCutHz = 1e6f;      // held to 0.497 sr
        core.prepare(rate, 5.5f);
        core.reset();
        // The delays are written after prepare() and reset() so that neither can overwrite them.
        // Making current equal to target leaves the taps nothing to glide or fade to.
        for (GlideTap& tap : core.taps)
            tap.current = tap.target = delaySamples;
        // The second argument makes the value jump at once; a smoothed rise would weaken the first
        // repeats and spoil their ratios.
        core.feedback.setTarget(feedback, true);
        core.cross.setTarget(cross, true);
    }
    // Processes both buffers in place. The loop runs over the length of left, so right must be at
    // least as long.
    void run(std::vector<float>& left, std::vector<float>& right)
    {
        for (std::size_t i = 0; i < left.size(); ++i) {
            float l, r;
            core.tick(left[i], right[i], l, r);
            left[i] = l;
            right[i] = r;
        }
    }
};

// Searches from inclusive to to exclusive. It reads x[from] first, so the range must not be empty,
// and of equal peaks it returns the first.
int peakIndex(const std::vector<float>& x, int from, int to)
{
    int best = from;
    for (int i = from; i < to; ++i)
        if (std::fabs(x[i]) > std::fabs(x[best]))
            best = i;
    return best;
}

TEST(StereoDelayCore, DelayTimeWithinOneSample)
{
    for (float rate : { 44100.0f, 48000.0f, 96000.0f, 192000.0f }) {
        const float delay = std::round(0.25f * rate);
        CoreFixture f(rate, delay);
        // The buffers last one and a half delays, enough for one echo. As the search starts at
        // index 0, a dry impulse leaking into the output would be found instead of the echo.
        std::vector<float> left(static_cast<std::size_t>(delay * 1.5f)), right(left.size());
        left[0] = right[0] = 0.5f;
        f.run(left, right);
        EXPECT_NEAR(peakIndex(left, 0, static_cast<int>(left.size())), delay, 1.0) << rate;
        EXPECT_NEAR(peakIndex(right, 0, static_cast<int>(right.size())), delay, 1.0) << rate;
    }
}

double energy(const std::vector<float>& x, int from, int to)
{
    double e = 0.0;
    for (int i = from; i < to; ++i)
        e += double(x[i]) * x[i];
    return e;
}

TEST(StereoDelayCore, FeedbackRepeatsDecayByTheFeedbackGainToSilence)
{
    const int d = 4800;
    CoreFixture f(48000.0f, static_cast<float>(d), 0.5f);
    // Repeat 110 arrives at 11 s. Halving alone would leave it near 0.1 * 0.5^109 = 1.5e-34, still
    // a normal float, so the exact zeros expected below depend on tiny values being flushed on
    // their way into the line.
    std::vector<float> left(48000 * 12), right(left.size());
    left[0] = right[0] = 0.1f;
    f.run(left, right);
    for (int k = 1; k <= 4; ++k) {
        // Each window is one delay long and centred on its repeat, so neighbouring windows touch
        // without overlapping and catch what the filters smear out. The square root turns the
        // energy ratio into the amplitude gain of 0.5.
        const double ratio = std::sqrt(energy(left, (k + 1) * d - d / 2, (k + 1) * d + d / 2)
                                       / energy(left, k * d - d / 2, k * d + d / 2));
        EXPECT_NEAR(ratio, 0.5, 0.01) << "repeat " << k;
    }
    // The tail ends in exact zeros, not in denormals.
    for (int i = 48000 * 11; i < 48000 * 12; ++i)
        ASSERT_EQ(left[i], 0.0f) << i;
}

TEST(StereoDelayCore, FullCrossFeedPingPongs)
{
    // With full cross feed each line feeds the other, so a left impulse returns left at 1000,
    // right at 2000 and left at 3000. A factor of 100 in energy is 20 dB of separation.
    const int d = 1000;
    CoreFixture f(48000.0f, static_cast<float>(d), 0.5f, 1.0f);
    std::vector<float> left(5000), right(5000);
    left[0] = 0.1f; // left input only
    f.run(left, right);
    EXPECT_GT(energy(left, d - 50, d + 50), 100.0 * energy(right, d - 50, d + 50));
    EXPECT_GT(energy(right, 2 * d - 50, 2 * d + 50), 100.0 * energy(left, 2 * d - 50, 2 * d + 50));
    EXPECT_GT(energy(left, 3 * d - 50, 3 * d + 50), 100.0 * energy(right, 3 * d - 50, 3 * d + 50));
}

TEST(StereoDelayCore, BellGainTrimsTheFeedback)
{
    StereoDelayCore core;
    core.prepare(48000.0f, 5.5f);
    core.bellDb = 0.005f;
    core.updateFilters();
    EXPECT_FALSE(core.bellActive);
    EXPECT_EQ(core.feedbackTrim, 1.0f);
    // A boost of 3 dB inside the loop would raise its gain at the bell, so the trim takes back
    // 10^(-3/20) = 0.708. A cut is not made up for, as that would lift the loop gain at the other
    // frequencies.
    core.bellDb = 3.0f;
    core.updateFilters();
    EXPECT_TRUE(core.bellActive);
    EXPECT_NEAR(core.feedbackTrim, 0.708f, 1e-3f);
    core.bellDb = -3.0f;
    core.updateFilters();
    EXPECT_EQ(core.feedbackTrim, 1.0f);
}

TEST(StereoDelayCore, BucketBrigadeCornerFollowsTheDelay)
{
    StereoDelayCore core;
    core.prepare(48000.0f, 5.5f);
    core.bbdTracking = true;
    core.highCutHz = 12000.0f;
    core.updateFilters();
    struct Case { float seconds, expectHz; };
    // The corner follows 0.8 * 4096 / (4 * seconds): 0.3 s gives 2731 Hz. At 2 s the formula gives
    // 410 Hz, held at 500, and at 0.01 s it gives 81920 Hz, held at the high cut of 12 kHz.
    constexpr Case kCases[] = { { 0.3f, 0.8f * 4096.0f / 1.2f }, { 2.0f, 500.0f }, { 0.01f, 12000.0f } };
    for (const Case& c : kCases) {
        core.taps[0].current = core.taps[1].current = c.seconds * 48000.0f;
        core.controlUpdate();
        EXPECT_NEAR(core.trackedCutoff[0], c.expectHz, 0.5f) << c.seconds;
        EXPECT_NEAR(core.trackedCutoff[1], c.expectHz, 0.5f) << c.seconds;
    }
    // A change below 0.4 % leaves the corner alone.
    const float before = core.trackedCutoff[0];
    core.taps[0].current = 0.3f * 48000.0f;
    core.controlUpdate();
    const float at300 = core.trackedCutoff[0];
    // A delay longer by 0.2 % would move the corner from 2731 to about 2725 Hz, which is under the
    // threshold, so the old value must stay bit for bit.
    core.taps[0].current = 0.3f * 48000.0f * 1.002f;
    core.controlUpdate();
    EXPECT_EQ(core.trackedCutoff[0], at300);
    EXPECT_NE(before, at300);
}

TEST(StereoDelayCore, MaxDelayAndDepthsScaleWithRate)
{
    StereoDelayCore core;
    core.prepare(48000.0f, 5.5f);
    // 5.5 s at 48 kHz is 264000 samples, just above 2^18 = 262144, so the line grows to 2^19. At
    // 384 kHz the 2112000 samples likewise pass 2^21 and need 2^22.
    EXPECT_EQ(core.lines[0].buffer.size(), 1u << 19);
    // The longest usable delay stays below the Hermite limit of mask - 3 by 30 ms and 4 samples:
    // 524284 - 1440 - 4 = 522840.
    EXPECT_FLOAT_EQ(core.maxDelay, static_cast<float>((1 << 19) - 1 - 3) - 0.03f * 48000.0f - 4.0f);
    EXPECT_GT(core.maxDelay, 5.5f * 48000.0f);
    EXPECT_FLOAT_EQ(core.wowDepth, 105.6f);
    core.prepare(384000.0f, 5.5f);
    EXPECT_EQ(core.lines[0].buffer.size(), 1u << 22);
}

TEST(StereoDelayCore, NonFiniteAndTinyInputNeverEnterTheLines)
{
    CoreFixture f(48000.0f, 100.0f, 0.9f);
    float l, r, written[4];
    bool finite = true;
    test::AllocScope scope;
    f.core.tick(std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), l, r);
    // The first tick writes index 0 of each line and the second index 1, so these cells show what
    // was really stored. NaN, infinity and values around 1e-25 must all arrive as zero, since
    // feedback would keep a non-finite value circulating.
    written[0] = f.core.lines[0].buffer[0];
    written[1] = f.core.lines[1].buffer[0];
    f.core.tick(1e-25f, -1e-25f, l, r);
    written[2] = f.core.lines[0].buffer[1];
    written[3] = f.core.lines[1].buffer[1];
    for (int i = 0; i < 1000; ++i) {
        f.core.tick(1e30f, -1e30f, l, r); // saturates, stays finite
        finite = finite && std::isfinite(l) && std::isfinite(r);
    }
    // The count is taken before the first EXPECT, and the loop collects its result in a bool, so
    // that the test macros can't add allocations of their own.
    const auto allocations = scope.count();
    for (float w : written)
        EXPECT_EQ(w, 0.0f);
    EXPECT_TRUE(finite);
    EXPECT_EQ(allocations, 0u);
    ORRERY_SKIP_UNLESS_COUNTING_ALLOCATIONS();
}

TEST(StereoDelayCore, WowBendsTheDelayOnlyWhileOn)
{
    CoreFixture f(48000.0f, 2000.0f);
    f.core.wow.setTarget(1.0f, true);
    std::vector<float> left(48000), right(48000);
    for (int i = 0; i < 48000; ++i)
        left[i] = right[i] = static_cast<float>(std::sin(2.0 * M_PI * 1000.0 * i / 48000.0));
    const std::vector<float> dry = left;
    f.run(left, right);
    // With wow the output is a pitch-wobbled copy: it no longer matches the dry sine delayed.
    double diff = 0.0;
    // Starting at 10000 leaves out the initial delay and keeps i - 2000 inside the dry signal. The
    // sum covers 38000 samples, hence the divisor.
    for (int i = 10000; i < 48000; ++i)
        diff += std::fabs(left[i] - dry[i - 2000]);
    EXPECT_GT(diff / 38000.0, 0.05);
    EXPECT_NE(f.core.wowLfo[0].phase, 0.0f);

    CoreFixture still(48000.0f, 2000.0f);
    std::vector<float> l2(4000), r2(4000);
    still.run(l2, r2);
    EXPECT_EQ(still.core.wowLfo[0].phase, 0.0f);
}

// ---- Delay rules ---------------------------------------------------------------------------

TEST(DelayRules, TimeRuleAndOutputStage)
{
    // Choice 0 means free time in milliseconds, and 0.4 still counts as 0. Choice 11 is one beat,
    // 0.5 s at 120 BPM, and 16 is four beats, 4 s at 60 BPM.
    EXPECT_DOUBLE_EQ(delayTimeSeconds(375.0f, 0.0f, 120.0), 0.375);
    EXPECT_DOUBLE_EQ(delayTimeSeconds(375.0f, 0.4f, 120.0), 0.375);
    EXPECT_DOUBLE_EQ(delayTimeSeconds(375.0f, 11.0f, 120.0), 0.5);
    EXPECT_DOUBLE_EQ(delayTimeSeconds(375.0f, 16.0f, 60.0), 4.0);

    // Up to a mix of 0.5 the dry signal stays full while the wet one rises as 2 * mix: 0.25 gives
    // 1 + 0.5 * 0.2 = 1.1. At 1 the dry signal is gone. Width 0 leaves the mean of the wet
    // channels, here (0.2 - 0.2) / 2 = 0.
    struct Case { float mix, width, expectL, expectR; };
    // in = (1, 0.5), wet = (0.2, -0.2)
    constexpr Case kCases[] = { { 0.0f, 1.0f, 1.0f, 0.5f }, { 0.5f, 1.0f, 1.2f, 0.3f },
                                { 1.0f, 1.0f, 0.2f, -0.2f }, { 1.0f, 0.0f, 0.0f, 0.0f },
                                { 0.25f, 1.0f, 1.1f, 0.4f } };
    for (const Case& c : kCases) {
        float l, r;
        delayOutput(1.0f, 0.5f, 0.2f, -0.2f, c.mix, c.width, l, r);
        EXPECT_FLOAT_EQ(l, c.expectL) << c.mix << " " << c.width;
        EXPECT_FLOAT_EQ(r, c.expectR) << c.mix << " " << c.width;
    }
    // Dividing by the drive after the curve keeps the gain for small signals at one. That division
    // is also why a drive of 0 needs its own check for a finite result.
    EXPECT_FLOAT_EQ(saturateWrite(0.001f, 0.3f), tanhApprox(0.0003f) / 0.3f);
    EXPECT_EQ(saturateWrite(std::numeric_limits<float>::quiet_NaN(), 0.3f), 0.0f);
    EXPECT_EQ(saturateWrite(1e-21f, 0.3f), 0.0f);
    EXPECT_TRUE(std::isfinite(saturateWrite(1.0f, 0.0f)));
}

// ---- GrainPitchShifter ---------------------------------------------------------------------

TEST(GrainPitchShifter, UnityRatioIsAPureDelayOfHalfAGrain)
{
    GrainPitchShifter g;
    g.setup(48000.0f, 70.0f, 120.0f);
    ASSERT_FLOAT_EQ(g.grainLength, 3360.0f);
    EXPECT_EQ(g.buffer.size(), 16384u);
    std::vector<float> out(4000);
    for (int i = 0; i < 4000; ++i)
        out[i] = g.process(i == 0 ? 1.0f : 0.0f);
    EXPECT_EQ(g.phase, 0.0f);
    // At unity ratio the phase stands still, so the read position keeps a fixed distance of half a
    // grain: 3360 / 2 = 1680 samples, plus one.
    EXPECT_EQ(peakIndex(out, 0, 4000), 1681);
    EXPECT_NEAR(out[1681], 1.0f, 1e-6f);
}

// Correlates with both cosine and sine, so the result doesn't depend on the phase of the tone. It
// isn't divided by the length, so compare only results taken over the same number of samples.
double toneLevel(const std::vector<float>& x, double hz, double rate, int from)
{
    double re = 0.0, im = 0.0;
    for (std::size_t i = static_cast<std::size_t>(from); i < x.size(); ++i) {
        re += x[i] * std::cos(2.0 * M_PI * hz * i / rate);
        im += x[i] * std::sin(2.0 * M_PI * hz * i / rate);
    }
    return std::sqrt(re * re + im * im);
}

TEST(GrainPitchShifter, RatioTwoRaisesAnOctave)
{
    for (float ratio : { 2.0f, 0.5f }) {
        GrainPitchShifter g;
        g.setup(48000.0f, 70.0f, 120.0f);
        g.ratio = ratio;
        std::vector<float> out(48000);
        for (int i = 0; i < 48000; ++i)
            out[i] = g.process(static_cast<float>(std::sin(2.0 * M_PI * 600.0 * i / 48000.0)));
        // Skipping 12000 samples leaves out the start-up. The remaining 0.75 s holds whole cycles
        // of 300, 600 and 1200 Hz, so a steady tone at one of them doesn't leak into the
        // measurement of another.
        const double shifted = toneLevel(out, 600.0 * ratio, 48000.0, 12000);
        const double original = toneLevel(out, 600.0, 48000.0, 12000);
        EXPECT_GT(shifted, 10.0 * original) << ratio;
    }
}

TEST(GrainPitchShifter, NonFiniteRatioRecovers)
{
    GrainPitchShifter g;
    g.setup(48000.0f, 70.0f, 120.0f);
    g.ratio = std::numeric_limits<float>::quiet_NaN();
    for (int i = 0; i < 100; ++i)
        EXPECT_TRUE(std::isfinite(g.process(0.5f)));
    // Going back to a valid ratio without another setup() shows that the NaN left no lasting mark
    // on the shifter's state.
    g.ratio = 1.0f;
    EXPECT_TRUE(std::isfinite(g.process(0.5f)));
}

} // namespace
} // namespace orrery::fx::detail
