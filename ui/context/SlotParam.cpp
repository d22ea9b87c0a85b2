/*
 * Finds the effect parameter behind a flat index by stepping back to its slot's type field, so the
 * answer changes as soon as the stored type does.
 */
#include "ui/context/SlotParam.h"

#include "fx/FxRegistry.h"
#include "fx/FxSkew.h"
#include "params/ParamRead.h"

namespace orrery::ui {

const fx::FxParamInfo* slotEffectParam(const ParamStore& store, int index) noexcept
{
    int field = -1;
    if (index >= kMultiFxBase && index < kNumParams) {
        field = (index - kMultiFxBase) % kFxSlotParams;
    } else if (index >= 0 && index < kGlobalBase) {
        const int o = index % kParamsPerPart;
        if (o >= kFxRackBase && o < kArpBase)
            field = (o - kFxRackBase) % kFxSlotParams;
    }
    // Type, bypass and the initial -1 all leave here. Field 5 reads the type five places back and
    // gives p = 3, the type's fourth parameter.
    if (field < 2)
        return nullptr;

    const int type = static_cast<int>(loadParam(store, index - field));
    if (type <= 0)
        return nullptr;
    const fx::FxTypeInfo& info = fx::getFxTypeInfo(type);
    const int p = field - 2;
    return p < info.numParams ? &info.params[p] : nullptr;
}

float effectSkewExponent(const fx::FxParamInfo& param) noexcept
{
    return fx::skewExponent(param);
}

} // namespace orrery::ui
