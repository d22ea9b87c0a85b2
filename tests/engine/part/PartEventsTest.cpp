// Part event handling and voice allocation: retriggers, the part's voice limit, the pool's
// maximum and stealing, mono and legato play with the pedal, per-channel expression, the part
// LFOs' restart after silence and the velocity curve.
#include "tests/engine/part/PartTestKit.h"

#include <cmath>

namespace orrery {
namespace {

using namespace test;

class PartEvents : public PartRig {};

TEST_F(PartEvents, APolyNotePlayedAgainReleasesItsVoiceAndStartsANewOne)
{
    render();
    noteOn(60);
    Voice* first = voicePlaying(60);
    ASSERT_NE(first, nullptr);
    noteOn(60, 0.5f);
    Voice* second = voicePlaying(60);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_TRUE(first->released);
    EXPECT_EQ(voicesOf().size(), 2u);

    // The same note on another channel is another voice: nothing is released.
    noteOn(60, 0.5f, 2);
    EXPECT_FALSE(second->released);
}

TEST_F(PartEvents, WithOneVoiceEachNewNoteFadesThePrevious)
{
    setPatch(patch::voices, 1.0f);
    render();
    noteOn(60);
    Voice* a = voicePlaying(60);
    noteOn(64);
    Voice* b = voicePlaying(64);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(a->fading);
    EXPECT_FALSE(b->fading);

    // A third note inside the fade fades the second, not the one already going.
    noteOn(67);
    EXPECT_TRUE(b->fading);
    EXPECT_FALSE(voicePlaying(67)->fading);
}

TEST_F(PartEvents, ThePoolOffersAtLeastEightVoicesAndCutsTheOldestWhenFull)
{
    // A stored maximum below the range (an old state, say) still gives eight voices.
    multi->params.values[globalParamIndex(kGlobalMaxVoices)] = 4.0f;
    render();
    for (int i = 0; i < 8; ++i)
        noteOn(48 + i);
    for (int v = 0; v < 8; ++v)
        EXPECT_TRUE(multi->voicePool.voices[static_cast<std::size_t>(v)].active) << v;

    // All eight busy and held: the oldest (the first note) is cut at once and reused.
    noteOn(72);
    Voice& reused = multi->voicePool.voices[0];
    EXPECT_EQ(reused.note, 72);
    EXPECT_FALSE(reused.fading);
    EXPECT_FALSE(multi->voicePool.voices[8].active);
    EXPECT_EQ(voicesOf().size(), 8u);

    // A released voice goes before any held one, however young.
    noteOff(53);
    noteOn(73);
    EXPECT_EQ(multi->voicePool.voices[5].note, 73);
    noteOn(74);  // then the oldest held again: the second note's voice
    EXPECT_EQ(multi->voicePool.voices[1].note, 74);
}

TEST_F(PartEvents, StealingAcrossPartsTakesTheOldestVoiceOfThePool)
{
    multi->params.set(globalParamIndex(kGlobalMaxVoices), 8.0f);
    render({}, kBlock, 0);
    render({}, kBlock, 1);
    // Part 1 has started many notes before, part 2 none.
    for (int i = 0; i < 8; ++i)
        noteOn(36 + i);
    controller(120, 0.0f);
    render();
    render();
    ASSERT_EQ(voicesOf().size(), 0u);

    for (int i = 0; i < 4; ++i)
        noteOn(48 + i, 0.8f, 1, 0);  // voices 0..3, the oldest in the pool
    for (int i = 0; i < 4; ++i)
        noteOn(60 + i, 0.8f, 1, 1);  // voices 4..7
    noteOn(70, 0.8f, 1, 1);
    // Part 2's own count is lower than part 1's, yet part 1's first voice is the oldest.
    Voice& stolen = multi->voicePool.voices[0];
    EXPECT_EQ(stolen.note, 70);
    EXPECT_TRUE(part(1).owns(&stolen));
    EXPECT_EQ(voicesOf(0).size(), 3u);
    EXPECT_EQ(voicesOf(1).size(), 5u);
}

TEST_F(PartEvents, MonoAndLegatoReturnToTheHeldNote)
{
    struct Case {
        const char* what;
        float mode;
        float velocityAfterSecondNote;  // a retrigger takes the new note's velocity
    };
    const Case cases[] = { { "Mono", 1.0f, 0.3f }, { "Legato", 2.0f, 0.9f } };
    for (const Case& c : cases) {
        SetUp();
        setPatch(patch::voiceMode, c.mode);
        setLayer(0, layer::glideOn, 1.0f);
        setLayer(0, layer::glideTime, 0.2f);
        render();
        noteOn(60, 0.9f);
        Voice* v = voicePlaying(60);
        ASSERT_NE(v, nullptr) << c.what;
        noteOn(64, 0.3f);
        EXPECT_EQ(voicesOf().size(), 1u) << c.what;
        EXPECT_EQ(v->note, 64) << c.what;
        EXPECT_NEAR(v->velocity, c.velocityAfterSecondNote, 1e-6f) << c.what;

        noteOff(64);
        EXPECT_EQ(v->note, 60) << c.what;
        EXPECT_FALSE(v->released) << c.what;
        EXPECT_FLOAT_EQ(v->layers[0].glideTarget, 60.0f) << c.what;
        EXPECT_NEAR(v->layers[0].glideTime, 0.2, 1e-6) << c.what;  // at the layer's own glide

        // The last key up with the pedal down: the voice sounds on until the pedal goes up.
        controller(64, 1.0f);
        noteOff(60);
        EXPECT_TRUE(v->sustained) << c.what;
        EXPECT_FALSE(v->released) << c.what;
        controller(64, 0.0f);
        EXPECT_TRUE(v->released) << c.what;
        EXPECT_FALSE(v->sustained) << c.what;
    }
}

TEST_F(PartEvents, PolyPedalHoldsReleasedNotesUntilItGoesUp)
{
    render();
    controller(64, 1.0f);
    noteOn(60);
    Voice* v = voicePlaying(60);
    noteOff(60);
    EXPECT_TRUE(v->sustained);
    EXPECT_FALSE(v->released);
    controller(64, 0.2f);
    EXPECT_TRUE(v->released);

    // All notes off releases everything at once and forgets the pedal.
    controller(64, 1.0f);
    noteOn(62);
    controller(123, 0.0f);
    for (Voice* held : voicesOf())
        EXPECT_TRUE(held->released);
    EXPECT_FALSE(part().sustain);
    EXPECT_EQ(part().heldNotes, 0);
}

TEST_F(PartEvents, ChannelOneExpressionActsOnThePartOtherChannelsOnTheirVoices)
{
    struct Case {
        PartEvent::Kind kind;
        int number;
    };
    const Case cases[] = { { PartEvent::controller, 74 }, { PartEvent::pitchBend, 0 }, { PartEvent::channelPressure, 0 } };
    for (const Case& c : cases) {
        SetUp();
        render({}, kBlock, 0, true);
        noteOn(60, 0.8f, 1);
        noteOn(64, 0.8f, 3);
        Voice* one = voicePlaying(60);
        Voice* three = voicePlaying(64);
        ASSERT_TRUE(one != nullptr && three != nullptr);

        auto voiceValue = [&](const Voice& v) {
            return c.kind == PartEvent::controller ? v.mpeSlide : c.kind == PartEvent::pitchBend ? v.mpeBend : v.mpePressure;
        };
        auto partValue = [&] {
            return c.kind == PartEvent::controller ? part().ccValues[74]
                                                   : c.kind == PartEvent::pitchBend ? part().pitchBend : part().pressure;
        };

        part().handleEvent({ c.kind, 0, 1, c.number, 0.5f });
        EXPECT_FLOAT_EQ(partValue(), 0.5f) << int(c.kind);
        EXPECT_EQ(voiceValue(*one), 0.0f) << int(c.kind);
        EXPECT_EQ(voiceValue(*three), 0.0f) << int(c.kind);

        part().handleEvent({ c.kind, 0, 3, c.number, 0.25f });
        EXPECT_FLOAT_EQ(partValue(), 0.5f) << int(c.kind);
        EXPECT_FLOAT_EQ(voiceValue(*three), 0.25f) << int(c.kind);
        EXPECT_EQ(voiceValue(*one), 0.0f) << int(c.kind);

        // A new note on that channel starts with the channel's value.
        noteOn(67, 0.8f, 3);
        EXPECT_FLOAT_EQ(voiceValue(*voicePlaying(67)), 0.25f) << int(c.kind);
    }
}

TEST_F(PartEvents, TheFirstNoteAfterSilenceRestartsTriggeredPartLfos)
{
    setLayer(0, layer::lfo1 + lfoparam::phase, 0.25f);   // LFO 1 of A: "Note" (the default)
    setLayer(0, layer::lfo2 + lfoparam::trigger, 0.0f);  // LFO 2 of A: "Free"
    setLayer(0, layer::lfo2 + lfoparam::phase, 0.5f);
    render();
    Lfo& note = part().lfos[0];
    Lfo& free = part().lfos[1];

    noteOn(60);
    EXPECT_TRUE(note.started);
    EXPECT_DOUBLE_EQ(note.phase, 0.25);
    EXPECT_DOUBLE_EQ(free.phase, 0.5);  // a free LFO starts once, at its start phase

    note.phase = free.phase = 0.9;
    note.elapsed = 3.0;
    noteOn(64);  // played while another note is held: nothing restarts
    EXPECT_DOUBLE_EQ(note.phase, 0.9);
    EXPECT_DOUBLE_EQ(note.elapsed, 3.0);

    noteOff(60);
    noteOff(64);
    noteOn(67);  // after silence: the triggered LFO restarts, the free one runs on
    EXPECT_DOUBLE_EQ(note.phase, 0.25);
    EXPECT_DOUBLE_EQ(note.elapsed, 0.0);
    EXPECT_DOUBLE_EQ(free.phase, 0.9);
}

TEST_F(PartEvents, VelocityCurveExponentStaysWithinItsBounds)
{
    struct Case {
        float patchCurve, globalOffset, velocity, expected;
    };
    const Case cases[] = {
        { 0.0f, 0.0f, 0.5f, 0.5f },
        { 1.0f, 0.0f, 0.5f, std::pow(0.5f, 0.35355339f) },
        { 1.0f, 1.0f, 0.5f, std::pow(0.5f, 0.35355339f) },   // never below 0.354
        { -1.0f, 0.0f, 0.5f, std::pow(0.5f, 2.8284271f) },
        { -1.0f, -1.0f, 0.5f, std::pow(0.5f, 2.8284271f) },  // never above 2.828
        { 0.5f, -0.25f, 0.5f, std::pow(0.5f, std::exp2(-0.375f)) },
        { 0.0f, 0.0f, 1.7f, 1.0f },                         // velocity clamped
    };
    for (const Case& c : cases) {
        setPatch(patch::velCurve, c.patchCurve);
        render({}, kBlock, 0, false, c.globalOffset);
        noteOn(60, c.velocity);
        EXPECT_NEAR(part().lastVelocity, c.expected, 1e-5f) << c.patchCurve << " + " << c.globalOffset;
        EXPECT_NEAR(part().lastVoice->velocity, c.expected, 1e-5f);
        controller(120, 0.0f);
    }
}

} // namespace
} // namespace orrery
