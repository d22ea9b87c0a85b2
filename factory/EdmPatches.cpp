#include "factory/FactoryCategories.h"

#include "factory/PatchBuilder.h"

namespace orrery::factory {

// The EDM patches. Their recipes are not written yet: the category adds no patch.
void addEdm(std::vector<PatchData>&, Multi&) {}

} // namespace orrery::factory
