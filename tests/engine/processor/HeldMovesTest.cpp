// A hardware controller moved, or learned, while a change of the host's (a restore, a program
// change) still reads its files ends as the same steps made one at a time in the order they came:
// the move sets what the MIDI-learn table maps its controller onto where the move stands (the
// restored table, with the user's edits of it made before the move), on the parts there then; a
// mapping learned from a controller takes its place where the controller moved.
#include "engine/multi/LearnTable.h"
#include "engine/processor/OrreryProcessor.h"
#include "engine/voice/LayerOffsets.h"
#include "params/ParamLayout.h"
#include "tests/engine/library/LibraryTestKit.h"
#include "tests/engine/processor/HeldChange.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace orrery {
namespace {

using test::makePatch;

constexpr int kLead = 0, kPad = 1;  // the library's patches: layer A's shape 0.2 and 0.9
constexpr int kBlock = 256;

class HeldMoves : public testing::Test {
protected:
    static constexpr int kPart = 2;  // part 3: the part the user sees
    static constexpr int kShape = kPart * kParamsPerPart + layerparam::shape;
    static constexpr int kShapeB = kPart * kParamsPerPart + kParamsPerLayer + layerparam::shape;
    static constexpr int kSymmetry = kPart * kParamsPerPart + layerparam::symmetry;
    static constexpr int kCutoff = kPart * kParamsPerPart + layerparam::filterBase[0] + filterparam::cutoff;

    HeldMoves()
    {
        proc->library->setFactoryPatches({ makePatch("Lead", "Keys", "User", {}, { { layerparam::shape, 0.2f } }),
                                           makePatch("Pad X", "Pads", "User", {}, { { layerparam::shape, 0.9f } }) });
        proc->prepareToPlay(48000.0, kBlock);
    }

    // A controller moved on the hardware: the audio thread's next block.
    void controller(int cc, int amount, int channel = 1)
    {
        juce::AudioBuffer<float> buffer(2, kBlock);
        juce::MidiBuffer midi;
        midi.addEvent(juce::MidiMessage::controllerEvent(channel, cc, amount), 0);
        proc->processBlock(buffer, midi);
    }
    float value(int index) const { return proc->multi.params.values[index]; }
    static float at(int index, float normalised) { return ParamLayout::get().def(index).fromNormalised(normalised); }
    void setTable(const std::vector<LearnEntry>& table)
    {
        proc->clearMidiLearn();
        for (const LearnEntry& e : table)
            proc->editMidiMapping(std::nullopt, e);
    }
    std::vector<int> controllersOf(int param) const
    {
        std::vector<int> found;
        for (const LearnEntry& e : activeMappings(proc->multi))
            if (e.param == param)
                found.push_back(e.cc);
        return found;
    }
    std::function<void()> restoring(const juce::MemoryBlock& state)
    {
        return [this, &state] { proc->setStateInformation(state.getData(), static_cast<int>(state.getSize())); };
    }

    test::TempUserFolders folders;
    std::unique_ptr<OrreryProcessor> proc = std::make_unique<OrreryProcessor>();
    test::HeldChange held { *proc };
};

// Part 3's Layer A shape is mapped to CC 20 live; a restore whose table maps CC 20 otherwise is
// held while CC 20 moves to its top; the user may edit the table before or after the move. Once
// the restore applies, the move has set what the restored table, with the user's edits before it,
// maps CC 20 onto; the shape is as restored unless that maps CC 20 onto it.
TEST_F(HeldMoves, AMoveBehindARestoreSetsWhatTheRestoredTableMapsItsControllerOnto)
{
    constexpr float kCutoffThen = 0.3f, kSymmetryThen = 0.4f;  // normalised, as restored
    struct Case {
        const char* what;
        std::vector<LearnEntry> restored;
        std::function<void()> beforeMove, afterMove;
        float shape, cutoff, symmetry;  // normalised
    };
    const float shapeThen = ParamLayout::get().def(kShape).toNormalised(0.9f);
    const Case cases[] = {
        { "the restored table maps it onto the cutoff", { { 20, 0, kCutoff, 0.0f, 1.0f } }, {}, {}, shapeThen, 1.0f,
          kSymmetryThen },
        { "the restored table maps nothing", {}, {}, {}, shapeThen, kCutoffThen, kSymmetryThen },
        { "the restored table maps it on channel 2 alone", { { 20, 2, kCutoff, 0.0f, 1.0f } }, {}, {}, shapeThen,
          kCutoffThen, kSymmetryThen },
        { "the restored table maps it onto part of the cutoff's range, inverted", { { 20, 0, kCutoff, 0.8f, 0.25f } }, {},
          {}, shapeThen, 0.25f, kSymmetryThen },
        { "the user maps it onto the symmetry too before the move", { { 20, 0, kCutoff, 0.0f, 1.0f } },
          [&] { proc->editMidiMapping(std::nullopt, LearnEntry { 20, 0, kSymmetry, 0.0f, 1.0f }); }, {}, shapeThen,
          1.0f, 1.0f },
        { "the user maps it onto the symmetry too after the move", { { 20, 0, kCutoff, 0.0f, 1.0f } }, {},
          [&] { proc->editMidiMapping(std::nullopt, LearnEntry { 20, 0, kSymmetry, 0.0f, 1.0f }); }, shapeThen, 1.0f,
          kSymmetryThen },
        { "the user forgets the cutoff's mapping before the move", { { 20, 0, kCutoff, 0.0f, 1.0f } },
          [&] { proc->forgetMidiLearn(kCutoff); }, {}, shapeThen, kCutoffThen, kSymmetryThen },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        proc->loadPatch(kPart, kPad);
        proc->uiSetParam(kCutoff, at(kCutoff, kCutoffThen));
        proc->uiSetParam(kSymmetry, at(kSymmetry, kSymmetryThen));
        setTable(c.restored);
        juce::MemoryBlock state;
        proc->getStateInformation(state);

        proc->loadPatch(kPart, kLead);
        proc->uiSetParam(kCutoff, at(kCutoff, 0.6f));
        setTable({ { 20, 0, kShape, 0.0f, 1.0f } });
        held.hold(restoring(state));
        if (c.beforeMove)
            c.beforeMove();
        controller(20, 127);
        EXPECT_FLOAT_EQ(value(kShape), at(kShape, 1.0f)) << "the live table's mapping plays at once";
        if (c.afterMove)
            c.afterMove();
        held.letGo();

        EXPECT_NEAR(value(kShape), at(kShape, c.shape), 1e-5f);
        EXPECT_NEAR(value(kCutoff), at(kCutoff, c.cutoff), 1e-4f);
        EXPECT_NEAR(value(kSymmetry), at(kSymmetry, c.symmetry), 1e-4f);
        EXPECT_EQ(proc->keptChanges(), 0u);
    }
}

// A controller moved while a restore applies (after the restore arrived, before it replaced
// anything) waits for it: its parameters are set once the restore applied, through the restored
// table, not through the one that stood as it moved.
TEST_F(HeldMoves, AMoveMadeWhileARestoreAppliesWaitsForItAndLandsWhereTheRestoredTableMapsIt)
{
    proc->loadPatch(kPart, kPad);
    setTable({ { 20, 0, kCutoff, 0.0f, 1.0f } });
    juce::MemoryBlock state;
    proc->getStateInformation(state);
    const float cutoffThen = value(kCutoff);

    proc->loadPatch(kPart, kLead);
    setTable({ { 20, 0, kShape, 0.0f, 1.0f } });
    bool moved = false;
    proc->whileApplying = [&] {
        controller(20, 127);
        moved = true;
        EXPECT_FLOAT_EQ(value(kShape), 0.2f) << "written before the restore applied";
        EXPECT_FLOAT_EQ(value(kCutoff), cutoffThen);
    };
    restoring(state)();
    proc->whileApplying = nullptr;
    ASSERT_TRUE(moved);
    EXPECT_FLOAT_EQ(value(kShape), 0.9f);
    EXPECT_FLOAT_EQ(value(kCutoff), at(kCutoff, 1.0f));

    // Once the restore applied, the controller plays at once again.
    controller(20, 0);
    EXPECT_FLOAT_EQ(value(kCutoff), at(kCutoff, 0.0f));
}

// A restore showing part 2 is held while the user, seeing part 3, learns CC 22 onto a part's
// Layer B shape (CC 22 at 100) and the host then chooses a program, which plays in part 3 until the
// restore applies and in part 2 once it has. One at a time: the restore, the learning and its move,
// then the program into part 2. Learned onto part 2, the program's shape stands; learned onto
// part 3, the move's.
TEST_F(HeldMoves, AMoveBehindARestoreLandsOnThePartsThereWhereItStands)
{
    constexpr int kRestoredShown = 1;
    proc->loadPatch(5, kLead);
    const float programShapeB = value(5 * kParamsPerPart + kParamsPerLayer + layerparam::shape);
    proc->loadPatch(kRestoredShown, kPad);
    proc->loadPatch(kPart, kPad);
    proc->setEditedPart(kRestoredShown);
    juce::MemoryBlock state;
    proc->getStateInformation(state);

    struct Case {
        const char* what;
        int part;
        float shapeB;
    };
    const Case cases[] = {
        { "learned onto the part the restore shows", kRestoredShown, programShapeB },
        { "learned onto the part shown before", kPart, at(kShapeB, 100.0f / 127.0f) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int shapeB = c.part * kParamsPerPart + kParamsPerLayer + layerparam::shape;
        proc->setEditedPart(kPart);
        held.hold(restoring(state));
        proc->armMidiLearn(shapeB);
        controller(22, 100);
        proc->setCurrentProgram(kLead);
        EXPECT_EQ(proc->partRecords[static_cast<std::size_t>(kPart)].name, "Lead") << "plays in part 3 meanwhile";
        held.letGo();
        proc->timerCallback();

        EXPECT_EQ(proc->partRecords[static_cast<std::size_t>(kRestoredShown)].name, "Lead");
        EXPECT_EQ(proc->partRecords[static_cast<std::size_t>(kPart)].name, "Pad X");
        EXPECT_NEAR(value(shapeB), c.shapeB, 1e-5f);
        EXPECT_EQ(controllersOf(shapeB), std::vector<int> { 22 });
        proc->forgetMidiLearn(shapeB);
    }
}

// A mapping learned from a controller takes its place where the controller moved: a restore the
// host brings after that, while the session is busy, replaces it, as one that arrived before the
// learning and applies after it does not.
TEST_F(HeldMoves, AMappingLearnedTakesItsPlaceWhereTheControllerMoved)
{
    setTable({ { 20, 0, kShape, 0.0f, 1.0f } });
    juce::MemoryBlock state;
    proc->getStateInformation(state);

    // Learned, then a restore arrives while another thread holds the session.
    proc->armMidiLearn(kSymmetry);
    controller(30, 64);
    {
        const auto busy = proc->holdSession();
        held.hold(restoring(state));
    }
    held.letGo();
    proc->timerCallback();
    EXPECT_TRUE(controllersOf(kSymmetry).empty()) << "the restore came after the learning";
    EXPECT_EQ(controllersOf(kShape), std::vector<int> { 20 });

    // A restore held, then learned.
    held.hold(restoring(state));
    proc->armMidiLearn(kSymmetry);
    controller(30, 64);
    held.letGo();
    proc->timerCallback();
    EXPECT_EQ(controllersOf(kSymmetry), std::vector<int> { 30 }) << "the learning came after the restore";
    EXPECT_EQ(controllersOf(kShape), std::vector<int> { 20 });
}

// Learn armed for the shape, then for the cutoff, while the audio thread learns a controller just
// before the shape's request is withdrawn (CC 31) and another before the cutoff's is armed (CC 32):
// CC 31 goes to the shape, and CC 32, not learned for anything, is learned for the cutoff when it
// moves again.
TEST_F(HeldMoves, AControllerLearnedWhileTheRequestChangesGoesToTheRequestItWasLearnedFor)
{
    proc->armMidiLearn(kShape);
    int step = 0;
    proc->whileArming = [&] { controller(++step == 1 ? 31 : 32, 64); };
    proc->armMidiLearn(kCutoff);
    proc->whileArming = nullptr;
    EXPECT_EQ(step, 2);
    controller(32, 64);
    proc->timerCallback();
    EXPECT_EQ(controllersOf(kShape), std::vector<int> { 31 });
    EXPECT_EQ(controllersOf(kCutoff), std::vector<int> { 32 });
}

// Behind a held restore whose table maps CC 20 onto the cutoff where the live one maps it onto the
// shape: thousands of moves of CC 20 (on every channel) and CC 21, knob turns, host program
// changes into another part and, now and then, an edit of the learn table. What is kept stays
// bounded (at most one move of each channel and controller between two edits of the table) and
// nothing once the restore applies; the last move of CC 20 set the cutoff.
TEST_F(HeldMoves, MovesKeptBehindAHeldRestoreStayBounded)
{
    const int otherKnob = kPart * kParamsPerPart + layerparam::fine;
    proc->loadPatch(kPart, kPad);
    setTable({ { 20, 0, kCutoff, 0.0f, 1.0f }, { 21, 0, kSymmetry, 0.0f, 1.0f } });
    proc->setEditedPart(0);
    juce::MemoryBlock state;
    proc->getStateInformation(state);
    setTable({ { 20, 0, kShape, 0.0f, 1.0f } });

    constexpr int kSteps = 5000, kTableEditEvery = 500;
    held.hold(restoring(state));
    std::size_t mostKept = 0;
    int lastCc20 = 0;
    for (int i = 0; i < kSteps; ++i) {
        switch (i % 5) {
        case 0: controller(20, lastCc20 = i % 128); break;
        case 1: controller(21, (i * 7) % 128); break;
        case 2: proc->uiSetParam(otherKnob, static_cast<float>(i % 7 - 3)); break;
        case 3: proc->setCurrentProgram(i % 2); break;
        default: controller(20, lastCc20 = (i * 3) % 128, 1 + i % 16); break;
        }
        if (i % kTableEditEvery == 0)
            proc->editMidiMapping(std::nullopt, LearnEntry { 40 + i / kTableEditEvery, 0, otherKnob, 0.0f, 1.0f });
        mostKept = std::max(mostKept, proc->keptChanges());
    }
    // 16 channels of CC 20, CC 21; the table edits between them; a few programs and a knob.
    constexpr std::size_t keys = 17, edits = kSteps / kTableEditEvery;
    EXPECT_LE(mostKept, keys * (edits + 1) + edits + 8);
    held.letGo();
    EXPECT_EQ(proc->keptChanges(), 0u);
    EXPECT_NEAR(value(kCutoff), at(kCutoff, static_cast<float>(lastCc20) / 127.0f), 1e-4f);
    EXPECT_FLOAT_EQ(value(kShape), 0.9f) << "the restored table does not map CC 20 onto the shape";
}

} // namespace
} // namespace orrery
