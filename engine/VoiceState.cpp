#include "engine/Voice.h"
#include "engine/PartContext.h"

// Placeholder so the engine links while this stage is being written; replaced by the real stage.

namespace orrery {

float Voice::eff(int, const float* values, int offset) const noexcept { return values[offset]; }
void Voice::computeSources(const PartContext&) noexcept {}

} // namespace orrery
