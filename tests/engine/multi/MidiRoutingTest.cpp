#include "engine/multi/Multi.h"
#include "params/ParamLayout.h"
#include "tests/engine/EngineTestKit.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace orrery {
namespace {

using namespace test;

class MidiRouting : public ::testing::Test {
protected:
    void SetUp() override
    {
        multi = std::make_unique<Multi>();
        multi->beginSubBlock();
    }
    // Routing values are read once per sub-block: a change takes effect with the next one.
    void nextSubBlock() { multi->beginSubBlock(); }

    std::unique_ptr<Multi> multi;
};

struct RouteCase {
    const char* name;
    std::function<void(Multi&)> setup;
    std::initializer_list<int> message;
    unsigned expected;  // bit p: part p receives the event
};

// After initMulti part p listens on channel p + 1, full key and velocity ranges.
const RouteCase kRouteCases[] = {
    { "note on channel 1 reaches part 1", [](Multi&) {}, { 0x90, 60, 100 }, 0x01 },
    { "note on channel 3 reaches part 3", [](Multi&) {}, { 0x92, 60, 100 }, 0x04 },
    { "an Omni part takes every channel", [](Multi& m) { setMix(m, 5, mix::channel, 0); }, { 0x92, 60, 100 }, 0x24 },
    { "split mode sends every channel to every part", [](Multi& m) { setGlobal(m, global::splitMode, 1); },
      { 0x9F, 60, 100 }, 0xFF },
    { "focus mode: only the focus part, whatever its channel and split mode",
      [](Multi& m) {
          setGlobal(m, global::focusMode, 1);
          setGlobal(m, global::focusPart, 3);
          setGlobal(m, global::splitMode, 1);
      },
      { 0x90, 60, 100 }, 0x08 },
    { "MPE folds every channel onto channel 1", [](Multi& m) { setGlobal(m, global::mpe, 1); }, { 0x94, 60, 100 }, 0x01 },
    { "MPE: a part on channel 5 hears nothing of channel 5", [](Multi& m) { setGlobal(m, global::mpe, 1); },
      { 0x94, 60, 100 }, 0x01 },
    { "key ranges split two Omni parts at note 60",
      [](Multi& m) {
          setMix(m, 0, mix::channel, 0);
          setMix(m, 0, mix::keyHi, 59);
          setMix(m, 1, mix::channel, 0);
          setMix(m, 1, mix::keyLo, 60);
      },
      { 0x98, 60, 100 }, 0x02 },
    { "note below the key range", [](Multi& m) { setMix(m, 0, mix::keyLo, 61); }, { 0x90, 60, 100 }, 0x00 },
    { "velocity below the range", [](Multi& m) { setMix(m, 0, mix::velLo, 64); }, { 0x90, 60, 63 }, 0x00 },
    { "velocity at the bottom of the range", [](Multi& m) { setMix(m, 0, mix::velLo, 64); }, { 0x90, 60, 64 }, 0x01 },
    { "velocity above the range", [](Multi& m) { setMix(m, 0, mix::velHi, 100); }, { 0x90, 60, 101 }, 0x00 },
    { "controllers ignore key ranges", [](Multi& m) { setMix(m, 0, mix::keyHi, 10); }, { 0xB0, 7, 100 }, 0x01 },
    { "controllers reach every passing part",
      [](Multi& m) {
          setMix(m, 2, mix::channel, 0);
          setMix(m, 6, mix::channel, 1);
      },
      { 0xB0, 1, 64 }, 0x45 },
    { "pitch bend follows the channel", [](Multi&) {}, { 0xE1, 0, 64 }, 0x02 },
    { "channel pressure follows the channel", [](Multi&) {}, { 0xD7, 90 }, 0x80 },
    { "poly pressure follows the channel", [](Multi&) {}, { 0xA3, 60, 90 }, 0x08 },
    { "program change reaches nobody", [](Multi&) {}, { 0xC0, 5 }, 0x00 },
};

TEST_F(MidiRouting, EachCaseReachesExactlyTheExpectedParts)
{
    for (const RouteCase& c : kRouteCases) {
        SCOPED_TRACE(c.name);
        multi->initMulti();
        c.setup(*multi);
        nextSubBlock();
        send(*multi, c.message);
        EXPECT_EQ(receivers(*multi), c.expected);
    }
}

TEST_F(MidiRouting, EventsCarryOffsetChannelAsReceivedAndNormalisedValues)
{
    setGlobal(*multi, global::mpe, 1);
    nextSubBlock();
    send(*multi, { 0x94, 61, 127 }, 5);
    send(*multi, { 0xB4, 74, 64 }, 6);
    send(*multi, { 0xE4, 0x7F, 0x7F }, 7);
    send(*multi, { 0xE4, 0x00, 0x00 }, 8);
    ASSERT_EQ(multi->partEventCount[0], 4);
    const PartEvent* e = multi->partEvents[0].data();
    EXPECT_EQ(e[0].kind, PartEvent::noteOn);
    EXPECT_EQ(e[0].offset, 5);
    EXPECT_EQ(e[0].channel, 5);  // as received, though routed as channel 1
    EXPECT_EQ(e[0].number, 61);
    EXPECT_FLOAT_EQ(e[0].value, 1.0f);
    EXPECT_EQ(e[1].kind, PartEvent::controller);
    EXPECT_FLOAT_EQ(e[1].value, 64.0f / 127.0f);
    EXPECT_EQ(e[2].kind, PartEvent::pitchBend);
    EXPECT_FLOAT_EQ(e[2].value, 8191.0f / 8192.0f);
    EXPECT_FLOAT_EQ(e[3].value, -1.0f);
}

TEST_F(MidiRouting, NoteOffReachesEveryPartThatTookTheNoteOnEvenAfterRoutingChanged)
{
    setMix(*multi, 5, mix::channel, 0);  // part 6 on Omni as well
    nextSubBlock();
    send(*multi, { 0x90, 60, 100 });
    EXPECT_EQ(receivers(*multi), 0x21u);

    // Both parts stop passing the channel test before the note-off arrives.
    setGlobal(*multi, global::focusMode, 1);
    setGlobal(*multi, global::focusPart, 3);
    setMix(*multi, 0, mix::channel, 9);
    nextSubBlock();
    send(*multi, { 0x80, 60, 0 });
    EXPECT_EQ(receivers(*multi), 0x21u);
    EXPECT_EQ(multi->partEvents[0][0].kind, PartEvent::noteOff);
    EXPECT_EQ(multi->noteOwners[1][60], 0);

    // Ownership is gone: a second note-off reaches nobody.
    nextSubBlock();
    send(*multi, { 0x90, 60, 0 });  // a note-on with velocity 0 is a note-off
    EXPECT_EQ(receivers(*multi), 0u);
}

TEST_F(MidiRouting, NoteOffNeverReachesAPartThatDidNotTakeTheNoteOn)
{
    setMix(*multi, 0, mix::keyLo, 61);
    nextSubBlock();
    send(*multi, { 0x90, 60, 100 });
    setMix(*multi, 0, mix::keyLo, 0);
    nextSubBlock();
    send(*multi, { 0x80, 60, 0 });
    EXPECT_EQ(receivers(*multi), 0u);
}

TEST_F(MidiRouting, OneNoteOffClearsTheCellForEveryOwner)
{
    // Two note-ons of one channel and note, taken by different parts after a range change.
    setMix(*multi, 1, mix::channel, 1);
    setMix(*multi, 1, mix::velHi, 50);
    nextSubBlock();
    send(*multi, { 0x90, 60, 100 });  // part 1 only (part 2 takes velocities up to 50)
    send(*multi, { 0x90, 60, 40 });   // parts 1 and 2
    nextSubBlock();
    send(*multi, { 0x80, 60, 0 });
    EXPECT_EQ(receivers(*multi), 0x03u);
    nextSubBlock();
    send(*multi, { 0x80, 60, 0 });
    EXPECT_EQ(receivers(*multi), 0u);
}

TEST_F(MidiRouting, HeldKeysCountNoteOnsMinusNoteOffsAndResetOnAllNotesOff)
{
    send(*multi, { 0x90, 60, 100 });
    send(*multi, { 0x91, 60, 100 });
    send(*multi, { 0x90, 62, 100 });
    EXPECT_EQ(multi->keyHeld[60].load(), 2);
    EXPECT_EQ(multi->lastPlayedNote.load(), 62);
    for (int i = 0; i < 3; ++i)
        send(*multi, { 0x80, 60, 0 });
    EXPECT_EQ(multi->keyHeld[60].load(), 0);  // never below 0
    EXPECT_EQ(multi->keyHeld[62].load(), 1);

    for (int controller : { 120, 123 }) {
        send(*multi, { 0x90, 64, 100 });
        nextSubBlock();
        send(*multi, { 0xB0, controller, 0 });
        for (const std::atomic<int>& k : multi->keyHeld)
            EXPECT_EQ(k.load(), 0);
        ASSERT_EQ(multi->partEventCount[0], 1);
        EXPECT_EQ(multi->partEvents[0][0].number, controller);
    }
}

TEST_F(MidiRouting, FreshEngineHasPlayedNoNote)
{
    EXPECT_EQ(multi->lastPlayedNote.load(), -1);
}

// The audio thread learns aside: the mapping plays at once, on any channel, and the table stays
// the processor's to write until it takes the mapping over.
TEST_F(MidiRouting, ALearnedControllerSetsItsParameterAndGoesNoFurther)
{
    const int index = mixParamIndex(2, mix::pan);
    multi->learnRequest.store(index);
    send(*multi, { 0xB4, 7, 127 });  // controller 7 on channel 5

    EXPECT_EQ(multi->learnedController.load(), 7);
    EXPECT_TRUE(activeMappings(*multi).empty());
    EXPECT_EQ(multi->learnRequest.load(), -1);
    EXPECT_EQ(multi->learnedIndex.load(), index);
    EXPECT_FLOAT_EQ(multi->params.values[index], 1.0f);  // applied in the same sub-block
    EXPECT_EQ(receivers(*multi), 0u);

    // Any channel matches an entry on channel 0; other controllers pass on.
    send(*multi, { 0xB0, 7, 0 });
    EXPECT_FLOAT_EQ(multi->params.values[index], -1.0f);
    EXPECT_EQ(receivers(*multi), 0u);
    send(*multi, { 0xB0, 8, 0 });
    EXPECT_EQ(receivers(*multi), 0x01u);
}

TEST_F(MidiRouting, MappingsScaleInvertFilterByChannelAndFanOut)
{
    const int volume = mixParamIndex(0, mix::volume);
    const int send1 = mixParamIndex(0, mix::send1);
    const ParamDef& volumeDef = ParamLayout::get().def(volume);
    writeMappings(*multi, { { 20, 0, volume, 1.0f, 0.0f },      // inverted range
                            { 20, 3, send1, 0.0f, 0.5f } });    // channel 3 only, half range

    send(*multi, { 0xB0, 20, 127 });
    EXPECT_FLOAT_EQ(multi->params.values[volume], volumeDef.min);
    EXPECT_FLOAT_EQ(multi->params.values[send1], 0.0f);  // wrong channel: untouched
    EXPECT_EQ(receivers(*multi), 0u);

    send(*multi, { 0xB2, 20, 127 });  // both entries
    EXPECT_FLOAT_EQ(multi->params.values[send1], 0.5f);
    EXPECT_EQ(receivers(*multi), 0u);
}

TEST_F(MidiRouting, LearningIntoAFullTableIsRefusedAndPublished)
{
    std::vector<LearnEntry> full;
    for (int i = 0; i < kNumMidiMappings; ++i)
        full.push_back({ 30, 0, i });
    writeMappings(*multi, full);
    const int wanted = mixParamIndex(1, mix::pan);
    multi->learnRequest.store(wanted);
    send(*multi, { 0xB0, 31, 100 });
    EXPECT_EQ(multi->learnRequest.load(), -1);
    EXPECT_EQ(multi->learnFullIndex.load(), wanted);
    EXPECT_EQ(multi->learnedIndex.load(), -1);
    EXPECT_EQ(receivers(*multi), 0x01u);  // nothing maps 31: it goes on to the parts

    // A request for a parameter the table already maps reuses that entry: the new controller
    // drives it and the controller mapped there before drives nothing.
    multi->learnRequest.store(5);
    send(*multi, { 0xB0, 40, 127 });
    EXPECT_EQ(multi->learnedIndex.load(), 5);
    EXPECT_EQ(multi->learnedController.load(), 40);
    EXPECT_FLOAT_EQ(multi->params.values[5], ParamLayout::get().def(5).fromNormalised(1.0f));
    send(*multi, { 0xB0, 30, 0 });
    EXPECT_FLOAT_EQ(multi->params.values[5], ParamLayout::get().def(5).fromNormalised(1.0f));
    EXPECT_FLOAT_EQ(multi->params.values[6], ParamLayout::get().def(6).fromNormalised(0.0f));
}

TEST_F(MidiRouting, APartTakesAtMost2048EventsButIsNeverShortOfANoteOff)
{
    send(*multi, { 0x90, 60, 100 });
    for (int i = 0; i < 3000; ++i)
        send(*multi, { 0xB0, 1, i % 128 });
    EXPECT_EQ(multi->partEventCount[0], kMaxPartEvents);
    send(*multi, { 0x90, 61, 100 });  // no room: dropped, and owes no note-off
    send(*multi, { 0x80, 60, 0 });    // no room: carried to the next sub-block
    EXPECT_EQ(multi->partEvents[0][kMaxPartEvents - 1].kind, PartEvent::controller);

    nextSubBlock();
    ASSERT_EQ(multi->partEventCount[0], 1);
    EXPECT_EQ(multi->partEvents[0][0].kind, PartEvent::noteOff);
    EXPECT_EQ(multi->partEvents[0][0].number, 60);
    EXPECT_EQ(multi->partEvents[0][0].offset, 0);
    send(*multi, { 0x80, 61, 0 });
    EXPECT_EQ(multi->partEventCount[0], 1);  // 61 was never delivered
    nextSubBlock();
    EXPECT_EQ(multi->partEventCount[0], 0);
}

TEST_F(MidiRouting, MalformedMessagesAreIgnored)
{
    const std::vector<std::vector<std::uint8_t>> bad = {
        {},                          // empty
        { 0x90 },                    // status only
        { 0x90, 60 },                // cut short
        { 0xB0, 7 },                 // cut short
        { 0xE0, 0x10 },              // cut short
        { 0xD0 },                    // cut short
        { 0x3C, 0x40 },              // data without status
        { 0x90, 0x80, 0x40 },        // note number with the high bit
        { 0x90, 60, 0xC0 },          // velocity with the high bit
        { 0xB0, 0xFF, 0x10 },        // controller 255
        { 0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7 },  // system exclusive
        { 0xF8 },                    // clock
        { 0xFF, 0x2F, 0x00 },        // a file's meta event
    };
    for (const auto& bytes : bad)
        multi->handleMidi(bytes.data(), static_cast<int>(bytes.size()), 0);
    multi->handleMidi(nullptr, 3, 0);
    EXPECT_EQ(receivers(*multi), 0u);
    for (const std::atomic<int>& k : multi->keyHeld)
        EXPECT_EQ(k.load(), 0);
    EXPECT_EQ(multi->lastPlayedNote.load(), -1);
}

} // namespace
} // namespace orrery
