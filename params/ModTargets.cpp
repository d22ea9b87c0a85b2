// Modulation sources and destinations. A matrix slot's Source, Morph To and Via hold a source
// number, its Target (and each Vortex slot's) a destination number; files store the names, so
// both the order and the names are part of the format.
//
// Destinations:   0         None
//                 1..228    57 layer targets of layer A, B, C, D  ("A: Pitch" ...)
//               229..285    57 layer targets of all layers        ("All: Pitch" ...)
//               286..305    20 patch-level parameters
//               306..497    6 part racks x 4 slots x 8 unit parameters
#include "params/ParamLayout.h"
#include "params/ParamRows.h"

#include <array>

namespace orrery {

namespace {

constexpr const char* kEnvWords[3] = { "Amp", "Filter", "Mod" };

// Sources 21..45: performance and MPE controllers, the four assignable CCs, the special
// sources and the Vortex axes.
constexpr const char* kFixedSources[] = {
    "Velocity",   "Note (Keytrack)", "Mod Wheel",  "Pitch Bend",   "Aftertouch",    "Poly Aftertouch",
    "MPE Pressure", "MPE Slide",     "MPE Glide",  "Expression",   "Breath",        "Sustain Pedal",
    "CC A",       "CC B",            "CC C",       "CC D",         "Random",        "Alternating",
    "3-Step",     "Bias",            "Gate",       "Vortex X",     "Vortex Y",      "Vortex Radius",
    "Vortex Angle",
};
constexpr int kFirstFixedSource = 21;
static_assert(kFirstFixedSource + static_cast<int>(std::size(kFixedSources)) == kNumModSources);

struct PatchTarget {
    const char* name;
    int offset;  // patch-level offset
};

constexpr PatchTarget kPatchTargets[] = {
    { "Patch Level", 0 },        { "Patch Pan", 1 },          { "Tone", 6 },
    { "Ambience", 7 },           { "Filter Macro", 8 },       { "Envelope Macro", 9 },
    { "Vibrato", 10 },           { "Unison", 11 },            { "Aux Return", 12 },
    { "Zone Mix Fader", 46 },    { "Master Cutoff", 40 },     { "Master Resonance", 41 },
    { "Vibrato Rate", 18 },      { "Global Reso", 20 },       { "Global Filter Env", 21 },
    { "Unison Detune", 22 },     { "Tone Low", 34 },          { "Tone Mid", 35 },
    { "Tone High", 36 },         { "Ambience Length", 33 },
};

constexpr int kFxTargetParams = 8;
static_assert(1 + (kNumLayers + 1) * kNumLayerTargets + static_cast<int>(std::size(kPatchTargets))
                  + kFxRacksPerPart * kFxSlotsPerRack * kFxTargetParams
              == kNumModTargets);

} // namespace

void ParamLayout::buildMod()
{
    modSourceNames.assign(kNumModSources, std::string());
    modSourceNames[0] = "None";
    for (int n = 0; n < 8; ++n)  // two LFOs per layer
        modSourceNames[static_cast<std::size_t>(1 + n)] =
            rows::concat("LFO ", rows::num(n + 1), " (", kLayerLetters[n / 2], ")");
    for (int m = 0; m < 12; ++m)  // amp, filter, mod envelope per layer
        modSourceNames[static_cast<std::size_t>(9 + m)] =
            rows::concat(kLayerLetters[m / 3], " ", kEnvWords[m % 3], " Env");
    for (std::size_t s = 0; s < std::size(kFixedSources); ++s)
        modSourceNames[kFirstFixedSource + s] = kFixedSources[s];

    modTargets.clear();
    modTargets.reserve(kNumModTargets);
    modTargets.push_back({ .kind = ModTargetKind::None, .name = "None" });

    for (int l = 0; l < kNumLayers; ++l)
        for (int t = 0; t < kNumLayerTargets; ++t) {
            const int param = layerTargets[static_cast<std::size_t>(t)];
            modTargets.push_back({ .kind = ModTargetKind::Layer, .layer = l, .param = param, .targetIndex = t,
                                   .name = rows::concat(kLayerLetters[l], ": ", layerTargetName(*this, param)),
                                   .group = rows::concat("Layer ", kLayerLetters[l]) });
        }
    for (int t = 0; t < kNumLayerTargets; ++t) {
        const int param = layerTargets[static_cast<std::size_t>(t)];
        modTargets.push_back({ .kind = ModTargetKind::AllLayers, .param = param, .targetIndex = t,
                               .name = rows::concat("All: ", layerTargetName(*this, param)), .group = "All Layers" });
    }
    for (const PatchTarget& p : kPatchTargets)
        modTargets.push_back({ .kind = ModTargetKind::Patch, .param = p.offset, .name = p.name, .group = "Patch" });
    for (int r = 0; r < kFxRacksPerPart; ++r)
        for (int s = 0; s < kFxSlotsPerRack; ++s)
            for (int u = 0; u < kFxTargetParams; ++u)
                modTargets.push_back({ .kind = ModTargetKind::Fx,
                                       .param = r * kFxSlotsPerRack * kFxTargetParams + s * kFxTargetParams + u,
                                       .name = rows::concat("FX ", kRackDisplay[r], " ", rows::num(s + 1), ": Param ",
                                                            rows::num(u + 1)),
                                       .group = rows::concat("FX ", kRackDisplay[r]) });

    modTargetNames.clear();
    modTargetNames.reserve(modTargets.size());
    for (const ModTargetDef& t : modTargets)
        modTargetNames.push_back(t.name);
}

} // namespace orrery
