// Compares the filter type table and the coefficient routines with reference copies in
// tests/data, kept apart from the C++ code so a slip in either shows up as a mismatch:
// filter_types.tsv holds every row (id, display name, family, VARIANT label, engine kind and kind
// parameter); filter_coeff_examples.tsv holds the coefficient targets, computed in double
// precision from each filter's design equations, of the types that otherwise only the stress run
// reaches.
#include "dsp/filter/FilterTypes.h"
#include "dsp/filter/VoiceFilter.h"

#include "tests/support/TsvFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>

namespace {

using orrery::dsp::findFilterTypeById;
using orrery::dsp::detail::kindLayout;
using orrery::dsp::detail::kNumFilterTypes;
using orrery::dsp::detail::kTypeDefs;
using orrery::test::readTsv;
using orrery::test::tsvDouble;
using orrery::test::tsvInt;

TEST(FilterTable, EveryRowMatchesTheReference)
{
    const auto rows = readTsv("filter_types.tsv", { "index", "id", "name", "family", "variant_label", "kind", "kind_param" });
    ASSERT_EQ(rows.size(), 69u);
    ASSERT_EQ(kNumFilterTypes, 69);
    for (const auto& r : rows) {
        const int index = tsvInt(r[0]);
        ASSERT_GE(index, 0);
        ASSERT_LT(index, kNumFilterTypes);
        const auto& row = kTypeDefs[index];
        SCOPED_TRACE(std::to_string(index) + " " + r[1]);
        EXPECT_EQ(row.index, index);
        EXPECT_STREQ(row.id, r[1].c_str());
        EXPECT_STREQ(row.name, r[2].c_str());
        EXPECT_STREQ(row.family, r[3].c_str());
        // "-" stands for the empty label, which only "off" has; elsewhere "-" is real text.
        EXPECT_STREQ(row.variantLabel, index == 0 && r[4] == "-" ? "" : r[4].c_str());
        EXPECT_EQ(static_cast<int>(row.kind), tsvInt(r[5]));
        EXPECT_EQ(static_cast<int>(row.kindParam), tsvInt(r[6]));
    }
}

// Coefficient targets for two knob settings: one plain (1 kHz, 48 kHz, no drive) and one with
// drive, high resonance, a low VARIANT and another sample rate, so the drive gains, the
// saturation bias and the rate enter every value.
TEST(FilterTable, CoefficientTargetsMatchTheReferenceCases)
{
    const auto rows = readTsv("filter_coeff_examples.tsv", { "example", "cutoff_hz", "resonance", "drive", "variant",
                                                             "sample_rate", "type", "index", "value" });
    ASSERT_FALSE(rows.empty());

    // One filter per (example, type), set up once; the rows then read its targets.
    std::map<std::string, orrery::dsp::VoiceFilter> filters;
    std::map<std::string, std::set<int>> indicesSeen;
    auto nameToIndex = [](const std::string& name) {
        for (int i = 0; i < kNumFilterTypes; ++i)
            if (name == kTypeDefs[i].name)
                return i;
        return -1;
    };
    int compared = 0;
    for (const auto& r : rows) {
        const std::string key = r[0] + " " + r[6];
        SCOPED_TRACE(key + " [" + r[7] + "]");
        const int type = nameToIndex(r[6]);
        ASSERT_GE(type, 0) << "unknown type " << r[6];
        auto it = filters.find(key);
        if (it == filters.end()) {
            orrery::dsp::VoiceFilter f;
            f.prepare(tsvDouble(r[5]));
            f.setType(type);
            f.setParams(static_cast<float>(tsvDouble(r[1])), static_cast<float>(tsvDouble(r[2])),
                        static_cast<float>(tsvDouble(r[3])), static_cast<float>(tsvDouble(r[4])));
            it = filters.emplace(key, std::move(f)).first;
        }
        const auto& core = *it->second.impl;
        const int index = tsvInt(r[7]);
        ASSERT_LT(index, kindLayout(kTypeDefs[type].kind).numCoeffs);
        indicesSeen[key].insert(index);
        const double expect = tsvDouble(r[8]);
        // The reference is double precision printed to six digits; the product computes in float.
        EXPECT_NEAR(core.target[index], expect, std::max(2e-5 * std::fabs(expect), 2e-6));
        ++compared;
    }
    // Every coefficient of every listed type is covered.
    for (const auto& [key, seen] : indicesSeen) {
        const int type = nameToIndex(key.substr(2));
        EXPECT_EQ(static_cast<int>(seen.size()), kindLayout(kTypeDefs[type].kind).numCoeffs) << key;
    }
    EXPECT_EQ(filters.size(), 48u);
    EXPECT_EQ(compared, 1484);
}

} // namespace
