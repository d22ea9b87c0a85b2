#include "engine/processor/OrreryProcessor.h"

#include "engine/patch/PatchFile.h"
#include "params/ParamIndex.h"
#include "tests/engine/library/LibraryTestKit.h"

#include <gtest/gtest.h>

#include <array>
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

} // namespace
} // namespace orrery
