#include "factory/FactoryCategories.h"

#include "factory/PatchBuilder.h"

namespace orrery::factory {

// The Cinematic patches. Their recipes are not written yet: the category adds no patch.
void addCinematic(std::vector<PatchData>&, Multi&) {}

} // namespace orrery::factory
