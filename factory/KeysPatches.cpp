#include "factory/FactoryCategories.h"

#include "factory/PatchBuilder.h"

namespace orrery::factory {

// The Keys patches. Their recipes are not written yet: the category adds no patch.
void addKeys(std::vector<PatchData>&, Multi&) {}

} // namespace orrery::factory
