#include "engine/Voice.h"
#include "engine/PartContext.h"

// Placeholder so the engine links while this stage is being written; replaced by the real stage.

namespace orrery {

void Voice::tickControls(int, const PartContext&, int) noexcept {}

} // namespace orrery
