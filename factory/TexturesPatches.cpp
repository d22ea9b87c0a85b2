#include "factory/FactoryCategories.h"

#include "factory/PatchBuilder.h"

namespace orrery::factory {

// The Textures patches. Their recipes are not written yet: the category adds no patch.
void addTextures(std::vector<PatchData>&, Multi&) {}

} // namespace orrery::factory
