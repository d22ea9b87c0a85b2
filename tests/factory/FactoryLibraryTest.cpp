// The complete factory library as a processor builds it: every id its recipes name resolves
// (no "[factory] " line on the standard error stream), and the categories follow one another
// in library order, the first Pads patch first and applied to part 1.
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

} // namespace
} // namespace orrery
