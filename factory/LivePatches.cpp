#include "factory/FactoryCategories.h"

#include "factory/PatchBuilder.h"

namespace orrery::factory {

// The Live Stage patches. Their recipes are not written yet: the category adds no patch.
void addLive(std::vector<PatchData>&, Multi&) {}

} // namespace orrery::factory
