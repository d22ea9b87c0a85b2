#include "params/ParamLayout.h"

#include "dsp/filter/FilterTypes.h"
#include "fx/FxRegistry.h"

#include <cassert>
#include <string_view>

namespace orrery {

namespace {
// Names read from the neighbouring tables; a missing name becomes an empty choice, not a crash.
[[maybe_unused]] std::string nameText(const char* s) { return s != nullptr ? std::string(s) : std::string(); }
[[maybe_unused]] std::string nameText(std::string_view s) { return std::string(s); }
} // namespace

const ParamLayout& ParamLayout::get()
{
    // A function-local static: concurrent first callers wait for the one that constructs, and
    // a construction that throws leaves it unbuilt for the next call to try again.
    static const ParamLayout instance;
    return instance;
}

// Later steps read what earlier ones wrote: the layer table needs the filter type names, the
// modulation targets need the layer table, and the other tables point at all the name lists.
ParamLayout::ParamLayout()
{
    for (const auto& type : dsp::detail::kTypeDefs)
        filterTypeNames.push_back(nameText(type.name));

    const int fxCount = fx::fxTypeCount();
    fxTypeNames.reserve(static_cast<std::size_t>(fxCount));
    for (int k = 0; k < fxCount; ++k)
        fxTypeNames.push_back(nameText(fx::getFxTypeInfo(k).name));

    kChannels.clear();
    kChannels.emplace_back("Omni");
    for (int c = 1; c <= 16; ++c)
        kChannels.push_back(std::to_string(c));

    buildLayer();
    buildMod();
    buildOthers();
    buildIds();
}

ParamLayout::~ParamLayout() = default;

const ParamDef& ParamLayout::def(int i) const noexcept
{
    assert(i >= 0 && i < kNumParams);
    if (i >= kMultiFxBase)
        return fxDefs[static_cast<std::size_t>((i - kMultiFxBase) % kFxSlotParams)];
    if (i >= kGlobalBase)
        return globalDefs[static_cast<std::size_t>(i - kGlobalBase)];

    const int o = i % kParamsPerPart;
    if (o < kPatchParamBase)
        return layerDefs[static_cast<std::size_t>(o % kParamsPerLayer)];
    if (o < kModMatrixBase)
        return patchDefs[static_cast<std::size_t>(o - kPatchParamBase)];
    if (o < kFxRackBase)
        return modDefs[static_cast<std::size_t>((o - kModMatrixBase) % kModSlotFields)];
    if (o < kArpBase)
        return fxDefs[static_cast<std::size_t>((o - kFxRackBase) % kFxSlotParams)];
    if (o < kVortexBase)
        return arpDefs[static_cast<std::size_t>(o - kArpBase)];
    if (o < kPartMixBase)
        return vortexDefs[static_cast<std::size_t>(o - kVortexBase)];
    return mixDefs[static_cast<std::size_t>(o - kPartMixBase)];
}

void ParamLayout::buildOthers()
{
    buildPatchDefs();
    buildModSlotDefs();
    buildFxSlotDefs();
    buildArpDefs();
    buildVortexDefs();
    buildMixDefs();
    buildGlobalDefs();
}

} // namespace orrery
