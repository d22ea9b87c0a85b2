#pragma once
// One modulation destination of the matrix and the Vortex slots. The list of 498 destinations
// is built by the parameter layout; its order is the number stored in Target parameters, and
// its names are what files store.
#include <cstdint>
#include <string>

namespace orrery {

struct ModTargetKind {
    enum : std::uint8_t {
        None = 0,
        Layer = 1,      // one layer's parameter
        AllLayers = 2,  // the same parameter in all four layers
        Patch = 3,      // a patch-level parameter
        Fx = 4,         // an effect unit parameter of a part rack
    };
};

inline constexpr int kNumModSources = 46;
inline constexpr int kNumModTargets = 498;
inline constexpr int kNumLayerTargets = 57;

// The layer modulation target list's values that are voice quantities, not layer rows.
inline constexpr int kLayerTargetPitch = -1;
inline constexpr int kLayerTargetFinePitch = -2;
inline constexpr int kLayerTargetAmplitude = -3;

struct ModTargetDef {
    std::uint8_t kind = ModTargetKind::None;
    int layer = 0;  // 0..3 for Layer, else 0
    // Layer/AllLayers: the layerTargets value (layer offset, or -1 pitch, -2 fine pitch,
    // -3 amplitude); Patch: patch-level offset 0..46; Fx: rack * 32 + slot * 8 + unit parameter.
    int param = 0;
    int targetIndex = -1;  // Layer/AllLayers: position in layerTargets; else -1
    std::string name;      // display name, also stored by files
    std::string group;     // menu group; empty for None
};

} // namespace orrery
