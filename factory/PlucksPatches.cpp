#include "factory/FactoryCategories.h"

#include "factory/PatchBuilder.h"

namespace orrery::factory {

// The Plucks patches. Their recipes are not written yet: the category adds no patch.
void addPlucks(std::vector<PatchData>&, Multi&) {}

} // namespace orrery::factory
