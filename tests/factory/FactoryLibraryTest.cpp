// The complete factory library as a processor builds it: every id its recipes name resolves
// (no "[factory] " line on the standard error stream), and the categories follow one another
// in library order, the first Pads patch first and applied to part 1.
#include "dsp/filter/FilterTypes.h"
#include "fx/FxRegistry.h"
#include "params/ParamLayout.h"
#include "tests/factory/FactoryTestKit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>

namespace orrery {
namespace {

TEST(FactoryLibrary, BuildingTheWholeLibraryReportsNoUnknownId)
{
    test::TempUserFolders folders;
    testing::internal::CaptureStderr();
    const OrreryProcessor processor(factory::libraryCategories());
    const std::string err = testing::internal::GetCapturedStderr();

    std::istringstream lines(err);
    std::string line, reported;
    int count = 0;
    while (std::getline(lines, line))
        if (line.find("[factory] ") != std::string::npos) {
            reported += "  " + line + "\n";
            ++count;
        }
    EXPECT_EQ(count, 0) << "lines the builder printed:\n" << reported;
}

TEST(FactoryLibrary, CategoriesFollowOneAnotherInLibraryOrder)
{
    test::FactoryFixture& fixture = test::FactoryFixture::get();
    OrreryProcessor& processor = *fixture.processor;
    const PatchLibrary& library = *processor.library;
    ASSERT_EQ(fixture.total, library.size()) << "no user patches in the temporary folders";

    std::set<std::string> names;
    for (std::size_t c = 0; c < test::factoryCategories().size(); ++c) {
        std::vector<PatchData> list;
        test::factoryCategories()[c].add(list, processor.multi);
        for (std::size_t i = 0; i < list.size(); ++i) {
            const PatchData& entry = library[fixture.first[c] + static_cast<int>(i)];
            EXPECT_EQ(entry.name, list[i].name) << test::factoryCategories()[c].stem << " " << i;
            EXPECT_TRUE(entry.factory);
            EXPECT_TRUE(names.insert(entry.name).second) << "two patches named " << entry.name;
        }
    }
    EXPECT_EQ(processor.getNumPrograms(), std::max(1, library.size()));
    if (library.size() > 0) {
        EXPECT_EQ(processor.partRecords[0].name, library[0].name) << "part 1 plays the first factory patch";
        EXPECT_EQ(processor.getProgramName(0).toStdString(), library[0].name);
    }
}

// One built patch pair by pair: the list keeps the order of first writes (the presets of a new
// patch first), drops every value equal to its default and holds all of a slot's effect values.
TEST(FactoryLibrary, CathedralAirKeepsItsValueListInWriteOrder)
{
    test::FactoryFixture& fixture = test::FactoryFixture::get();
    const PatchLibrary& library = *fixture.processor->library;
    const int index = library.findByName("Cathedral Air");
    ASSERT_GE(index, 0);
    const PatchData& patch = library[index];
    const auto f = [](int value) { return static_cast<float>(value); };
    const std::vector<std::pair<int, float>> expected {
        { 666, 0.0f },   { 999, 0.0f },  { 190, 0.3f },   { 436, f(dsp::findFilterTypeById("smooth_lp")) },
        { 523, 0.3f },   { 856, 0.3f },  { 1189, 0.3f },  { 3, 1.0f },
        { 123, 2.0f },   { 125, 2.0f },  { 127, 5.0f },   { 99, -5.0f },
        { 337, f(fixture.processor->multi.waveBank->findById("organ/pipe_principal")) },
        { 432, -18.0f }, { 437, 2000.0f }, { 456, 3.0f }, { 458, 2.0f }, { 460, 5.0f },
        { 1963, f(fx::findFxTypeIndex("hall_reverb")) }, { 1965, 70.0f }, { 1966, 8.0f }, { 1967, 80.0f },
        { 1968, 6000.0f }, { 1969, 1.2f }, { 1970, 30.0f }, { 1971, 60.0f }, { 1972, 40.0f },
    };
    EXPECT_EQ(patch.values, expected);
    EXPECT_EQ(patch.sources[0][0], "factory:atmos/cathedral_air");
}

// Two patches' whole stored lists, worked out from their recipes apart from the builder, as their
// category functions build them (before the library's level trims), compared whole: pairs by
// text id, in order.
TEST(FactoryLibrary, TwoPatchesStoreExactlyTheirWorkedOutPairs)
{
    struct Case {
        const char* name;
        FactoryPatches::Category add;
        std::vector<std::pair<const char*, float>> pairs;
        const char* source;
    };
    const Case cases[] = {
        { "Concert Marimba", &factory::addMallets,
          { { "LB.On", 0 }, { "LC.On", 0 }, { "LD.On", 0 }, { "LA.EFiltSustain", 0.3f }, { "LB.EFiltSustain", 0.3f },
            { "LC.EFiltSustain", 0.3f }, { "LD.EFiltSustain", 0.3f }, { "LA.Mode", 1 }, { "LA.VelSens", 0.6f },
            { "FXCom.1.Type", 5 }, { "FXCom.1.P0", 70 }, { "FXCom.1.P1", 2.5f }, { "FXCom.1.P2", 25 },
            { "FXCom.1.P3", 6000 }, { "FXCom.1.P4", 1.2f }, { "FXCom.1.P5", 30 }, { "FXCom.1.P6", 60 },
            { "FXCom.1.P7", 22 }, { "P.Voices", 24 }, { "P.Level", -3.8f } },
          "factory:mallet/marimba" },
        { "Tabla Taal", &factory::addPercussive,
          { { "LB.On", 0 }, { "LC.On", 0 }, { "LD.On", 0 }, { "LA.EFiltSustain", 0.3f }, { "LB.EFiltSustain", 0.3f },
            { "LC.EFiltSustain", 0.3f }, { "LD.EFiltSustain", 0.3f }, { "LA.Mode", 1 }, { "LA.VelSens", 0.8f },
            { "FXCom.1.Type", 6 }, { "FXCom.1.P0", 50 }, { "FXCom.1.P1", 0.8f }, { "FXCom.1.P2", 5 },
            { "FXCom.1.P3", 50 }, { "FXCom.1.P4", 8000 }, { "FXCom.1.P5", 70 }, { "FXCom.1.P6", 100 },
            { "FXCom.1.P7", 18 } },
          "factory:perc/tabla" },
    };
    const ParamLayout& layout = ParamLayout::get();
    Multi& multi = test::FactoryFixture::get().processor->multi;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<PatchData> list;
        c.add(list, multi);
        const auto patch = std::find_if(list.begin(), list.end(), [&c](const PatchData& p) { return p.name == c.name; });
        ASSERT_NE(patch, list.end());
        std::vector<std::pair<int, float>> expected;
        for (const auto& [id, value] : c.pairs) {
            expected.emplace_back(layout.findByFullId(std::string("p1.") + id), value);
            ASSERT_GE(expected.back().first, 0) << id;
        }
        EXPECT_EQ(patch->values, expected);
        for (int l = 0; l < kNumLayers; ++l)
            for (int z = 0; z < kLayerZones; ++z)
                EXPECT_EQ(patch->sources[l][z], l == 0 && z == 0 ? c.source : "") << "layer " << l << " zone " << z;
    }
}

} // namespace
} // namespace orrery
