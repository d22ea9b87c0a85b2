#include "factory/FactoryCategories.h"

#include "factory/PatchBuilder.h"

namespace orrery::factory {

// The Synth Classics patches. Their recipes are not written yet: the category adds no patch.
void addClassics(std::vector<PatchData>&, Multi&) {}

} // namespace orrery::factory
