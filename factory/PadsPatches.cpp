#include "factory/FactoryCategories.h"

#include "factory/PatchBuilder.h"

namespace orrery::factory {

// The Pads patches. Their recipes are not written yet: the category adds no patch.
void addPads(std::vector<PatchData>&, Multi&) {}

} // namespace orrery::factory
