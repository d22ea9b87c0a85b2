// Checks the parameter tables against a reference copy kept in tests/data.
//
// The reference files are written independently of the C++ tables (param_defs.tsv is produced
// by scripts/gen_param_defs.py from hand-written rows), so a slip in a row, a stamped block or
// a choice list shows up here as a named mismatch instead of silently renumbering files and
// factory patches.

#include "params/ChoiceLists.h"
#include "params/ParamLayout.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <fstream>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace orrery {
namespace {

using Row = std::vector<std::string>;

// Reads a tab-separated file; the first line names the columns and is checked, not returned.
std::vector<Row> readTsv(const std::string& name, const std::vector<std::string>& expectHeader)
{
    // ORRERY_TEST_DATA_DIR is a macro set by the build. A file that cannot be opened records a
    // failure and yields no rows; an ASSERT is not possible here because the function returns a
    // value. Several callers therefore check for an empty or wrongly sized result before they
    // loop.
    const std::string path = std::string(ORRERY_TEST_DATA_DIR) + "/" + name;
    std::ifstream in(path);
    EXPECT_TRUE(in.good()) << "cannot open " << path;
    std::vector<Row> rows;
    std::string line;
    bool header = true;
    while (std::getline(in, line)) {
        Row fields;
        // Empty fields are kept so that column positions hold: a, tab, tab, b gives three fields
        // with an empty one in the middle. A blank line gives a single empty field, which the
        // column count below reports.
        std::size_t start = 0;
        for (;;) {
            const std::size_t tab = line.find('\t', start);
            fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
            if (tab == std::string::npos)
                break;
            start = tab + 1;
        }
        // Callers pick fields by position, so comparing the names here is what ties each position
        // to its meaning; a reordered file fails at once.
        if (header) {
            EXPECT_EQ(fields, expectHeader) << path;
            header = false;
            continue;
        }
        EXPECT_EQ(fields.size(), expectHeader.size()) << path << ": " << line;
        // The count check above only records a failure. Padding a short row with empty strings
        // keeps later accesses such as r[15] in bounds, and an empty field then fails again if it
        // is parsed as a number.
        fields.resize(expectHeader.size());
        rows.push_back(std::move(fields));
    }
    return rows;
}

// Locale-independent number parsing: the reference files always use a point.
double toDouble(const std::string& s)
{
    // from_chars leaves its target untouched on failure, so a bad field comes back as NaN, which
    // compares unequal to whatever the tables hold. The pointer check also rejects trailing text,
    // as in 1.5x.
    double v = std::nan("");
    const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    EXPECT_TRUE(ec == std::errc() && ptr == s.data() + s.size()) << "not a number: '" << s << "'";
    return v;
}

int toInt(const std::string& s)
{
    int v = 0;
    const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    EXPECT_TRUE(ec == std::errc() && ptr == s.data() + s.size()) << "not an integer: '" << s << "'";
    return v;
}

const std::vector<ParamDef>* tableByName(const ParamLayout& L, const std::string& name)
{
    // Holds pointers to members rather than addresses, so the map can be static and still serve
    // whichever layout is passed in. The names are those of the table column in the reference
    // files.
    static const std::map<std::string, const std::vector<ParamDef> ParamLayout::*> kTables = {
        { "layer", &ParamLayout::layerDefs }, { "patch", &ParamLayout::patchDefs },
        { "mod", &ParamLayout::modDefs },     { "fx", &ParamLayout::fxDefs },
        { "arp", &ParamLayout::arpDefs },     { "vortex", &ParamLayout::vortexDefs },
        { "mix", &ParamLayout::mixDefs },     { "global", &ParamLayout::globalDefs },
    };
    // An unknown name gives null, which callers assert on before use. Otherwise the result points
    // into L itself, so the addresses of its rows can be compared with what def returns.
    const auto it = kTables.find(name);
    return it == kTables.end() ? nullptr : &(L.*(it->second));
}

// The list object each choice-like definition must point at (not a copy of it).
const std::vector<std::string>* choiceListByName(const ParamLayout& L, const std::string& name)
{
    // Rebuilt on each call because some entries are members of L. The entries written as calls
    // must return a reference to one lasting list, since the caller compares addresses and not
    // contents.
    const std::map<std::string, const std::vector<std::string>*> lists = {
        { "kOscModes", &kOscModes },
        { "kModWaves", &kModWaves },
        { "kWsTypes", &kWsTypes },
        { "kLoopModes", &kLoopModes },
        { "kGranQuant", &kGranQuant },
        { "kSerPar", &kSerPar },
        { "kGlideModes", &kGlideModes },
        { "kEnvModes", &kEnvModes },
        { "kLfoRetrig", &kLfoRetrig },
        { "kVoiceModes", &kVoiceModes },
        { "kArpModes", &kArpModes },
        { "kArpChords", &kArpChords },
        { "kArpVelModes", &kArpVelModes },
        { "kArpGrooves", &kArpGrooves },
        { "kArpSpeed", &kArpSpeed },
        { "kArpStepTypes", &kArpStepTypes },
        { "kVortexAxes", &kVortexAxes },
        { "kQzModes", &kQzModes },
        { "kMasterFilt", &kMasterFilt },
        { "kClockSpeeds", &kClockSpeeds },
        { "kOutputs", &kOutputs },
        { "kChannels", &kChannels },
        { "tuningScaleNames", &tuningScaleNames() },
        { "lfoWaveNames", &lfoWaveNames() },
        { "syncDivisionNames", &syncDivisionNames() },
        { "arpRateNames", &arpRateNames() },
        { "filterTypeNames", &L.filterTypeNames },
        { "fxTypeNames", &L.fxTypeNames },
        { "modSourceNames", &L.modSourceNames },
        { "modTargetNames", &L.modTargetNames },
    };
    const auto it = lists.find(name);
    return it == lists.end() ? nullptr : it->second;
}

// The order is binding: referenceDefs reads these sixteen columns as r[0] to r[15], so a column
// added or moved here needs the same change there.
const std::vector<std::string> kDefColumns = { "ordinal", "table", "row", "flat_index", "id", "name",
                                               "kind", "min", "max", "default", "skew_centre", "skew",
                                               "unit", "choices", "num_choices", "bipolar" };

// Fields are filled with designated initialisers, which C++ requires in declaration order, so
// moving one here means moving it in referenceDefs too. Numbers stay double as parsed and are
// narrowed to float only when compared.
struct RefDef {
    int ordinal, row, flatIndex;
    std::string table, id, name;
    int kind;
    double min, max, defaultValue, skewCentre, skew;
    std::string unit, choices;
    int numChoices;
    bool bipolar;
};

const std::vector<RefDef>& referenceDefs()
{
    // Parsed once and shared by the tests that use it, so a malformed field is reported under
    // whichever of them runs first in the process.
    static const std::vector<RefDef> defs = [] {
        // A lone dash in the unit or choices column stands for none and becomes an empty string;
        // bipolar is true only for the text 1.
        std::vector<RefDef> out;
        for (const Row& r : readTsv("param_defs.tsv", kDefColumns))
            out.push_back({ .ordinal = toInt(r[0]), .row = toInt(r[2]), .flatIndex = toInt(r[3]),
                            .table = r[1], .id = r[4], .name = r[5], .kind = toInt(r[6]),
                            .min = toDouble(r[7]), .max = toDouble(r[8]), .defaultValue = toDouble(r[9]),
                            .skewCentre = toDouble(r[10]), .skew = toDouble(r[11]),
                            .unit = r[12] == "-" ? std::string() : r[12],
                            .choices = r[13] == "-" ? std::string() : r[13],
                            .numChoices = toInt(r[14]), .bipolar = r[15] == "1" });
        return out;
    }();
    return defs;
}

TEST(ParamTable, TablesHaveTheReferenceRowCounts)
{
    const ParamLayout& L = ParamLayout::get();
    const auto& ref = referenceDefs();
    // Stops here if the file is missing or cut short.
    ASSERT_EQ(ref.size(), 981u);

    std::map<std::string, std::size_t> counts;
    for (std::size_t i = 0; i < ref.size(); ++i) {
        // Ordinals must run 0, 1, 2 and so on in file order, which exposes a dropped, repeated or
        // swapped row even when the total is still right.
        EXPECT_EQ(ref[i].ordinal, static_cast<int>(i));
        ++counts[ref[i].table];
    }
    std::size_t total = 0;
    for (const auto& [table, n] : counts) {
        const auto* defs = tableByName(L, table);
        ASSERT_NE(defs, nullptr) << table;
        EXPECT_EQ(defs->size(), n) << table;
        total += defs->size();
    }
    EXPECT_EQ(total, 981u);
}

// Every field of every definition, compared with the reference row of the same table position.
TEST(ParamTable, EveryDefinitionMatchesTheReference)
{
    const ParamLayout& L = ParamLayout::get();
    for (const RefDef& r : referenceDefs()) {
        const auto* defs = tableByName(L, r.table);
        ASSERT_NE(defs, nullptr) << r.table;
        // The cast turns a negative row into a huge value, so this one comparison rejects both
        // ends before the table is indexed.
        ASSERT_LT(static_cast<std::size_t>(r.row), defs->size()) << r.table << " row " << r.row;
        const ParamDef& d = (*defs)[static_cast<std::size_t>(r.row)];
        SCOPED_TRACE(r.table + "[" + std::to_string(r.row) + "] " + r.id);

        EXPECT_EQ(d.id, r.id);
        EXPECT_EQ(d.name, r.name);
        // Compared as a number, which pins the numeric values of the kind enumeration: reordering
        // its members breaks this test.
        EXPECT_EQ(static_cast<int>(d.kind), r.kind);
        // The reference is narrowed first so both sides carry the same float rounding, as with
        // 0.1; EXPECT_FLOAT_EQ then allows four units in the last place.
        EXPECT_FLOAT_EQ(d.min, static_cast<float>(r.min));
        EXPECT_FLOAT_EQ(d.max, static_cast<float>(r.max));
        EXPECT_FLOAT_EQ(d.defaultValue, static_cast<float>(r.defaultValue));
        EXPECT_FLOAT_EQ(d.skewCentre, static_cast<float>(r.skewCentre));
        // The tables print the exponent to eight digits; the value computed from the centre
        // differs from them by at most a couple of float steps.
        EXPECT_NEAR(d.skew, r.skew, 5.0e-7 * r.skew);
        EXPECT_EQ(d.unit, r.unit);
        EXPECT_EQ(d.bipolar, r.bipolar);

        if (r.choices.empty()) {
            EXPECT_EQ(d.choices, nullptr);
        } else {
            const auto* list = choiceListByName(L, r.choices);
            ASSERT_NE(list, nullptr) << "unknown list " << r.choices;
            // Address equality on purpose: a second list with identical text would pass a
            // comparison of contents but fails here.
            EXPECT_EQ(d.choices, list) << "should point at " << r.choices;
            // Catches an entry added to or removed from the list itself, which the address check
            // cannot see.
            EXPECT_EQ(list->size(), static_cast<std::size_t>(r.numChoices)) << r.choices;
        }

        // The flat index of the first instance resolves to this very record.
        EXPECT_EQ(&L.def(r.flatIndex), &d) << "def(" << r.flatIndex << ")";
    }
}

// The first instance of each definition carries the text id built from the group and the row id,
// and the lookup finds it again.
TEST(ParamTable, FirstInstanceOfEveryDefinitionHasItsTextId)
{
    const ParamLayout& L = ParamLayout::get();
    // Spells out the first instance of each group: part 1, layer A, modulation slot 1, first slot
    // of effect rack A. Global ids have no part prefix.
    const std::map<std::string, std::string> prefix = {
        { "layer", "p1.LA." },     { "patch", "p1.P." },         { "mod", "p1.M1." },
        { "fx", "p1.FXA.1." },     { "arp", "p1.Arp." },         { "vortex", "p1.Vortex." },
        { "mix", "p1.Mix." },      { "global", "g." },
    };
    for (const RefDef& r : referenceDefs()) {
        // at throws on a table name missing from the map, which fails the test instead of building
        // an id with no prefix.
        const std::string expected = prefix.at(r.table) + r.id;
        EXPECT_EQ(L.fullId(r.flatIndex), expected);
        EXPECT_EQ(L.findByFullId(expected), r.flatIndex) << expected;
    }
}

TEST(ParamTable, EveryPartAndRackSharesOneSetOfDefinitions)
{
    const ParamLayout& L = ParamLayout::get();
    // Written as a literal so that the check does not move along with kParamsPerPart.
    const int perPart = 2573;
    // Offsets of parts 2 to 8 must give the same object as part 1, not an equal copy. Part 2 at
    // offset 5, for example, is index 2578 and has to return the record at index 5.
    for (int o = 0; o < perPart; ++o)
        for (int p = 1; p < 8; ++p)
            ASSERT_EQ(&L.def(p * perPart + o), &L.def(o)) << "part " << p + 1 << " offset " << o;
    // These 200 indices are 20 slots of ten fields outside the parts, and they reuse the effect
    // definitions. Index 20613 is 16 past the start, so it must resolve to fxDefs[6].
    for (int i = 20597; i < 20797; ++i)
        ASSERT_EQ(&L.def(i), &L.fxDefs[static_cast<std::size_t>((i - 20597) % 10)]) << i;
}

TEST(ParamTable, LayoutConstantsMatchTheReference)
{
    const std::map<std::string, int> code = {
        { "kNumParts", kNumParts },           { "kParamsPerPart", kParamsPerPart },
        { "kParamsPerLayer", kParamsPerLayer }, { "kPatchParamBase", kPatchParamBase },
        { "kModMatrixBase", kModMatrixBase }, { "kModSlots", kModSlots },
        { "kModSlotFields", kModSlotFields }, { "kFxRackBase", kFxRackBase },
        { "kFxRacksPerPart", kFxRacksPerPart }, { "kFxSlotsPerRack", kFxSlotsPerRack },
        { "kFxSlotParams", kFxSlotParams },   { "kArpBase", kArpBase },
        { "kVortexBase", kVortexBase },       { "kPartMixBase", kPartMixBase },
        { "kGlobalBase", kGlobalBase },       { "kMultiFxBase", kMultiFxBase },
        { "kNumParams", kNumParams },
    };
    const auto rows = readTsv("param_constants.tsv", { "name", "value" });
    // The loop only proves that each name in the file exists in the code; equal sizes also expose
    // a constant that the file lacks.
    EXPECT_EQ(rows.size(), code.size());
    for (const Row& r : rows) {
        const auto it = code.find(r[0]);
        ASSERT_NE(it, code.end()) << r[0];
        EXPECT_EQ(it->second, toInt(r[1])) << r[0];
    }
}

TEST(ParamTable, BoundaryIndicesResolveToTheirDefinitions)
{
    const ParamLayout& L = ParamLayout::get();
    const auto rows = readTsv("param_boundaries.tsv", { "index", "table", "row", "where" });
    // Without this, a file holding nothing but its header would pass, because the loop would have
    // nothing to check.
    ASSERT_FALSE(rows.empty());
    for (const Row& r : rows) {
        const int index = toInt(r[0]);
        const auto* defs = tableByName(L, r[1]);
        ASSERT_NE(defs, nullptr) << r[1];
        const auto row = static_cast<std::size_t>(toInt(r[2]));
        ASSERT_LT(row, defs->size());
        // Compares addresses, so landing on a neighbouring row with equal contents still fails;
        // the where column is used only in the message.
        EXPECT_EQ(&L.def(index), &(*defs)[row]) << index << " (" << r[3] << ") should be " << r[1] << "[" << row << "]";
    }
}

TEST(ParamTable, TextIdsMatchTheReference)
{
    const ParamLayout& L = ParamLayout::get();
    const auto rows = readTsv("param_full_ids.tsv", { "index", "full_id" });
    ASSERT_FALSE(rows.empty());
    for (const Row& r : rows) {
        const int index = toInt(r[0]);
        // A negative index marks a text that names no parameter. There is no id to build for it,
        // so only the lookup is checked, and it must return that same negative number.
        if (index >= 0) {
            EXPECT_EQ(L.fullId(index), r[1]) << index;
        }
        EXPECT_EQ(L.findByFullId(r[1]), index) << "'" << r[1] << "'";
    }
}

TEST(ParamTable, DisplayNamesMatchTheReference)
{
    const ParamLayout& L = ParamLayout::get();
    const auto rows = readTsv("param_display_names.tsv", { "function", "index", "match", "text" });
    ASSERT_FALSE(rows.empty());
    for (const Row& r : rows) {
        const int index = toInt(r[1]);
        // The first column selects the function under test: display calls the layout's
        // displayName, layer_target the free function layerTargetName. Other words stop the test,
        // since the line below would treat them as layer_target.
        ASSERT_TRUE(r[0] == "display" || r[0] == "layer_target") << r[0];
        const std::string actual = r[0] == "display" ? L.displayName(index) : layerTargetName(L, index);
        SCOPED_TRACE(r[0] + "(" + r[1] + ")");
        // An exact row fixes the whole text, while a suffix row fixes only its ending and leaves
        // the start open. A third word in this column fails the assertion in the else branch.
        if (r[2] == "exact") {
            EXPECT_EQ(actual, r[3]);
        } else {
            ASSERT_EQ(r[2], "suffix");
            EXPECT_TRUE(actual.size() >= r[3].size() && actual.ends_with(r[3]))
                << "'" << actual << "' should end in '" << r[3] << "'";
        }
    }
}

} // namespace
} // namespace orrery
