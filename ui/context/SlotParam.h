#pragma once
// The effect parameter behind a raw rack-slot value. A slot's eight unit parameters hold the
// unit's own plain values (kind FxValue, stored unchanged, nominal range +-1e6); their real
// range, default, skew, unit and choices are those of the effect type the slot holds now.
#include "fx/FxUnit.h"
#include "params/ParamStore.h"

namespace orrery::ui {

// For a flat index inside a part rack or a multi rack: the effect type in its slot (read from
// the store, truncated) and, when that type has a parameter at the index's place, its info.
// Null for any other index, an empty slot, the slot's type and bypass fields, and a place past
// the type's parameter count.
const fx::FxParamInfo* slotEffectParam(const ParamStore& store, int index) noexcept;

// The skew exponent of an effect parameter (its skew centre at mid travel), 1 for linear.
float effectSkewExponent(const fx::FxParamInfo& param) noexcept;

} // namespace orrery::ui
