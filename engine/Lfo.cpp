#include "engine/Lfo.h"

// Placeholder so the engine links while this stage is being written; replaced by the real stage.

namespace orrery {

void Lfo::tick(int, const float*, double, float, float, const double*) noexcept {}

} // namespace orrery
