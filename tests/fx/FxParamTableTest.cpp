// Compares every effect type's parameter table with the reference copy in
// tests/data/fx_param_defs.tsv, kept apart from the C++ rows, so a slipped range, default, skew
// centre, unit or choice name shows up here by name instead of silently changing saved racks,
// patches and automation.
#include "fx/FxRegistry.h"

#include "tests/support/TsvFile.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace orrery::fx {
namespace {

using test::readTsv;
using test::tsvDouble;
using test::tsvInt;

// One row of the reference file, already parsed. Numbers stay in double here and are narrowed to
// float only when compared.
struct RefParam {
    int typeIndex, param;
    std::string typeId, typeName, category, name;
    double min, max, def, skewCentre;
    std::string unit;                 // empty when the table gives none
    std::vector<std::string> choices; // empty for continuous parameters
};

// Cuts the cell at each '|', keeping order and empty pieces: "A|B" gives two names. A lone "-"
// gives none, while an empty cell would give one empty name, so the table has to spell out "-" for
// continuous parameters.
std::vector<std::string> splitChoices(const std::string& s)
{
    std::vector<std::string> out;
    if (s == "-")
        return out;
    std::size_t start = 0;
    for (;;) {
        const std::size_t bar = s.find('|', start);
        out.push_back(s.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (bar == std::string::npos)
            return out;
        start = bar + 1;
    }
}

const std::vector<RefParam>& reference()
{
    // A function-local static, so the file is read once, on the first call, and both tests walk
    // the same rows.
    static const std::vector<RefParam> rows = [] {
        const std::vector<std::string> columns = { "index", "type_id", "type_name", "category", "param", "name",
                                                   "min", "max", "default", "skew_centre", "unit", "choices" };
        std::vector<RefParam> out;
        // The numbers in r[n] follow the order of `columns` above; inserting a column there means
        // renumbering these.
        for (const auto& r : readTsv("fx_param_defs.tsv", columns))
            out.push_back({ .typeIndex = tsvInt(r[0]), .param = tsvInt(r[4]), .typeId = r[1], .typeName = r[2],
                            .category = r[3], .name = r[5], .min = tsvDouble(r[6]), .max = tsvDouble(r[7]),
                            .def = tsvDouble(r[8]), .skewCentre = tsvDouble(r[9]),
                            .unit = r[10] == "-" ? std::string() : r[10], .choices = splitChoices(r[11]) });
        return out;
    }();
    return rows;
}

TEST(FxParamTable, EveryTypeHasTheReferenceIdentityAndParameterCount)
{
    std::map<int, int> counts;
    for (const RefParam& r : reference()) {
        ++counts[r.typeIndex];
        const FxTypeInfo& info = getFxTypeInfo(r.typeIndex);
        SCOPED_TRACE(std::to_string(r.typeIndex) + " " + r.typeId);
        EXPECT_STREQ(info.id, r.typeId.c_str());
        EXPECT_STREQ(info.name, r.typeName.c_str());
        EXPECT_STREQ(info.category, r.category.c_str());
    }
    // Without the size checks an empty reference would pass, as the loop above would compare
    // nothing. They also have to hold before begin() and rbegin() are dereferenced.
    ASSERT_EQ(reference().size(), 642u);
    ASSERT_EQ(counts.size(), 92u);
    // 92 distinct whole-number keys running from 1 to 92 leave no room for a gap.
    EXPECT_EQ(counts.begin()->first, 1);
    EXPECT_EQ(counts.rbegin()->first, 92);
    // One more than the reference holds, because index 0 ("none") has no row there.
    EXPECT_EQ(fxTypeCount(), 93);
    // Catches a parameter that the registry has and the reference lacks; the test below walks
    // reference rows and would not notice it.
    for (const auto& [index, n] : counts)
        EXPECT_EQ(getFxTypeInfo(index).numParams, n) << getFxTypeInfo(index).id;
}

// Every field of every parameter, compared with the reference row at the same position.
TEST(FxParamTable, EveryParameterMatchesTheReference)
{
    for (const RefParam& r : reference()) {
        const FxTypeInfo& info = getFxTypeInfo(r.typeIndex);
        SCOPED_TRACE(r.typeId + "[" + std::to_string(r.param) + "] " + r.name);
        // Has to hold before params is indexed, so a failure ends the test here.
        ASSERT_LT(r.param, info.numParams);
        const FxParamInfo& p = info.params[r.param];
        ASSERT_NE(p.name, nullptr);
        EXPECT_STREQ(p.name, r.name.c_str());
        // Both sides are compared as float: a decimal such as 0.1 differs between double and
        // float.
        EXPECT_FLOAT_EQ(p.min, static_cast<float>(r.min));
        EXPECT_FLOAT_EQ(p.max, static_cast<float>(r.max));
        EXPECT_FLOAT_EQ(p.def, static_cast<float>(r.def));
        EXPECT_FLOAT_EQ(p.skewCentre, static_cast<float>(r.skewCentre));
        ASSERT_NE(p.unit, nullptr);
        EXPECT_STREQ(p.unit, r.unit.c_str());
        // Equal counts keep the loop inside both lists. For a continuous parameter both are 0 and
        // p.choices is not touched.
        ASSERT_EQ(p.numChoices, static_cast<int>(r.choices.size()));
        for (int k = 0; k < p.numChoices; ++k)
            EXPECT_STREQ(p.choices[k], r.choices[static_cast<std::size_t>(k)].c_str()) << "choice " << k;
    }
}

} // namespace
} // namespace orrery::fx
