#include "engine/Voice.h"
#include "engine/PartContext.h"

// Placeholder so the engine links while this stage is being written; replaced by the real stage.

namespace orrery {

void Voice::applyFiltersAndAmp(int, const PartContext&, const LayerFrame&, float*, float*, int) noexcept {}

} // namespace orrery
