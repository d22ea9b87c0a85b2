#include "factory/FactoryCategories.h"

#include "factory/PatchBuilder.h"

namespace orrery::factory {

// The Strings patches. Their recipes are not written yet: the category adds no patch.
void addStrings(std::vector<PatchData>&, Multi&) {}

} // namespace orrery::factory
