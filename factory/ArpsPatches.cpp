#include "factory/FactoryCategories.h"

#include "factory/PatchBuilder.h"

namespace orrery::factory {

// The Arps patches. Their recipes are not written yet: the category adds no patch.
void addArps(std::vector<PatchData>&, Multi&) {}

} // namespace orrery::factory
