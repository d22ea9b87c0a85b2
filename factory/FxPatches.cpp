#include "factory/FactoryCategories.h"

#include "factory/PatchBuilder.h"

namespace orrery::factory {

// The FX patches. Their recipes are not written yet: the category adds no patch.
void addFx(std::vector<PatchData>&, Multi&) {}

} // namespace orrery::factory
