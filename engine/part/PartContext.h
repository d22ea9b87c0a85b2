#pragma once
// The read-only record a part hands to its voices for one sub-block: its parameter snapshot,
// the modulated patch-level values, the transport after the part's clock factor, the tuning,
// the layers' wavetables and sound sources, and the part-level modulation sources.
//
// Owned by its part, refilled at the start of every part call, valid for that call only;
// voices only read it.
#include "dsp/sample/SoundSource.h"
#include "dsp/wavetable/Wavetable.h"
#include "engine/voice/Voice.h"
#include "params/ParamIndex.h"

namespace orrery {

struct PartContext {
    const float* snapshot = nullptr;  // the part's 2573 values; layer L at L * 333
    float patchValues[kNumPatchParams] {};
    double sampleRate = 48000.0;
    double tempo = 120.0;             // after the clock-speed factor
    double position = 0.0;            // quarter notes, after the clock-speed factor
    bool playing = false;
    float referenceFrequency = 440.0f;  // Hz of MIDI note 69
    const dsp::Wavetable* wavetables[kNumLayers] {};
    const dsp::SoundSource* sources[kNumLayers][kLayerZones] {};
    bool layerActive[kNumLayers] {};
    float partSources[kNumModSources] {};
    float pitchBend = 0.0f;
    float mpeBendRange = 48.0f;
    float transpose = 0.0f;
};

} // namespace orrery
