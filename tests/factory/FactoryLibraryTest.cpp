// The complete factory library as a processor builds it: every id its recipes name resolves
// (no "[factory] " line on the standard error stream), and the categories follow one another
// in library order, the first Pads patch first and applied to part 1.
#include "dsp/filter/FilterTypes.h"
#include "fx/FxRegistry.h"
#include "tests/factory/FactoryTestKit.h"

#include <gtest/gtest.h>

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

} // namespace
} // namespace orrery
