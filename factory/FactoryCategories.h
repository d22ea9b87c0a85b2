#pragma once
// The 24 factory patch categories. Each appends its patches, in a fixed order, to the list it
// is given; ids are resolved through the engine's wavetable bank and sound-source library and
// the filter and effect tables, an id none of them knows is reported on the standard error
// stream with a line beginning "[factory] ", and the patch is still appended. The factory
// library assembly (FactoryPatches::build) calls them in the library order that
// libraryCategories gives; the plug-in entry point hands that list to the processor.
#include "engine/library/FactoryPatches.h"
#include "engine/patch/PatchData.h"

#include <span>
#include <vector>

namespace orrery {

class Multi;

namespace factory {

void addPads(std::vector<PatchData>& out, Multi& multi);
void addAtmospheres(std::vector<PatchData>& out, Multi& multi);
void addTextures(std::vector<PatchData>& out, Multi& multi);
void addKeys(std::vector<PatchData>& out, Multi& multi);
void addPianos(std::vector<PatchData>& out, Multi& multi);
void addOrgans(std::vector<PatchData>& out, Multi& multi);
void addBass(std::vector<PatchData>& out, Multi& multi);
void addLeads(std::vector<PatchData>& out, Multi& multi);
void addPlucks(std::vector<PatchData>& out, Multi& multi);
void addBells(std::vector<PatchData>& out, Multi& multi);
void addMallets(std::vector<PatchData>& out, Multi& multi);
void addStrings(std::vector<PatchData>& out, Multi& multi);
void addBrass(std::vector<PatchData>& out, Multi& multi);
void addWinds(std::vector<PatchData>& out, Multi& multi);
void addChoirs(std::vector<PatchData>& out, Multi& multi);
void addArps(std::vector<PatchData>& out, Multi& multi);
void addPulsing(std::vector<PatchData>& out, Multi& multi);
void addPercussive(std::vector<PatchData>& out, Multi& multi);
void addFx(std::vector<PatchData>& out, Multi& multi);
void addCinematic(std::vector<PatchData>& out, Multi& multi);
void addEdm(std::vector<PatchData>& out, Multi& multi);
void addClassics(std::vector<PatchData>& out, Multi& multi);
void addLive(std::vector<PatchData>& out, Multi& multi);
// The Source Morph showcase patches, filed under other categories; called last.
void addQuadzone(std::vector<PatchData>& out, Multi& multi);

inline constexpr int kNumCategories = 24;

// The 24 category functions in library order: Pads first, the Source Morph showcase last.
std::span<const FactoryPatches::Category> libraryCategories() noexcept;

} // namespace factory
} // namespace orrery
