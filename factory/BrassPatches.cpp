#include "factory/FactoryCategories.h"

#include "factory/PatchBuilder.h"

namespace orrery::factory {

// The Brass patches. Their recipes are not written yet: the category adds no patch.
void addBrass(std::vector<PatchData>&, Multi&) {}

} // namespace orrery::factory
