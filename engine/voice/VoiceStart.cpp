#include "dsp/XorShift32.h"
#include "engine/voice/LayerOffsets.h"
#include "engine/part/PartContext.h"
#include "engine/voice/Voice.h"

#include <algorithm>
#include <cmath>

// Putting a voice's layers into their starting state, moving a sounding voice to a new note
// (mono and legato play), and releasing it.

namespace orrery {

namespace {

namespace lo = layeroffset;

constexpr std::uint32_t kSeedZeroReplacement = 0x9e3779b9u;
constexpr std::uint32_t kGrainSeedZeroReplacement = 0x6c8e9cf5u;

// The integer part of a stored value; non-finite values read as 0.
int wholePart(float v) noexcept
{
    return std::isfinite(v) ? static_cast<int>(std::clamp(v, -1.0e6f, 1.0e6f)) : 0;
}

// A seed for a sub-generator: one step of the parent state, never the sticky zero state.
std::uint32_t deriveSeed(std::uint32_t s) noexcept
{
    const std::uint32_t x = dsp::xorshift32(s);
    return x != 0 ? x : kSeedZeroReplacement;
}

bool isRestartable(int stage) noexcept { return stage == Idle || stage == Release || stage == Done; }

// The envelope part of every start path. Velocity and key scaling are refreshed always (a
// legato note may have moved the key); the stage restarts only when `restart` is set. The
// level is kept, so an envelope restarted while still sounding rises from where it is.
void startEnvelope(LayerEnvelope& env, const float* block, float velocity, float keytrack, float velocityOffset,
                   bool restart) noexcept
{
    float vel = block[envparam::velocity];
    if (velocityOffset != 0.0f)
        vel = std::clamp(vel + velocityOffset, 0.0f, 1.0f);
    env.velScale = 1.0f - vel * (1.0f - velocity);
    env.timeScale = std::exp2(-2.0f * block[envparam::keyScale] * keytrack);
    if (!std::isfinite(env.timeScale) || env.timeScale <= 0.0f)
        env.timeScale = 1.0f;
    env.gate = true;
    if (!restart)
        return;

    env.breakpointMode = block[envparam::mode] >= 0.5f;
    env.stageStartLevel = env.level;
    env.time = 0.0;
    env.releasePending = false;
    if (env.breakpointMode) {
        env.bpIndex = 1;
        env.bpStartLevel = env.level;
        env.stage = Attack;
    } else {
        env.stage = block[envparam::delay] > 0.0f ? Delay : Attack;
    }
}

// The amp and filter envelopes follow the patch's velocity macro offsets; the mod envelope
// has none.
float velocityOffsetOf(const PartContext& ctx, int envelope) noexcept
{
    constexpr int kOffsets[3] = { patchparam::ampVel, patchparam::filtVel, -1 };
    return kOffsets[envelope] >= 0 ? ctx.patchValues[kOffsets[envelope]] : 0.0f;
}

void setupGlide(Voice::Layer& layer, const float* values, int note, float glideTime) noexcept
{
    float g = glideTime;
    if (g < 0.0f)
        g = values[lo::glideOn] >= 0.5f ? values[lo::glide] : 0.0f;
    if (!std::isfinite(g))
        g = 0.0f;
    layer.glideStart = layer.pitch;
    layer.glideTarget = static_cast<float>(note);
    layer.glideElapsed = 0.0;
    layer.glideTime = g;
    if (g <= 0.0001f)
        layer.pitch = static_cast<float>(note);
}

} // namespace

void Voice::startLayer(int layerIndex, const PartContext& ctx, bool legato) noexcept
{
    Layer& layer = layers[layerIndex];
    layer.active = ctx.layerActive[layerIndex];
    if (!layer.active)
        return;
    const float* values = ctx.snapshot + layerIndex * kParamsPerLayer;

    for (int e = 0; e < 3; ++e) {
        LayerEnvelope& env = layer.env[e];
        startEnvelope(env, values + kEnvBlockBase + envparam::blockSize * e, velocity, keytrack,
                      velocityOffsetOf(ctx, e), !legato || isRestartable(env.stage));
    }

    // Each LFO gets its own generator seeded from the layer's, so a voice's LFO randomness
    // differs from note to note but repeats for the same seeds. "Free" LFOs keep running
    // across notes of this pool voice; "Legato" ones restart only on a non-legato start.
    std::uint32_t seed = deriveSeed(layer.rng);
    for (int l = 0; l < 2; ++l) {
        const float* block = values + (l == 0 ? lo::lfo1 : lo::lfo2);
        Lfo& lfo = layer.lfo[l];
        lfo.state = seed;
        const int trigger = wholePart(block[lfoparam::trigger]);
        if (!lfo.started || (trigger != 0 && (!legato || trigger != 2)))
            lfo.restart(block[lfoparam::phase]);
        if (l == 0)
            seed = deriveSeed(seed);
    }
    layer.rng = seed;

    if (legato)
        return;

    layer.autoBend = values[lo::autoBend];
    layer.autoBendElapsed = 0.0;
    layer.noiseLp = 0.0f;
    layer.noiseSmooth = 0.0f;
    layer.crushPhase = 0.0;
    std::fill(std::begin(layer.crushHeld), std::end(layer.crushHeld), 0.0f);
    std::fill(std::begin(layer.dcIn), std::end(layer.dcIn), 0.0f);
    std::fill(std::begin(layer.dcOut), std::end(layer.dcOut), 0.0f);
    layer.previousGain = 0.0f;

    // Oscillator voices: a sample layer's capacity is bounded by its players (8) or by the
    // heavier granular and zone-morph paths (4).
    const bool sampleLayer = values[lo::mode] >= 0.5f;
    const bool granular = values[lo::granOn] >= 0.5f;
    const bool morph = values[lo::qzOn] >= 0.5f;
    const int capacity = !sampleLayer ? kMaxOscVoices : (granular || morph ? 4 : 8);
    layer.zoneMorph = sampleLayer && !granular && morph;

    int harmony = 1;
    if (values[lo::harmOn] >= 0.5f) {
        if (values[lo::harmLvl3] > 0.001f)
            harmony = 4;
        else if (values[lo::harmLvl2] > 0.001f)
            harmony = 3;
        else if (values[lo::harmLvl1] > 0.001f)
            harmony = 2;
    }

    int unison = values[lo::uniOn] >= 0.5f ? std::clamp(wholePart(values[lo::uniVoices]), 1, 8) : 1;
    const float unisonMacro = ctx.patchValues[patchparam::unison];
    if (unisonMacro > 0.02f)
        unison = std::max(unison, static_cast<int>(std::ceil(4.0f * std::min(unisonMacro, 1.0f))) + 1);

    const int perHarmony = std::min(std::max(capacity / harmony, 1), unison);
    const float phaseRand = values[lo::phaseRand];
    const float scatter = std::max(values[lo::uniScatter], phaseRand);
    int count = 0;
    for (int h = 0; h < harmony; ++h) {
        for (int j = 0; j < perHarmony && count < capacity; ++j) {
            const float pos = perHarmony < 2 ? 0.0f : 2.0f * static_cast<float>(j) / static_cast<float>(perHarmony - 1) - 1.0f;
            const float u = dsp::drawUnit(layer.rng);
            const float u2 = dsp::drawUnit(layer.rng);
            layer.harmonyIndex[count] = h;
            layer.unisonPos[count] = pos;
            layer.panPos[count] = pos;
            layer.randomDetune[count] = 2.0f * u - 1.0f;
            layer.centre[count] = perHarmony == 1 || (perHarmony % 2 == 1 && j == perHarmony / 2) ? 1.0f : 0.0f;
            layer.startPhase[count] = u2 * (j == 0 ? phaseRand : scatter);
            ++count;
        }
    }
    layer.numOscVoices = count;

    for (int i = 0; i < count; ++i) {
        layer.phase[i] = layer.startPhase[i];
        layer.syncPhase[i] = 0.0;
        layer.fmPhase[i] = 0.0;
        layer.ringPhase[i] = 0.0;
        layer.fmFeedback[i] = 0.0f;
        layer.driftVel[i] = 0.0f;
        layer.driftPos[i] = 2.0f * (2.0f * dsp::drawUnit(layer.rng) - 1.0f);
    }

    // A new note starts its filters from silence on the coefficients of its own first chunk,
    // not gliding from the previous note's.
    const int types[2] = { wholePart(values[lo::f1Type]), wholePart(values[lo::f2Type]) };
    dsp::VoiceFilter* filters[2] = { &layer.filter1, &layer.filter2 };
    for (int f = 0; f < 2; ++f) {
        filters[f]->setType(types[f]);
        filters[f]->reset();
        if (filters[f]->impl != nullptr)
            filters[f]->impl->fresh = true;
        layer.filterType[f] = types[f];
    }

    layer.shifter1.reset();
    layer.shifter2.reset();

    startSamplePlayers(layerIndex, ctx);
}

void Voice::startSamplePlayers(int layerIndex, const PartContext& ctx) noexcept
{
    Layer& layer = layers[layerIndex];
    const float* values = ctx.snapshot + layerIndex * kParamsPerLayer;
    const bool sampleLayer = values[lo::mode] >= 0.5f;

    layer.sources[0] = sampleLayer ? ctx.sources[layerIndex][0] : nullptr;
    for (int z = 1; z < kLayerZones; ++z)
        layer.sources[z] = layer.zoneMorph ? ctx.sources[layerIndex][z] : nullptr;

    // Players and grain pools the new note does not use must not play on from the last one.
    for (dsp::SamplePlayer& player : layer.players) {
        player.zone = nullptr;
        player.done = true;
    }
    for (GrainPool& pool : layer.grainPools) {
        pool.zone = nullptr;
        for (Grain& grain : pool.grains)
            grain.active = false;
    }

    const dsp::SoundSource* source = layer.sources[0];
    if (source == nullptr)
        return;

    const int key = std::clamp(note + 12 * wholePart(values[lo::octave]) + wholePart(values[lo::coarse])
                                   + wholePart(ctx.transpose),
                               0, 127);
    const int vel = std::clamp(static_cast<int>(127.0f * std::clamp(velocity, 0.0f, 1.0f)), 1, 127);

    if (values[lo::granOn] >= 0.5f) {
        const int pools = std::min(layer.numOscVoices, kGrainPools);
        for (int i = 0; i < pools; ++i) {
            GrainPool& pool = layer.grainPools[i];
            layer.rng = dsp::xorshift32(layer.rng);
            const dsp::SampleZone* zone = source->findZone(key, vel, 0);
            pool.zone = zone != nullptr && zone->left.size() >= 64 ? zone : nullptr;
            pool.state = dsp::xorshift32(layer.rng != 0 ? layer.rng : kGrainSeedZeroReplacement);
            pool.spawnTimer = 0.0;
            pool.playhead = 0.0;
            pool.gain = -1.0f;
            pool.previousGain = -1.0f;
        }
        return;
    }

    dsp::SamplePlayParams params;
    params.start = values[lo::smpStart];
    params.startRandom = values[lo::smpStartRand];
    params.reverse = values[lo::smpReverse] >= 0.5f;
    params.loopMode = wholePart(values[lo::smpLoop]);
    params.loopXfade = values[lo::smpXfade];
    params.timbreShift = wholePart(values[lo::smpTimbre]);

    const int players = std::min(layer.numOscVoices, kPlayersPerZone0);
    for (int i = 0; i < players; ++i) {
        layer.rng = dsp::xorshift32(layer.rng);
        const std::uint32_t seed = layer.rng;
        layer.players[i].start(source, key, vel, params, seed);
        if (i >= kPlayersPerMorphZone)
            continue;
        for (int z = 1; z < kLayerZones; ++z)
            if (layer.sources[z] != nullptr)
                layer.players[kPlayersPerZone0 + (z - 1) * kPlayersPerMorphZone + i].start(
                    layer.sources[z], key, vel, params, seed + static_cast<std::uint32_t>(z));
    }
}

void Voice::retarget(const PartContext& ctx, int newNote, float newVelocity, bool retrigger, float glideTime) noexcept
{
    note = newNote;
    keytrack = static_cast<float>(newNote - 60) / 60.0f;
    if (retrigger)
        velocity = newVelocity;
    released = false;
    fading = false;
    fadeGain = 1.0f;
    sustained = false;

    for (int l = 0; l < kNumLayers; ++l) {
        Layer& layer = layers[l];
        const float* values = ctx.snapshot + l * kParamsPerLayer;
        setupGlide(layer, values, newNote, glideTime);
        if (retrigger) {
            startLayer(l, ctx, true);
            continue;
        }
        if (!layer.active)
            continue;
        // Without retrigger the sounding envelopes carry on; only those that had ended or were
        // releasing start again, so the note-change does not cut a held sound.
        for (int e = 0; e < 3; ++e) {
            LayerEnvelope& env = layer.env[e];
            startEnvelope(env, values + kEnvBlockBase + envparam::blockSize * e, velocity, keytrack,
                          velocityOffsetOf(ctx, e), isRestartable(env.stage));
        }
    }
}

void Voice::release() noexcept
{
    if (!active || released)
        return;
    released = true;
    for (Layer& layer : layers) {
        for (LayerEnvelope& env : layer.env) {
            env.gate = false;
            if (env.stage == Idle || env.stage == Done)
                continue;
            env.stageStartLevel = env.level;
            env.time = 0.0;
            env.stage = Release;
            if (env.breakpointMode) {
                env.bpStartLevel = env.level;
                env.releasePending = true;
            }
        }
    }
}

} // namespace orrery
