// UiContext::fillChoiceMenu and the menu helpers it shares with the parameter context menu.
#include "ui/context/ChoiceMenus.h"

#include "dsp/filter/FilterTypes.h"
#include "engine/processor/EditorPort.h"
#include "fx/FxRegistry.h"
#include "params/ParamLayout.h"
#include "params/ParamRead.h"
#include "ui/context/UiContext.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <cstring>
#include <utility>
#include <vector>

namespace orrery::ui {

namespace {

// The stored names are UTF-8, and a juce::String built straight from a char pointer expects plain
// ASCII, so the conversion is spelled out.
juce::String text(const std::string& s)
{
    return juce::String::fromUTF8(s.c_str());
}

// Items collected into one sub-menu per group, the groups kept in the order in which they first
// receive an item; appendTo adds each group's sub-menu under the group's text.
class GroupedItems {
public:
    void add(const juce::String& group, int id, const juce::String& itemText, bool ticked)
    {
        // A group is matched by its text, so items of one group need not be adjacent in the source
        // table: a later one still joins the sub-menu made for the first.
        for (auto& g : groups)
            if (g.first == group) {
                g.second.addItem(id, itemText, true, ticked);
                return;
            }
        groups.emplace_back(group, juce::PopupMenu());
        groups.back().second.addItem(id, itemText, true, ticked);
    }
    void appendTo(juce::PopupMenu& menu) const
    {
        for (const auto& g : groups)
            menu.addSubMenu(g.first, g.second);
    }

private:
    std::vector<std::pair<juce::String, juce::PopupMenu>> groups;
};

// Source ranges of the five sub-menus of addSourceItems.
struct SourceGroup {
    const char* name;
    int first, last;
};
// Both ends of a range are included, and the numbers index ParamLayout's modSourceNames, which
// must therefore reach at least index 45. Source 0, none, is in no group; addSources lists it
// itself.
constexpr SourceGroup kSourceGroups[] = {
    { "LFOs", 1, 8 },
    { "Envelopes", 9, 20 },
    { "Controllers & MPE", 21, 36 },
    { "Special", 37, 41 },
    { "Vortex", 42, 45 },
};

bool hasChoiceNames(const ParamDef& def)
{
    return def.choices != nullptr && !def.choices->empty();
}

void addWaves(juce::PopupMenu& menu, const EditorPort& port, int current)
{
    const dsp::WavetableBank& bank = *port.multi().waveBank;
    GroupedItems groups;
    for (int i = 0; i < bank.getNumWaves(); ++i) {
        const dsp::WaveInfo& info = bank.getInfo(i);
        // The id is the position plus one throughout these menus, since a JUCE menu returns 0 when
        // it is dismissed: wave 0 has id 1.
        groups.add(text(info.category), i + 1, text(info.name), i == current);
    }
    groups.appendTo(menu);
}

void addFilterTypes(juce::PopupMenu& menu, const EditorPort&, int current)
{
    menu.addItem(1, "Off", true, current == 0);
    GroupedItems groups;
    for (int row = 1; row < dsp::detail::kNumFilterTypes; ++row) {
        const auto& def = dsp::detail::kTypeDefs[row];
        groups.add(def.family, row + 1, def.name, row == current);
    }
    groups.appendTo(menu);
}

void addFxTypes(juce::PopupMenu& menu, const EditorPort&, int current)
{
    menu.addItem(1, "None", true, current == 0);
    // Going through the categories first gives the sub-menus the order of kFxCategories. A type
    // with no category, or one not in that table, is not listed.
    for (const char* category : fx::kFxCategories) {
        juce::PopupMenu sub;
        for (int i = 1; i < fx::fxTypeCount(); ++i) {
            const fx::FxTypeInfo& info = fx::getFxTypeInfo(i);
            if (info.category != nullptr && std::strcmp(info.category, category) == 0)
                sub.addItem(i + 1, info.name, true, i == current);
        }
        if (sub.getNumItems() > 0)
            menu.addSubMenu(category, sub);
    }
}

// Destinations; the effect-parameter entries name what the edited part's racks hold now and are
// left out where a slot holds no effect or fewer parameters.
void addDestinations(juce::PopupMenu& menu, const EditorPort& port, int current)
{
    const ParamLayout& layout = ParamLayout::get();
    const int part = port.editedPart();
    menu.addItem(1, "None", true, current == 0);
    GroupedItems groups;
    for (std::size_t i = 1; i < layout.modTargets.size(); ++i) {
        const ModTargetDef& t = layout.modTargets[i];
        juce::String itemText = text(t.name);
        if (t.kind == ModTargetKind::Fx) {
            // The target's number packs rack, slot and parameter, with the parameter varying
            // fastest. If a rack had 4 slots of 8 parameters, 45 would be rack 45 / 32 = 1, slot
            // (45 / 8) % 4 = 1, parameter 45 % 8 = 5.
            const int rack = t.param / (kFxSlotsPerRack * fx::kMaxFxParams);
            const int slot = (t.param / fx::kMaxFxParams) % kFxSlotsPerRack;
            const int p = t.param % fx::kMaxFxParams;
            const int type = static_cast<int>(loadParam(port.multi().params, partFxParamIndex(part, rack, slot, 0)));
            const fx::FxTypeInfo& info = fx::getFxTypeInfo(type);
            if (type < 1 || p >= info.numParams)
                continue;
            itemText = juce::String(info.name) + " " + juce::String(slot + 1) + ": " + info.params[p].name;
        }
        // The id comes from the position in modTargets, not from a count of the items added, so
        // the entries skipped above leave gaps and each remaining id still gives its own target.
        const int position = static_cast<int>(i);
        groups.add(text(t.group), position + 1, itemText, position == current);
    }
    groups.appendTo(menu);
}

void addSources(juce::PopupMenu& menu, const EditorPort&, int current)
{
    menu.addItem(1, "None", true, current == 0);
    addSourceItems(menu, 1, current);
}

// The kinds whose menus list a table of their own rather than choice names or numbers.
struct ListMenu {
    std::uint8_t kind;
    void (*fill)(juce::PopupMenu&, const EditorPort&, int current);
};
// Both fillChoiceMenu and choiceValueForItem search this table, so a kind added here gets its list
// and the id-minus-one reading of its items together.
const ListMenu kListMenus[] = {
    { ParamKind::Wave, &addWaves },
    { ParamKind::FilterType, &addFilterTypes },
    { ParamKind::FxType, &addFxTypes },
    { ParamKind::ModSource, &addSources },
    { ParamKind::ModTarget, &addDestinations },
};

} // namespace

// Item ids are firstId plus the source number, which lets a caller place them in an id range of
// its own: with firstId 1, source 9 has id 10.
void addSourceItems(juce::PopupMenu& menu, int firstId, int current)
{
    const ParamLayout& layout = ParamLayout::get();
    for (const SourceGroup& group : kSourceGroups) {
        juce::PopupMenu sub;
        for (int n = group.first; n <= group.last; ++n)
            sub.addItem(firstId + n, text(layout.modSourceNames[static_cast<std::size_t>(n)]), true, n == current);
        menu.addSubMenu(group.name, sub);
    }
}

// The inverse of fillChoiceMenu's numbering; the two must change together. Lists and choice names
// count from 0, so id 3 is value 2 whatever def.min is.
float choiceValueForItem(const ParamDef& def, int itemId)
{
    const bool listKind = std::any_of(std::begin(kListMenus), std::end(kListMenus),
                                      [&](const ListMenu& list) { return list.kind == def.kind; });
    if (listKind || hasChoiceNames(def))
        return static_cast<float>(itemId - 1);
    // Truncates as the int cast of def.min in fillChoiceMenu does, so both start at the same
    // number. With a minimum of -2, id 1 is -2 and id 3 is 0.
    return std::trunc(def.min) + static_cast<float>(itemId - 1);
}

void UiContext::fillChoiceMenu(juce::PopupMenu& menu, int paramIndex, int current) const
{
    if (paramIndex < 0 || paramIndex >= kNumParams)
        return;
    const ParamDef& def = ParamLayout::get().def(paramIndex);

    for (const ListMenu& list : kListMenus)
        if (list.kind == def.kind) {
            if (port != nullptr)
                list.fill(menu, *port, current);
            // Returns without a port too: the menu then stays empty rather than showing bare
            // numbers for a kind that has a list.
            return;
        }

    if (hasChoiceNames(def)) {
        for (std::size_t p = 0; p < def.choices->size(); ++p)
            menu.addItem(static_cast<int>(p) + 1, text((*def.choices)[p]), true, static_cast<int>(p) == current);
        return;
    }
    const int lo = static_cast<int>(def.min);
    const int hi = static_cast<int>(def.max);
    // The maximum is listed as well, and ids start at 1 even where the range starts below zero.
    for (int v = lo; v <= hi; ++v)
        menu.addItem(v - lo + 1, text(def.format(static_cast<float>(v))), true, v == current);
}

} // namespace orrery::ui
