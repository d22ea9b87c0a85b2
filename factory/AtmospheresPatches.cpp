#include "factory/FactoryCategories.h"

#include "factory/PatchBuilder.h"

namespace orrery::factory {

// The Atmospheres patches. Their recipes are not written yet: the category adds no patch.
void addAtmospheres(std::vector<PatchData>&, Multi&) {}

} // namespace orrery::factory
