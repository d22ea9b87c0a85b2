#include "factory/FactoryCategories.h"

#include "factory/PatchBuilder.h"

namespace orrery::factory {

// The Mallets patches. Their recipes are not written yet: the category adds no patch.
void addMallets(std::vector<PatchData>&, Multi&) {}

} // namespace orrery::factory
