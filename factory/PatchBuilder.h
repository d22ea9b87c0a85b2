#pragma once
// The vocabulary in which the factory patches are written.
//
// A factory category function builds its patches one after the other as a straight run of
// calls: factory::make starts a patch (layers B..D off, filter 1 "classic_lp12" and a filter-
// envelope sustain of 0.3 on every layer), Layer operations set up a layer's source, filter,
// granular section, harmony voices, source morph and breakpoint envelopes, set writes any other
// parameter, mod fills the next modulation slot, fx puts an effect unit into a rack slot, and
// build returns the finished PatchData without the values that equal their defaults.
//
// Every write is a set-or-append on the patch's value list: an index keeps the place of its
// first write and the value of its last. Ids are checked while the patch is built: an id that
// the wavetable bank, the sound-source library, the filter table or the effect registry does
// not know gives one line beginning "[factory] " on the standard error stream, and the patch is
// still built. Runs on the thread that constructs the processor; the builder is never shared.
#include "engine/patch/PatchData.h"
#include "params/ModTargetDef.h"

#include <array>
#include <initializer_list>
#include <utility>

namespace orrery {

class Multi;

struct PatchBuilder {
    // The part rack that factory effects go to when a call names no rack: the patch Common rack.
    static constexpr int kCommonRack = 5;

    using FxParams = std::initializer_list<std::pair<const char*, float>>;

    // One layer of the patch being built: offsets 0..332 of that layer. Every operation
    // returns the handle, so calls on one layer chain.
    struct Layer {
        PatchBuilder* builder = nullptr;
        int layer = 0;  // 0..3 = A..D

        Layer& set(int offset, float value);
        // Sample playback of a sound source, stored as the layer's own source (zone 0).
        Layer& sample(const char* sourceId);
        // Wavetable oscillator on a wave id at a position 0..1 within the wave.
        Layer& synth(const char* waveId, float position);
        // Filter 1 when `which` is 0, filter 2 for any other value.
        Layer& filter(int which, const char* typeId, float cutoffHz, float resonance, float drive, float variant);
        Layer& granular(float position, float speed, float grainSizeMs, float density, float positionRandom,
                        float pitchRandomSemis, float spread);
        Layer& harmonia(int interval2, float level2, int interval3, float level3, int interval4 = 0, float level4 = 0.0f);
        // Source morph on, at (x, y); the first three ids become zones 2..4 (source slots 1..3).
        Layer& quadzone(std::initializer_list<const char*> ids, float x, float y);
        // Envelope 0 amp, 1 filter, 2 mod becomes a breakpoint envelope of up to 16 points,
        // each {time, level, curve}; loop points are 0-based point numbers.
        Layer& breakpoints(int env, std::initializer_list<std::array<float, 3>> points, int loopStart, int loopEnd);
    };

    Multi* multi = nullptr;
    PatchData patch;
    int modCount = 0;  // modulation slots filled so far, 0..48

    Layer layer(int layerIndex) { return Layer { this, layerIndex }; }

    // Set-or-append of a part-block index; nothing is validated or clamped.
    void set(int index, float value) { patch.set(index, value); }

    // Fills the next modulation slot; a target below 1 or a full matrix changes nothing.
    PatchBuilder& mod(int source, int target, float depth, int via = 0, int morphTo = 0, float smooth = 0.0f,
                      bool invert = false);

    // An effect type into slot `slot` of part rack `rack` (0..3 the layer racks, 4 patch Aux,
    // 5 patch Common): the type, every parameter at the type's default, then the named values.
    PatchBuilder& fx(int rack, int slot, const char* typeId, FxParams params);
    // The same into the patch Common rack, as the factory categories write their effects.
    PatchBuilder& fx(int slot, const char* typeId, FxParams params) { return fx(kCommonRack, slot, typeId, params); }

    // A copy of the patch without the values equal to their parameter's default, factory flag
    // set. The builder is left unchanged.
    PatchData build() const;
};

namespace factory {

// Starts a factory patch; the author is "Kestrel Audio".
PatchBuilder make(Multi& multi, const char* name, const char* category, const char* subCategory, const char* library,
                  std::initializer_list<const char*> tags, const char* description);

// The position in the modulation-target list of the first target of `kind` with parameter
// `param` (and, for one-layer targets, layer `layer`); 0 ("None") when there is none.
int modTarget(int kind, int layer, int param);

// The layers as the recipes name them, and the special layer targets.
inline constexpr int kLayerA = 0, kLayerB = 1, kLayerC = 2, kLayerD = 3;
inline constexpr int kPitchTarget = -1, kFinePitchTarget = -2, kAmplitudeTarget = -3;

// A parameter (layer offset or special target) of one layer, and of all layers at once.
inline int layerTarget(int layer, int param) { return modTarget(ModTargetKind::Layer, layer, param); }
inline int allLayersTarget(int param) { return modTarget(ModTargetKind::AllLayers, 0, param); }

// The position of a source in the modulation-source list by its name ("LFO 2 (A)", "Mod
// Wheel"); 0 ("None") when no source has that name.
int modSource(const char* name);

} // namespace factory
} // namespace orrery
