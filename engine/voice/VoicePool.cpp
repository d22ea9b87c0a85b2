/*
 * Sets up the voice pool, resets it and counts voices by scanning their flags.
 */
#include "engine/voice/VoicePool.h"

namespace orrery {

VoicePool::VoicePool() : voices(kNumVoices) {}

void VoicePool::prepare(double sampleRate)
{
    for (Voice& v : voices)
        v.prepare(sampleRate);
    // The startCounter is not reset here, so start numbers carry on.
    owners.fill(nullptr);
}

int VoicePool::countActive() const noexcept
{
    int n = 0;
    for (const Voice& v : voices)
        n += v.active ? 1 : 0;
    return n;
}

} // namespace orrery
