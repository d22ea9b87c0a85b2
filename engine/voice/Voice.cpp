#include "engine/voice/Voice.h"

namespace orrery {

void Voice::prepare(double newSampleRate)
{
    sampleRate = newSampleRate;
    // The players and shifters need a usable host rate even before a real one arrives.
    const double playerRate = newSampleRate > 0.0 ? newSampleRate : 48000.0;
    const double shifterRate = newSampleRate > 1000.0 ? newSampleRate : 48000.0;
    for (Layer& layer : layers) {
        layer.sampleRate = newSampleRate;
        for (dsp::SamplePlayer& player : layer.players) {
            player.sampleRate = playerRate;
            player.zone = nullptr;
            player.done = true;
        }
        for (GrainPool& pool : layer.grainPools) {
            pool.hostRate = playerRate;
            pool.zone = nullptr;
            for (Grain& grain : pool.grains)
                grain.active = false;
        }
        layer.filter1.prepare(newSampleRate);
        layer.filter2.prepare(newSampleRate);
        layer.shifter1.reset();
        layer.shifter2.reset();
        layer.shifter1.sampleRate = shifterRate;
        layer.shifter2.sampleRate = shifterRate;
        for (LayerEnvelope& env : layer.env)
            env.sampleRate = playerRate;
        for (Lfo& lfo : layer.lfo)
            lfo.sampleRate = playerRate;
    }
    stop();
    released = false;
}

void Voice::stop() noexcept
{
    active = false;
    fading = false;
    // A stopped envelope is silent: the next note on this pool voice must start its attack
    // from zero, not from wherever a steal or fade cut this one.
    for (Layer& layer : layers) {
        layer.active = false;
        for (LayerEnvelope& env : layer.env) {
            env.stage = Done;
            env.level = 0.0f;
            env.gate = false;
            env.releasePending = false;
        }
    }
}

} // namespace orrery
