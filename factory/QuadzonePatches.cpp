#include "factory/FactoryCategories.h"

#include "factory/PatchBuilder.h"

namespace orrery::factory {

// The Source Morph showcase patches. Their recipes are not written yet: the category adds no patch.
void addQuadzone(std::vector<PatchData>&, Multi&) {}

} // namespace orrery::factory
