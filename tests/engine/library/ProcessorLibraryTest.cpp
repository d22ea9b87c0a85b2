#include "engine/processor/OrreryProcessor.h"

#include "engine/patch/PatchFile.h"
#include "params/ParamIndex.h"
#include "params/ParamLayout.h"
#include "tests/engine/EngineTestKit.h"
#include "tests/engine/library/LibraryTestKit.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <thread>
#include <utility>
#include <cmath>
#include <iterator>
#include <memory>

namespace orrery {
namespace {

using test::makePatch;

constexpr int kPatchLevel = kPatchParamBase;
constexpr int kLayerBLevel = kParamsPerLayer + 99;

// Two injected categories standing in for the factory: the first patch is trimmed by the
// level table ("Chorus Dawn", -1 dB) and carries values and a source.
void addFirstCategory(std::vector<PatchData>& out, Multi&)
{
    PatchData p = makePatch("Chorus Dawn", "Pads", "User", { "Warm" }, { { kLayerBLevel, -12.0f }, { 333, 1.0f } });
    p.author = "Kestrel Audio";
    out.push_back(std::move(p));
    out.push_back(makePatch("Second", "Keys", "", {}, { { kPatchLevel, -6.0f } }));
}
void addSecondCategory(std::vector<PatchData>& out, Multi&)
{
    out.push_back(makePatch("Third", "Bass", "Bundled", {}, { { 2003, 1.0f } }));
}
constexpr std::array<FactoryPatches::Category, 2> kTwoCategories { &addFirstCategory, &addSecondCategory };

class ProcessorLibrary : public testing::Test {
protected:
    float value(int part, int offset) const { return proc->multi.params.values[part * kParamsPerPart + offset]; }

    test::TempUserFolders folders;
    std::unique_ptr<OrreryProcessor> proc;
};

TEST_F(ProcessorLibrary, ProgramsAreTheFactoryPatchesThenTheUserPatches)
{
    Multi scratch;
    ASSERT_TRUE(PatchIO::saveToFile(makePatch("Mine", "Leads"), scratch,
                                    folders.product().getChildFile("Patches/Leads/Mine.orrpatch")));
    proc = std::make_unique<OrreryProcessor>(kTwoCategories);

    ASSERT_EQ(proc->getNumPrograms(), 4);
    const char* names[] = { "Chorus Dawn", "Second", "Third", "Mine" };
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(proc->getProgramName(i), names[i]) << i;
    EXPECT_EQ(proc->getProgramName(4), "Init");
    EXPECT_EQ(proc->getProgramName(-1), "Init");
    EXPECT_EQ(proc->getCurrentProgram(), 0);

    const PatchLibrary& lib = *proc->library;
    EXPECT_TRUE(lib[0].factory && lib[1].factory && lib[2].factory);
    EXPECT_FALSE(lib[3].factory);
    EXPECT_EQ(lib[0].library, "Factory");
    EXPECT_EQ(lib[1].library, "Factory");
    EXPECT_EQ(lib[2].library, "Bundled");
    EXPECT_EQ(lib[0].get(kPatchLevel), -1.0f) << "the level trims are applied";
}

TEST_F(ProcessorLibrary, PartOnePlaysTheFirstPatchAndTheOthersAreInitPatch)
{
    proc = std::make_unique<OrreryProcessor>(kTwoCategories);
    EXPECT_EQ(value(0, kLayerBLevel), -12.0f);
    EXPECT_EQ(value(0, 333), 1.0f) << "layer B switched on by the patch";
    EXPECT_EQ(value(0, kPatchLevel), -1.0f);
    EXPECT_EQ(value(1, 333), 0.0f) << "other parts keep the engine's defaults";

    const PatchData& first = proc->partRecords[0];
    EXPECT_EQ(first.name, "Chorus Dawn");
    EXPECT_EQ(first.library, "Factory");
    EXPECT_EQ(first.tags, std::vector<std::string> { "Warm" });
    EXPECT_TRUE(first.factory);
    EXPECT_TRUE(first.values.empty()) << "a record keeps no values";
    for (int p = 1; p < kNumParts; ++p) {
        EXPECT_EQ(proc->partRecords[static_cast<std::size_t>(p)].name, "Init Patch") << p;
        EXPECT_EQ(proc->partRecords[static_cast<std::size_t>(p)].category, "Uncategorized") << p;
        EXPECT_EQ(proc->partRecords[static_cast<std::size_t>(p)].library, "User") << p;
    }
}

TEST_F(ProcessorLibrary, ProgramChangeLoadsIntoTheEditedPart)
{
    proc = std::make_unique<OrreryProcessor>(kTwoCategories);
    proc->editedPart.store(3);
    proc->setCurrentProgram(2);
    EXPECT_EQ(proc->getCurrentProgram(), 2);
    EXPECT_EQ(value(3, 2003), 1.0f);
    EXPECT_EQ(proc->partRecords[3].name, "Third");
    EXPECT_TRUE(proc->partRecords[3].values.empty());
    EXPECT_EQ(proc->partRecords[2].name, "Init Patch");
    EXPECT_EQ(value(2, 2003), 0.0f);

    for (int bad : { -1, 3 + 1, 100 }) {
        proc->setCurrentProgram(bad);
        EXPECT_EQ(proc->getCurrentProgram(), 2) << bad;
    }
    proc->loadPatch(5, 1);
    EXPECT_EQ(value(5, kPatchLevel), -6.0f);
    EXPECT_EQ(proc->partRecords[5].name, "Second");
    proc->loadPatch(5, 99);
    EXPECT_EQ(proc->partRecords[5].name, "Second");
}

// A host thread restores a state whose part 1 plays "Second" while, as the restore reads the user
// samples its state names, a change of part 1 arrives after it and finishes first: that change
// stays, as it would had the restore been quick. A change that arrived before the restore and
// finishes after it is dropped instead: the restored state stays.
TEST_F(ProcessorLibrary, ALoadOrProgramChosenAfterARestoreArrivedStays)
{
    proc = std::make_unique<OrreryProcessor>(kTwoCategories);
    proc->loadPatch(0, 1);
    juce::MemoryBlock state;
    proc->getStateInformation(state);
    const juce::File multiFile = folders.root.getChildFile("Third.orrmulti");
    proc->loadPatch(0, 2);
    ASSERT_TRUE(proc->saveMultiFile(multiFile));
    proc->loadPatch(0, 0);

    auto restore = [&] { proc->setStateInformation(state.getData(), static_cast<int>(state.getSize())); };
    struct Case {
        const char* change;
        std::function<void()> act;  // leaves part 1 playing "Third"
    };
    const Case cases[] = {
        { "a program change", [&] { proc->setCurrentProgram(2); } },
        { "a load into the edited part", [&] { proc->loadPatchIntoEditedPart(2); } },
        { "a load into part 1", [&] { proc->loadPatch(0, 2); } },
        { "a multi load",
          [&] {
              // False when a restore that arrived while its file was read applied first.
              PatchIO::ReadReport report;
              (void) proc->loadMultiFile(multiFile, report);
          } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        // The change arrives while the restore reads its files.
        bool during = true;
        proc->afterFileWork = [&] {
            if (std::exchange(during, false))
                std::thread(c.act).join();
        };
        std::thread(restore).join();
        EXPECT_EQ(proc->partRecords[0].name, "Third");
        EXPECT_EQ(value(0, 2003), 1.0f);

        // The restore arrives while the change reads its files.
        proc->loadPatch(0, 0);
        during = true;
        proc->afterFileWork = [&] {
            if (std::exchange(during, false))
                std::thread(restore).join();
        };
        c.act();
        EXPECT_EQ(proc->partRecords[0].name, "Second");
        EXPECT_EQ(value(0, kPatchLevel), -6.0f);
        EXPECT_EQ(value(0, 2003), 0.0f);
        proc->afterFileWork = nullptr;
        proc->loadPatch(0, 0);
    }
}

TEST_F(ProcessorLibrary, AnEmptyLibraryReportsOneInitProgram)
{
    proc = std::make_unique<OrreryProcessor>(std::span<const FactoryPatches::Category> {});
    EXPECT_EQ(proc->library->size(), 0);
    EXPECT_EQ(proc->getNumPrograms(), 1);
    EXPECT_EQ(proc->getProgramName(0), "Init");
    EXPECT_EQ(proc->partRecords[0].name, "Init Patch");
    proc->setCurrentProgram(0);
    EXPECT_EQ(proc->getCurrentProgram(), 0);
}

// ---------------------------------------------------------------------------------------------
// A program change under the patch lock: the edited part takes the program's patch, except the
// groups whose lock flag is set, which keep exactly what they had.

struct LockGroup {
    const char* flag;
    bool SoundLock::*member;
    int first, last;   // part offsets; a layer group names layer A's range
    bool perLayer;
};

constexpr LockGroup kLockGroups[] = {
    { "src", &SoundLock::src, 3, 87, true },           { "filt", &SoundLock::filt, 103, 120, true },
    { "env", &SoundLock::env, 121, 312, true },        { "lfo", &SoundLock::lfo, 313, 332, true },
    { "fx", &SoundLock::fx, 1763, 2002, false },       { "arp", &SoundLock::arp, 2003, 2244, false },
    { "mod", &SoundLock::mod, 1379, 1762, false },     { "vortex", &SoundLock::vortex, 2245, 2555, false },
};

// Two values of the parameter at a part offset, both in its range and neither its default: what
// the part holds before the change, and what the program's patch holds.
struct Probe {
    int offset;
    float before, patched;
};

bool hasThreeValues(int offset)
{
    const ParamDef& d = ParamLayout::get().def(offset);
    return d.max - d.min >= 2.0f;
}

Probe probeAt(int offset)
{
    const ParamDef& d = ParamLayout::get().def(offset);
    const float mid = std::round((d.min + d.max) / 2.0f);
    const float candidates[] = { d.min, d.max, mid };
    float picked[2] = {};
    int n = 0;
    for (float v : candidates)
        if (n < 2 && v != d.defaultValue)
            picked[n++] = v;
    return { offset, picked[0], picked[1] };
}

// For each group: the first offset of its first layer (or block) and the last of its last layer
// with a range of at least three values.
std::vector<Probe> probesOf(const LockGroup& g)
{
    const int lastBase = g.perLayer ? 3 * kParamsPerLayer : 0;
    std::vector<Probe> out;
    for (int o = g.first; o <= g.last; ++o)
        if (hasThreeValues(o)) {
            out.push_back(probeAt(o));
            break;
        }
    for (int o = g.last; o >= g.first; --o)
        if (hasThreeValues(lastBase + o)) {
            out.push_back(probeAt(lastBase + o));
            break;
        }
    return out;
}

constexpr int kLayerALevel = 99, kLayerAPan = 100;
const char* const kSourceBefore = "factory:keys/tine_ep";
const char* const kSourcePatched = "factory:plucked/harp";

void addLockPrograms(std::vector<PatchData>& out, Multi&)
{
    out.push_back(makePatch("Plain", "Pads"));
    PatchData p = makePatch("Everything Else", "Keys");
    for (const LockGroup& g : kLockGroups)
        for (const Probe& probe : probesOf(g))
            p.values.emplace_back(probe.offset, probe.patched);
    p.values.emplace_back(kLayerALevel, -3.0f);
    p.values.emplace_back(kPatchLevel, -9.0f);
    p.sources[0][0] = kSourcePatched;
    out.push_back(std::move(p));
}
constexpr std::array<FactoryPatches::Category, 1> kLockPrograms { &addLockPrograms };

TEST_F(ProcessorLibrary, ProgramChangeKeepsTheLockedGroupsOfTheEditedPart)
{
    constexpr int kPart = 2;
    // No flag, then each flag alone: every group but the locked one follows the program.
    for (int locked = -1; locked < static_cast<int>(std::size(kLockGroups)); ++locked) {
        SCOPED_TRACE(locked < 0 ? "no lock" : kLockGroups[locked].flag);
        proc = std::make_unique<OrreryProcessor>(kLockPrograms);
        if (locked >= 0)
            proc->soundLock.*(kLockGroups[locked].member) = true;
        proc->editedPart.store(kPart);
        proc->prepareToPlay(48000.0, 64);
        Multi& multi = proc->multi;
        for (const LockGroup& g : kLockGroups)
            for (const Probe& probe : probesOf(g))
                multi.params.set(kPart * kParamsPerPart + probe.offset, probe.before);
        multi.params.set(kPart * kParamsPerPart + kLayerAPan, 0.5f);   // never locked, not in the patch
        multi.setLayerSourceById(kPart, 0, kSourceBefore, 0);
        Voice& held = test::holdVoice(multi, kPart, 0);
        Voice& other = test::holdVoice(multi, kPart + 1, 1);

        proc->setCurrentProgram(1);
        // The audio thread honours the silence at its next block.
        juce::AudioBuffer<float> buffer(2, 64);
        juce::MidiBuffer midi;
        proc->processBlock(buffer, midi);

        EXPECT_EQ(proc->getCurrentProgram(), 1);
        EXPECT_EQ(proc->partRecords[kPart].name, "Everything Else");
        for (int gi = 0; gi < static_cast<int>(std::size(kLockGroups)); ++gi)
            for (const Probe& probe : probesOf(kLockGroups[gi]))
                EXPECT_EQ(value(kPart, probe.offset), gi == locked ? probe.before : probe.patched)
                    << kLockGroups[gi].flag << " offset " << probe.offset;
        // Never-locked parameters always follow the patch, or return to their defaults.
        EXPECT_EQ(value(kPart, kLayerALevel), -3.0f);
        EXPECT_EQ(value(kPart, kPatchLevel), -9.0f);
        EXPECT_EQ(value(kPart, kLayerAPan), ParamLayout::get().def(kLayerAPan).defaultValue);
        const bool sourcesLocked = locked >= 0 && kLockGroups[locked].member == &SoundLock::src;
        EXPECT_EQ(multi.getLayerSourceId(kPart, 0, 0), sourcesLocked ? kSourceBefore : kSourcePatched);
        // The edited part's voices fade out; other parts play on.
        EXPECT_TRUE(held.fading);
        EXPECT_TRUE(other.active);
        EXPECT_FALSE(other.fading);
        // The part that is not edited keeps its patch.
        EXPECT_EQ(value(kPart + 1, kPatchLevel), 0.0f);
    }
}

} // namespace
} // namespace orrery
