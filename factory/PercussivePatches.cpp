#include "factory/FactoryCategories.h"

#include "factory/PatchBuilder.h"

namespace orrery::factory {

// The Percussive patches. Their recipes are not written yet: the category adds no patch.
void addPercussive(std::vector<PatchData>&, Multi&) {}

} // namespace orrery::factory
