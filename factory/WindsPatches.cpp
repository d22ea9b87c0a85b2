#include "factory/FactoryCategories.h"

#include "factory/PatchBuilder.h"

namespace orrery::factory {

// The Winds patches. Their recipes are not written yet: the category adds no patch.
void addWinds(std::vector<PatchData>&, Multi&) {}

} // namespace orrery::factory
