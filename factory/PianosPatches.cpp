#include "factory/FactoryCategories.h"

#include "factory/PatchBuilder.h"

namespace orrery::factory {

// The Pianos patches. Their recipes are not written yet: the category adds no patch.
void addPianos(std::vector<PatchData>&, Multi&) {}

} // namespace orrery::factory
