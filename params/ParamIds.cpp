// Text ids: the persistent names of flat indices in multi files, the plug-in state (automation
// and MIDI-learn bindings) and, without their "p1." prefix, patch files.
//
//   layer        p{P}.L{L}.{id}        patch level  p{P}.P.{id}
//   mod slot     p{P}.M{s}.{id}        part rack    p{P}.FX{R}.{s}.{id}
//   arpeggiator  p{P}.Arp.{id}         Vortex       p{P}.Vortex.{id}
//   part mix     p{P}.Mix.{id}         global       g.{id}
//   multi rack   MFX{R}.{s}.{id}
//
// Numbers count from 1 and have no leading zeros. Row ids are unique inside each table and the
// prefixes differ, so every index has its own id.
#include "params/ParamLayout.h"
#include "params/ParamRows.h"

namespace orrery {

std::string ParamLayout::composeId(int index) const
{
    const ParamAddress a = decodeParamIndex(index);
    const std::string& id = def(index).id;
    const std::string part = rows::concat("p", rows::num(a.part + 1), ".");
    const std::string slot = rows::num(a.slot + 1);
    using rows::concat;

    switch (a.group) {
        case ParamGroup::layer: return concat(part, "L", kLayerLetters[a.instance], ".", id);
        case ParamGroup::patch: return concat(part, "P.", id);
        case ParamGroup::mod: return concat(part, "M", rows::num(a.instance + 1), ".", id);
        case ParamGroup::partFx: return concat(part, "FX", kRackNames[a.instance], ".", slot, ".", id);
        case ParamGroup::arp: return concat(part, "Arp.", id);
        case ParamGroup::vortex: return concat(part, "Vortex.", id);
        case ParamGroup::mix: return concat(part, "Mix.", id);
        case ParamGroup::global: return concat("g.", id);
        case ParamGroup::multiFx: return concat("MFX", kMultiRackNames[a.instance], ".", slot, ".", id);
    }
    return {};
}

std::string ParamLayout::fullId(int index) const
{
    if (index < 0 || index >= kNumParams)
        return {};
    const auto i = static_cast<std::size_t>(index);
    if (i < fullIds.size() && !fullIds[i].empty())
        return fullIds[i];
    return composeId(index);
}

int ParamLayout::findByFullId(std::string_view id) const
{
    if (lookup == nullptr || lookup->map.empty())
        return -1;
    const auto it = lookup->map.find(id);
    return it == lookup->map.end() ? -1 : it->second;
}

void ParamLayout::buildIds()
{
    fullIds.assign(kNumParams, std::string());
    lookup = std::make_shared<Lookup>();
    lookup->map.max_load_factor(1.0f);
    lookup->map.reserve(kNumParams);
    for (int i = 0; i < kNumParams; ++i) {
        fullIds[static_cast<std::size_t>(i)] = composeId(i);
        // Assigning: were two indices ever to share a text, the later one would win.
        lookup->map.insert_or_assign(fullIds[static_cast<std::size_t>(i)], i);
    }
}

} // namespace orrery
