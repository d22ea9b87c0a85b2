#pragma once
// Factories of the four "Utility" effect units: Stereo Imager, Utility, Mono Bass and
// Clean Up. Prepare before use.
#include "fx/FxUnit.h"

#include <memory>

namespace orrery::fx::detail {

std::unique_ptr<FxUnit> createStereoImager(const FxTypeInfo& info);
std::unique_ptr<FxUnit> createUtility(const FxTypeInfo& info);
std::unique_ptr<FxUnit> createMonoBass(const FxTypeInfo& info);
std::unique_ptr<FxUnit> createCleanUp(const FxTypeInfo& info);

} // namespace orrery::fx::detail
