#include "factory/FactoryCategories.h"

#include "factory/PatchBuilder.h"

namespace orrery::factory {

// The Leads patches. Their recipes are not written yet: the category adds no patch.
void addLeads(std::vector<PatchData>&, Multi&) {}

} // namespace orrery::factory
