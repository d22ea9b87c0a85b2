/*
 * Flattens the category tables into one numbered list, then answers lookups by index or id and
 * builds units from it. The first lookup that needs the list builds it; later ones only read it.
 * Type infos stay in their static tables and are pointed to, so returned references outlive the
 * call.
 */
#include "fx/FxRegistry.h"

#include "fx/FxTypeTables.h"

#include <cstring>
#include <span>

namespace orrery::fx {

constinit const char* const kFxCategories[kNumFxCategories] = {
    "Reverb", "Delay", "Modulation", "Dynamics", "EQ", "Filter", "Distortion", "Color", "Amp", "Creative", "Utility",
};

constinit const FxTypeInfo kNoneInfo = { .id = "none", .name = "None", .category = "Utility", .numParams = 0 };

namespace detail {

namespace {

// Category tables in the order of kFxCategories: this order is the registry's index order.
constexpr std::span<const FxTypeEntry> kCategoryTables[kNumFxCategories] = {
    kReverbTypes,     kDelayTypes, kModulationTypes, kDynamicsTypes, kEqTypes,      kFilterTypes,
    kDistortionTypes, kColorTypes, kAmpTypes,        kCreativeTypes, kUtilityTypes,
};

} // namespace

Registry::Registry()
{
    infos[0] = &kNoneInfo;
    count = 1;
    for (const auto table : kCategoryTables) {
        for (const FxTypeEntry& row : table) {
            if (count >= kMaxFxTypes)
                return; // rows past the capacity are dropped
            // The running count is the index: the 11 reverb rows take 1 to 11, so the first delay
            // row gets 12. Inserting a row shifts every later index but no id.
            infos[count] = &row.info;
            makers[count] = row.factory;
            ++count;
        }
    }
}

const Registry& registry()
{
    // A local static is initialised once even when threads race to the first call.
    static const Registry instance;
    return instance;
}

} // namespace detail

const FxTypeInfo& getFxTypeInfo(int index) noexcept
{
    const detail::Registry& r = detail::registry();
    if (index < 0 || index >= r.count)
        return kNoneInfo;
    return *r.infos[index];
}

int findFxTypeIndex(const char* id) noexcept
{
    if (id == nullptr)
        return -1;
    const detail::Registry& r = detail::registry();
    // strcmp needs a non-null id in every row it reaches.
    for (int i = 0; i < r.count; ++i)
        if (std::strcmp(r.infos[i]->id, id) == 0)
            return i;
    return -1;
}

int fxTypeCount() noexcept
{
    return detail::registry().count;
}

std::unique_ptr<FxUnit> createFx(int index)
{
    const detail::Registry& r = detail::registry();
    // The range tests come first so that makers is never read out of bounds.
    if (index < 1 || index >= r.count || r.makers[index] == nullptr)
        return nullptr;
    return r.makers[index](*r.infos[index]);
}

} // namespace orrery::fx
