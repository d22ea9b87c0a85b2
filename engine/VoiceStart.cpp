#include "engine/Voice.h"
#include "engine/PartContext.h"

// Placeholder so the engine links while this stage is being written; replaced by the real stage.

namespace orrery {

void Voice::startLayer(int, const PartContext&, bool) noexcept {}
void Voice::startSamplePlayers(int, const PartContext&) noexcept {}
void Voice::retarget(const PartContext&, int, float, bool, float) noexcept {}
void Voice::release() noexcept {}

} // namespace orrery
