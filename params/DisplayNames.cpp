// Display names: a row's own name is only unique inside its panel ("Cutoff" exists in both
// filters of every layer), so anything shown elsewhere (host automation lists, MIDI-learn and
// automation menus, modulation targets) says which part, layer, slot or rack it belongs to.
#include "params/ParamLayout.h"
#include "params/ParamRows.h"

namespace orrery {

namespace {
// Layer row sections whose rows share names with other sections.
constexpr int kFilter1First = 103, kFilter2First = 111, kFilter2Last = 118;
constexpr int kEnvFirst = 121, kEnvRows = 64, kEnvLast = 312;
constexpr int kLfoFirst = 313, kLfoRows = 10;
constexpr const char* kEnvDisplay[3] = { "Amp Env ", "Filter Env ", "Mod Env " };
} // namespace

std::string layerTargetName(const ParamLayout& layout, int k)
{
    if (k == kLayerTargetAmplitude)
        return "Amplitude";
    if (k == kLayerTargetFinePitch)
        return "Fine Pitch";
    if (k == kLayerTargetPitch)
        return "Pitch";
    if (k < 0 || k >= static_cast<int>(layout.layerDefs.size()))
        return {};

    const std::string& name = layout.layerDefs[static_cast<std::size_t>(k)].name;
    if (k >= kFilter1First && k < kFilter2First)
        return rows::concat("Filter 1 ", name);
    if (k >= kFilter2First && k <= kFilter2Last)
        return rows::concat("Filter 2 ", name);
    if (k >= kEnvFirst && k <= kEnvLast)
        return rows::concat(kEnvDisplay[(k - kEnvFirst) / kEnvRows], name);
    if (k >= kLfoFirst)
        return rows::concat("LFO ", rows::num((k - kLfoFirst) / kLfoRows + 1), " ", name);
    return name;
}

std::string ParamLayout::displayName(int index) const
{
    if (index < 0 || index >= kNumParams)
        return {};
    const ParamAddress a = decodeParamIndex(index);
    const std::string& name = def(index).name;
    const std::string part = rows::concat("Part ", rows::num(a.part + 1), " ");
    const std::string slot = rows::num(a.slot + 1);
    using rows::concat;

    switch (a.group) {
        case ParamGroup::layer:
            return concat(part, "Layer ", kLayerLetters[a.instance], " ", layerTargetName(*this, a.member));
        case ParamGroup::patch: return concat(part, name);
        case ParamGroup::mod: return concat(part, "Mod ", rows::num(a.instance + 1), " ", name);
        case ParamGroup::partFx: return concat(part, "FX ", kRackDisplay[a.instance], " ", slot, " ", name);
        case ParamGroup::arp: return concat(part, "Arp ", name);
        case ParamGroup::vortex: return concat(part, name);
        case ParamGroup::mix: return concat(part, name);
        case ParamGroup::global: return name;
        case ParamGroup::multiFx: return concat("Multi FX ", kMultiRackNames[a.instance], " ", slot, " ", name);
    }
    return {};
}

} // namespace orrery
