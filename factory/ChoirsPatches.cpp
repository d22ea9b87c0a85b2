#include "factory/FactoryCategories.h"

#include "factory/PatchBuilder.h"

namespace orrery::factory {

// The Choirs patches. Their recipes are not written yet: the category adds no patch.
void addChoirs(std::vector<PatchData>&, Multi&) {}

} // namespace orrery::factory
