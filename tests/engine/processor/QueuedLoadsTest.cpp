// A load that applies while a change that arrived before it still reads its files (a host's
// restore, a program change, another load) is applied again once that change applies, as if the
// two had applied in the order they arrived: an editor action into the part it went into, a
// host's program change into the part the restored state edits; a conditional load only while the
// part plays the load it names; what the host is told about programs is what it chose, and about
// multi loads what plays.
#include "engine/multi/LearnTable.h"
#include "engine/patch/MultiFile.h"
#include "engine/processor/OrreryProcessor.h"
#include "fx/FxRegistry.h"
#include "engine/voice/LayerOffsets.h"
#include "params/ParamLayout.h"
#include "tests/engine/library/LibraryTestKit.h"
#include "tests/engine/processor/HeldChange.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace orrery {
namespace {

using test::makePatch;

constexpr int kShape = layerparam::shape;  // layer A's shape: a mark of the sound a part plays
constexpr int kLead = 0, kPad = 1, kBell = 2;  // the library's patches
constexpr int kOther = 2;                      // the part the user acts on; the restored state edits part 1

class QueuedLoads : public testing::Test {
protected:
    // "Lead" (shape 0.2), "Pad X" (0.9) and "Bell" (0.4); `restoredState` has parts 1 and 3 playing
    // "Pad X" and edits part 1; then both play "Lead" and the editor edits part 3.
    QueuedLoads()
    {
        proc->library->setFactoryPatches({ makePatch("Lead", "Keys", "User", {}, { { kShape, 0.2f } }),
                                           makePatch("Pad X", "Pads", "User", {}, { { kShape, 0.9f } }),
                                           makePatch("Bell", "Bells", "User", {}, { { kShape, 0.4f } }) });
        proc->loadPatch(0, kPad);
        proc->loadPatch(kOther, kPad);
        proc->getStateInformation(restoredState);
        proc->loadPatch(0, kLead);
        proc->loadPatch(kOther, kLead);
        proc->setEditedPart(kOther);
    }

    float shape(int part) const { return proc->multi.params.values[part * kParamsPerPart + kShape]; }
    const std::string& name(int part) const { return proc->partRecords[static_cast<std::size_t>(part)].name; }
    std::function<void()> restoring()
    {
        return [this] { proc->setStateInformation(restoredState.getData(), static_cast<int>(restoredState.getSize())); };
    }

    test::TempUserFolders folders;
    std::unique_ptr<OrreryProcessor> proc = std::make_unique<OrreryProcessor>();
    juce::MemoryBlock restoredState;
    test::HeldChange held { *proc };
};

// The part the user acted on keeps what went into it once the restore applies; the part the
// restored state edits keeps its restored sound, and the restored state's edited part is shown.
TEST_F(QueuedLoads, AnEditorActionMadeWhileARestoreReadsItsFilesStaysInThePartItWentInto)
{
    const float initShape = ParamLayout::get().def(kShape).defaultValue;
    struct Case {
        const char* change;
        std::function<void()> act;
        const char* name;
        float shape;
    };
    const Case cases[] = {
        { "a load into the edited part", [&] { proc->loadPatchIntoEditedPart(kBell); }, "Bell", 0.4f },
        { "a whole patch into the edited part", [&] { proc->loadPatchIntoEditedPart((*proc->library)[kBell], SoundLock {}); },
          "Bell", 0.4f },
        { "Init", [&] { EXPECT_EQ(proc->initEditedPart(), kOther); }, "Init Patch", initShape },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        proc->loadPatch(0, kLead);
        proc->loadPatch(kOther, kLead);
        proc->setEditedPart(kOther);

        held.hold(restoring());
        c.act();
        EXPECT_EQ(name(kOther), c.name) << "applied at once";
        held.letGo();

        EXPECT_EQ(proc->editedPart.load(), 0);
        EXPECT_EQ(name(kOther), c.name);
        EXPECT_FLOAT_EQ(shape(kOther), c.shape);
        EXPECT_EQ(name(0), "Pad X");
        EXPECT_FLOAT_EQ(shape(0), 0.9f);
    }
}

// A program the host chooses after it restored a state goes into the part that state edits,
// under that state's patch lock, whether the restore applied before the program arrived or still
// read its files (then the program first plays in the part edited before, and moves); the host
// reads back the program that the part shown plays. An editor load made behind the restore
// stays under the lock it went in under.
// A mapped controller moved while a restore reads its files takes its place as the move reaches
// the processor, as a knob turned in that time does: on top of what the restore puts there. A move
// made before the restore arrived is what the restore replaces.
TEST_F(QueuedLoads, AMappedControllerMovedWhileARestoreReadsItsFilesKeepsItsPlaceAsAKnobDoes)
{
    constexpr int kCc = 20;
    const int moved = kOther * kParamsPerPart + kShape;
    const int turned = kOther * kParamsPerPart + kParamsPerLayer + kShape;  // layer B's shape
    proc->editMidiMapping(std::nullopt, LearnEntry { kCc, 0, moved, 0.0f, 1.0f });
    proc->loadPatch(kOther, kPad);
    proc->getStateInformation(restoredState);
    proc->loadPatch(kOther, kLead);
    proc->prepareToPlay(48000.0, 256);
    const auto controller = [&](int value) {
        juce::AudioBuffer<float> buffer(2, 256);
        juce::MidiBuffer midi;
        midi.addEvent(juce::MidiMessage::controllerEvent(1, kCc, value), 0);
        proc->processBlock(buffer, midi);
    };
    controller(127);
    held.hold(restoring());
    controller(64);
    proc->uiSetParam(turned, 0.7f);
    held.letGo();
    EXPECT_NEAR(shape(kOther), ParamLayout::get().def(moved).fromNormalised(64.0f / 127.0f), 1e-6f)
        << "the restore wrote over the controller's move";
    EXPECT_FLOAT_EQ(proc->multi.params.values[turned], 0.7f);

    controller(127);
    held.hold(restoring());
    held.letGo();
    EXPECT_FLOAT_EQ(shape(kOther), 0.9f) << "a move before the restore arrived stayed";
}

TEST_F(QueuedLoads, AProgramChosenAfterARestoreGoesWhereTheRestoredStateSays)
{
    struct Case {
        const char* what;
        bool restoreHeld;
        std::function<void()> act;
        int into;
        float shape;  // the part's shape: Bell's 0.4 unless the oscillator lock kept what was there
    };
    const Case cases[] = {
        { "a program, the restore applied before it arrived", false, [&] { std::thread([&] { proc->setCurrentProgram(kBell); }).join(); },
          0, 0.4f },
        { "a program, the restore still reading its files", true, [&] { std::thread([&] { proc->setCurrentProgram(kBell); }).join(); },
          0, 0.4f },
        { "a load into the edited part, the restore still reading its files", true,
          [&] { proc->loadPatchIntoEditedPart(kBell); }, kOther, 0.9f },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        proc->loadPatch(0, kLead);
        proc->loadPatch(kOther, kLead);
        proc->setEditedPart(kOther);
        proc->soundLock.src = true;  // the restored state locks nothing

        if (c.restoreHeld)
            held.hold(restoring());
        else
            std::thread(restoring()).join();
        c.act();
        held.letGo();

        EXPECT_EQ(proc->editedPart.load(), 0);
        EXPECT_FALSE(proc->soundLock.src) << "the restored state's lock";
        EXPECT_EQ(name(c.into), "Bell");
        EXPECT_FLOAT_EQ(shape(c.into), c.shape);
        const int other = c.into == 0 ? kOther : 0;
        EXPECT_EQ(name(other), "Pad X");
        EXPECT_FLOAT_EQ(shape(other), 0.9f);
    }
    EXPECT_EQ(proc->getCurrentProgram(), kBell);
}

// A conditional load (an import, a variation, a revert) first applies while the part still plays
// what it was asked for. It is applied again after a change that arrived before it only while
// nothing that applied in between replaced the part, as if the two had applied in arrival order;
// otherwise it is taken back, and the words it was given wait for the editor's status line.
TEST_F(QueuedLoads, AConditionalLoadIsAppliedAgainOnlyWhileNothingReplacedItsPart)
{
    struct Case {
        const char* before;  // arrived before the load, applies after it
        std::function<void()> change;
        const char* other;   // what part 3 then plays
        const char* first;   // and part 1
        std::vector<juce::String> told;
    };
    const Case cases[] = {
        { "a restore", restoring(), "Pad X", "Pad X", { "Not varied: a restore replaced Part 3 while it was written" } },
        { "a load into another part", [&] { proc->loadPatch(0, kPad); }, "Bell", "Pad X", {} },
        { "a load into the same part", [&] { proc->loadPatch(kOther, kPad); }, "Pad X", "Lead",
          { "Not varied: a patch load replaced Part 3 while it was written" } },
        { "a program change", [&] { proc->setCurrentProgram(kPad); }, "Pad X", "Lead",
          { "Not varied: a program change replaced Part 3 while it was written" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        proc->loadPatch(0, kLead);
        proc->loadPatch(kOther, kLead);
        proc->setEditedPart(kOther);
        const std::uint64_t playing = proc->partLoads[kOther];

        held.hold(c.change);
        EXPECT_TRUE(proc->loadPatchIfUnchanged(kOther, (*proc->library)[kBell], playing, "varied", "while it was written",
                                               SoundLock {}));
        EXPECT_TRUE(proc->takeNotices().empty());
        held.letGo();

        EXPECT_EQ(name(kOther), c.other);
        EXPECT_EQ(name(0), c.first);
        EXPECT_EQ(proc->takeNotices(), c.told);
    }
}

// An editor load goes into the part shown when the user acted, under the lock the user saw, also
// when a restore that arrived before it applies while the load reads its samples and names
// another edited part and lock.
TEST_F(QueuedLoads, AnEditorLoadGoesIntoThePartShownWhenARestoreAppliesDuringItsFileWork)
{
    proc->soundLock.src = true;  // the restored state locks nothing
    held.hold(restoring());
    held.atNextFileWork = [&] { held.letGo(); };
    EXPECT_EQ(proc->loadPatchIntoEditedPart((*proc->library)[kBell]), kOther);

    EXPECT_EQ(proc->editedPart.load(), 0) << "the restored state's";
    EXPECT_EQ(name(kOther), "Bell");
    EXPECT_FLOAT_EQ(shape(kOther), 0.9f) << "under the oscillator lock the user saw: the restored shape stays";
    EXPECT_EQ(name(0), "Pad X");
    EXPECT_FLOAT_EQ(shape(0), 0.9f);
}

// While a restore reads its files, loads behind it are kept to be applied again: past
// kMaxKeptChanges one more is refused, with nothing changed and the user told why; once the
// restore is in, nothing stays kept.
TEST_F(QueuedLoads, LoadsBehindARunningRestoreAreBounded)
{
    held.hold(restoring());
    for (std::size_t i = 0; i < ArrivalOrder::kMaxKeptChanges; ++i)
        ASSERT_TRUE(proc->loadPatchIntoEditedPart((*proc->library)[i % 2 == 0 ? kBell : kLead]));
    for (int i = 0; i < 1000; ++i)
        proc->uiSetParam(kOther * kParamsPerPart + kShape, 0.001f * static_cast<float>(i));
    EXPECT_EQ(proc->keptChanges(), ArrivalOrder::kMaxKeptChanges + 1) << "the knob's edits kept as one";
    juce::String why;
    EXPECT_FALSE(proc->loadPatchIfUnchanged(kOther, (*proc->library)[kPad], proc->partLoads[kOther], "varied", {},
                                            SoundLock {}, &why));
    EXPECT_EQ(why, "Not varied: Part 3 - 128 changes already wait for one that arrived before them and still reads its files");
    EXPECT_EQ(name(kOther), "Lead");
    held.letGo();

    EXPECT_EQ(proc->keptChanges(), 0u);
    EXPECT_EQ(name(kOther), "Lead");
    EXPECT_FLOAT_EQ(shape(kOther), 0.999f);
}

// Behind a restore still reading its files, what the order keeps stays bounded whatever comes: the
// editor's multi loads and new multis count toward its kMaxKeptChanges, one more refused with the
// user's words and nothing changed; the host's program changes replace the kept one into the same
// part under the same lock whatever edits stand between, here clicks on a part and changes of the
// lock. Once the restore is in, nothing stays kept, and the last of each plays.
TEST_F(QueuedLoads, WhatIsKeptBehindARunningRestoreStaysBoundedWhateverComes)
{
    const juce::File file = PatchIO::userMultiFolder().getChildFile("Set.orrmulti");
    ASSERT_TRUE(PatchIO::saveMultiToFile(proc->multi, proc->partRecords, file));
    const SoundLock locks[] = { SoundLock {}, SoundLock { .src = true }, SoundLock { .filt = true, .env = true } };
    constexpr int kSteps = 2000;
    const juce::String waiting = "128 changes already wait for one that arrived before them and still reads its files";
    std::size_t mostKept = 0;
    auto count = [&] { mostKept = std::max(mostKept, proc->keptChanges()); };

    // The editor's multi loads.
    held.hold(restoring());
    int loaded = 0;
    for (int i = 0; i < kSteps; ++i) {
        PatchIO::ReadReport report;
        loaded += proc->loadMultiFile(file, report) ? 1 : 0;
        if (i == kSteps - 1) {
            EXPECT_EQ(report.error, "Not loaded: " + waiting);
        }
        count();
    }
    EXPECT_EQ(loaded, static_cast<int>(ArrivalOrder::kMaxKeptChanges));
    EXPECT_LE(mostKept, ArrivalOrder::kMaxKeptChanges) << "multi loads";
    held.letGo();
    EXPECT_EQ(proc->keptChanges(), 0u);
    EXPECT_EQ(proc->multiName, "Set");

    // New Multi.
    mostKept = 0;
    held.hold(restoring());
    int made = 0;
    for (int i = 0; i < kSteps; ++i) {
        made += proc->resetMulti() ? 1 : 0;
        count();
    }
    EXPECT_EQ(made, static_cast<int>(ArrivalOrder::kMaxKeptChanges));
    EXPECT_LE(mostKept, ArrivalOrder::kMaxKeptChanges) << "new multis";
    const std::vector<juce::String> notices = proc->takeNotices();
    ASSERT_FALSE(notices.empty());
    EXPECT_EQ(notices.back(), "Not initialised: " + waiting);
    held.letGo();
    EXPECT_EQ(proc->keptChanges(), 0u);
    EXPECT_EQ(proc->multiName, "New Multi");

    // A host's program changes with a click on a part, a change of the lock or both between each
    // two: each program goes into the part shown under the lock set as it arrived.
    struct Between {
        const char* what;
        bool clicks, lockChanges;
    };
    for (const Between& between : { Between { "part clicks", true, false }, Between { "lock changes", false, true },
                                    Between { "part clicks and lock changes", true, true } }) {
        mostKept = 0;
        held.hold(restoring());
        std::array<int, kNumParts> lastInto {};  // the program that went last into each part
        lastInto.fill(-1);
        int shown = 0;  // the restored state's, where the first one goes once the restore is in
        std::size_t lock = 0;
        for (int i = 0; i < kSteps; ++i) {
            const int program = i % 3;
            proc->setCurrentProgram(program);
            lastInto[static_cast<std::size_t>(shown)] = program;
            count();
            if (between.clicks)
                proc->setEditedPart(shown = (i * 5 + i / 7) % kNumParts);
            if (between.lockChanges)
                proc->setSoundLock(locks[lock = static_cast<std::size_t>(i + i / 5) % std::size(locks)]);
            count();
        }
        // A program change for each part and lock it can go into (and one before the first click
        // or lock change), a click and a lock change beside each: however many come.
        const std::size_t programs = (between.clicks ? kNumParts : 1) * (between.lockChanges ? std::size(locks) : 1) + 1;
        EXPECT_LE(mostKept, 3 * programs + 2) << between.what;
        held.letGo();
        EXPECT_EQ(proc->keptChanges(), 0u) << between.what;
        EXPECT_EQ(proc->getCurrentProgram(), (kSteps - 1) % 3) << between.what;
        EXPECT_EQ(proc->editedPart.load(), shown) << between.what;
        EXPECT_EQ(proc->soundLock.src, locks[lock].src) << between.what;
        EXPECT_EQ(proc->soundLock.env, locks[lock].env) << between.what;
        for (int p = 0; p < kNumParts; ++p) {
            if (const int last = lastInto[static_cast<std::size_t>(p)]; last >= 0) {
                EXPECT_EQ(name(p), (*proc->library)[last].name) << between.what << ", part " << p + 1;
            }
        }
    }
}

// The status line hears of what was taken back while it would still show it: an editor opened
// long after does not show old words, and only the latest few are kept meanwhile.
TEST_F(QueuedLoads, NoticesAreKeptOnlyWhileTheStatusLineWouldShowThem)
{
    const juce::uint32 now = juce::Time::getMillisecondCounter();  // every notice below is as fresh
    const int rounds = static_cast<int>(OrreryProcessor::kMaxNotices) + 4;
    for (int round = 0; round < rounds; ++round) {
        proc->loadPatch(kOther, kLead);
        held.hold(restoring());
        ASSERT_TRUE(proc->loadPatchIfUnchanged(kOther, (*proc->library)[kBell], proc->partLoads[kOther],
                                               "varied " + juce::String(round), {}, SoundLock {}));
        held.letGo();
    }
    const std::vector<juce::String> latest = proc->takeNotices(now);
    ASSERT_EQ(latest.size(), OrreryProcessor::kMaxNotices);
    EXPECT_EQ(latest.back(), "Not varied " + juce::String(rounds - 1) + ": a restore replaced Part 3");

    proc->loadPatch(kOther, kLead);
    held.hold(restoring());
    ASSERT_TRUE(proc->loadPatchIfUnchanged(kOther, (*proc->library)[kBell], proc->partLoads[kOther], "varied", {},
                                           SoundLock {}));
    held.letGo();
    EXPECT_TRUE(proc->takeNotices(juce::Time::getMillisecondCounter() + OrreryProcessor::kNoticeLifeMs + 1).empty());
}

// While an editor is open (it takes the notices at each tick) none is lost, however many come
// between two ticks: here loads refused past the bound while a restore reads its files.
TEST_F(QueuedLoads, AnOpenEditorLosesNoNotice)
{
    struct Editor : TickListener {
        void processorTicked() override {}
    } editor;
    proc->addTickListener(&editor);
    held.hold(restoring());
    const std::size_t refused = 3 * OrreryProcessor::kMaxNotices;
    for (std::size_t i = 0; i < ArrivalOrder::kMaxKeptChanges + refused; ++i)
        proc->loadPatchIntoEditedPart((*proc->library)[kBell]);
    const std::vector<juce::String> words = proc->takeNotices();
    EXPECT_EQ(words.size(), refused);
    held.letGo();
    proc->removeTickListener(&editor);
}

// A host's program changes and restores on a thread of its own while an earlier restore reads its
// files are never refused, and what is kept for them stays a few: a program change replaces the
// kept one before it, and nothing after a restore that applied is kept (the held restore is
// dropped for it). The last of them plays.
TEST_F(QueuedLoads, AHostsChangesBehindARunningRestoreAreNeverRefusedAndKeepAFew)
{
    held.hold(restoring());
    std::size_t mostKept = 0;
    std::thread([&] {
        for (int i = 0; i < 3000; ++i) {
            if (i % 500 == 250)
                restoring()();
            proc->setCurrentProgram(i % 3);
            mostKept = std::max(mostKept, proc->keptChanges());
        }
    }).join();
    EXPECT_LE(mostKept, 3u);
    EXPECT_EQ(proc->getCurrentProgram(), 2999 % 3);
    held.letGo();
    proc->timerCallback();
    EXPECT_EQ(proc->keptChanges(), 0u);
    EXPECT_EQ(name(0), "Bell") << "the last program, in the part the last restore shows";
}

// A rack copied from a part, while a program change that arrived before the copy reads its files,
// and pasted into the master rack: once the program applies into that part, the copy copies what
// the program put in the rack, and the paste and the clipboard hold that.
TEST_F(QueuedLoads, ARackCopiedFromAPartAProgramReplacesLateCopiesWhatTheProgramPutIn)
{
    const int verb = fx::findFxTypeIndex("grand_verb");
    const int commonType = kFxRackBase + 5 * kFxParamsPerRack;  // Patch Common, unit 1: its type
    const int master = kMultiFxBase + 4 * kFxParamsPerRack;
    std::vector<PatchData> patches = proc->library->entries();
    patches.push_back(makePatch("Verb", "Pads", "User", {}, { { commonType, static_cast<float>(verb) } }));
    proc->library->setFactoryPatches(std::move(patches));
    const int verbProgram = proc->library->size() - 1;
    ASSERT_EQ((*proc->library)[verbProgram].name, "Verb");
    const int common = kOther * kParamsPerPart + kFxRackBase + 5 * kFxParamsPerRack;
    ASSERT_EQ(proc->multi.params.values[common], 0.0f);

    held.hold([&] { proc->setCurrentProgram(verbProgram); });
    proc->copyRack(common);
    ASSERT_TRUE(proc->pasteRack(master));
    EXPECT_EQ(proc->multi.params.values[master], 0.0f);
    held.letGo();
    proc->timerCallback();

    EXPECT_EQ(name(kOther), "Verb");
    EXPECT_EQ(proc->multi.params.values[master], static_cast<float>(verb));
    proc->uiSetParam(master, 0.0f);
    ASSERT_TRUE(proc->pasteRack(master));
    EXPECT_EQ(proc->multi.params.values[master], static_cast<float>(verb)) << "the clipboard holds the copy made again";
}

// A conditional load that reads its samples longer than a paste made after it asks its condition
// of the part as it was when the load arrived: it applies under the paste, which stays on top with
// the knob turned on it, and nothing is said.
TEST_F(QueuedLoads, AConditionalLoadThatAppliesLateAsksOfThePartAsItArrived)
{
    proc->loadPatch(kOther, kLead);
    proc->setEditedPart(kOther);
    const std::uint64_t playing = proc->partLoads[kOther];
    bool applied = false;

    held.hold([&] { applied = proc->loadPatchIfUnchanged(kOther, (*proc->library)[kPad], playing, "loaded", {}); });
    proc->loadPatchIntoEditedPart((*proc->library)[kBell], SoundLock {});
    proc->uiSetParam(kOther * kParamsPerPart + kShape, 0.7f);
    held.letGo();

    EXPECT_TRUE(applied);
    EXPECT_EQ(name(kOther), "Bell");
    EXPECT_FLOAT_EQ(shape(kOther), 0.7f);
    EXPECT_TRUE(proc->takeNotices().empty());
}

// The host reads back the program it chose last, as its choices applied one at a time in the
// order they arrived leave it: a restore or a multi load that arrived after a choice and applied
// before it overtakes what the choice would play, not the choice, as neither chooses a program; an
// earlier choice that read its samples longer than a later one is not the current one.
TEST_F(QueuedLoads, TheCurrentProgramIsTheOneTheHostChoseLast)
{
    proc->setEditedPart(0);
    proc->loadPatch(0, kPad);
    const juce::File file = PatchIO::userMultiFolder().getChildFile("Set.orrmulti");
    ASSERT_TRUE(PatchIO::saveMultiToFile(proc->multi, proc->partRecords, file));
    struct Overtaker {
        const char* what;
        std::function<void()> apply;
    };
    const Overtaker overtakers[] = {
        { "a restore", [&] { std::thread(restoring()).join(); } },
        { "a multi load",
          [&] {
              PatchIO::ReadReport report;
              EXPECT_TRUE(proc->loadMultiFile(file, report)) << report.error;
          } },
    };
    for (const Overtaker& o : overtakers) {
        proc->setCurrentProgram(kLead);
        ASSERT_EQ(proc->getCurrentProgram(), kLead);
        held.hold([&] { proc->setCurrentProgram(kBell); });
        o.apply();
        held.letGo();
        EXPECT_EQ(name(0), "Pad X") << o.what << " overtook what Bell would play";
        EXPECT_EQ(proc->getCurrentProgram(), kBell) << o.what;
    }

    held.hold([&] { proc->setCurrentProgram(kBell); });
    proc->setCurrentProgram(kPad);
    held.letGo();
    EXPECT_EQ(name(0), "Pad X");
    EXPECT_FLOAT_EQ(shape(0), 0.9f);
    EXPECT_EQ(proc->getCurrentProgram(), kPad);
}

// A multi load overtaken by a restore that arrived while its file was read reports it and leaves
// the restored state, names included.
TEST_F(QueuedLoads, AMultiLoadARestoreOvertookSaysSo)
{
    proc->loadPatch(0, kBell);
    const juce::File file = PatchIO::userMultiFolder().getChildFile("Live/Set.orrmulti");
    ASSERT_TRUE(PatchIO::saveMultiToFile(proc->multi, proc->partRecords, file));
    proc->loadPatch(0, kLead);

    held.atNextFileWork = [&] { std::thread(restoring()).join(); };
    PatchIO::ReadReport report;
    EXPECT_FALSE(proc->loadMultiFile(file, report));
    EXPECT_EQ(report.error, "Not loaded: the multi changed while \"Live/Set.orrmulti\" was read");
    EXPECT_EQ(name(0), "Pad X");
    EXPECT_EQ(proc->multiName, "New Multi");

    report = {};
    EXPECT_TRUE(proc->loadMultiFile(file, report)) << "with nothing in between";
    EXPECT_EQ(name(0), "Bell");
    EXPECT_EQ(proc->multiName, "Set");
}

} // namespace
} // namespace orrery
