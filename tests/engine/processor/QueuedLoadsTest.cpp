// A load that applies while a change that arrived before it still reads its files (a host's
// restore, a program change, another load) is applied again once that change applies. The redo
// replays what was asked when the load first applied: the same part and patch lock, and for a
// conditional load its condition; what the host is told about programs and multi loads is what
// plays.
#include "engine/patch/MultiFile.h"
#include "engine/processor/OrreryProcessor.h"
#include "engine/voice/LayerOffsets.h"
#include "params/ParamLayout.h"
#include "tests/engine/library/LibraryTestKit.h"
#include "tests/engine/processor/HeldChange.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <thread>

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
TEST_F(QueuedLoads, AChangeMadeWhileARestoreReadsItsFilesStaysInThePartItWentInto)
{
    const float initShape = ParamLayout::get().def(kShape).defaultValue;
    struct Case {
        const char* change;
        std::function<void()> act;
        const char* name;
        float shape;
    };
    const Case cases[] = {
        { "a program change", [&] { proc->setCurrentProgram(kBell); }, "Bell", 0.4f },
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

// A conditional load (an import, a variation, a revert) first applies while the part still plays
// what it was asked for. It is applied again after a change that arrived before it only while
// nothing that applied in between replaced the part: as if the two had applied in arrival order.
TEST_F(QueuedLoads, AConditionalLoadIsAppliedAgainOnlyWhileNothingReplacedItsPart)
{
    struct Case {
        const char* before;  // arrived before the load, applies after it
        std::function<void()> change;
        const char* other;   // what part 3 then plays
        const char* first;   // and part 1
    };
    const Case cases[] = {
        { "a restore", restoring(), "Pad X", "Pad X" },
        { "a load into another part", [&] { proc->loadPatch(0, kPad); }, "Bell", "Pad X" },
        { "a load into the same part", [&] { proc->loadPatch(kOther, kPad); }, "Pad X", "Lead" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        proc->loadPatch(0, kLead);
        proc->loadPatch(kOther, kLead);
        const std::uint64_t playing = proc->partLoads[kOther];

        held.hold(c.change);
        EXPECT_TRUE(proc->loadPatchIfUnchanged(kOther, (*proc->library)[kBell], playing, SoundLock {}));
        held.letGo();

        EXPECT_EQ(name(kOther), c.other);
        EXPECT_EQ(name(0), c.first);
    }
}

// The patch lock a load first applied under holds for its redo, whatever lock the restored state
// brings: with the oscillator settings locked, the restored part's shape stays under the program.
TEST_F(QueuedLoads, ARedoKeepsThePatchLockItsLoadFirstAppliedUnder)
{
    proc->setEditedPart(0);
    proc->soundLock.src = true;

    held.hold(restoring());
    proc->setCurrentProgram(kBell);
    EXPECT_FLOAT_EQ(shape(0), 0.2f) << "the locked shape of the part as it was";
    held.letGo();

    EXPECT_FALSE(proc->soundLock.src) << "the restored state's lock";
    EXPECT_EQ(name(0), "Bell");
    EXPECT_FLOAT_EQ(shape(0), 0.9f) << "the restored shape, still locked";
}

// The host reads back the program that plays: not one a restore that arrived after it overtook,
// and not an earlier choice that read its samples longer than a later one.
TEST_F(QueuedLoads, TheCurrentProgramIsTheOneThatPlays)
{
    proc->setEditedPart(0);
    proc->setCurrentProgram(kLead);
    ASSERT_EQ(proc->getCurrentProgram(), kLead);

    held.hold([&] { proc->setCurrentProgram(kBell); });
    std::thread(restoring()).join();
    held.letGo();
    EXPECT_EQ(name(0), "Pad X");
    EXPECT_EQ(proc->getCurrentProgram(), kLead) << "Bell never played";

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
