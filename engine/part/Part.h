#pragma once
// One of the eight timbres of the multi: it plays one patch (four layers, modulation, six
// effect racks, ambience) through voices taken from the shared pool.
//
// In:   the part's PartEvents of each sub-block (already filtered by channel, key and velocity
//       range), the sub-block's transport, the global tuning, velocity curve and MPE switch, and
//       its parameter block, copied from the ParamStore into `snapshot` when the store's change
//       counter has moved since the last copy.
// Out:  the part's stereo output of the sub-block, written completely into the caller's pair;
//       runtime values for the editor (peaks, live modulation, voice count, Vortex position),
//       which the editor reads while process() runs, each through an atomic.
// Threads: process() and everything it calls run on the audio thread. The message thread
//       writes only the atomics: `sources` (resource synchronisation), the ambience slot (by the
//       effect manager's exchange) and the silence request, which the audio thread carries out
//       at the start of its next call, so no message-thread code ever touches a voice.
#include "dsp/sample/SoundSource.h"
#include "engine/part/Arpeggiator.h"
#include "dsp/wavetable/WavetableBank.h"
#include "engine/multi/FxRackRuntime.h"
#include "engine/part/HostInfo.h"
#include "engine/part/Lfo.h"
#include "engine/part/ModRoutes.h"
#include "engine/part/PartContext.h"
#include "engine/part/PartEvent.h"
#include "engine/part/PartOutputStage.h"
#include "engine/voice/Voice.h"
#include "params/ParamIndex.h"

#include <array>
#include <atomic>
#include <bit>
#include <cstdint>
#include <functional>
#include <vector>

namespace orrery {

class Multi;
struct VoicePool;

inline constexpr int kNumPartRacks = 6;      // layer A..D, patch Aux, patch Common
inline constexpr int kMaxMonoNotes = 32;
inline constexpr int kNumLayerBuffers = 10;  // left A..D, right A..D, aux left, aux right
inline constexpr int kNumMpeChannels = 17;   // indexed by MIDI channel 1..16
inline constexpr int kNumLiveMod = 48;
inline constexpr int kAsleepSamples = 1 << 30;

// The Vortex angle as a modulation source: 0 to 1 around the pad, starting on the negative x axis.
// Both zeros count as +0, so the centre gives 0.5 whatever the signs of its coordinates (atan2 tells
// -0 from 0, and a stored -0 would otherwise turn the centre into 0 or 1).
float vortexAngleSource(float x, float y) noexcept;

class Part {
public:
    Part(int partNumber, Multi& owner, VoicePool& voicePool, dsp::WavetableBank* bank);
    ~Part();
    Part(const Part&) = delete;
    Part& operator=(const Part&) = delete;

    // Sample rate and sub-block size (at least 64); resizes and clears the layer buffers, drops
    // every voice and held note and puts the part to sleep. Audio stopped.
    void prepare(double newSampleRate, int newBlockSize);

    // Renders one sub-block of 1..blockSize samples into left/right (overwritten completely).
    // `events` are this sub-block's events in ascending offset order. True when the part only
    // dozed (see doze()): left/right are then all zeros.
    bool process(const PartEvent* events, int numEvents, int numSamples, const HostInfo& host,
                 float referenceFrequency, float velocityCurveOffset, bool mpe, float* left, float* right) noexcept;

    // Applies one event to the part's controller and voice state.
    void handleEvent(const PartEvent& event) noexcept;

    // A note-on that reaches the voices (from handleEvent, or from the arpeggiator with
    // channel 1 and the step's slide flag).
    void noteOn(int note, float velocity, int channel, bool slide) noexcept;

    // Takes a voice for the note from the pool (part limit, global maximum, stealing) and starts it.
    Voice* startVoice(int note, int channel, float velocity, float previousNote) noexcept;

    // Clears held-note state: mono stack, held-note count, mono voice, sustain pedal.
    void clearHeld() noexcept;

    // An immediate stop: every active voice of the part fades out over 4 ms, held notes are
    // cleared. Audio thread; the message thread asks for it with requestSilence().
    void silenceAll() noexcept;

    // Message thread (patch load, multi reset, state restore): the audio thread silences the
    // part at the start of its next call. When no audio is running the request waits for the
    // next block, which is the first that could sound anything.
    void requestSilence() noexcept { silenceRequested.store(true, std::memory_order_release); }
    bool silencePending() const noexcept { return silenceRequested.load(std::memory_order_acquire); }

    // The part's last mod-wheel value (controller 1), 0..1; the mixer's crossfade window reads it.
    float modWheel() const noexcept { return ccValues[1]; }

    // True when the voice is active and belongs to this part.
    bool owns(const Voice* voice) const noexcept;

    int number() const noexcept { return partNumber; }
    double getSampleRate() const noexcept { return sampleRate; }
    int getBlockSize() const noexcept { return blockSize; }

    // Sound sources of each layer zone, published by resource synchronisation.
    std::atomic<const dsp::SoundSource*> sources[kNumLayers][kLayerZones] {};

    // Racks: layer A..D, patch Aux, patch Common (parameters at part offset 1763 + 40 j).
    FxRackRuntime racks[kNumPartRacks];

    // Ambience unit and the indices of the parameters the part drives.
    FxSlotRuntime ambience;
    int ambienceMixParam = -1;
    int ambienceSizeParam = -1;
    int ambienceDecayParam = -1;
    bool ambienceMixPercent = true;

    // Receives the arpeggiator's notes for the capture history: (note, velocity, on, offset).
    std::function<void(int, float, bool, int)> captureCallback;

    // The bank the layers' wavetables come from (the multi's process-wide handle).
    dsp::WavetableBank* waveBank = nullptr;

    // The part's parameter block, copied from the store at the start of a call when the store
    // has changed since the last copy (and after prepare).
    std::vector<float> snapshot;

    // What the voices read.
    PartContext context;

    // LFO 1 and 2 of each layer at part level (lfos[2 l], lfos[2 l + 1]).
    Lfo lfos[2 * kNumLayers];

    Arpeggiator arp;
    ArpEvent arpEvents[kArpMaxPending] {};
    int numArpEvents = 0;

    // Modulation routes of the call (voice routes and part routes).
    ModRoutes routes;

    // Modulation results of the sub-block.
    float routeValue[64] {};
    float patchMod[kNumPatchParams] {};
    float fxMod[kNumPartRacks][kRackModValues] {};
    bool fxModActive[kNumPartRacks] {};

    // The part's voices (pool voices it started and has not seen end yet).
    Voice* activeVoices[128] {};
    int numActiveVoices = 0;

    // Mono and slide voices (checked against the owner table before every use).
    Voice* monoVoice = nullptr;
    Voice* slideVoice = nullptr;
    Voice* lastVoice = nullptr;
    int monoStack[kMaxMonoNotes] {};
    int monoCount = 0;

    // Per-note values.
    float previousNote = -1.0f;
    float lastVelocity = 0.0f;
    int lastNote = 60;
    float alternate = 1.0f;
    int roundRobin = 0;
    std::uint32_t noteSeed = 1;

    // Controller state.
    std::uint64_t voiceStamp = 0;
    int heldNotes = 0;
    float ccValues[128] {};
    float pitchBend = 0.0f;
    float pressure = 0.0f;
    bool sustain = false;
    float mpeBend[kNumMpeChannels] {};
    float mpePressure[kNumMpeChannels] {};
    float mpeSlide[kNumMpeChannels] {};
    bool mpeEnabled = false;
    float velocityCurveOffset = 0.0f;

    // Layer buffers: left A..D, right A..D, aux left, aux right (blockSize samples each).
    std::vector<float> layerBuffers[kNumLayerBuffers];

    // Vortex.
    float vortexXY[2] {};
    double motionPosition = 0.0;
    bool vortexSourcesSet = false;  // the Vortex sources in context.partSources hold vortexXY's values

    // Tone tilt, tone EQ, master filter, level and pan, limiter.
    PartOutputStage outputStage;

    // Samples since the last active voice; the part renders nothing while asleep.
    int silentSamples = kAsleepSamples;

    // Clock after the clock-speed factor, and the racks' transport.
    double clockTempo = 120.0;
    double clockPosition = 0.0;
    bool clockPlaying = false;
    fx::FxContext fxContext;

    // Runtime values for the editor.
    std::atomic<float> peakLeft { 0.0f };
    std::atomic<float> peakRight { 0.0f };
    std::atomic<int> activeVoiceCount { 0 };
    // Each slot's live modulation, stored and loaded through std::atomic_ref (relaxed).
    float liveMod[kNumLiveMod] {};
    // vortexXY as the last call left it, X in the low and Y in the high 32 bits of one word, so a
    // reader gets both coordinates of the same call.
    std::atomic<std::uint64_t> shownVortexXY { 0 };

    // The Vortex position the engine plays, from shownVortexXY; any thread.
    std::array<float, 2> shownVortex() const noexcept
    {
        const std::uint64_t xy = shownVortexXY.load(std::memory_order_relaxed);
        return { std::bit_cast<float>(static_cast<std::uint32_t>(xy)),
                 std::bit_cast<float>(static_cast<std::uint32_t>(xy >> 32)) };
    }

    bool isAsleep() const noexcept { return silentSamples >= sleepThreshold(); }

    // Part-level values of the 46 modulation sources in the current sub-block (what part routes
    // read; the voices start from context.partSources and add their own).
    float levelSources[kNumModSources] {};

    // The arpeggiator's on-state as the part last applied it.
    bool arpOn = false;

private:
    int sleepThreshold() const noexcept;
    // Copies the part's values when the store's change counter moved (or after prepare) and
    // rebuilds what depends only on them: the modulation routes and the LFOs routes listen to.
    void refreshSnapshot() noexcept;
    void takeSnapshot() noexcept;
    // True when a call can only render silence and move clocks: asleep, no voice, no held note,
    // no event, the arpeggiator off with nothing pending.
    bool canDoze(int numEvents) const noexcept;
    // Such a call: the LFO clocks, the Vortex glide, the modulation routes (when there are any)
    // and the sleep counter move exactly as a full call would move them; nothing else is done.
    void doze(int numSamples, float* left, float* right) noexcept;
    // Brings the outputs of LFOs that doze() only advanced up to date (before the values they
    // were advanced under change).
    void settleLfos() noexcept;
    const float* lfoValues(int k) const noexcept;  // part LFO k's ten values in the snapshot
    void compactVoices() noexcept;
    void prepareContext(float referenceFrequency) noexcept;
    void updateControllerSources() noexcept;
    void moveVortex(int numSamples) noexcept;
    void runArpeggiator(const PartEvent* events, int numEvents, int numSamples) noexcept;
    void applyArpEvent(const ArpEvent& event) noexcept;
    double positionAt(int t) const noexcept;  // transport position t samples into the call
    void tickLfos(int t, int n) noexcept;
    void evaluateModulation() noexcept;  // evaluateRoutes, then the modulated patch values
    void evaluateRoutes() noexcept;
    void renderVoices(int t, int n) noexcept;
    void renderEffects(float* left, float* right, int t, int n) noexcept;
    void runAmbience(float* left, float* right, int n) noexcept;
    // The note-off rules for a note that reaches the voices (not the arpeggiator's held notes).
    void noteOff(int note, int channel) noexcept;
    void restartLfos() noexcept;
    int voiceMode() const noexcept;

    // Snapshot bookkeeping: the change count the snapshot was taken at, and whether it is valid.
    int snapshotCount = 0;
    bool snapshotValid = false;
    // Bit k: part LFO k feeds a route or smooths its output, so it must be ticked in full.
    std::uint8_t lfoListened = 0;
    // Bit k: part LFO k was only advanced; its output and smoothed value wait for settleLfos().
    std::uint8_t lfoUnsettled = 0;
    // The route results hold the zeros of a part without routes (set by doze, cleared by a full call).
    bool routeResultsCleared = false;

    int partNumber = 0;
    Multi* multi = nullptr;
    VoicePool* pool = nullptr;
    double sampleRate = 48000.0;
    int blockSize = 512;
    std::atomic<bool> silenceRequested { false };
};

} // namespace orrery
