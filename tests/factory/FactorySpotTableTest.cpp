// Every factory category against its spot table: what each patch is meant to hold, kept apart
// from the code (tests/data/patches/<Category>.tsv, one row per fact: order, name, field, key,
// value), compared field by field with the library that a real
// processor builds, and then the other way round: the rows of a patch, replayed as the builder
// writes them (the presets of a new patch first, set-or-append, defaults dropped, the trim
// last), give its whole stored value list in order and its zone sources. So a write no row
// names, two writes in the wrong order, an effect parameter left at a wrong default or a
// modulation slot's Morph To, Smooth or Invert all show. Every category has a table.
//
// Row fields: meta (category, sub, library, tags joined by "|", description), index (a
// part-block index and its recipe value; a value equal to the parameter's default may be
// absent from the built patch), sample / synth (a layer's source or wave and position),
// filter (layer.which: type|cutoff|resonance|drive|variant), mod (slot: source|kind|layer|
// param|depth|via; Morph To, Smooth and Invert are 0), fx (rack.slot: type id, its parameters
// at their defaults), fxparam (rack.slot|name: value), trim (the level trim in dB, added to the
// recipe's patch level) and call (a builder call with its arguments; its zone sources are
// checked for quadzone, its writes come as index rows).
#include "dsp/filter/FilterTypes.h"
#include "engine/voice/LayerOffsets.h"
#include "fx/FxRegistry.h"
#include "params/ParamLayout.h"
#include "tests/factory/FactoryTestKit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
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

using Pairs = std::vector<std::pair<int, float>>;
using Sources = std::array<std::array<std::string, kLayerZones>, kNumLayers>;

Sources sourcesOf(const PatchData& patch)
{
    Sources out;
    for (std::size_t l = 0; l < out.size(); ++l)
        std::copy(std::begin(patch.sources[l]), std::end(patch.sources[l]), out[l].begin());
    return out;
}

// The zone sources a quadzone call names, in its order.
std::vector<std::string> quotedIds(const std::string& call)
{
    static const std::regex quoted("\"([^\"]+)\"");
    std::vector<std::string> ids;
    for (auto it = std::sregex_iterator(call.begin(), call.end(), quoted); it != std::sregex_iterator(); ++it)
        ids.push_back((*it)[1].str());
    return ids;
}

// What one patch's rows make the builder store: its value list and zone sources.
struct Replay {
    Pairs values;
    Sources sources {};

    void set(int index, float value)
    {
        const auto it = std::find_if(values.begin(), values.end(), [index](const auto& pair) { return pair.first == index; });
        if (it != values.end())
            it->second = value;
        else
            values.emplace_back(index, value);
    }
};

// Replays the rows of one patch, in table order, as the builder performs them: a new patch's
// presets, each row's writes (set-or-append), the values equal to their defaults dropped, then
// the level trim. Malformed rows write nothing here; the row checks report them.
Replay replay(const std::vector<const Row*>& rows, Multi& multi, std::optional<float> trim)
{
    const ParamLayout& layout = ParamLayout::get();
    Replay r;
    constexpr int kOn = 0, kMode = 3, kWave = 4, kShape = 5, kFilterEnvSustain = 190;
    const float lp12 = static_cast<float>(dsp::findFilterTypeById("classic_lp12"));
    for (int l = 1; l < kNumLayers; ++l)
        r.set(l * kParamsPerLayer + kOn, 0.0f);
    for (int l = 0; l < kNumLayers; ++l) {
        r.set(l * kParamsPerLayer + layerparam::filterBase[0], lp12);
        r.set(l * kParamsPerLayer + kFilterEnvSustain, 0.3f);
    }
    std::map<int, int> slotTypes;  // effect slot base -> registry index
    for (const Row* row : rows) {
        const std::vector<std::string> v = split(row->value, '|');
        const int layer = kParamsPerLayer * layerOf(row->key.substr(0, 1));
        if (row->field == "index") {
            const int index = static_cast<int>(number(row->key));
            if (index >= 0 && index < kPatchParamEnd)
                r.set(index, number(row->value));
        } else if (row->field == "sample" && layer >= 0) {
            r.set(layer + kOn, 1.0f);
            r.set(layer + kMode, 1.0f);
            r.sources[static_cast<std::size_t>(layer / kParamsPerLayer)][0] = row->value;
        } else if (row->field == "synth" && layer >= 0 && v.size() == 2) {
            r.set(layer + kOn, 1.0f);
            r.set(layer + kMode, 0.0f);
            r.set(layer + kWave, static_cast<float>(std::max(multi.waveBank->findById(v[0]), 0)));
            r.set(layer + kShape, number(v[1]));
        } else if (row->field == "filter" && layer >= 0 && v.size() == 5 && row->key.size() == 3) {
            const int base = layer + layerparam::filterBase[row->key[2] == '1' ? 0 : 1];
            r.set(base, static_cast<float>(std::max(dsp::findFilterTypeById(v[0].c_str()), 0)));
            for (int k = 1; k < 5; ++k)
                r.set(base + k, number(v[static_cast<std::size_t>(k)]));
        } else if (row->field == "mod" && v.size() == 6) {
            // Source, target, depth, via, then Morph To, Smooth and Invert, all 0 in the factory.
            const int base = kModMatrixBase + kModSlotFields * static_cast<int>(number(row->key));
            r.set(base + 0, static_cast<float>(sourceIndex(v[0])));
            r.set(base + 3, static_cast<float>(targetIndex(v[1], v[2], static_cast<int>(number(v[3])))));
            r.set(base + 4, number(v[4]));
            r.set(base + 2, static_cast<float>(sourceIndex(v[5])));
            for (const int field : { 1, 5, 6 })
                r.set(base + field, 0.0f);
        } else if (row->field == "fx" && slotBase(row->key) >= 0) {
            const int base = slotBase(row->key), type = fx::findFxTypeIndex(row->value.c_str());
            if (type < 1)
                continue;
            slotTypes[base] = type;
            const fx::FxTypeInfo& info = fx::getFxTypeInfo(type);
            r.set(base, static_cast<float>(type));
            for (int j = 0; j < info.numParams; ++j)
                r.set(base + 2 + j, info.params[j].def);
        } else if (row->field == "fxparam") {
            const std::vector<std::string> key = split(row->key, '|');
            const auto type = key.size() == 2 ? slotTypes.find(slotBase(key[0])) : slotTypes.end();
            if (type == slotTypes.end())
                continue;
            const fx::FxTypeInfo& info = fx::getFxTypeInfo(type->second);
            for (int j = 0; j < info.numParams; ++j)
                if (info.params[j].name != nullptr && key[1] == info.params[j].name)
                    r.set(type->first + 2 + j, number(row->value));
        } else if (row->field == "call" && layer >= 0 && row->value.find("quadzone") != std::string::npos) {
            const std::vector<std::string> ids = quotedIds(row->value);
            for (std::size_t z = 0; z < ids.size() && z + 1 < kLayerZones; ++z)
                r.sources[static_cast<std::size_t>(layer / kParamsPerLayer)][z + 1] = ids[z];
        }
    }
    std::erase_if(r.values, [&layout](const auto& pair) { return pair.second == layout.def(pair.first).defaultValue; });
    if (trim) {
        const float level = layout.def(kPatchLevel).defaultValue;
        const auto stored = std::find_if(r.values.begin(), r.values.end(), [](const auto& pair) { return pair.first == kPatchLevel; });
        if (stored != r.values.end())
            stored->second = std::clamp(stored->second + *trim, kTrimFloorDb, kTrimCeilingDb);
        else
            r.values.emplace_back(kPatchLevel, std::clamp(level + *trim, kTrimFloorDb, kTrimCeilingDb));
    }
    return r;
}

std::string describe(const Pairs& pairs)
{
    std::ostringstream text;
    for (const auto& [index, value] : pairs)
        text << "\n    " << index << " " << ParamLayout::get().fullId(index) << " = " << value;
    return text.str();
}

// The stored list compared whole with the replayed one: same indices in the same order, values
// as `same` allows. A difference names the pairs no row accounts for and the first misplaced one.
void expectStoredList(const PatchData& patch, const Pairs& expected)
{
    const bool equal = patch.values.size() == expected.size()
        && std::equal(patch.values.begin(), patch.values.end(), expected.begin(), [](const auto& a, const auto& b) {
               return a.first == b.first && same(a.second, b.second);
           });
    if (equal)
        return;
    const auto absentFrom = [](const Pairs& from, const Pairs& list) {
        Pairs out;
        for (const auto& pair : from)
            if (std::none_of(list.begin(), list.end(), [&pair](const auto& p) { return p.first == pair.first; }))
                out.push_back(pair);
        return out;
    };
    std::size_t at = 0;
    while (at < std::min(patch.values.size(), expected.size()) && patch.values[at].first == expected[at].first
           && same(patch.values[at].second, expected[at].second))
        ++at;
    ADD_FAILURE() << patch.name << ": the stored value list is not what its rows write; first difference at position "
                  << at << "\n  stored, named by no row:" << describe(absentFrom(patch.values, expected))
                  << "\n  written by the rows, not stored:" << describe(absentFrom(expected, patch.values))
                  << "\n  stored:" << describe(patch.values) << "\n  the rows write:" << describe(expected);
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
                const std::vector<std::string> ids = quotedIds(r.value);
                ASSERT_EQ(ids.size(), static_cast<std::size_t>(kLayerZones - 1)) << "three zone sources";
                for (int zone = 1; zone < kLayerZones; ++zone)
                    EXPECT_EQ(patch.sources[layer][zone], ids[static_cast<std::size_t>(zone - 1)]) << "zone " << zone + 1;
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

    const std::optional<std::vector<Row>> rows = readTable(category.stem);
    ASSERT_TRUE(rows.has_value()) << category.stem << ": no spot table";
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
        if (!trims.contains(order)) {
            EXPECT_FALSE(FactoryPatches::trims().contains(name)) << name << " is trimmed but its table has no trim";
        }
    }

    // The other way round: the rows of each patch account for its whole stored list, in order.
    std::map<int, std::vector<const Row*>> rowsOf;
    for (const Row& r : *rows)
        rowsOf[r.order].push_back(&r);
    for (const auto& [order, patchRows] : rowsOf) {
        if (order < 1 || order > count || library[first + order - 1].name != names[order])
            continue;  // reported above
        const PatchData& patch = library[first + order - 1];
        const auto trim = trims.find(order);
        const Replay expected = replay(patchRows, processor.multi, trim != trims.end() ? std::optional(trim->second) : std::nullopt);
        expectStoredList(patch, expected.values);
        EXPECT_EQ(sourcesOf(patch), expected.sources) << patch.name << ": zone sources";
    }
}

INSTANTIATE_TEST_SUITE_P(FactoryCategories, SpotTable, testing::Range(0, factory::kNumCategories),
                         [](const testing::TestParamInfo<int>& category) {
                             return std::string(test::factoryCategories()[static_cast<std::size_t>(category.param)].stem);
                         });

} // namespace
} // namespace orrery
