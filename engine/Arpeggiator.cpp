#include "engine/Arpeggiator.h"

// Placeholder so the engine links while this stage is being written; replaced by the real stage.

namespace orrery {

void Arpeggiator::prepare(double rate) noexcept { sampleRate = rate; }
void Arpeggiator::noteOn(const float*, int, float) noexcept {}
void Arpeggiator::noteOff(const float*, int) noexcept {}
void Arpeggiator::clearHeld() noexcept {}
void Arpeggiator::rebuildSequence(const float*) noexcept {}
void Arpeggiator::fireStep(const float*, int, double, double) noexcept {}
void Arpeggiator::runClock(const float*, double, double, bool, int) noexcept {}
int Arpeggiator::takeDue(ArpEvent*, int, int) noexcept { return 0; }

} // namespace orrery
