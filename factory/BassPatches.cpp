#include "factory/FactoryCategories.h"

#include "factory/PatchBuilder.h"

namespace orrery::factory {

// The Bass patches. Their recipes are not written yet: the category adds no patch.
void addBass(std::vector<PatchData>&, Multi&) {}

} // namespace orrery::factory
