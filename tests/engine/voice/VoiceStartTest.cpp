/*
 * Checks the state a voice holds after start(), retarget(), release() and stop(): oscillator
 * layout, envelopes, LFO phase, glide, sample players and grain pools. Tests write parameters and
 * context values into a VoiceRig, start its voice, and run samples where a later envelope stage or
 * LFO phase is needed. They then read the layer's fields directly. Settings that shape the layout
 * have to be in place before start(), because the voice counts are settled there. Tests that play
 * a second new note on the same voice call stop() first, while retarget() moves a voice that is
 * still sounding. Sound sources are handed over as plain pointers, so they are declared ahead of
 * the rig that uses them.
 */
#include "tests/engine/voice/VoiceControlKit.h"

#include "engine/voice/LayerOffsets.h"
#include "tests/support/AllocCounter.h"

#include <gtest/gtest.h>

#include <cmath>

namespace orrery {
namespace {

namespace lo = layeroffset;
using test::VoiceRig;

// Indices into a layer's env array. The third envelope, index 2, has no constant here and is
// addressed by number.
constexpr int kAmp = 0, kFilter = 1;

TEST(VoiceStart, OscillatorVoiceLayout)
{
    struct Case {
        const char* what;
        // These become the settings of layer 0, except unisonMacro, which goes into the context's
        // patch values. A harmony level above 0 adds one harmony voice to the root, so levels 0.7,
        // 0.5, 0 make three.
        float mode, uniOn, uniVoices, harmOn, lvl1, lvl2, lvl3, granOn, qzOn, unisonMacro;
        int expected;
        bool zoneMorph;
    };
    // The total is unison times harmony under a cap of 16 for synth, 8 for plain samples and 4 for
    // granular or zone morph. The cap is divided by the harmony count and rounded down: 5 unison x
    // 3 harmony on a sample gives 8 / 3 = 2 each, so 6. The macro adds voices on top of unison: 2
    // at 0.5 (1 to 3), 3 at 1.0 (2 to 5).
    const Case cases[] = {
        { "8 unison x 3 harmony: 16 / 3 = 5 each", 0, 1, 8, 1, 0.7f, 0.5f, 0, 0, 0, 0, 15, false },
        { "8 unison x 4 harmony", 0, 1, 8, 1, 0.7f, 0.5f, 0.3f, 0, 0, 0, 16, false },
        { "harmony on with silent voices", 0, 1, 4, 1, 0, 0, 0, 0, 0, 0, 4, false },
        { "unison off", 0, 0, 8, 0, 0, 0, 0, 0, 0, 0, 1, false },
        { "Unison macro 0.5 without unison", 0, 0, 8, 0, 0, 0, 0, 0, 0, 0.5f, 3, false },
        { "Unison macro 1 over unison 2", 0, 1, 2, 0, 0, 0, 0, 0, 0, 1.0f, 5, false },
        { "Unison macro 0.02 adds nothing", 0, 0, 8, 0, 0, 0, 0, 0, 0, 0.02f, 1, false },
        { "synth layer ignores the morph switch", 0, 1, 8, 0, 0, 0, 0, 0, 1, 0, 8, false },
        { "plain sample: at most 8", 1, 1, 8, 1, 0.7f, 0, 0, 0, 0, 0, 8, false },
        { "plain sample, 5 unison x 3 harmony", 1, 1, 5, 1, 0.7f, 0.7f, 0, 0, 0, 0, 6, false },
        { "granular: at most 4", 1, 1, 8, 0, 0, 0, 0, 1, 0, 0, 4, false },
        { "zone morph: at most 4", 1, 1, 8, 1, 0.7f, 0.7f, 0.7f, 0, 1, 0, 4, true },
        { "granular wins over morph", 1, 1, 8, 0, 0, 0, 0, 1, 1, 0, 4, false },
    };
    for (const Case& c : cases) {
        VoiceRig rig;
        rig.param(0, lo::mode) = c.mode;
        rig.param(0, lo::uniOn) = c.uniOn;
        rig.param(0, lo::uniVoices) = c.uniVoices;
        rig.param(0, lo::harmOn) = c.harmOn;
        rig.param(0, lo::harmLvl1) = c.lvl1;
        rig.param(0, lo::harmLvl2) = c.lvl2;
        rig.param(0, lo::harmLvl3) = c.lvl3;
        rig.param(0, lo::granOn) = c.granOn;
        rig.param(0, lo::qzOn) = c.qzOn;
        rig.ctx.patchValues[11] = c.unisonMacro;
        rig.start();
        const Voice::Layer& layer = rig.voice->layers[0];
        EXPECT_EQ(layer.numOscVoices, c.expected) << c.what;
        EXPECT_EQ(layer.zoneMorph, c.zoneMorph) << c.what;

        // Every harmony voice gets the same unison spread from -1 to 1.
        int perHarmony[4] {};
        for (int i = 0; i < layer.numOscVoices; ++i) {
            // These two have to be ASSERTs placed before the increment: harmonyIndex is used as a
            // subscript into the four-element tally, and a bad value would write outside it.
            ASSERT_GE(layer.harmonyIndex[i], 0);
            ASSERT_LT(layer.harmonyIndex[i], 4);
            ++perHarmony[layer.harmonyIndex[i]];
            EXPECT_GE(layer.unisonPos[i], -1.0f);
            EXPECT_LE(layer.unisonPos[i], 1.0f);
            // Right after a start the pan position equals the unison position exactly, with no
            // width or other scaling applied yet.
            EXPECT_EQ(layer.panPos[i], layer.unisonPos[i]);
        }
        // Index 0 has to keep at least one voice even when the cap is divided among the harmony
        // voices.
        EXPECT_GT(perHarmony[0], 0) << c.what;
    }
}

TEST(VoiceStart, UnisonSpreadPhasesAndDeterminism)
{
    VoiceRig rig;
    rig.param(0, lo::uniOn) = 1.0f;
    rig.param(0, lo::uniVoices) = 5.0f;
    // With Phase Rand at 0, a non-zero start phase can only come from the scatter, whose setting
    // of 0.5 is the upper bound checked below.
    rig.param(0, lo::phaseRand) = 0.0f;
    rig.param(0, lo::uniScatter) = 0.5f;
    rig.start(60, 0.8f, 99u);
    const Voice::Layer& layer = rig.voice->layers[0];
    ASSERT_EQ(layer.numOscVoices, 5);
    // Five voices are spaced 2 / (5 - 1) = 0.5 apart, starting at -1.
    const float positions[5] = { -1.0f, -0.5f, 0.0f, 0.5f, 1.0f };
    for (int i = 0; i < 5; ++i) {
        EXPECT_FLOAT_EQ(layer.unisonPos[i], positions[i]);
        // With an odd count one voice sits exactly at position 0, here index 2, and it alone
        // carries the centre weight of 1.
        EXPECT_EQ(layer.centre[i], i == 2 ? 1.0f : 0.0f);
        EXPECT_EQ(layer.phase[i], layer.startPhase[i]);
        EXPECT_GE(layer.randomDetune[i], -1.0f);
        EXPECT_LT(layer.randomDetune[i], 1.0f);
        EXPECT_GE(layer.driftPos[i], -2.0f);
        EXPECT_LT(layer.driftPos[i], 2.0f);
        if (i == 0)
            EXPECT_EQ(layer.startPhase[i], 0.0f);  // the first voice follows Phase Rand only
        else
            EXPECT_LT(layer.startPhase[i], 0.5f);
    }
    // The upper bound in the loop would also pass if the phases were all 0, so this shows that the
    // scatter really acted. The centre voice, index 2, is left out of the sum.
    EXPECT_GT(layer.startPhase[1] + layer.startPhase[3] + layer.startPhase[4], 0.0f);

    // The same seeds lay out the same voices; other seeds differ.
    VoiceRig same;
    same.param(0, lo::uniOn) = 1.0f;
    same.param(0, lo::uniVoices) = 5.0f;
    same.param(0, lo::phaseRand) = 0.0f;
    same.param(0, lo::uniScatter) = 0.5f;
    same.start(60, 0.8f, 99u);
    VoiceRig other;
    other.param(0, lo::uniOn) = 1.0f;
    other.param(0, lo::uniVoices) = 5.0f;
    other.start(60, 0.8f, 100u);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(same.voice->layers[0].randomDetune[i], layer.randomDetune[i]);
        EXPECT_NE(other.voice->layers[0].randomDetune[i], layer.randomDetune[i]);
    }
    // Equal generator state after the start means later random draws will match too, not just the
    // values compared above.
    EXPECT_EQ(same.voice->layers[0].rng, layer.rng);
}

TEST(VoiceStart, EnvelopesStartFromTheirSettings)
{
    VoiceRig rig;
    rig.env(0, kAmp, envparam::delay) = 0.2f;
    rig.env(0, kAmp, envparam::velocity) = 1.0f;
    rig.env(0, kAmp, envparam::keyScale) = 0.5f;
    rig.env(0, kFilter, envparam::mode) = 1.0f;
    // Velocity 0.25 with full velocity amount gives a velScale of 0.25. Note 120 lies 60 keys
    // above note 60, and with a key scale of 0.5 the envelope times are halved.
    rig.start(120, 0.25f);
    const Voice::Layer& layer = rig.voice->layers[0];
    EXPECT_EQ(layer.env[kAmp].stage, Delay);
    EXPECT_EQ(layer.env[kAmp].velScale, 0.25f);
    EXPECT_FLOAT_EQ(layer.env[kAmp].timeScale, 0.5f);
    EXPECT_TRUE(layer.env[kAmp].gate);
    // This envelope has no delay set, so it goes straight to Attack. Breakpoint mode reports the
    // same stage, but its progress is held in bpIndex, which begins at 1 rather than 0.
    EXPECT_EQ(layer.env[kFilter].stage, Attack);
    EXPECT_TRUE(layer.env[kFilter].breakpointMode);
    EXPECT_EQ(layer.env[kFilter].bpIndex, 1);
    EXPECT_EQ(layer.env[2].stage, Attack);

    // Filters take their types and will start on their first chunk's coefficients.
    VoiceRig filters;
    filters.param(0, lo::f1Type) = 5.0f;
    filters.param(0, lo::f2Type) = 9.0f;
    filters.start();
    const Voice::Layer& fl = filters.voice->layers[0];
    EXPECT_EQ(fl.filter1.typeIndex, 5);
    EXPECT_EQ(fl.filter2.typeIndex, 9);
    EXPECT_EQ(fl.filterType[0], 5);
    EXPECT_EQ(fl.filterType[1], 9);
    EXPECT_TRUE(fl.filter1.impl->fresh);
}

TEST(VoiceStart, LegatoRestartKeepsSoundingEnvelopes)
{
    VoiceRig rig;
    // Zero attack and short decays let one second of running bring the amp envelope to its 0.7
    // sustain and the filter envelope to Done, the two states a legato start treats differently.
    rig.env(0, kAmp, envparam::attack) = 0.0f;
    rig.env(0, kAmp, envparam::decay) = 0.1f;
    rig.env(0, kAmp, envparam::sustain) = 0.7f;
    rig.env(0, kFilter, envparam::attack) = 0.0f;
    rig.env(0, kFilter, envparam::decay) = 0.05f;  // sustain 0: done after its decay
    rig.start(60, 0.5f);
    rig.run(rig.samples(1.0));
    Voice& v = *rig.voice;
    ASSERT_EQ(v.layers[0].env[kAmp].stage, Sustain);
    ASSERT_EQ(v.layers[0].env[kFilter].stage, Done);
    const float level = v.layers[0].env[kAmp].level;

    // Mono retrigger: legato start of every layer.
    v.retarget(rig.ctx, 64, 0.9f, true, -1.0f);
    EXPECT_EQ(v.note, 64);
    EXPECT_EQ(v.velocity, 0.9f);
    EXPECT_EQ(v.layers[0].env[kAmp].stage, Sustain);
    EXPECT_EQ(v.layers[0].env[kAmp].level, level);
    EXPECT_EQ(v.layers[0].env[kFilter].stage, Attack);
    // Another second lets the restarted filter envelope finish again, so that the next retarget
    // also finds one held and one finished envelope.
    rig.run(rig.samples(1.0));

    // Legato note change without retrigger: the velocity stays, only finished envelopes restart.
    v.retarget(rig.ctx, 67, 0.3f, false, -1.0f);
    EXPECT_EQ(v.velocity, 0.9f);
    // Keytrack is the distance from note 60 divided by 60, so note 67 gives 7 / 60. It follows the
    // new note even though the velocity does not.
    EXPECT_FLOAT_EQ(v.keytrack, 7.0f / 60.0f);
    EXPECT_EQ(v.layers[0].env[kAmp].stage, Sustain);
    EXPECT_EQ(v.layers[0].env[kFilter].stage, Attack);

    // A released voice taken back by a mono note: its releasing envelopes rise again from where
    // they are.
    v.release();
    rig.run(rig.samples(0.05));
    // The fade and sustain state is set by hand so that the retarget has something to clear. Left
    // in place, it would carry over into the note that takes the voice back.
    v.fading = true;
    v.fadeGain = 0.3f;
    v.sustained = true;
    // Read in the middle of the release, just before the retarget, because the new attack has to
    // begin at exactly this level to avoid a jump.
    const float releasing = v.layers[0].env[kAmp].level;
    v.retarget(rig.ctx, 62, 0.3f, false, -1.0f);
    EXPECT_FALSE(v.released);
    EXPECT_FALSE(v.fading);
    EXPECT_EQ(v.fadeGain, 1.0f);
    EXPECT_FALSE(v.sustained);
    // Retrigger is false here, yet the envelope goes back to Attack: a releasing envelope counts
    // as one that must restart, unlike one in Sustain.
    EXPECT_EQ(v.layers[0].env[kAmp].stage, Attack);
    EXPECT_EQ(v.layers[0].env[kAmp].stageStartLevel, releasing);
    rig.run(32);
    EXPECT_GE(v.layers[0].env[kAmp].level, releasing);
}

TEST(VoiceStart, AStolenVoiceStartsItsNextAttackFromSilence)
{
    VoiceRig rig;
    rig.env(0, kAmp, envparam::attack) = 1.0f;
    rig.start();
    rig.run(rig.samples(0.8));
    // The attack rises linearly, so 0.8 s of a 1 s attack reaches 0.8. That leaves a clearly
    // audible level for stop() to discard.
    ASSERT_NEAR(rig.voice->layers[0].env[kAmp].level, 0.8f, 1e-3f);
    rig.voice->stop();  // stolen without a fade
    for (const LayerEnvelope& env : rig.voice->layers[0].env)
        EXPECT_EQ(env.stage, Done);
    rig.start(67);
    // From silence, 0.1 s of the 1 s attack gives 0.1. Had the old level survived the stop, the
    // result would be at 0.8 or above.
    rig.run(rig.samples(0.1));
    EXPECT_NEAR(rig.voice->layers[0].env[kAmp].level, 0.1f, 1e-3f);
}

TEST(VoiceStart, RetargetGlidesByTheLayerOrTheCallersTime)
{
    struct Case {
        float glideOn;
        float glide;
        float argument;
        double expectedTime;
        float expectedPitch;  // right after the retarget
    };
    // A negative argument selects the layer's own glide switch and time, while 0 or more overrides
    // both. The last row shows that 0 is a real time: it forces a jump although the layer's glide
    // is on at 0.5 s. A glide still reads pitch 60 at this point because no time has elapsed.
    const Case cases[] = {
        { 1.0f, 0.5f, -1.0f, 0.5, 60.0f },   // the layer's own glide
        { 0.0f, 0.5f, -1.0f, 0.0, 64.0f },   // glide off: jump
        { 1.0f, 0.0f, -1.0f, 0.0, 64.0f },   // zero glide time: jump
        { 0.0f, 0.0f, 0.06f, 0.06, 60.0f },  // the caller's time (arpeggiator slide)
        { 1.0f, 0.5f, 0.0f, 0.0, 64.0f },
    };
    for (const Case& c : cases) {
        // Retriggering concerns envelopes and velocity, so the glide results have to be the same
        // with and without it.
        for (bool retrigger : { false, true }) {
            VoiceRig rig;
            rig.param(0, lo::glideOn) = c.glideOn;
            rig.param(0, lo::glide) = c.glide;
            rig.start(60);
            rig.run(64);
            rig.voice->retarget(rig.ctx, 64, 0.5f, retrigger, c.argument);
            const Voice::Layer& layer = rig.voice->layers[0];
            // The tolerance covers times that pass through float: 0.06f is about 1.3e-9 below the
            // double 0.06.
            EXPECT_NEAR(layer.glideTime, c.expectedTime, 1e-7);
            // Start and target are recorded even when the pitch jumps, so these checks hold for
            // the rows without a glide as well.
            EXPECT_EQ(layer.glideStart, 60.0f);
            EXPECT_EQ(layer.glideTarget, 64.0f);
            EXPECT_EQ(layer.glideElapsed, 0.0);
            EXPECT_EQ(layer.pitch, c.expectedPitch);
        }
    }
}

TEST(VoiceStart, LfoTriggerModesAcrossNotesOfOnePoolVoice)
{
    struct Case {
        const char* what;
        float trigger;
        bool legatoSecond;  // the second start is a mono retrigger instead of a new note
        bool restarts;
    };
    const Case cases[] = {
        { "Free keeps its phase across notes", 0, false, false },
        { "Free keeps its phase through a retrigger", 0, true, false },
        { "Note restarts on a new note", 1, false, true },
        { "Note restarts on a retrigger", 1, true, true },
        { "Legato restarts on a new note", 2, false, true },
        { "Legato runs on through a retrigger", 2, true, false },
    };
    for (const Case& c : cases) {
        VoiceRig rig;
        rig.param(0, lo::lfo1 + lfoparam::trigger) = c.trigger;
        rig.param(0, lo::lfo1 + lfoparam::phase) = 0.25f;
        rig.param(0, lo::lfo1 + lfoparam::rate) = 0.3f;
        rig.start(60, 0.8f, 1u);
        const Lfo& lfo = rig.voice->layers[0].lfo[0];
        EXPECT_EQ(lfo.phase, 0.25) << "a first run always starts at the start phase: " << c.what;
        rig.run(rig.samples(1.0));
        const double phase = lfo.phase;
        // One second at rate 0.3 from start phase 0.25 gives 0.55. It stays below 1, so there is
        // no wrap, and it is far enough from 0.25 to tell a restart from a running phase.
        ASSERT_NEAR(phase, 0.55, 1e-6);
        if (c.legatoSecond) {
            rig.voice->retarget(rig.ctx, 62, 0.8f, true, -1.0f);
        } else {
            // Stopping and restarting the same voice object is what makes this a test of reuse: a
            // Free LFO must find its old phase still there, although the note and seeds are new.
            rig.voice->release();
            rig.voice->stop();
            rig.start(62, 0.8f, 2u);
        }
        // Exact comparison is intended, since a kept phase must be untouched and a restarted one
        // is 0.25, which a double holds exactly.
        EXPECT_EQ(lfo.phase, c.restarts ? 0.25 : phase) << c.what;
        EXPECT_EQ(lfo.elapsed == 0.0, c.restarts) << c.what;
    }
}

TEST(VoiceStart, ReleaseMovesOnlySoundingEnvelopes)
{
    VoiceRig rig;
    rig.ctx.layerActive[1] = false;
    rig.env(0, kFilter, envparam::mode) = 1.0f;
    Voice& v = *rig.voice;
    // Set by hand because Idle has to stay distinct from Release: an envelope that never ran must
    // not be sent into a release stage.
    v.layers[1].env[0].stage = Idle;  // never used on this voice
    rig.start();
    rig.run(rig.samples(0.1));
    const int doneBefore = v.layers[1].env[1].stage;
    const float filterLevel = v.layers[0].env[kFilter].level;
    v.release();
    EXPECT_TRUE(v.released);
    EXPECT_EQ(v.layers[1].env[0].stage, Idle);
    EXPECT_EQ(v.layers[1].env[1].stage, doneBefore);
    // The gate closes on the inactive layer as well, even though its stages do not move.
    EXPECT_FALSE(v.layers[1].env[0].gate);
    EXPECT_EQ(v.layers[0].env[kAmp].stage, Release);
    EXPECT_FALSE(v.layers[0].env[kAmp].gate);
    EXPECT_EQ(v.layers[0].env[kFilter].stage, Release);
    // A breakpoint envelope also marks its release as pending and stores its current level as the
    // start of the next segment. No samples run between reading filterLevel and the release, so
    // the two match exactly.
    EXPECT_TRUE(v.layers[0].env[kFilter].releasePending);
    EXPECT_EQ(v.layers[0].env[kFilter].bpStartLevel, filterLevel);

    // An inactive voice ignores a release.
    VoiceRig idle;
    idle.voice->release();
    EXPECT_FALSE(idle.voice->released);
}

TEST(VoiceStart, InactiveLayerIsLeftAsItIs)
{
    VoiceRig rig;
    rig.ctx.layerActive[1] = false;
    // Unison is switched on for the layer that is off, so a start that laid it out anyway would
    // show up as more than one oscillator voice.
    rig.param(1, lo::uniOn) = 1.0f;
    rig.start();
    const Voice::Layer& layer = rig.voice->layers[1];
    EXPECT_FALSE(layer.active);
    EXPECT_FALSE(layer.lfo[0].started);
    EXPECT_EQ(layer.numOscVoices, 1);
    // The voice still fills its source table with a layer off, and the LFO source of that layer
    // then has to read 0.
    rig.voice->computeSources(rig.ctx);
    EXPECT_EQ(rig.voice->sourceValues[3], 0.0f);
}

// A source of two zones split at key 66, each a 4800-sample sine.
dsp::SoundSource splitSource(int samples = 4800)
{
    dsp::SoundSource source;
    for (int z = 0; z < 2; ++z) {
        dsp::SampleZone zone;
        zone.left.resize(static_cast<std::size_t>(samples));
        for (int i = 0; i < samples; ++i)
            zone.left[static_cast<std::size_t>(i)] = std::sin(0.05f * static_cast<float>(i));
        zone.loKey = z == 0 ? 0 : 66;
        zone.hiKey = z == 0 ? 65 : 127;
        zone.rootNote = z == 0 ? 60 : 72;
        source.zones.push_back(std::move(zone));
    }
    return source;
}

// Counts the players in the range that have not finished. The caller must keep first + count
// within kPlayersPerLayer, as the range is not checked.
int playing(const Voice::Layer& layer, int first, int count)
{
    int n = 0;
    for (int i = first; i < first + count; ++i)
        n += layer.players[i].done ? 0 : 1;
    return n;
}

TEST(VoiceStart, SamplePlayersFollowTheLayout)
{
    const dsp::SoundSource source = splitSource();
    const dsp::SoundSource morphSource = splitSource();

    struct Case {
        const char* what;
        float octave;
        float transpose;
        bool morph;
        int expectedZone;
    };
    // The key used to choose a zone is the note plus 12 per octave plus the transpose: 60 + 12 =
    // 72 lands in zone 1, and 72 - 12 = 60 falls back to zone 0.
    const Case cases[] = {
        { "plain, note 60", 0, 0, false, 0 },
        { "octave up reaches the upper zone", 1, 0, false, 1 },
        { "transpose counts too", 1, -12, false, 0 },
        { "zone morph", 0, 0, true, 0 },
    };
    for (const Case& c : cases) {
        VoiceRig rig;
        rig.param(0, lo::mode) = 1.0f;
        rig.param(0, lo::uniOn) = 1.0f;
        rig.param(0, lo::uniVoices) = 3.0f;
        rig.param(0, lo::octave) = c.octave;
        rig.param(0, lo::qzOn) = c.morph ? 1.0f : 0.0f;
        rig.ctx.transpose = c.transpose;
        rig.ctx.sources[0][0] = &source;
        // The morph source is offered in every row, so a layer without zone morph has to ignore
        // it. Slot 1 stays empty, which shows that a missing source leaves only its own players
        // silent.
        rig.ctx.sources[0][2] = &morphSource;
        rig.start();
        const Voice::Layer& layer = rig.voice->layers[0];
        EXPECT_EQ(layer.sources[0], &source) << c.what;
        // The players lie in one array: the block for source 0 comes first, followed by a smaller
        // block for each morph source. Each block in use runs one player per unison voice, here 3.
        EXPECT_EQ(playing(layer, 0, kPlayersPerZone0), 3) << c.what;
        EXPECT_EQ(layer.players[0].zone, &source.zones[static_cast<std::size_t>(c.expectedZone)]) << c.what;
        EXPECT_EQ(layer.sources[2], c.morph ? &morphSource : nullptr) << c.what;
        EXPECT_EQ(layer.sources[1], nullptr);
        EXPECT_EQ(playing(layer, kPlayersPerZone0, kPlayersPerMorphZone), 0) << c.what;  // zone 1 has no source
        EXPECT_EQ(playing(layer, kPlayersPerZone0 + kPlayersPerMorphZone, kPlayersPerMorphZone), c.morph ? 3 : 0)
            << c.what;
    }

    // A synth layer holds no source, and a note after a sample note leaves no player running.
    VoiceRig rig;
    rig.param(0, lo::mode) = 1.0f;
    rig.ctx.sources[0][0] = &source;
    rig.start();
    EXPECT_EQ(playing(rig.voice->layers[0], 0, kPlayersPerLayer), 1);
    // The same voice changes from sample to synth mode, so source pointers and players left from
    // the first note would be visible here.
    rig.param(0, lo::mode) = 0.0f;
    rig.voice->stop();
    rig.start();
    EXPECT_EQ(rig.voice->layers[0].sources[0], nullptr);
    EXPECT_EQ(playing(rig.voice->layers[0], 0, kPlayersPerLayer), 0);
}

TEST(VoiceStart, SourcePublishedLateStartsThePlayersThen)
{
    const dsp::SoundSource source = splitSource();
    VoiceRig rig;
    rig.param(0, lo::mode) = 1.0f;
    rig.start();
    const Voice::Layer& layer = rig.voice->layers[0];
    EXPECT_TRUE(layer.active);
    EXPECT_EQ(layer.sources[0], nullptr);
    EXPECT_EQ(playing(layer, 0, kPlayersPerLayer), 0);

    rig.ctx.sources[0][0] = &source;
    // Starts the players of layer 0 on the note already sounding, without a new start(), once the
    // context has a source for it.
    rig.voice->startSamplePlayers(0, rig.ctx);
    EXPECT_EQ(layer.sources[0], &source);
    EXPECT_EQ(playing(layer, 0, kPlayersPerLayer), 1);
}

TEST(VoiceStart, GranularLayerSetsUpItsGrainPools)
{
    const dsp::SoundSource source = splitSource();
    const dsp::SoundSource tiny = splitSource(40);
    for (const dsp::SoundSource* s : { &source, &tiny }) {
        VoiceRig rig;
        rig.param(0, lo::mode) = 1.0f;
        rig.param(0, lo::granOn) = 1.0f;
        rig.param(0, lo::uniOn) = 1.0f;
        rig.param(0, lo::uniVoices) = 3.0f;
        rig.ctx.sources[0][0] = s;
        Voice::Layer& layer = rig.voice->layers[0];
        // Leftovers are planted in pool 1, which this note uses, and in pool 3, which it does not,
        // so that the start has to clean both.
        layer.grainPools[1].grains[5].active = true;
        layer.grainPools[3].zone = &source.zones[0];
        rig.start();
        EXPECT_EQ(playing(layer, 0, kPlayersPerLayer), 0);
        for (int p = 0; p < kGrainPools; ++p) {
            const GrainPool& pool = layer.grainPools[p];
            // Three unison voices use pools 0 to 2. The 40-sample source is too short for grains,
            // so its pools get no zone at all.
            const bool used = p < 3 && s == &source;
            EXPECT_EQ(pool.zone, used ? &source.zones[0] : nullptr) << "pool " << p;
            for (const Grain& g : pool.grains)
                EXPECT_FALSE(g.active);
            if (p < 3) {
                // The three pools are reset in the same way whether or not they received a zone,
                // so these checks also hold for the short source.
                EXPECT_EQ(pool.gain, -1.0f);
                EXPECT_EQ(pool.previousGain, -1.0f);
                EXPECT_EQ(pool.playhead, 0.0);
                EXPECT_EQ(pool.spawnTimer, 0.0);
            }
        }
        // Pools must not begin with the same state, or unison voices would run their grains in
        // step.
        EXPECT_NE(layer.grainPools[0].state, layer.grainPools[1].state);
    }
}

TEST(VoiceStart, StartTickRetargetAndReleaseAllocateNothing)
{
    ORRERY_SKIP_UNLESS_COUNTING_ALLOCATIONS();
    const dsp::SoundSource source = splitSource();
    VoiceRig rig;
    // The four layers cover different paths at once: 0 is a plain synth, 1 a plain sample, 2
    // granular, and 3 unison with harmony and a breakpoint amp envelope.
    for (int l = 0; l < kNumLayers; ++l)
        rig.ctx.layerActive[l] = true;
    rig.param(1, lo::mode) = 1.0f;
    rig.param(2, lo::mode) = 1.0f;
    rig.param(2, lo::granOn) = 1.0f;
    rig.param(3, lo::uniOn) = 1.0f;
    rig.param(3, lo::uniVoices) = 8.0f;
    rig.param(3, lo::harmOn) = 1.0f;
    rig.env(3, kAmp, envparam::mode) = 1.0f;
    rig.ctx.sources[1][0] = &source;
    rig.ctx.sources[2][0] = &source;
    rig.ctx.playing = true;

    // Opened only after the rig, parameters and sources are set up, because allocations made there
    // are allowed. From here on, nothing may touch the heap.
    test::AllocScope scope;
    rig.start();
    rig.run(4800);
    // The two retargets take different routes: the first retriggers with the layer's own glide,
    // the second keeps the envelopes and glides for the caller's 0.1 s.
    rig.voice->retarget(rig.ctx, 65, 0.7f, true, -1.0f);
    rig.voice->retarget(rig.ctx, 67, 0.7f, false, 0.1f);
    rig.voice->computeSources(rig.ctx);
    rig.voice->release();
    rig.run(4800);
    rig.voice->stop();
    EXPECT_EQ(scope.count(), 0u);
}

} // namespace
} // namespace orrery
