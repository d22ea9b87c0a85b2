// The grouped choice menus: what each list kind offers, how items are grouped and ticked, and
// the one inverse that turns a chosen id back into a value.
#include "dsp/filter/FilterTypes.h"
#include "tests/ui/UiTestKit.h"
#include "ui/context/ChoiceMenus.h"

#include <set>

namespace orrery::test {
namespace {

using ChoiceMenu = UiFixture;

constexpr int kFilterType = 103;  // layer offset of filter 1's type

// Fills the menu through the context directly, without presentMenu, so nothing opens and no
// handler is kept.
juce::PopupMenu menuFor(const ui::UiContext& ctx, int index, int current)
{
    juce::PopupMenu menu;
    ctx.fillChoiceMenu(menu, index, current);
    return menu;
}

// Borrows MenuPicker's walk over a menu it was never presented with. It has no handler, so only
// the reading methods are of use here.
std::vector<MenuEntry> entriesOf(const juce::PopupMenu& menu)
{
    MenuPicker picker;
    picker.menu = menu;
    return picker.entries();
}

juce::StringArray topLevelOf(const juce::PopupMenu& menu)
{
    MenuPicker picker;
    picker.menu = menu;
    return picker.topLevel();
}

// Returns every ticked entry rather than the first, so that tests can demand exactly one.
std::vector<MenuEntry> ticked(const std::vector<MenuEntry>& entries)
{
    std::vector<MenuEntry> out;
    for (const auto& e : entries)
        if (e.ticked)
            out.push_back(e);
    return out;
}

TEST_F(ChoiceMenu, FilterTypesComeInTheirFamiliesWithOffFirst)
{
    const auto atOff = entriesOf(menuFor(ctx, kFilterType, 0));
    // An ASSERT, because the lines below index into the list. The 69 entries are the types 0 to
    // 68, each with its value plus one as id, since 0 can't be an item's id: "Off" is value 0 and
    // id 1.
    ASSERT_EQ(atOff.size(), 69u);
    EXPECT_EQ(atOff[0].text, "Off");
    EXPECT_EQ(atOff[0].id, 1);
    ASSERT_EQ(ticked(atOff).size(), 1u);
    EXPECT_EQ(ticked(atOff)[0].text, "Off");

    const juce::StringArray families { "Off", "Classic", "State Variable", "Ladder", "Diode", "OTA", "2-Pole",
                                       "Sallen-Key", "Subtle", "Fat", "Power", "Warm", "Smooth", "Colorful",
                                       "Edge", "Allpass", "Phaser", "Notch", "Comb", "Metal Pipe", "Resonator",
                                       "Formant", "Vowel", "Lo-Fi" };
    // The top level shows sub-menus by name only, so this checks the families and their order
    // apart from the types inside them.
    EXPECT_EQ(topLevelOf(menuFor(ctx, kFilterType, 0)), families);

    // The highest type, 68, checks the other end of the range: its tick must be on id 69, inside
    // the last family.
    const auto atLast = entriesOf(menuFor(ctx, kFilterType, 68));
    const auto last = ticked(atLast);
    ASSERT_EQ(last.size(), 1u);
    EXPECT_EQ(last[0].path, "Lo-Fi");
    EXPECT_EQ(last[0].id, 69);
    EXPECT_EQ(last[0].text, dsp::detail::kTypeDefs[68].name);
    EXPECT_EQ(atLast.back().id, 69);  // the last item of the last group
}

TEST_F(ChoiceMenu, EffectTypesComeByCategoryAndOnlyCategoriesWithTypesAppear)
{
    const int typeIndex = partFxParamIndex(0, 0, 0, 0);
    const int chosen = fx::findFxTypeIndex("grand_verb");
    const auto entries = entriesOf(menuFor(ctx, typeIndex, chosen));
    ASSERT_EQ(static_cast<int>(entries.size()), fx::fxTypeCount());
    EXPECT_EQ(entries[0].text, "None");

    juce::StringArray expectedTop { "None" };
    // Greater than 0 covers both outcomes: firstTypeWhere gives -1 for a category without types
    // and never returns 0. Building the list from the registry keeps the test valid when effects
    // are added.
    for (const char* category : fx::kFxCategories)
        if (firstTypeWhere([&](const fx::FxTypeInfo& t) { return juce::String(t.category) == category; }) > 0)
            expectedTop.add(category);
    EXPECT_EQ(topLevelOf(menuFor(ctx, typeIndex, chosen)), expectedTop);

    std::set<int> ids;
    for (const auto& e : entries) {
        ids.insert(e.id);
        // Id 1 is "None", which stands outside the categories; any other id is the type index plus
        // one.
        if (e.id > 1) {
            EXPECT_EQ(e.path, juce::String(fx::getFxTypeInfo(e.id - 1).category));
        }
    }
    // A set drops duplicates, so a size equal to the type count shows that no two items share an
    // id.
    EXPECT_EQ(static_cast<int>(ids.size()), fx::fxTypeCount());
    ASSERT_EQ(ticked(entries).size(), 1u);
    EXPECT_EQ(ticked(entries)[0].id, chosen + 1);
}

TEST_F(ChoiceMenu, SourcesComeInFiveGroupsAfterNone)
{
    const int sourceIndex = modSlotParamIndex(0, 0, 0);
    const juce::StringArray groups { "None", "LFOs", "Envelopes", "Controllers & MPE", "Special", "Vortex" };
    EXPECT_EQ(topLevelOf(menuFor(ctx, sourceIndex, 0)), groups);

    const auto entries = entriesOf(menuFor(ctx, sourceIndex, 9));
    ASSERT_EQ(entries.size(), 46u);
    const auto& layout = ParamLayout::get();
    // Source n must sit at position n with id n + 1, so the groups may not reorder the sources.
    // "None" at position 0 was covered by the top-level check.
    for (std::size_t n = 1; n < entries.size(); ++n) {
        EXPECT_EQ(entries[n].id, static_cast<int>(n) + 1);
        EXPECT_EQ(entries[n].text, juce::String(layout.modSourceNames[n]));
    }
    // One source from each of the five groups; the current source, 9, is ticked under id 10.
    EXPECT_EQ(entries[1].path, "LFOs");
    EXPECT_EQ(entries[9].path, "Envelopes");
    EXPECT_EQ(entries[21].path, "Controllers & MPE");
    EXPECT_EQ(entries[37].path, "Special");
    EXPECT_EQ(entries[45].path, "Vortex");
    ASSERT_EQ(ticked(entries).size(), 1u);
    EXPECT_EQ(ticked(entries)[0].id, 10);

    // At 0 only "None" is ticked; the context menu's source list (-1) ticks nothing.
    const auto none = ticked(entriesOf(menuFor(ctx, sourceIndex, 0)));
    ASSERT_EQ(none.size(), 1u);
    EXPECT_EQ(none[0].text, "None");
    juce::PopupMenu plain;
    // Here the caller supplies the id base and "None" is left out: source n gets id 1000 + n, so
    // sources 1 to 45 run from 1001 to 1045.
    ui::addSourceItems(plain, 1000, -1);
    EXPECT_TRUE(ticked(entriesOf(plain)).empty());
    EXPECT_EQ(entriesOf(plain).front().id, 1001);
    EXPECT_EQ(entriesOf(plain).back().id, 1045);
}

TEST_F(ChoiceMenu, DestinationsListARackOnlyForTheEffectsItHolds)
{
    const int targetIndex = modSlotParamIndex(0, 0, 3);
    const juce::StringArray empty { "None", "Layer A", "Layer B", "Layer C", "Layer D", "All Layers", "Patch" };
    EXPECT_EQ(topLevelOf(menuFor(ctx, targetIndex, 0)), empty);

    // An effect with a known, small number of parameters lets the rack's items be counted exactly.
    // The ASSERT below stops the test if the registry has none, as -1 is no type to load.
    const int three = firstTypeWhere([](const fx::FxTypeInfo& t) { return t.numParams == 3; });
    ASSERT_GT(three, 0);
    ctx.setFxType(partFxParamIndex(0, 0, 0, 0), three);
    const auto menu = menuFor(ctx, targetIndex, 0);
    // The rack is expected after "Patch", at the end, with the fixed groups unchanged before it.
    juce::StringArray withRack = empty;
    withRack.add("FX Layer A");
    EXPECT_EQ(topLevelOf(menu), withRack);

    const fx::FxTypeInfo& info = fx::getFxTypeInfo(three);
    std::vector<MenuEntry> rack;
    for (const auto& e : entriesOf(menu))
        if (e.path == "FX Layer A")
            rack.push_back(e);
    // One destination per parameter of the loaded effect. The "1" in the expected texts is the
    // unit's place in the rack, so parameter names of two units stay apart.
    ASSERT_EQ(rack.size(), 3u);
    for (int p = 0; p < 3; ++p)
        EXPECT_EQ(rack[static_cast<std::size_t>(p)].text,
                  juce::String(info.name) + " 1: " + info.params[p].name);

    // The menu follows the edited part: part 2's racks are empty.
    proc->editedPart.store(2);
    EXPECT_EQ(topLevelOf(menuFor(ctx, modSlotParamIndex(2, 0, 3), 0)), empty);
}

TEST_F(ChoiceMenu, WavesComeInTheirFamiliesWithTheCurrentOneTicked)
{
    const int waveIndex = layerParamIndex(0, 0, 4);
    // Wave 161 is the current one, so the tick belongs on id 162, and its name and category must
    // match the bank's own record for 161.
    const auto entries = entriesOf(menuFor(ctx, waveIndex, 161));
    ASSERT_EQ(static_cast<int>(entries.size()), dsp::WavetableBank::kNumWaves);
    const dsp::WavetableBank& bank = *proc->multi.waveBank;
    ASSERT_EQ(ticked(entries).size(), 1u);
    EXPECT_EQ(ticked(entries)[0].id, 162);
    EXPECT_EQ(ticked(entries)[0].text, juce::String(bank.getInfo(161).name));
    EXPECT_EQ(ticked(entries)[0].path, juce::String(bank.getInfo(161).category));
    EXPECT_EQ(topLevelOf(menuFor(ctx, waveIndex, 0))[0], juce::String(bank.getInfo(0).category));
}

TEST_F(ChoiceMenu, NamedChoicesAndNumbersAreListedInOrder)
{
    // Choice names: one item per name.
    const int fmWave = layerParamIndex(0, 0, 17);
    const auto named = entriesOf(menuFor(ctx, fmWave, 2));
    const ParamDef& fmDef = ParamLayout::get().def(fmWave);
    // The sizes must agree before the loop, which reads both lists with the same position.
    ASSERT_EQ(named.size(), fmDef.choices->size());
    for (std::size_t p = 0; p < named.size(); ++p) {
        EXPECT_EQ(named[p].id, static_cast<int>(p) + 1);
        EXPECT_EQ(named[p].text, juce::String((*fmDef.choices)[p]));
        EXPECT_EQ(named[p].ticked, p == 2);
    }

    // Numbers without names, minimum 1: 16 items, ids 1..16 for the values 1..16.
    const int bits = layerParamIndex(0, 0, 28);
    const auto numbers = entriesOf(menuFor(ctx, bits, 8));
    ASSERT_EQ(numbers.size(), 16u);
    const ParamDef& bitsDef = ParamLayout::get().def(bits);
    for (int v = 1; v <= 16; ++v) {
        // The list starts at value 1, so value v is at position v - 1. Its id is v itself, where a
        // list that starts at 0 has v + 1.
        const auto& e = numbers[static_cast<std::size_t>(v - 1)];
        EXPECT_EQ(e.id, v);
        EXPECT_EQ(e.text, juce::String(bitsDef.format(static_cast<float>(v))));
        EXPECT_EQ(e.ticked, v == 8);
    }
}

// Ticks a value's item by passing the value as the current one, then turns that item's id back.
// The parameter's definition is needed for this, since the same id means different values: id 1 is
// 0 for the filter type but 1 for the numbers from 1.
TEST_F(ChoiceMenu, EveryItemIdTurnsBackIntoTheValueItStandsFor)
{
    // For every list kind and choice list the menu's ticked item, chosen, gives the value back.
    struct Case {
        int index;
        int value;
    };
    // The cases favour the ends of ranges, where an offset error shows. The range from -3 contains
    // 0, which can't be an item id, so its ids can't simply be the values.
    const Case cases[] = {
        { layerParamIndex(0, 0, 4), 300 },      // wave
        { layerParamIndex(0, 0, 103), 0 },      // filter type "Off"
        { layerParamIndex(0, 0, 103), 41 },     // filter type
        { partFxParamIndex(0, 1, 2, 0), 7 },    // effect type
        { modSlotParamIndex(0, 0, 0), 44 },     // source
        { modSlotParamIndex(0, 0, 3), 120 },    // destination
        { layerParamIndex(0, 0, 17), 3 },       // choice names
        { layerParamIndex(0, 0, 28), 1 },       // numbers from 1
        { layerParamIndex(0, 0, 28), 16 },
        { layerParamIndex(0, 0, 88), -3 },      // integers from -3
        { layerParamIndex(0, 0, 88), 2 },
        { mixParamIndex(0, 7), 1 },             // velocity low, integers from 1
        { mixParamIndex(0, 4), 16 },            // MIDI channel names
    };
    for (const Case& c : cases) {
        const auto t = ticked(entriesOf(menuFor(ctx, c.index, c.value)));
        // Exactly one tick shows that the value is in the menu once; without it there would be no
        // id to turn back.
        ASSERT_EQ(t.size(), 1u) << c.index << " " << c.value;
        // Exact comparison is right here, as integers this small have exact float values.
        EXPECT_EQ(ui::choiceValueForItem(ParamLayout::get().def(c.index), t[0].id), static_cast<float>(c.value))
            << c.index << " " << c.value;
    }
}

} // namespace
} // namespace orrery::test
