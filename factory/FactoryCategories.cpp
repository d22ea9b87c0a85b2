/*
 * Keeps the category functions in one fixed table and hands it out as a read-only view.
 */
#include "factory/FactoryCategories.h"

#include <iterator>

namespace orrery::factory {

namespace {

constexpr FactoryPatches::Category kCategories[] = {
    &addPads,    &addAtmospheres, &addTextures, &addKeys,    &addPianos,  &addOrgans,
    &addBass,    &addLeads,       &addPlucks,   &addBells,   &addMallets, &addStrings,
    &addBrass,   &addWinds,       &addChoirs,   &addArps,    &addPulsing, &addPercussive,
    &addFx,      &addCinematic,   &addEdm,      &addClassics, &addLive,   &addQuadzone,
};
// A category added or dropped without changing kNumCategories stops the build here.
static_assert(std::size(kCategories) == kNumCategories);

} // namespace

std::span<const FactoryPatches::Category> libraryCategories() noexcept
{
    // The span stays valid after the return because the table has static storage.
    return kCategories;
}

} // namespace orrery::factory
