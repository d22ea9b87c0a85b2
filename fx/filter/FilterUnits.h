#pragma once
// Factories of the seven "Filter" effect units: the resonant Synth, Auto and Envelope Filters,
// the Wah-Wah, the Formant and Comb Filters and the Lo-Fi Radio. Prepare before use.
#include "fx/FxUnit.h"

#include <memory>

namespace orrery::fx::detail {

std::unique_ptr<FxUnit> createSynthFilter(const FxTypeInfo& info);
std::unique_ptr<FxUnit> createAutoFilter(const FxTypeInfo& info);
std::unique_ptr<FxUnit> createWahWah(const FxTypeInfo& info);
std::unique_ptr<FxUnit> createFormantFilter(const FxTypeInfo& info);
std::unique_ptr<FxUnit> createCombFilter(const FxTypeInfo& info);
std::unique_ptr<FxUnit> createEnvelopeFilter(const FxTypeInfo& info);
std::unique_ptr<FxUnit> createLoFiRadio(const FxTypeInfo& info);

} // namespace orrery::fx::detail
