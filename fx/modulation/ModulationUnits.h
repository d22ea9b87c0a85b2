/*
 * Declares one factory for each row of kModulationTypes, so the table can hold their addresses
 * without seeing the unit classes, which stay private to their source files.
 */
#pragma once
// Factories of the "Modulation" effect units. Prepare before use.
#include "fx/FxUnit.h"

#include <memory>

namespace orrery::fx::detail {

// Each factory hands ownership of the new unit to the caller. All share this signature because the
// table's factory field stores a pointer to any of them; their order here is not the registry
// order and carries no meaning.
std::unique_ptr<FxUnit> createBarberpolePhaser(const FxTypeInfo& info);
std::unique_ptr<FxUnit> createChorus(const FxTypeInfo& info);
std::unique_ptr<FxUnit> createEnsemble(const FxTypeInfo& info);
std::unique_ptr<FxUnit> createFlanger(const FxTypeInfo& info);
std::unique_ptr<FxUnit> createFrequencyShifter(const FxTypeInfo& info);
std::unique_ptr<FxUnit> createMultiChorus(const FxTypeInfo& info);
std::unique_ptr<FxUnit> createPhaser(const FxTypeInfo& info);
std::unique_ptr<FxUnit> createRotarySpeaker(const FxTypeInfo& info);
std::unique_ptr<FxUnit> createPitchDrift(const FxTypeInfo& info);
std::unique_ptr<FxUnit> createStereoChorusEcho(const FxTypeInfo& info);
std::unique_ptr<FxUnit> createTremolo(const FxTypeInfo& info);
std::unique_ptr<FxUnit> createAutoPan(const FxTypeInfo& info);
std::unique_ptr<FxUnit> createRingMod(const FxTypeInfo& info);
std::unique_ptr<FxUnit> createVibrato(const FxTypeInfo& info);

} // namespace orrery::fx::detail
