// Every factory category against its spot table: tables transcribed from the recipes by
// people who did not read the code (tests/data/patches/<Category>.tsv, one row per fact:
// order, name, field, key, value), compared field by field with the library that a real
// processor builds. A category whose function adds no patch yet is reported as skipped, so a
// category starts being checked the moment its recipes are written.
//
// Row fields: meta (category, sub, library, tags joined by "|", description), index (a
// part-block index and its recipe value; a value equal to the parameter's default may be
// absent from the built patch), sample / synth (a layer's source or wave and position),
// filter (layer.which: type|cutoff|resonance|drive|variant), mod (slot: source|kind|layer|
// param|depth|via), fx (rack.slot: type id), fxparam (rack.slot|name: value), trim (the
// level trim in dB, added to the recipe's patch level) and call (a builder call as written;
// its zone sources are checked for quadzone, its writes come as index rows).
#include "dsp/filter/FilterTypes.h"
#include "fx/FxRegistry.h"
#include "params/ParamLayout.h"
#include "tests/factory/FactoryTestKit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>

namespace orrery {
namespace {

constexpr int kPatchLevel = kPatchParamBase;
constexpr float kTrimFloorDb = -40.0f, kTrimCeilingDb = 6.0f;

struct Row {
    int line = 0;
    int order = 0;
    std::string name, field, key, value;
};

std::vector<std::string> split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, separator))
        parts.push_back(part);
    if (!text.empty() && text.back() == separator)
        parts.emplace_back();
    return parts;
}

std::optional<std::vector<Row>> readTable(const std::string& stem)
{
    std::ifstream in(std::string(ORRERY_TEST_DATA_DIR) + "/patches/" + stem + ".tsv");
    if (!in)
        return std::nullopt;
    std::vector<Row> rows;
    std::string text;
    for (int line = 1; std::getline(in, text); ++line) {
        if (line == 1 || text.empty())
            continue;  // header
        const std::vector<std::string> cells = split(text, '\t');
        Row row;
        row.line = line;
        if (cells.size() != 5 || std::from_chars(cells[0].data(), cells[0].data() + cells[0].size(), row.order).ec != std::errc {}) {
            ADD_FAILURE() << stem << ".tsv:" << line << ": not five cells: " << text;
            continue;
        }
        row.name = cells[1];
        row.field = cells[2];
        row.key = cells[3];
        row.value = cells[4];
        rows.push_back(std::move(row));
    }
    return rows;
}

float number(const std::string& text)
{
    float v = std::nanf("");
    const char* begin = text.data();
    if (!text.empty() && text.front() == '+')
        ++begin;
    if (std::from_chars(begin, text.data() + text.size(), v).ec != std::errc {})
        ADD_FAILURE() << "not a number: '" << text << "'";
    return v;
}

// Recipe values are short decimals; a value computed in single precision (a fused multiply-add,
// a sum) may sit one step away from the decimal's nearest float.
bool same(float stored, float expected)
{
    return stored == expected || std::abs(stored - expected) <= 1e-6f * std::max(1.0f, std::abs(expected));
}

int layerOf(const std::string& letter)
{
    return letter.size() == 1 && letter[0] >= 'A' && letter[0] <= 'D' ? letter[0] - 'A' : -1;
}

int sourceIndex(const std::string& name)
{
    if (name == "-" || name.empty())
        return 0;
    const auto& names = ParamLayout::get().modSourceNames;
    const auto it = std::find(names.begin(), names.end(), name);
    return it != names.end() ? static_cast<int>(it - names.begin()) : -1;
}

// The first record of the modulation-target list with this kind, parameter and (for one-layer
// targets) layer; -1 when none.
int targetIndex(const std::string& kind, const std::string& layer, int param)
{
    static const std::map<std::string, int> kinds { { "layer", ModTargetKind::Layer },
                                                    { "all", ModTargetKind::AllLayers },
                                                    { "patch", ModTargetKind::Patch },
                                                    { "fx", ModTargetKind::Fx } };
    const auto k = kinds.find(kind);
    if (k == kinds.end())
        return -1;
    const auto& targets = ParamLayout::get().modTargets;
    for (std::size_t i = 0; i < targets.size(); ++i) {
        const ModTargetDef& t = targets[i];
        if (t.kind == k->second && t.param == param && (k->second != ModTargetKind::Layer || t.layer == layerOf(layer)))
            return static_cast<int>(i);
    }
    return -1;
}

// The first index of an effect slot ("5.1" = rack 5, slot 1); -1 for a malformed key.
int slotBase(const std::string& key)
{
    const std::vector<std::string> parts = split(key, '.');
    if (parts.size() != 2 || parts[0].size() != 1 || parts[1].size() != 1)
        return -1;
    const int rack = parts[0][0] - '0', slot = parts[1][0] - '0';
    if (rack < 0 || rack >= kFxRacksPerPart || slot < 0 || slot >= kFxSlotsPerRack)
        return -1;
    return kFxRackBase + kFxParamsPerRack * rack + kFxSlotParams * slot;
}

class SpotTable : public testing::TestWithParam<int> {
protected:
    // The patch level a patch ends with: its recipe value (or the default) plus its trim.
    static float trimmedLevel(float recipeLevel, float trim)
    {
        return std::clamp(recipeLevel + trim, kTrimFloorDb, kTrimCeilingDb);
    }

    void checkRow(const Row& r, const PatchData& patch, std::optional<float> trim, std::optional<float> recipeLevel)
    {
        SCOPED_TRACE(where + ":" + std::to_string(r.line) + " " + r.name + " " + r.field + " " + r.key + " = " + r.value);
        Multi& multi = test::FactoryFixture::get().processor->multi;
        const std::vector<std::string> v = split(r.value, '|');

        if (r.field == "meta") {
            if (r.key == "category")
                EXPECT_EQ(patch.category, r.value);
            else if (r.key == "sub")
                EXPECT_EQ(patch.subCategory, r.value);
            else if (r.key == "library")
                EXPECT_EQ(patch.library, r.value);
            else if (r.key == "tags")
                EXPECT_EQ(patch.tags, v);
            else if (r.key == "description")
                EXPECT_EQ(patch.description, r.value);
            else
                ADD_FAILURE() << "unknown meta key";
        } else if (r.field == "index") {
            const int index = static_cast<int>(number(r.key));
            ASSERT_TRUE(index >= 0 && index < kPatchParamEnd);
            float expected = number(r.value);
            if (index == kPatchLevel && trim)
                expected = trimmedLevel(expected, *trim);
            EXPECT_PRED2(same, patch.get(index), expected) << "index " << index;
        } else if (r.field == "sample") {
            const int layer = layerOf(r.key);
            ASSERT_GE(layer, 0);
            EXPECT_EQ(patch.sources[layer][0], r.value);
            EXPECT_EQ(patch.get(layer * kParamsPerLayer + 0), 1.0f) << "layer on";
            EXPECT_EQ(patch.get(layer * kParamsPerLayer + 3), 1.0f) << "sample mode";
        } else if (r.field == "synth") {
            const int layer = layerOf(r.key);
            ASSERT_GE(layer, 0);
            ASSERT_EQ(v.size(), 2u);
            const int wave = multi.waveBank->findById(v[0]);
            EXPECT_GE(wave, 0) << "wave id";
            EXPECT_EQ(patch.get(layer * kParamsPerLayer + 0), 1.0f) << "layer on";
            EXPECT_EQ(patch.get(layer * kParamsPerLayer + 3), 0.0f) << "synth mode";
            EXPECT_EQ(patch.get(layer * kParamsPerLayer + 4), static_cast<float>(wave));
            EXPECT_PRED2(same, patch.get(layer * kParamsPerLayer + 5), number(v[1]));
        } else if (r.field == "filter") {
            const std::vector<std::string> key = split(r.key, '.');
            ASSERT_EQ(key.size(), 2u);
            const int layer = layerOf(key[0]);
            ASSERT_GE(layer, 0);
            ASSERT_TRUE(key[1] == "1" || key[1] == "2");
            ASSERT_EQ(v.size(), 5u);
            const int base = layer * kParamsPerLayer + (key[1] == "1" ? 103 : 111);
            const int type = dsp::findFilterTypeById(v[0].c_str());
            EXPECT_GE(type, 0) << "filter type id";
            EXPECT_EQ(patch.get(base), static_cast<float>(type));
            for (int k = 1; k < 5; ++k)
                EXPECT_PRED2(same, patch.get(base + k), number(v[static_cast<std::size_t>(k)])) << "filter value " << k;
        } else if (r.field == "mod") {
            const int slot = static_cast<int>(number(r.key));
            ASSERT_TRUE(slot >= 0 && slot < kModSlots);
            ASSERT_EQ(v.size(), 6u);
            const int base = kModMatrixBase + kModSlotFields * slot;
            const int source = sourceIndex(v[0]), via = sourceIndex(v[5]);
            const int target = targetIndex(v[1], v[2], static_cast<int>(number(v[3])));
            EXPECT_GT(source, 0) << "source name";
            EXPECT_GE(via, 0) << "via name";
            EXPECT_GT(target, 0) << "target";
            EXPECT_EQ(patch.get(base + 0), static_cast<float>(source)) << "source";
            EXPECT_EQ(patch.get(base + 3), static_cast<float>(target)) << "target";
            EXPECT_PRED2(same, patch.get(base + 4), number(v[4])) << "depth";
            EXPECT_EQ(patch.get(base + 2), static_cast<float>(via)) << "via";
        } else if (r.field == "fx") {
            const int base = slotBase(r.key);
            ASSERT_GE(base, 0);
            const int type = fx::findFxTypeIndex(r.value.c_str());
            EXPECT_GE(type, 1) << "effect type id";
            EXPECT_EQ(patch.get(base), static_cast<float>(type));
        } else if (r.field == "fxparam") {
            const std::vector<std::string> key = split(r.key, '|');
            ASSERT_EQ(key.size(), 2u);
            const int base = slotBase(key[0]);
            ASSERT_GE(base, 0);
            const int type = static_cast<int>(patch.get(base));
            ASSERT_GE(type, 1) << "no effect in the slot";
            const fx::FxTypeInfo& info = fx::getFxTypeInfo(type);
            int matched = 0;
            for (int j = 0; j < info.numParams; ++j)
                if (info.params[j].name != nullptr && key[1] == info.params[j].name) {
                    EXPECT_PRED2(same, patch.get(base + 2 + j), number(r.value)) << info.id << " " << key[1];
                    ++matched;
                }
            EXPECT_GT(matched, 0) << info.id << " has no parameter " << key[1];
        } else if (r.field == "trim") {
            const auto& trims = FactoryPatches::trims();
            const auto found = trims.find(r.name);
            ASSERT_NE(found, trims.end()) << "not in the trim table";
            EXPECT_EQ(found->second, number(r.value));
            const float base = recipeLevel.value_or(ParamLayout::get().def(kPatchLevel).defaultValue);
            EXPECT_PRED2(same, patch.get(kPatchLevel), trimmedLevel(base, found->second)) << "trimmed patch level";
        } else if (r.field == "call") {
            // The writes of a call are index rows of their own; the zone sources of a source
            // morph have no index, so they are read from the call's text.
            if (r.value.find("quadzone") != std::string::npos) {
                const int layer = layerOf(r.key);
                ASSERT_GE(layer, 0);
                const std::regex quoted("\"([^\"]+)\"");
                int zone = 1;
                for (auto it = std::sregex_iterator(r.value.begin(), r.value.end(), quoted);
                     it != std::sregex_iterator() && zone < kLayerZones; ++it, ++zone)
                    EXPECT_EQ(patch.sources[layer][zone], (*it)[1].str()) << "zone " << zone + 1;
                EXPECT_EQ(zone, kLayerZones) << "three zone sources";
            }
        } else {
            ADD_FAILURE() << "unknown field";
        }
    }

    std::string where;
};

TEST_P(SpotTable, CategoryMatchesItsTable)
{
    const test::FactoryCategory& category = test::factoryCategories()[static_cast<std::size_t>(GetParam())];
    test::FactoryFixture& fixture = test::FactoryFixture::get();
    OrreryProcessor& processor = *fixture.processor;
    const PatchLibrary& library = *processor.library;
    const int first = fixture.first[static_cast<std::size_t>(GetParam())];
    const int count = fixture.count[static_cast<std::size_t>(GetParam())];

    if (count == 0)
        GTEST_SKIP() << category.stem << ": the category adds no patch yet";
    const std::optional<std::vector<Row>> rows = readTable(category.stem);
    if (!rows)
        GTEST_SKIP() << category.stem << ": no spot table";
    where = std::string(category.stem) + ".tsv";

    // The table's patches, in order, are the category's patches at its place in the library.
    std::map<int, std::string> names;
    for (const Row& r : *rows) {
        const auto [it, added] = names.emplace(r.order, r.name);
        EXPECT_EQ(it->second, r.name) << where << ":" << r.line << ": two names for patch " << r.order;
    }
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names.begin()->first, 1);
    EXPECT_EQ(names.rbegin()->first, static_cast<int>(names.size())) << "orders run 1..N without gaps";
    EXPECT_EQ(count, static_cast<int>(names.size())) << "patches the category function appends";
    ASSERT_LE(first + count, library.size());
    for (const auto& [order, name] : names) {
        if (order < 1 || order > count)
            continue;
        const int index = first + order - 1;
        EXPECT_EQ(library[index].name, name) << "library entry " << index;
        EXPECT_EQ(processor.getProgramName(index).toStdString(), name) << "program " << index;
        EXPECT_TRUE(library[index].factory);
        EXPECT_EQ(library[index].author, "Kestrel Audio");
    }

    // Each patch's trim and recipe patch level, which its rows are compared with.
    std::map<int, float> trims, recipeLevels;
    for (const Row& r : *rows) {
        if (r.field == "trim")
            trims[r.order] = number(r.value);
        if (r.field == "index" && r.key == std::to_string(kPatchLevel))
            recipeLevels[r.order] = number(r.value);
    }
    for (const Row& r : *rows) {
        if (r.order < 1 || r.order > count)
            continue;
        const PatchData& patch = library[first + r.order - 1];
        if (patch.name != r.name)
            continue;  // reported above
        const auto trim = trims.find(r.order);
        const auto level = recipeLevels.find(r.order);
        checkRow(r, patch, trim != trims.end() ? std::optional(trim->second) : std::nullopt,
                 level != recipeLevels.end() ? std::optional(level->second) : std::nullopt);
    }
    // A patch without a trim row has no trim.
    for (const auto& [order, name] : names) {
        if (!trims.contains(order))
            EXPECT_FALSE(FactoryPatches::trims().contains(name)) << name << " is trimmed but its table has no trim";
    }
}

INSTANTIATE_TEST_SUITE_P(FactoryCategories, SpotTable, testing::Range(0, factory::kNumCategories),
                         [](const testing::TestParamInfo<int>& category) {
                             return std::string(test::factoryCategories()[static_cast<std::size_t>(category.param)].stem);
                         });

} // namespace
} // namespace orrery
