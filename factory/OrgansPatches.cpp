#include "factory/FactoryCategories.h"

#include "factory/PatchBuilder.h"

namespace orrery::factory {

// The Organs patches. Their recipes are not written yet: the category adds no patch.
void addOrgans(std::vector<PatchData>&, Multi&) {}

} // namespace orrery::factory
