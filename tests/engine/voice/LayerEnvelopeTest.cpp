/*
 * Plays notes on a test voice and checks the level, stage and timing of its first layer's
 * envelopes, and at the end that layer's LFOs. A test writes parameters into a fresh rig, starts a
 * note, runs a number of samples and then reads the engine's state directly. Where a duration
 * matters, the voice is stepped in 32-sample chunks until a stage or level shows up, so times are
 * known only to the chunk, and tolerances allow for that. Nothing carries over between rigs, but
 * within one test every run continues from where the previous one stopped.
 */
#include "tests/engine/voice/VoiceControlKit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace orrery {
namespace {

using test::VoiceRig;

// Positions in a layer's env and envOut arrays; attackSlot below is listed in this same order.
constexpr int kAmp = 0, kFilter = 1, kMod = 2;

// Runs 32-sample chunks until `done` holds; returns the seconds that took (or -1).
double secondsUntil(VoiceRig& rig, const std::function<bool()>& done, double limitSeconds = 20.0)
{
    // Counts from the moment of the call, not from the note's start, so successive calls measure
    // successive stages.
    const int limit = rig.samples(limitSeconds);
    for (int s = 0; s < limit; s += 32) {
        // Tested before running, so a condition that already holds gives 0 and the result counts
        // only completed chunks. The state after the last chunk is not tested, so the limit must
        // lie beyond the expected time.
        if (done())
            return s / rig.ctx.sampleRate;
        rig.run(32);
    }
    // Far outside the tolerance around any expected time here, so a stage that never comes fails
    // the caller's comparison.
    return -1.0;
}

// A reference into the live voice: a level needed for later comparison has to be copied before the
// next run.
LayerEnvelope& envOf(VoiceRig& rig, int e) { return rig.voice->layers[0].env[e]; }

// The straight or curved segment shape, computed independently of the engine.
double curve(double x, double k) { return std::abs(k) < 0.07 ? x : (std::exp(k * x) - 1.0) / (std::exp(k) - 1.0); }

// A zero attack still ramps for 0.5 ms, which avoids a jump from silence to full level. At 192 kHz
// a chunk lasts 0.167 ms, a third of the ramp, hence level 1/3 and still Attack; at 48 kHz the
// chunk outlasts the ramp, so the level stops at 1 and the stage is already Decay.
TEST(LayerEnvelope, ZeroAttackTakesHalfAMillisecond)
{
    struct Case {
        double rate;
        float expectedLevel;
        int expectedStage;
    };
    // One 32-sample chunk is 0.67 ms at 48 kHz (attack over at once), 0.33 ms at 96 kHz.
    const Case cases[] = { { 48000.0, 1.0f, Decay }, { 96000.0, 2.0f / 3.0f, Attack }, { 192000.0, 1.0f / 3.0f, Attack } };
    for (const Case& c : cases) {
        VoiceRig rig(c.rate);
        rig.env(0, kAmp, envparam::attack) = 0.0f;
        rig.start();
        rig.run(32);
        EXPECT_NEAR(envOf(rig, kAmp).level, c.expectedLevel, 1e-4f) << c.rate;
        EXPECT_EQ(envOf(rig, kAmp).stage, c.expectedStage) << c.rate;
    }
}

TEST(LayerEnvelope, SegmentShapesFollowTheirCurves)
{
    struct Case {
        int member;       // the curve being tested
        float curveValue;
        double position;  // within the segment
    };
    const Case cases[] = {
        { envparam::attackCurve, 0.0f, 0.5 },  { envparam::attackCurve, 1.0f, 0.5 },
        { envparam::attackCurve, -1.0f, 0.5 }, { envparam::decayCurve, 0.0f, 0.25 },
        { envparam::decayCurve, 0.5f, 0.25 },  { envparam::releaseCurve, 0.0f, 0.5 },
        { envparam::releaseCurve, 0.5f, 0.5 },
    };
    for (const Case& c : cases) {
        VoiceRig rig;
        // Only the attack cases need a long attack; for the others it is zero, so that a single
        // chunk brings the level to 1 and the tested segment starts on a chunk boundary.
        rig.env(0, kAmp, envparam::attack) = c.member == envparam::attackCurve ? 0.96f : 0.0f;
        rig.env(0, kAmp, envparam::decay) = 0.96f;
        rig.env(0, kAmp, envparam::sustain) = 0.5f;
        rig.env(0, kAmp, envparam::release) = 0.96f;
        rig.env(0, kAmp, envparam::attackCurve) = 0.0f;
        rig.env(0, kAmp, envparam::decayCurve) = 0.0f;
        rig.env(0, kAmp, envparam::releaseCurve) = 0.0f;
        rig.env(0, kAmp, c.member) = c.curveValue;
        rig.start();
        // 0.96 s is 46080 samples at 48 kHz, so half is 720 whole chunks and a quarter 360: the
        // level is read exactly at the position, with no rounding to a chunk.
        const int segment = rig.samples(0.96 * c.position);
        double expected = 0.0;
        if (c.member == envparam::attackCurve) {
            rig.run(segment);
            // A full curve value means an exponent of 7. Half-way, curve value 1 gives about 0.029
            // (a slow start), -1 about 0.971 and 0 exactly 0.5.
            expected = curve(c.position, 7.0 * c.curveValue);
        } else if (c.member == envparam::decayCurve) {
            rig.run(32);  // the zero attack
            rig.run(segment);
            // Falling segments take the opposite sign, so a positive curve drops fast at first.
            // With curve 0.5 a quarter of the way in, the shape is at about 0.60 and the level at
            // 1 - 0.5 * 0.60 = 0.70; a straight decay would be at 0.875.
            expected = 1.0 - 0.5 * curve(c.position, -7.0 * c.curveValue);
        } else {
            rig.run(32);
            rig.run(rig.samples(0.96 + 0.2));  // through the decay into sustain at 0.5
            ASSERT_EQ(envOf(rig, kAmp).stage, Sustain);
            rig.voice->release();
            rig.run(segment);
            // The release falls from the sustain level, not from 1: a straight one is at 0.25
            // half-way, one with curve 0.5 at about 0.074.
            expected = 0.5 * (1.0 - curve(c.position, -7.0 * c.curveValue));
        }
        EXPECT_NEAR(envOf(rig, kAmp).level, expected, 2e-3) << "member " << c.member << " curve " << c.curveValue;
    }
}

TEST(LayerEnvelope, StageTimesScaleWithKeyMacrosAndModulation)
{
    struct Case {
        const char* what;
        int envelope;
        int note;
        float keyScale;
        float envTimeScale;
        float attack;
        int macro;         // patch offset of a macro to set, -1 none
        float macroValue;
        float attackSum;   // modulation sum on the envelope's attack slot
        double expectedSeconds;
    };
    // Key scaling pivots on note 60: with scale 1, sixty notes up divide the time by four (0.5 s
    // to 0.125 s) and sixty down multiply it by four, while scale -1 reverses the direction. The
    // attack offsets of 0.25 and -0.25 double and halve a 0.5 s attack.
    const Case cases[] = {
        { "plain", kAmp, 60, 0.0f, 1.0f, 0.5f, -1, 0.0f, 0.0f, 0.5 },
        { "key scale 1 at note 120", kAmp, 120, 1.0f, 1.0f, 0.5f, -1, 0.0f, 0.0f, 0.125 },
        { "key scale 1 at note 0", kAmp, 0, 1.0f, 1.0f, 0.5f, -1, 0.0f, 0.0f, 2.0 },
        { "key scale -1 at note 120", kFilter, 120, -1.0f, 1.0f, 0.5f, -1, 0.0f, 0.0f, 2.0 },
        { "Envelope macro scales amp", kAmp, 60, 0.0f, 2.0f, 0.5f, -1, 0.0f, 0.0f, 1.0 },
        { "Envelope macro scales filter", kFilter, 60, 0.0f, 0.5f, 0.5f, -1, 0.0f, 0.0f, 0.25 },
        { "Envelope macro leaves mod", kMod, 60, 0.0f, 2.0f, 0.5f, -1, 0.0f, 0.0f, 0.5 },
        { "amp attack offset", kAmp, 60, 0.0f, 1.0f, 0.5f, 23, 0.25f, 0.0f, 1.0 },
        { "filter attack offset", kFilter, 60, 0.0f, 1.0f, 0.5f, 28, -0.25f, 0.0f, 0.25 },
        { "offset lengthens a zero attack", kAmp, 60, 0.0f, 1.0f, 0.0f, 23, 0.25f, 0.0f, 0.008 },
        { "attack modulated to its maximum", kAmp, 60, 0.0f, 1.0f, 0.5f, -1, 0.0f, 1.0f, 20.0 },
        { "mod attack modulated to its minimum", kMod, 60, 0.0f, 1.0f, 0.5f, -1, 0.0f, -1.0f, 0.0005 },
    };
    // Modulation slots of the amp, filter and mod attack, indexed by envelope.
    const int attackSlot[3] = { 47, 51, 54 };
    for (const Case& c : cases) {
        VoiceRig rig;
        rig.env(0, c.envelope, envparam::attack) = c.attack;
        rig.env(0, c.envelope, envparam::keyScale) = c.keyScale;
        if (c.macro >= 0)
            rig.ctx.patchValues[c.macro] = c.macroValue;
        rig.start(c.note);
        rig.voice->envTimeScale = c.envTimeScale;
        rig.modSum(0, attackSlot[c.envelope]) = c.attackSum;
        // The limit is raised to 25 s because the longest case lasts 20 s, which the default limit
        // would cut off just before its end was seen.
        const double seconds = secondsUntil(rig, [&] { return envOf(rig, c.envelope).stage != Attack; }, 25.0);
        // The attack ends on the chunk that crosses its length.
        EXPECT_NEAR(seconds, c.expectedSeconds, 32.0 / 48000.0 + 1e-9) << c.what;
    }
}

TEST(LayerEnvelope, StageTimesHoldAtEverySampleRate)
{
    for (const double rate : { 44100.0, 88200.0, 192000.0 }) {
        VoiceRig rig(rate);
        rig.env(0, kAmp, envparam::attack) = 0.2f;
        rig.env(0, kAmp, envparam::decay) = 0.3f;
        rig.env(0, kAmp, envparam::sustain) = 0.5f;
        rig.env(0, kAmp, envparam::release) = 0.4f;
        rig.start();
        const double chunk = 32.0 / rate;
        // Each wait starts where the one before ended, so each stage is checked on its own. At
        // 44.1 kHz, 0.2 s is 8820 samples or 275.6 chunks, so the change is seen after 276, still
        // within one chunk of tolerance.
        EXPECT_NEAR(secondsUntil(rig, [&] { return envOf(rig, kAmp).stage == Decay; }), 0.2, chunk + 1e-9) << rate;
        EXPECT_NEAR(secondsUntil(rig, [&] { return envOf(rig, kAmp).stage == Sustain; }), 0.3, chunk + 1e-9) << rate;
        rig.voice->release();
        EXPECT_NEAR(secondsUntil(rig, [&] { return envOf(rig, kAmp).stage == Done; }), 0.4, chunk + 1e-9) << rate;
    }
}

TEST(LayerEnvelope, DelayHoldAndSustain)
{
    VoiceRig rig;
    rig.env(0, kAmp, envparam::delay) = 0.1f;
    rig.env(0, kAmp, envparam::attack) = 0.0f;
    rig.env(0, kAmp, envparam::hold) = 0.2f;
    rig.env(0, kAmp, envparam::decay) = 0.1f;
    rig.env(0, kAmp, envparam::sustain) = 0.6f;
    rig.start();
    EXPECT_EQ(envOf(rig, kAmp).stage, Delay);
    // The level stays at zero through the delay, so its first rise marks the delay's end. The
    // tolerance covers about two chunks, as the short ramp of the zero attack adds to the
    // rounding.
    EXPECT_NEAR(secondsUntil(rig, [&] { return envOf(rig, kAmp).level > 0.0f; }), 0.1, 0.0015);
    EXPECT_NEAR(secondsUntil(rig, [&] { return envOf(rig, kAmp).stage == Decay; }), 0.2, 0.0015);
    rig.run(rig.samples(0.2));
    EXPECT_EQ(envOf(rig, kAmp).stage, Sustain);
    EXPECT_NEAR(envOf(rig, kAmp).level, 0.6f, 1e-4f);

    // A sustain change glides by a fifth of the distance per chunk.
    rig.env(0, kAmp, envparam::sustain) = 0.1f;
    rig.run(32);
    // One chunk covers a fifth of the way from 0.6 to 0.1: 0.6 - 0.2 * 0.5 = 0.5. After 60 more,
    // the remaining 0.4 has shrunk by 0.8 to the 60th power, to below a millionth.
    EXPECT_NEAR(envOf(rig, kAmp).level, 0.5f, 1e-5f);
    rig.run(32 * 60);
    EXPECT_NEAR(envOf(rig, kAmp).level, 0.1f, 1e-4f);
}

TEST(LayerEnvelope, ZeroSustainEndsTheTickAfterTheDecay)
{
    VoiceRig rig;
    rig.env(0, kAmp, envparam::attack) = 0.0f;
    rig.env(0, kAmp, envparam::decay) = 0.0099f;
    rig.env(0, kAmp, envparam::sustain) = 0.0f;
    rig.start();
    // One chunk for the attack, then 15 for the decay: 0.0099 s is 475.2 samples, or 14.85 chunks,
    // so the fifteenth crosses the end. The envelope is then in Sustain at level 0 for one chunk
    // before it becomes Done.
    rig.run(32 + 15 * 32);
    EXPECT_EQ(envOf(rig, kAmp).stage, Sustain);
    EXPECT_EQ(envOf(rig, kAmp).level, 0.0f);
    rig.run(32);
    EXPECT_EQ(envOf(rig, kAmp).stage, Done);
    EXPECT_EQ(rig.voice->layers[0].envOut[kAmp], 0.0f);
}

TEST(LayerEnvelope, ReleaseStartsFromTheLevelReached)
{
    VoiceRig rig;
    rig.env(0, kAmp, envparam::attack) = 1.0f;
    rig.env(0, kAmp, envparam::release) = 0.1f;
    rig.env(0, kAmp, envparam::releaseCurve) = 0.0f;
    rig.start();
    rig.run(rig.samples(0.3));
    const float reached = envOf(rig, kAmp).level;
    EXPECT_NEAR(reached, 0.3f, 1e-3f);
    rig.voice->release();
    rig.voice->release();  // a second release changes nothing
    EXPECT_EQ(envOf(rig, kAmp).stage, Release);
    // The second release must not restart the stage: the starting level is still exactly the one
    // reached when the key went up.
    EXPECT_EQ(envOf(rig, kAmp).stageStartLevel, reached);
    rig.run(rig.samples(0.05));
    // The release takes its full 0.1 s however low it starts, so half the time leaves half of the
    // reached level.
    EXPECT_NEAR(envOf(rig, kAmp).level, reached * 0.5f, 1e-3f);
    EXPECT_NEAR(secondsUntil(rig, [&] { return envOf(rig, kAmp).stage == Done; }), 0.05, 0.0015);
    EXPECT_EQ(envOf(rig, kAmp).level, 0.0f);
}

TEST(LayerEnvelope, OutputsCarryVelocityScaling)
{
    struct Case {
        float vel;
        float velMacro;
        float velocity;
        float expected;
    };
    // The expected factor is 1 - amount + amount * velocity: amount 0.5 at velocity 0.2 gives 0.5
    // + 0.1 = 0.6. The zero attack has brought the level to 1 after one chunk, so the output shows
    // this factor alone.
    const Case cases[] = {
        { 0.0f, 0.0f, 0.5f, 1.0f }, { 1.0f, 0.0f, 0.5f, 0.5f }, { 0.5f, 0.0f, 0.2f, 0.6f },
        { 0.0f, 1.0f, 0.25f, 0.25f },  // the patch's velocity macro adds to the envelope's own
    };
    for (const Case& c : cases) {
        VoiceRig rig;
        rig.env(0, kAmp, envparam::velocity) = c.vel;
        rig.ctx.patchValues[27] = c.velMacro;
        rig.env(0, kAmp, envparam::attack) = 0.0f;
        rig.start(60, c.velocity);
        rig.run(32);
        EXPECT_NEAR(rig.voice->layers[0].envOut[kAmp], c.expected, 1e-6f);
        rig.voice->computeSources(rig.ctx);
        EXPECT_NEAR(rig.voice->sourceValues[9], c.expected, 1e-6f);  // "A Amp Env", depth 1
    }
}

// Sets up a breakpoint envelope on the amp envelope: points as (time, level), curves 0.
void setPoints(VoiceRig& rig, std::initializer_list<std::pair<float, float>> points, int loopStart = 0, int loopEnd = 0)
{
    rig.env(0, kAmp, envparam::mode) = 1.0f;
    rig.env(0, kAmp, envparam::numPoints) = static_cast<float>(points.size());
    // With both loop ends left at 0 there is no loop, and the envelope holds at its sustain point
    // while the key is down.
    rig.env(0, kAmp, envparam::loopStart) = static_cast<float>(loopStart);
    rig.env(0, kAmp, envparam::loopEnd) = static_cast<float>(loopEnd);
    int i = 0;
    for (const auto& [t, l] : points) {
        // A point fills three consecutive slots: time, level, curve. The time is the length of the
        // segment leading to that point, not a position from the note's start.
        rig.env(0, kAmp, envparam::firstPoint + 3 * i) = t;
        rig.env(0, kAmp, envparam::firstPoint + 3 * i + 1) = l;
        rig.env(0, kAmp, envparam::firstPoint + 3 * i + 2) = 0.0f;
        ++i;
    }
}

TEST(LayerEnvelope, TwoPointBreakpointHoldsPointZeroThenFallsToPointOne)
{
    VoiceRig rig;
    setPoints(rig, { { 0.0f, 0.4f }, { 0.1f, 0.0f } });
    rig.start();
    rig.run(32);
    // The last point belongs to the release, so the sustain point is the one before it, here point
    // 0.
    EXPECT_EQ(envOf(rig, kAmp).stage, Sustain);
    EXPECT_NEAR(envOf(rig, kAmp).level, 0.4f, 1e-6f);
    rig.run(rig.samples(1.0));
    EXPECT_NEAR(envOf(rig, kAmp).level, 0.4f, 1e-6f);
    rig.voice->release();
    rig.run(rig.samples(0.05));
    EXPECT_NEAR(envOf(rig, kAmp).level, 0.2f, 1e-3f);
    EXPECT_NEAR(secondsUntil(rig, [&] { return envOf(rig, kAmp).stage == Done; }), 0.05, 0.0015);
}

TEST(LayerEnvelope, DefaultBreakpointsPlayToTheSustainPointThenRelease)
{
    VoiceRig rig;
    rig.env(0, kAmp, envparam::mode) = 1.0f;  // the stored default points
    rig.start();
    rig.run(rig.samples(0.005));
    EXPECT_NEAR(envOf(rig, kAmp).level, 0.5f, 1e-3f);  // half-way up segment 1
    rig.run(rig.samples(0.205));
    EXPECT_NEAR(envOf(rig, kAmp).level, 0.8f, 2e-3f);  // half-way down segment 2
    const double toSustain = secondsUntil(rig, [&] { return envOf(rig, kAmp).stage == Sustain; });
    // 0.21 s had already been played (0.005 + 0.205) when the wait began, so it is added to
    // compare with the whole time up to the sustain point.
    EXPECT_NEAR(0.21 + toSustain, 0.81, 0.0015);
    rig.run(rig.samples(2.0));
    EXPECT_NEAR(envOf(rig, kAmp).level, 0.6f, 1e-6f);
    rig.voice->release();
    rig.run(rig.samples(0.25));
    EXPECT_NEAR(envOf(rig, kAmp).level, 0.3f, 1e-3f);
    EXPECT_NEAR(secondsUntil(rig, [&] { return envOf(rig, kAmp).stage == Done; }), 0.25, 0.0015);
    EXPECT_EQ(envOf(rig, kAmp).level, 0.0f);
}

TEST(LayerEnvelope, BreakpointLoopCyclesWhileHeld)
{
    VoiceRig rig;
    // Looping between points 1 and 3 does not jump back to point 1's level: from 0.2 at point 3
    // the envelope heads for 0.6 at point 2 again. The level 1 is therefore reached only once, and
    // the range checked below is 0.2 to 0.6.
    setPoints(rig, { { 0.0f, 0.0f }, { 0.01f, 1.0f }, { 0.2f, 0.6f }, { 0.2f, 0.2f }, { 0.3f, 0.0f } }, 1, 3);
    rig.start();
    rig.run(rig.samples(0.41));  // up to 1, then the first pass through the loop
    float low = 1.0f, high = 0.0f;
    for (int i = 0; i < 3000; ++i) {  // two seconds
        rig.run(32);
        const LayerEnvelope& env = envOf(rig, kAmp);
        ASSERT_NE(env.stage, Sustain);
        // bpIndex is the point the current segment leads to, so within the loop only 2 and 3 may
        // appear.
        ASSERT_TRUE(env.bpIndex == 2 || env.bpIndex == 3) << env.bpIndex;
        low = std::min(low, env.level);
        high = std::max(high, env.level);
    }
    EXPECT_NEAR(low, 0.2f, 0.01f);
    EXPECT_NEAR(high, 0.6f, 0.01f);

    // The cycle lasts T2 + T3.
    const float now = envOf(rig, kAmp).level;
    // 0.4 s is exactly 600 chunks, so the same place in the cycle is read again.
    rig.run(rig.samples(0.4));
    EXPECT_NEAR(envOf(rig, kAmp).level, now, 2e-3f);

    rig.voice->release();
    // The release leaves the loop wherever it is and goes to the last point in that point's own
    // 0.3 s.
    EXPECT_NEAR(secondsUntil(rig, [&] { return envOf(rig, kAmp).stage == Done; }), 0.3, 0.0015);
}

TEST(LayerEnvelope, LayerLfosTakeRateAndDepthModulation)
{
    VoiceRig rig;
    // The two LFOs' parameter blocks start at 313 and 323.
    rig.param(0, 313 + lfoparam::rate) = 1.0f;
    rig.param(0, 313 + lfoparam::wave) = 2.0f;  // saw up
    rig.param(0, 323 + lfoparam::wave) = 4.0f;  // square
    rig.param(0, 323 + lfoparam::depth) = 0.5f;
    rig.param(0, 323 + lfoparam::rate) = 0.01f;
    rig.start();
    rig.modSum(0, 43) = 1.0f;   // LFO 1 rate to its maximum: 50 Hz
    rig.modSum(0, 46) = 0.25f;  // LFO 2 depth 0.5 + 0.25
    rig.run(48);
    const Voice::Layer& layer = rig.voice->layers[0];
    // 48 samples are 1 ms, which at 50 Hz is 0.05 of a cycle. The second LFO, at 0.01 Hz, is still
    // in the high half of its square, so its output equals its modulated depth.
    EXPECT_NEAR(layer.lfo[0].phase, 50.0 * 48 / 48000.0, 1e-9);
    EXPECT_NEAR(layer.lfo[1].output, 0.75f, 1e-6f);

    // Playing, synced and free: the layer LFO follows the context's song position.
    rig.param(0, 313 + lfoparam::sync) = 8.0f;
    rig.param(0, 313 + lfoparam::trigger) = 0.0f;
    rig.param(0, 313 + lfoparam::phase) = 0.5f;
    rig.ctx.playing = true;
    rig.ctx.position = 7.25;
    rig.run(32);
    // The phase is set from the song position rather than advanced from its last value: 7.25 plus
    // the phase offset 0.5 is 7.75, whose fraction is 0.75.
    EXPECT_NEAR(layer.lfo[0].phase, 0.75, 1e-12);
    rig.ctx.playing = false;
    rig.run(32);
    // Once playback stops, the LFO runs on from the phase it had instead of freezing or
    // restarting.
    EXPECT_GT(layer.lfo[0].phase, 0.75);
}

} // namespace
} // namespace orrery
