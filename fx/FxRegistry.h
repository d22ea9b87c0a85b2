#pragma once
// The effect-type registry: index 0 is "none", then every effect type category by category in
// the order of kFxCategories. A rack slot's type parameter holds a registry index; files store
// the type's id. The order never changes: it is also the order of every effect-type menu.
#include "fx/FxUnit.h"

#include <memory>

namespace orrery::fx {

inline constexpr int kNumFxCategories = 11;
extern const char* const kFxCategories[kNumFxCategories];

// "none" / "None": the empty slot.
extern const FxTypeInfo kNoneInfo;

// The info of a registry index; kNoneInfo for 0 and for any index out of range.
const FxTypeInfo& getFxTypeInfo(int index) noexcept;

// The registry index of an effect-type id (exact comparison, first match from index 0);
// -1 when no type has that id.
int findFxTypeIndex(const char* id) noexcept;

// Number of registered types, "none" included.
int fxTypeCount() noexcept;

// A new unit of the type at a registry index, parameters at their defaults, not prepared.
// Null for index 0, an index out of range, or a type whose unit is not available.
std::unique_ptr<FxUnit> createFx(int index);

namespace detail {

inline constexpr int kMaxFxTypes = 256;

struct Registry {
    const FxTypeInfo* infos[kMaxFxTypes] = {};
    FxFactory makers[kMaxFxTypes] = {};
    int count = 0;

    Registry();
};

// The single registry, built on first use.
const Registry& registry();

} // namespace detail
} // namespace orrery::fx
