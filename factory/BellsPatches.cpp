#include "factory/FactoryCategories.h"

#include "factory/PatchBuilder.h"

namespace orrery::factory {

// The Bells patches. Their recipes are not written yet: the category adds no patch.
void addBells(std::vector<PatchData>&, Multi&) {}

} // namespace orrery::factory
