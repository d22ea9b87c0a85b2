// The part's processing chain for one processor sub-block.
//
// Block preparation (once per call): snapshot and modulation routes (only when the store has
// changed), clock, context, controller sources, Vortex motion, arpeggiator clock. Then
// sub-blocks of at most 64 samples, cut earlier at every event, each running: events, part
// LFOs, part routes and patch values, voices (chunks of 32 samples with their voice routes),
// layer / aux / common racks, ambience and the output stage. A part with no voice for 12 s
// sleeps and renders zeros; while it also has no held note, no event and no arpeggiator work,
// a call only dozes: it moves what carries over to later calls (LFO clocks, Vortex glide,
// smoothed routes, the sleep counter) exactly as a full call would, and nothing else, so a
// silent part costs next to nothing and wakes as if it had run all along.
#include "engine/part/Part.h"

#include "engine/multi/Multi.h"
#include "params/ParamRead.h"
#include "engine/voice/VoicePool.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace orrery {

namespace {

// The editor's read of the Vortex position takes no lock.
static_assert(std::atomic<std::uint64_t>::is_always_lock_free);

constexpr int kClockSpeedOffset = kPatchParamBase + 43;  // "Clock Speed": Half, Normal, Double
constexpr double kClockFactors[] = { 0.5, 1.0, 2.0 };
constexpr int kPatchTranspose = kPatchParamBase + 5;
constexpr int kPatchFxOn = kPatchParamBase + 37;
constexpr int kPatchCcA = kPatchParamBase + 13;
constexpr int kMixTranspose = kPartMixBase + 9;
constexpr int kGlobalMpeBend = kGlobalBase + 10;

// Patch-level offsets read through the modulated patch values.
constexpr int kEnvMacro = 9;
constexpr int kAuxReturn = 12;
constexpr int kAmbience = 7;
constexpr int kAmbienceLength = 33;

constexpr int kLayerOn = 0, kLayerMute = 1, kLayerSolo = 2, kLayerWave = 4, kLayerAuxSend = 102, kLayerLfo1 = 313,
              kLayerLfo2 = 323;

// Vortex parameters, relative to its block.
constexpr int kVortexX = 1, kVortexY = 2, kVortexPlay = 5, kVortexPathLen = 6, kVortexPath = 55;
constexpr int kMaxPathPoints = 128;
constexpr double kPathPointsPerSecond = 30.0;
constexpr double kVortexGlideSeconds = 0.03;

// Source numbers the part fills itself.
namespace src {
constexpr int lfo1 = 1, ampEnvA = 9, velocity = 21, note = 22, modWheel = 23, pitchBend = 24, aftertouch = 25,
              expression = 30, breath = 31, sustain = 32, ccA = 33, random = 37, alternating = 38, threeStep = 39,
              bias = 40, gate = 41, vortexX = 42, vortexY = 43, vortexRadius = 44, vortexAngle = 45;
}

constexpr int kSubBlock = 64;
constexpr double kFadeSeconds = 0.004;

} // namespace

Part::Part(int number, Multi& owner, VoicePool& voicePool, dsp::WavetableBank* bank)
    : waveBank(bank)
    , snapshot(kParamsPerPart, 0.0f)
    , partNumber(number)
    , multi(&owner)
    , pool(&voicePool)
{
    context.snapshot = snapshot.data();
    for (std::vector<float>& b : layerBuffers)
        b.assign(static_cast<std::size_t>(blockSize), 0.0f);
    outputStage.prepare(sampleRate);
}

Part::~Part() = default;

void Part::prepare(double newSampleRate, int newBlockSize)
{
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 48000.0;
    blockSize = std::max(newBlockSize, 64);
    context.sampleRate = sampleRate;
    for (std::vector<float>& b : layerBuffers)
        b.assign(static_cast<std::size_t>(blockSize), 0.0f);
    for (Lfo& lfo : lfos)
        lfo.sampleRate = sampleRate;
    arp.prepare(sampleRate);
    numArpEvents = 0;
    outputStage.prepare(sampleRate);
    numActiveVoices = 0;
    activeVoiceCount.store(0, std::memory_order_relaxed);
    monoCount = 0;
    heldNotes = 0;
    monoVoice = nullptr;
    slideVoice = nullptr;
    lastVoice = nullptr;
    silentSamples = kAsleepSamples;
    snapshotValid = false;  // the routes' smoothing depends on the rate
}

bool Part::owns(const Voice* voice) const noexcept
{
    return voice != nullptr && voice->active && pool->isOwnedBy(voice, this);
}

int Part::sleepThreshold() const noexcept
{
    // Tails of racks and ambience ring out for 12 s after the last voice, then the part sleeps.
    return static_cast<int>(std::min(12.0 * sampleRate, static_cast<double>(kAsleepSamples)));
}

void Part::takeSnapshot() noexcept
{
    loadParams(multi->params, partNumber * kParamsPerPart, kParamsPerPart, snapshot.data());
}

void Part::refreshSnapshot() noexcept
{
    // The counter is read before the values: a write that lands during the copy moves it
    // again, so the next call copies once more.
    const int count = multi->params.changeCount.load(std::memory_order_acquire);
    if (snapshotValid && count == snapshotCount)
        return;
    settleLfos();
    takeSnapshot();
    snapshotCount = count;
    snapshotValid = true;
    routes.build(snapshot.data(), sampleRate);

    // The LFOs whose every value matters: those a route reads (its source, morph or via
    // source; for a layer route the editor's ring shows its source) and those that smooth.
    const auto listen = [this](int source) {
        if (source >= src::lfo1 && source < src::lfo1 + 2 * kNumLayers)
            lfoListened = static_cast<std::uint8_t>(lfoListened | (1u << (source - src::lfo1)));
    };
    lfoListened = 0;
    for (int i = 0; i < routes.numPartRoutes; ++i) {
        const ModRoute& r = routes.partRoutes[i];
        listen(r.source);
        listen(r.morphTo);
        listen(r.via);
    }
    for (int i = 0; i < routes.numVoiceRoutes; ++i)
        listen(routes.voiceRoutes[i].source);
    for (int k = 0; k < 2 * kNumLayers; ++k)
        if (lfoValues(k)[lfoparam::smooth] > 0.0f)
            lfoListened = static_cast<std::uint8_t>(lfoListened | (1u << k));
}

const float* Part::lfoValues(int k) const noexcept
{
    return snapshot.data() + (k / 2) * kParamsPerLayer + (k % 2 == 0 ? kLayerLfo1 : kLayerLfo2);
}

void Part::settleLfos() noexcept
{
    // Without smoothing an LFO's output depends only on its clock and its values, which have
    // not changed since its last advance.
    for (int k = 0; k < 2 * kNumLayers; ++k)
        if (lfoUnsettled & (1u << k))
            lfos[k].shape(0.0, lfoValues(k), 0.0f);
    lfoUnsettled = 0;
}

void Part::compactVoices() noexcept
{
    int kept = 0;
    for (int i = 0; i < numActiveVoices; ++i)
        if (owns(activeVoices[i]))
            activeVoices[kept++] = activeVoices[i];
    numActiveVoices = kept;
    if (!owns(monoVoice))
        monoVoice = nullptr;
}

void Part::prepareContext(float referenceFrequency) noexcept
{
    context.snapshot = snapshot.data();
    context.sampleRate = sampleRate;
    context.tempo = clockTempo;
    context.position = clockPosition;
    context.playing = clockPlaying;
    context.referenceFrequency = referenceFrequency;

    bool anySolo = false;
    for (int l = 0; l < kNumLayers; ++l) {
        const float* v = snapshot.data() + l * kParamsPerLayer;
        anySolo = anySolo || (v[kLayerOn] >= 0.5f && v[kLayerSolo] >= 0.5f);
    }
    const int numWaves = waveBank != nullptr ? waveBank->getNumWaves() : 0;
    const dsp::Wavetable* standIn = numWaves >= 3 ? waveBank->getTable(2) : nullptr;
    for (int l = 0; l < kNumLayers; ++l) {
        const float* v = snapshot.data() + l * kParamsPerLayer;
        context.layerActive[l] = v[kLayerOn] >= 0.5f && v[kLayerMute] < 0.5f && (!anySolo || v[kLayerSolo] >= 0.5f);
        const float wave = v[kLayerWave];
        const int index = std::isfinite(wave) && wave >= 0.0f && wave < 1.0e6f ? static_cast<int>(wave) : -1;
        const dsp::Wavetable* table = index >= 0 && index < numWaves ? waveBank->getTable(index) : nullptr;
        context.wavetables[l] = table != nullptr ? table : standIn;
        for (int z = 0; z < kLayerZones; ++z)
            context.sources[l][z] = sources[l][z].load(std::memory_order_acquire);
    }
    context.mpeBendRange = loadParam(multi->params, kGlobalMpeBend);
    context.transpose = snapshot[kPatchTranspose] + snapshot[kMixTranspose];
    context.pitchBend = pitchBend;
}

void Part::updateControllerSources() noexcept
{
    float* s = context.partSources;
    s[src::modWheel] = ccValues[1];
    s[src::pitchBend] = pitchBend;
    s[src::aftertouch] = pressure;
    s[src::expression] = ccValues[11];
    s[src::breath] = ccValues[2];
    s[src::sustain] = sustain ? 1.0f : 0.0f;
    for (int i = 0; i < 4; ++i) {
        const float number = snapshot[kPatchCcA + i];
        const int cc = std::isfinite(number) ? std::clamp(static_cast<int>(number), 0, 127) : 0;
        s[src::ccA + i] = ccValues[cc];
    }
    s[src::bias] = 1.0f;
    context.pitchBend = pitchBend;
}

float vortexAngleSource(float x, float y) noexcept
{
    return static_cast<float>((std::atan2(y + 0.0f, x + 0.0f) + std::numbers::pi) / (2.0 * std::numbers::pi));
}

void Part::moveVortex(int numSamples) noexcept
{
    const float* v = snapshot.data() + kVortexBase;
    float targetX = v[kVortexX];
    float targetY = v[kVortexY];
    const float pathLength = v[kVortexPathLen];
    const int points = std::isfinite(pathLength) ? std::clamp(static_cast<int>(pathLength), 0, kMaxPathPoints) : 0;
    if (v[kVortexPlay] >= 0.5f && points > 1) {
        // The recorded path plays back at 30 points per second, looping.
        motionPosition = std::fmod(motionPosition + numSamples / sampleRate * kPathPointsPerSecond, points);
        if (!(motionPosition >= 0.0))
            motionPosition = 0.0;
        const int i = std::min(static_cast<int>(motionPosition), points - 1);
        const int j = (i + 1) % points;
        const auto frac = static_cast<float>(motionPosition - i);
        const float* p = v + kVortexPath;
        targetX = p[2 * i] + (p[2 * j] - p[2 * i]) * frac;
        targetY = p[2 * i + 1] + (p[2 * j + 1] - p[2 * i + 1]) * frac;
    }
    if (!std::isfinite(targetX) || !std::isfinite(targetY))
        targetX = targetY = 0.0f;
    // Arrived at a still target, the glide below would leave every value as it is (a zero
    // step added to the target), so there is nothing to do. A negative zero target is the one
    // exception: adding the zero step turns it positive.
    const auto still = [](float at, float target) {
        return std::bit_cast<std::uint32_t>(at) == std::bit_cast<std::uint32_t>(target)
               && !(target == 0.0f && std::signbit(target));
    };
    const bool moving = v[kVortexPlay] >= 0.5f && points > 1;
    if (vortexSourcesSet && !moving && still(vortexXY[0], targetX) && still(vortexXY[1], targetY))
        return;
    vortexSourcesSet = true;
    const auto c = static_cast<float>(std::exp(-numSamples / (kVortexGlideSeconds * sampleRate)));
    vortexXY[0] = targetX + (vortexXY[0] - targetX) * c;
    vortexXY[1] = targetY + (vortexXY[1] - targetY) * c;

    const float x = vortexXY[0];
    const float y = vortexXY[1];
    // One word for both, so the editor never pairs X of one call with Y of another.
    const auto bits = [](float f) { return std::uint64_t { std::bit_cast<std::uint32_t>(f) }; };
    shownVortexXY.store(bits(x) | bits(y) << 32, std::memory_order_relaxed);
    float* s = context.partSources;
    s[src::vortexX] = x;
    s[src::vortexY] = y;
    s[src::vortexRadius] = std::min(std::sqrt(x * x + y * y), 1.0f);
    s[src::vortexAngle] = vortexAngleSource(x, y);
}

void Part::runArpeggiator(const PartEvent* events, int numEvents, int numSamples) noexcept
{
    const float* params = snapshot.data() + kArpBase;
    const bool on = params[0] >= 0.5f;
    if (on != arpOn) {
        // Switching either way lets go of every voice; switching off also forgets the held
        // notes and scheduled note-ons (scheduled note-offs still play).
        if (!on)
            arp.clearHeld();
        for (int i = 0; i < numActiveVoices; ++i)
            if (owns(activeVoices[i]))
                activeVoices[i]->release();
        arpOn = on;
        arp.on.store(on, std::memory_order_relaxed);
    }
    if (on) {
        for (int i = 0; i < numEvents; ++i)
            if (events[i].kind == PartEvent::noteOn || events[i].kind == PartEvent::noteOff)
                handleEvent(events[i]);
        arp.runClock(params, clockTempo, clockPosition, clockPlaying, numSamples);
    }
    numArpEvents = arp.takeDue(arpEvents, kArpMaxPending, numSamples);
}

void Part::applyArpEvent(const ArpEvent& e) noexcept
{
    if (e.on)
        noteOn(e.note, e.velocity, 1, e.slide);
    else
        noteOff(e.note, 1);
    if (captureCallback)
        captureCallback(e.note, e.velocity, e.on, static_cast<int>(e.offset));
}

double Part::positionAt(int t) const noexcept
{
    const double samplesPerBeat = sampleRate * 60.0 / std::max(clockTempo, 20.0);
    return clockPosition + t / samplesPerBeat;
}

void Part::tickLfos(int t, int n) noexcept
{
    // Tempo-locked LFOs follow the transport at the start of their own sub-block, so a synced
    // LFO moves smoothly inside a long host block instead of jumping once per block.
    // Only the LFOs a route listens to need their output in every sub-block; the others move
    // their clocks and are shaped once, when the call ends (settleLfos).
    const double position = positionAt(t);
    const double* ppq = clockPlaying ? &position : nullptr;
    for (int k = 0; k < 2 * kNumLayers; ++k) {
        if (lfoListened & (1u << k))
            lfos[k].tick(n, lfoValues(k), clockTempo, 1.0f, 0.0f, ppq);
        else
            lfos[k].advance(n, lfoValues(k), clockTempo, 1.0f, ppq);
    }
    lfoUnsettled = static_cast<std::uint8_t>(lfoUnsettled | ~lfoListened);
}

void Part::evaluateModulation() noexcept
{
    evaluateRoutes();
    computePatchValues(snapshot.data(), patchMod, context.patchValues);
}

void Part::evaluateRoutes() noexcept
{
    // Part-level source values: the controllers and Vortex of the context, the part LFOs,
    // and the last voice's envelopes and per-note values.
    std::copy(std::begin(context.partSources), std::end(context.partSources), levelSources);
    for (int k = 0; k < 2 * kNumLayers; ++k)
        levelSources[src::lfo1 + k] = lfos[k].output;
    const bool lastActive = owns(lastVoice);
    for (int e = 0; e < 3 * kNumLayers; ++e)
        levelSources[src::ampEnvA + e] = lastActive ? lastVoice->sourceValues[src::ampEnvA + e] : 0.0f;
    levelSources[src::velocity] = lastVelocity;
    levelSources[src::note] = static_cast<float>(lastNote - 60) / 60.0f;
    levelSources[src::random] = lastVoice != nullptr ? lastVoice->random : 0.0f;
    levelSources[src::alternating] = lastVoice != nullptr ? lastVoice->alternating : 0.0f;
    levelSources[src::threeStep] = lastVoice != nullptr ? lastVoice->threeStep : 0.0f;
    levelSources[src::gate] = heldNotes >= 1 ? 1.0f : 0.0f;

    routes.evaluatePartRoutes(levelSources, lastActive ? lastVoice->sourceValues : nullptr, routeValue, patchMod,
                              fxMod, fxModActive, liveMod);
}

void Part::renderVoices(int t, int n) noexcept
{
    float* layerLeft[kNumLayers];
    float* layerRight[kNumLayers];
    for (int l = 0; l < kNumLayers; ++l) {
        layerLeft[l] = layerBuffers[l].data();
        layerRight[l] = layerBuffers[kNumLayers + l].data();
        std::fill_n(layerLeft[l], n, 0.0f);
        std::fill_n(layerRight[l], n, 0.0f);
    }
    const float envTimeScale = std::exp2(2.5f * context.patchValues[kEnvMacro]);
    const auto fadeStep = static_cast<float>(1.0 / (kFadeSeconds * sampleRate));

    for (int i = 0; i < numActiveVoices; ++i) {
        Voice& v = *activeVoices[i];
        for (int c = 0; c < n && v.active;) {
            const int chunk = std::min(kVoiceChunk, n - c);
            context.position = positionAt(t + c);  // the voices' synced LFOs follow each chunk
            v.envTimeScale = envTimeScale;
            v.computeSources(context);
            routes.evaluateVoiceRoutes(v);

            // The 4 ms cut of a fading voice, the same ramp for every layer.
            float fade[kVoiceChunk];
            float g = v.fadeGain;
            for (int j = 0; j < chunk; ++j) {
                // Rounding must not leave a sliver of gain for one extra sample.
                if (v.fading)
                    g = g - fadeStep > 0.5f * fadeStep ? g - fadeStep : 0.0f;
                fade[j] = g;
            }

            bool anyLayer = false;
            for (int l = 0; l < kNumLayers; ++l) {
                if (!v.layers[l].active)
                    continue;
                std::fill_n(v.layerOut[0], chunk, 0.0f);
                std::fill_n(v.layerOut[1], chunk, 0.0f);
                v.renderLayer(l, context, v.layerOut[0], v.layerOut[1], chunk);
                float* dl = layerLeft[l] + c;
                float* dr = layerRight[l] + c;
                if (v.fading) {
                    for (int j = 0; j < chunk; ++j) {
                        dl[j] += v.layerOut[0][j] * fade[j];
                        dr[j] += v.layerOut[1][j] * fade[j];
                    }
                } else {
                    for (int j = 0; j < chunk; ++j) {
                        dl[j] += v.layerOut[0][j];
                        dr[j] += v.layerOut[1][j];
                    }
                }
                anyLayer = anyLayer || v.layers[l].active;
            }
            v.fadeGain = g;
            v.age += chunk / sampleRate;
            c += chunk;
            if ((v.fading && g <= 0.0f) || !anyLayer)
                v.stop();
        }
    }
}

void Part::renderEffects(float* left, float* right, int t, int n) noexcept
{
    fxContext = { clockTempo, positionAt(t), clockPlaying };

    float* auxLeft = layerBuffers[2 * kNumLayers].data();
    float* auxRight = layerBuffers[2 * kNumLayers + 1].data();
    std::fill_n(left, n, 0.0f);
    std::fill_n(right, n, 0.0f);
    std::fill_n(auxLeft, n, 0.0f);
    std::fill_n(auxRight, n, 0.0f);

    const float* rackParams = snapshot.data() + kFxRackBase;
    bool anySlot = false;
    for (int j = 0; j < kNumPartRacks; ++j)
        anySlot = anySlot || FxRackRuntime::anySlotInUse(rackParams + j * kRackValues);
    const bool effects = snapshot[kPatchFxOn] >= 0.5f && anySlot;

    bool anySend = false;
    for (int l = 0; l < kNumLayers; ++l) {
        float* ll = layerBuffers[l].data();
        float* lr = layerBuffers[kNumLayers + l].data();
        if (effects)
            racks[l].process(ll, lr, n, rackParams + l * kRackValues, fxModActive[l] ? fxMod[l] : nullptr, fxContext);
        for (int i = 0; i < n; ++i) {
            left[i] += ll[i];
            right[i] += lr[i];
        }
        const float send = snapshot[l * kParamsPerLayer + kLayerAuxSend];
        if (send > 0.0f) {
            anySend = true;
            for (int i = 0; i < n; ++i) {
                auxLeft[i] += ll[i] * send;
                auxRight[i] += lr[i] * send;
            }
        }
    }
    if (!effects)
        return;  // without effects the aux bus goes nowhere

    constexpr int kAuxRack = 4, kCommonRack = 5;
    if (anySend || FxRackRuntime::anySlotInUse(rackParams + kAuxRack * kRackValues)) {
        racks[kAuxRack].process(auxLeft, auxRight, n, rackParams + kAuxRack * kRackValues,
                                fxModActive[kAuxRack] ? fxMod[kAuxRack] : nullptr, fxContext);
        const float ret = context.patchValues[kAuxReturn];
        for (int i = 0; i < n; ++i) {
            left[i] += auxLeft[i] * ret;
            right[i] += auxRight[i] * ret;
        }
    }
    racks[kCommonRack].process(left, right, n, rackParams + kCommonRack * kRackValues,
                               fxModActive[kCommonRack] ? fxMod[kCommonRack] : nullptr, fxContext);
}

void Part::runAmbience(float* left, float* right, int n) noexcept
{
    const float a = context.patchValues[kAmbience];
    if (!(a > 0.001f))
        return;
    FxUnitHolder* held = ambience.holder.load(std::memory_order_seq_cst);
    if (held == nullptr || held->unit == nullptr)
        return;
    fx::FxUnit& unit = *held->unit;
    if (ambienceMixParam >= 0)
        unit.setParam(ambienceMixParam, ambienceMixPercent ? a * 60.0f : a * 0.6f);
    if (ambienceSizeParam >= 0)
        unit.setParam(ambienceSizeParam, 25.0f + 65.0f * a);
    if (ambienceDecayParam >= 0)
        unit.setParam(ambienceDecayParam, 0.2f + 2.2f * context.patchValues[kAmbienceLength]);
    unit.process(left, right, n, fxContext);
}

bool Part::canDoze(int numEvents) const noexcept
{
    return numEvents == 0 && numActiveVoices == 0 && heldNotes == 0 && isAsleep() && !arpOn
           && !(snapshot[kArpBase] >= 0.5f) && arp.pendingCount() == 0;
}

void Part::doze(int numSamples, float* left, float* right) noexcept
{
    // What a full call would do, less everything whose result the next full call computes
    // afresh before reading it (context, patch values, voices, racks, output stage).
    updateControllerSources();
    moveVortex(numSamples);
    numArpEvents = 0;
    const bool routed = routes.numPartRoutes + routes.numVoiceRoutes > 0;
    Lfo::Pace paces[2 * kNumLayers];
    // The clocks nobody listens to and the song position cannot lock move through all their
    // sub-blocks at once; the others step along with the routes below.
    std::uint32_t stepped = lfoListened;
    for (int k = 0; k < 2 * kNumLayers; ++k) {
        paces[k] = lfos[k].pace(lfoValues(k), clockTempo, 1.0f);
        if ((stepped & (1u << k)) == 0 && (!clockPlaying || !paces[k].lockable))
            lfos[k].advanceSteps(numSamples, kSubBlock, paces[k]);
        else
            stepped |= 1u << k;
    }
    for (int t = 0; t < numSamples;) {
        const int n = std::min(kSubBlock, numSamples - t);
        const double position = positionAt(t);
        const double* ppq = clockPlaying ? &position : nullptr;
        for (int k = 0; k < 2 * kNumLayers; ++k) {
            if ((stepped & (1u << k)) == 0)
                continue;
            if (lfoListened & (1u << k))
                lfos[k].tick(n, lfoValues(k), clockTempo, 1.0f, 0.0f, ppq);
            else
                lfos[k].advance(n, paces[k], ppq);
        }
        if (routed)
            evaluateRoutes();
        t += n;
    }
    lfoUnsettled = static_cast<std::uint8_t>(lfoUnsettled | ~lfoListened);
    if (routed) {
        routeResultsCleared = false;
    } else if (!routeResultsCleared) {
        // What evaluating no route leaves: no patch or effect modulation.
        std::fill(std::begin(patchMod), std::end(patchMod), 0.0f);
        for (int j = 0; j < kNumPartRacks; ++j) {
            std::fill(std::begin(fxMod[j]), std::end(fxMod[j]), 0.0f);
            fxModActive[j] = false;
        }
        routeResultsCleared = true;
    }
    silentSamples = static_cast<int>(std::min<std::int64_t>(std::int64_t(silentSamples) + numSamples, kAsleepSamples));
    std::fill_n(left, numSamples, 0.0f);
    std::fill_n(right, numSamples, 0.0f);
    activeVoiceCount.store(0, std::memory_order_relaxed);
    peakLeft.store(std::max(0.0f, 0.9f * peakLeft.load(std::memory_order_relaxed)), std::memory_order_relaxed);
    peakRight.store(std::max(0.0f, 0.9f * peakRight.load(std::memory_order_relaxed)), std::memory_order_relaxed);
}

bool Part::process(const PartEvent* events, int numEvents, int numSamples, const HostInfo& host,
                   float referenceFrequency, float velocityCurve, bool mpe, float* left, float* right) noexcept
{
    const juce::ScopedNoDenormals noDenormals;
    if (silenceRequested.load(std::memory_order_acquire) && silenceRequested.exchange(false, std::memory_order_acq_rel))
        silenceAll();
    if (numSamples <= 0)
        return false;

    refreshSnapshot();

    const float clockChoice = snapshot[kClockSpeedOffset];
    const int clock = std::isfinite(clockChoice) ? std::clamp(static_cast<int>(clockChoice), 0, 2) : 1;
    const double factor = kClockFactors[clock];
    clockTempo = host.bpm * factor;
    clockPosition = host.ppq * factor;
    clockPlaying = host.playing;
    fxContext = { clockTempo, clockPosition, clockPlaying };
    mpeEnabled = mpe;
    velocityCurveOffset = velocityCurve;

    if (canDoze(numEvents)) {
        context.tempo = clockTempo;
        context.position = clockPosition;
        context.playing = clockPlaying;
        context.referenceFrequency = referenceFrequency;
        doze(numSamples, left, right);
        return true;
    }
    routeResultsCleared = false;

    prepareContext(referenceFrequency);
    updateControllerSources();
    moveVortex(numSamples);
    // Patch values before the first sub-block, for notes started at its first sample.
    computePatchValues(snapshot.data(), patchMod, context.patchValues);
    runArpeggiator(events, numEvents, numSamples);

    // While the arpeggiator runs, the notes went to it above; they neither play nor cut here.
    auto takenByArp = [this](const PartEvent& e) {
        return arpOn && (e.kind == PartEvent::noteOn || e.kind == PartEvent::noteOff);
    };
    int nextEvent = 0;
    int nextArp = 0;
    for (int t = 0; t < numSamples;) {
        while (nextEvent < numEvents && (events[nextEvent].offset <= t || takenByArp(events[nextEvent]))) {
            const PartEvent& e = events[nextEvent++];
            if (!takenByArp(e))
                handleEvent(e);
        }
        while (nextArp < numArpEvents && arpEvents[nextArp].offset <= t)
            applyArpEvent(arpEvents[nextArp++]);

        int end = std::min(t + kSubBlock, numSamples);
        if (nextEvent < numEvents)
            end = std::min(end, std::max(static_cast<int>(events[nextEvent].offset), t + 1));
        if (nextArp < numArpEvents)
            end = std::min(end, std::max(static_cast<int>(std::ceil(arpEvents[nextArp].offset)), t + 1));
        const int n = end - t;

        updateControllerSources();
        tickLfos(t, n);
        evaluateModulation();
        compactVoices();

        if (numActiveVoices > 0)
            silentSamples = 0;
        else
            silentSamples = static_cast<int>(std::min<std::int64_t>(std::int64_t(silentSamples) + n, kAsleepSamples));
        float* outLeft = left + t;
        float* outRight = right + t;
        if (isAsleep()) {
            std::fill_n(outLeft, n, 0.0f);
            std::fill_n(outRight, n, 0.0f);
            t = end;
            continue;
        }

        renderVoices(t, n);
        renderEffects(outLeft, outRight, t, n);
        runAmbience(outLeft, outRight, n);
        outputStage.process(outLeft, outRight, n, context.patchValues);
        t = end;
    }
    // A full call leaves every LFO output as its last tick left it (before any late event
    // restarts an LFO below).
    settleLfos();
    // Events timed past the sub-block (the routing never sends them) still count: a note-off
    // must never be lost.
    for (; nextEvent < numEvents; ++nextEvent)
        if (!takenByArp(events[nextEvent]))
            handleEvent(events[nextEvent]);
    compactVoices();
    activeVoiceCount.store(numActiveVoices, std::memory_order_relaxed);

    float peakL = 0.0f;
    float peakR = 0.0f;
    for (int i = 0; i < numSamples; ++i) {
        peakL = std::max(peakL, std::abs(left[i]));
        peakR = std::max(peakR, std::abs(right[i]));
    }
    peakLeft.store(std::max(peakL, 0.9f * peakLeft.load(std::memory_order_relaxed)), std::memory_order_relaxed);
    peakRight.store(std::max(peakR, 0.9f * peakRight.load(std::memory_order_relaxed)), std::memory_order_relaxed);
    return false;
}

} // namespace orrery
