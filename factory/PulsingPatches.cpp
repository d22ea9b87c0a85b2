#include "factory/FactoryCategories.h"

#include "factory/PatchBuilder.h"

namespace orrery::factory {

// The Pulsing patches. Their recipes are not written yet: the category adds no patch.
void addPulsing(std::vector<PatchData>&, Multi&) {}

} // namespace orrery::factory
