#pragma once
// One sounding note of a part, taken from the engine's pool of 128 voices.
//
// In:   started, retargeted and released by the part that owns it (audio thread), which hands
//       it the part's PartContext for every sub-block.
// Out:  its four layers' audio, added into the part's layer buffers, and the modulation-source
//       values it publishes for the part's voice routes.
// Threads: audio thread only, except prepare(), which runs while audio is stopped. Nothing in
//       a voice allocates after construction: all state lives in the pool and is reused from
//       note to note.
//
// This file holds the voice's state and operations. The operations are spread over one file per
// stage: VoiceState.cpp (modulated reads, sources), VoiceStart.cpp (start, retarget, release),
// VoiceControls.cpp (envelopes, layer LFOs), VoicePitch.cpp, VoiceOscillator.cpp,
// VoiceSample.cpp, VoiceGrains.cpp, VoiceColour.cpp, VoiceAmp.cpp and VoiceRender.cpp (the
// order of the stages).
#include "dsp/FreqShifter.h"
#include "dsp/sample/SamplePlayer.h"
#include "dsp/sample/SoundSource.h"
#include "dsp/filter/VoiceFilter.h"
#include "engine/voice/GrainPool.h"
#include "engine/voice/HeldValues.h"
#include "engine/voice/LayerEnvelope.h"
#include "engine/part/Lfo.h"
#include "params/ModTargetDef.h"
#include "params/ParamIndex.h"

#include <cstdint>

namespace orrery {

inline constexpr int kNumLayerModSlots = 64;  // modulation sums per layer; slots 0..56 are used
inline constexpr int kMaxOscVoices = 16;      // unison x harmony oscillator voices of a layer
inline constexpr int kVoiceChunk = 32;        // a voice renders in chunks of at most 32 samples
inline constexpr int kLayerZones = 4;         // a layer's own source and three zone-mix sources
inline constexpr int kPlayersPerZone0 = 8;    // sample players of the layer's own source
inline constexpr int kPlayersPerMorphZone = 4;
inline constexpr int kPlayersPerLayer = kPlayersPerZone0 + 3 * kPlayersPerMorphZone;
inline constexpr int kGrainPools = 4;

struct PartContext;

// What the pitch stage works out once per chunk for the oscillator, sample and filter stages.
struct LayerFrame {
    float pitch = 60.0f;          // total layer pitch P, semitones on the MIDI note scale
    float frequency = 261.63f;    // F, Hz
    float offset[kMaxOscVoices] {};  // pitch offset of each oscillator voice, semitones
    float gainLeft[kMaxOscVoices] {};
    float gainRight[kMaxOscVoices] {};
};

struct Voice {
    struct Layer {
        Layer() noexcept = default;

        LayerEnvelope env[3];  // amp, filter, mod
        Lfo lfo[2];
        float envOut[3] {};    // envelope outputs of the current chunk (level x velScale)

        double sampleRate = 48000.0;  // oscillator rate

        // Oscillator voices (unison x harmony), parallel arrays.
        double phase[kMaxOscVoices] {};
        double syncPhase[kMaxOscVoices] {};
        double fmPhase[kMaxOscVoices] {};
        double ringPhase[kMaxOscVoices] {};
        float fmFeedback[kMaxOscVoices] {};
        float driftPos[kMaxOscVoices] {};
        float driftVel[kMaxOscVoices] {};
        float driftCents[kMaxOscVoices] {};
        int numOscVoices = 1;
        int harmonyIndex[kMaxOscVoices] {};
        float unisonPos[kMaxOscVoices] {};
        float centre[kMaxOscVoices] {};
        float panPos[kMaxOscVoices] {};
        float randomDetune[kMaxOscVoices] {};
        float startPhase[kMaxOscVoices] {};

        // Players 0..7 play the layer's own source, 8..19 the three zone-mix sources (4 each).
        dsp::SamplePlayer players[kPlayersPerLayer];
        GrainPool grainPools[kGrainPools];

        dsp::VoiceFilter filter1;
        dsp::VoiceFilter filter2;
        dsp::FreqShifter shifter1;
        dsp::FreqShifter shifter2;

        std::uint32_t rng = 0x12345678u;

        // Glide and auto-bend.
        float pitch = 60.0f;
        float glideTarget = 60.0f;
        float glideStart = 60.0f;
        double glideElapsed = 0.0;
        double glideTime = 0.0;
        double autoBendElapsed = 0.0;
        float autoBend = 0.0f;
        double sampleRingPhase = 0.0;

        // Colour stages: noise filter, crusher, the shaper's DC blockers (left, right).
        float noiseLp = 0.0f;
        float noiseSmooth = 0.0f;
        double crushPhase = 0.0;
        float crushHeld[2] {};
        float dcIn[2] {};
        float dcOut[2] {};

        float previousGain = 0.0f;  // amp gain of the previous chunk; 0 after a non-legato start

        const dsp::SoundSource* sources[kLayerZones] {};
        bool active = false;
        bool zoneMorph = false;
        int filterType[2] { -1, -1 };
        // The knobs each filter's targets were last computed from (bit patterns; NaN-filled
        // until the first computation): equal knobs would only compute the same targets again.
        std::uint32_t filterKnobs[2][4] { { 0x7fc00000u, 0x7fc00000u, 0x7fc00000u, 0x7fc00000u },
                                          { 0x7fc00000u, 0x7fc00000u, 0x7fc00000u, 0x7fc00000u } };

        // Per-chunk library results kept with their arguments (see HeldValues).
        HeldValues<1> pitchRatio;                 // 2^((P - 69) / 12)
        HeldValues<2> voicePan[kMaxOscVoices];    // each oscillator voice's pan law
        HeldValues<1> cutoffRatio[2];             // each filter's 2^octaves
        HeldValues<1> levelGain;                  // the Level knob as a gain
        HeldValues<2> layerPan;                   // the layer's pan law
    };

    // Per-note expression (sources "MPE Glide", "MPE Slide", "MPE Pressure", "Poly Aftertouch").
    float mpeBend = 0.0f;
    float mpeSlide = 0.0f;
    float mpePressure = 0.0f;
    float polyPressure = 0.0f;

    bool sustained = false;          // note-off arrived while the pedal was down
    std::uint64_t startStamp = 0;    // the owning part's running count at start; oldest = smallest

    Layer layers[kNumLayers];

    float sourceValues[kNumModSources] {};
    float modSums[kNumLayerModSlots * kNumLayers] {};  // [layer * 64 + slot]
    float routeState[64] {};                            // per-route smoothing kept by the part
    float layerOut[2][kVoiceChunk] {};
    float scratch[2][kVoiceChunk] {};

    double sampleRate = 48000.0;
    int note = 60;
    int channel = 1;
    float velocity = 0.8f;
    float keytrack = 0.0f;
    float random = 0.0f;
    float alternating = 0.0f;
    float threeStep = 0.0f;
    double vibratoPhase = 0.0;
    double age = 0.0;
    float fadeGain = 1.0f;

    bool active = false;
    bool released = false;
    bool fading = false;  // being cut by a 4 ms fade, then stopped

    float envTimeScale = 1.0f;

    // The vibrato step of the chunk in progress (pitch stage). The first layer rendered in a
    // chunk advances vibratoPhase once, whichever layers are on; every layer of that chunk reads
    // the phase from before the step, so all layers share one vibrato. A chunk is told apart
    // by `age`, which the part advances once per chunk.
    double vibratoChunkAge = -1.0;
    double vibratoChunkPhase = 0.0;

    // Takes a new sample rate and leaves the voice free: players stopped, filters prepared,
    // shifters cleared, no layer active. May allocate (the filters' comb lines); audio stopped.
    void prepare(double newSampleRate);

    // Stops the voice at once, without a fade: inactive, no fade, no layer active, every
    // envelope Done. Used for stealing and once a fade or the last layer has ended.
    void stop() noexcept;

    // The modulated value of layer parameter `offset`; `values` are that layer's 333 values.
    float eff(int layer, const float* values, int offset) const noexcept;
    // Refreshes sourceValues from the context and the voice's own envelopes and LFOs.
    void computeSources(const PartContext& ctx) noexcept;

    void startLayer(int layer, const PartContext& ctx, bool legato) noexcept;
    void startSamplePlayers(int layer, const PartContext& ctx) noexcept;
    // A negative glideTime lets each layer use its own glide setting.
    void retarget(const PartContext& ctx, int note, float velocity, bool retrigger, float glideTime) noexcept;
    void release() noexcept;

    // Adds n (<= kVoiceChunk) samples of the layer into left/right, which the part cleared.
    void renderLayer(int layer, const PartContext& ctx, float* left, float* right, int n) noexcept;

    // The stages of renderLayer, in order.
    void tickControls(int layer, const PartContext& ctx, int n) noexcept;
    void computeFrame(int layer, const PartContext& ctx, int n, LayerFrame& frame) noexcept;
    void renderOscillator(int layer, const PartContext& ctx, const LayerFrame& frame, float* left,
                          float* right, int n) noexcept;
    // False when every player has finished: the layer has ended.
    bool renderSamples(int layer, const PartContext& ctx, const LayerFrame& frame, float* left,
                       float* right, int n) noexcept;
    void renderGrains(int layer, const PartContext& ctx, const LayerFrame& frame, float playbackFrequency,
                      float* left, float* right, int n) noexcept;
    void applyColour(int layer, const PartContext& ctx, float* left, float* right, int n) noexcept;
    void applyFiltersAndAmp(int layer, const PartContext& ctx, const LayerFrame& frame, float* left,
                            float* right, int n) noexcept;
};

} // namespace orrery
