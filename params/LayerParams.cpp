// The layer table: the 333 rows shared by every layer of every part, in offset order, and the
// list of the 57 things of a layer that modulation can reach.
//
//     0..  2 switches            54.. 68 zone morph          121..184 amp envelope
//     3.. 12 oscillator          69.. 70 glide switch, link  185..248 filter envelope
//    13.. 18 FM                  71.. 82 granular            249..312 mod envelope
//    19.. 22 ring modulation     83.. 87 frequency shifter   313..322 LFO 1
//    23.. 30 waveshaper, crusher 88..102 pitch, level, pan   323..332 LFO 2
//    31.. 46 unison, harmony    103..118 filters 1 and 2
//    47.. 53 sample playback    119..120 filter routing
//
// Patch files store a layer value under its row id and only when it differs from the row's
// default, so ids, order and defaults are a record format.
#include "params/ParamLayout.h"
#include "params/ParamRows.h"

#include <array>
#include <cassert>

namespace orrery {

namespace {

using K = ParamKind;

constexpr int kFilterBase = 103, kFilterRows = 8;
constexpr int kEnvBase = 121, kEnvRows = 64, kEnvPointBase = 16, kEnvPoints = 16;
constexpr int kLfoBase = 313, kLfoRows = 10;
constexpr int kZoneRampBase = 57;

void put(std::vector<ParamDef>& defs, int offset, ParamDef row)
{
    assert(defs[static_cast<std::size_t>(offset)].id.empty());  // each offset is written once
    defs[static_cast<std::size_t>(offset)] = std::move(row);
}

void putRows(std::vector<ParamDef>& defs, int first, std::initializer_list<ParamDef> rows)
{
    for (const ParamDef& row : rows)
        put(defs, first++, row);
}

// Switches and oscillator (0..12), FM and ring (13..22), shaper and crusher (23..30),
// unison and harmony (31..46). Harmony ids count the extra voices 1..3, their names 2..4 (the
// layer's own voice is voice 1).
void writeOscillatorRows(std::vector<ParamDef>& d)
{
    putRows(d, 0, {
        { .id = "On", .name = "Layer On", .kind = K::Toggle, .defaultValue = 1 },
        { .id = "Mute", .name = "Mute", .kind = K::Toggle },
        { .id = "Solo", .name = "Solo", .kind = K::Toggle },
        { .id = "Mode", .name = "Osc Mode", .kind = K::Choice, .choices = &kOscModes },
        // Wider than the bank's 644 waves: the row accepts any index up to 1023.
        { .id = "Wave", .name = "Waveform", .kind = K::Wave, .max = 1023, .defaultValue = 2 },
        { .id = "Shape", .name = "Shape", .unit = "%" },
        { .id = "Symmetry", .name = "Symmetry", .min = -1, .bipolar = true },
        { .id = "SyncOn", .name = "Hard Sync", .kind = K::Toggle },
        { .id = "Sync", .name = "Sync", .max = 48, .unit = "st" },
        { .id = "Drift", .name = "Drift", .defaultValue = 0.1f, .unit = "%" },
        { .id = "PhaseRand", .name = "Phase Rand", .defaultValue = 1, .unit = "%" },
        { .id = "Noise", .name = "Noise", .unit = "%" },
        { .id = "NoiseColor", .name = "Color", .min = -1, .bipolar = true },

        { .id = "FmOn", .name = "FM", .kind = K::Toggle },
        { .id = "FmDepth", .name = "FM Depth", .defaultValue = 0.3f, .unit = "%" },
        { .id = "FmRatio", .name = "FM Ratio", .min = 0.125f, .max = 16, .defaultValue = 1, .skewCentre = 2,
          .skew = 0.32448635f, .unit = "x" },
        { .id = "FmFine", .name = "FM Fine", .min = -1, .bipolar = true },
        { .id = "FmWave", .name = "FM Wave", .kind = K::Choice, .choices = &kModWaves },
        { .id = "FmFb", .name = "FM Feedback", .unit = "%" },
        { .id = "RingOn", .name = "Ring Mod", .kind = K::Toggle },
        { .id = "RingDepth", .name = "Ring Depth", .defaultValue = 0.5f, .unit = "%" },
        { .id = "RingRatio", .name = "Ring Ratio", .min = 0.125f, .max = 16, .defaultValue = 2, .skewCentre = 2,
          .skew = 0.32448635f, .unit = "x" },
        { .id = "RingWave", .name = "Ring Wave", .kind = K::Choice, .choices = &kModWaves },

        { .id = "WsOn", .name = "Waveshaper", .kind = K::Toggle },
        { .id = "WsType", .name = "Shaper Type", .kind = K::Choice, .choices = &kWsTypes },
        { .id = "WsAmount", .name = "Shape Amt", .defaultValue = 0.3f, .unit = "%" },
        { .id = "WsMix", .name = "Shape Mix", .defaultValue = 1, .unit = "%" },
        { .id = "CrushOn", .name = "Crusher", .kind = K::Toggle },
        { .id = "CrushBits", .name = "Bits", .min = 1, .max = 16, .defaultValue = 8, .unit = "bit" },
        { .id = "CrushRate", .name = "Rate", .min = 100, .max = 48000, .defaultValue = 12000, .skewCentre = 4000,
          .skew = 0.27635917f, .unit = "Hz" },
        { .id = "CrushMix", .name = "Crush Mix", .defaultValue = 1, .unit = "%" },

        { .id = "UniOn", .name = "Unison", .kind = K::Toggle },
        { .id = "UniVoices", .name = "Voices", .kind = K::Int, .min = 2, .max = 8, .defaultValue = 3 },
        { .id = "UniDetune", .name = "Detune", .max = 100, .defaultValue = 12, .skewCentre = 20,
          .skew = 0.43067655f, .unit = "ct" },
        { .id = "UniSpread", .name = "Spread", .defaultValue = 0.7f, .unit = "%" },
        { .id = "UniScatter", .name = "Phase Scatter", .defaultValue = 1, .unit = "%" },
        { .id = "UniMix", .name = "Mix", .defaultValue = 1, .unit = "%" },
        { .id = "UniAnalog", .name = "Analog", .defaultValue = 0.2f, .unit = "%" },
        { .id = "HarmOn", .name = "Harmony", .kind = K::Toggle },
        { .id = "HarmInt1", .name = "Voice 2", .kind = K::Int, .min = -24, .max = 24, .defaultValue = 7,
          .unit = "st", .bipolar = true },
        { .id = "HarmInt2", .name = "Voice 3", .kind = K::Int, .min = -24, .max = 24, .defaultValue = 12,
          .unit = "st", .bipolar = true },
        { .id = "HarmInt3", .name = "Voice 4", .kind = K::Int, .min = -24, .max = 24, .defaultValue = -12,
          .unit = "st", .bipolar = true },
        { .id = "HarmLvl1", .name = "Level 2", .defaultValue = 0.7f, .unit = "%" },
        { .id = "HarmLvl2", .name = "Level 3", .unit = "%" },
        { .id = "HarmLvl3", .name = "Level 4", .unit = "%" },
        { .id = "HarmDetune", .name = "Detune", .max = 50, .defaultValue = 3, .skewCentre = 10,
          .skew = 0.43067655f, .unit = "ct" },
        { .id = "HarmSpread", .name = "Spread", .defaultValue = 0.5f, .unit = "%" },
    });
}

// Sample playback (47..53), zone morph (54..68), glide switch and mixer link (69, 70),
// granular (71..82), frequency shifter (83..87).
void writeSampleRows(std::vector<ParamDef>& d)
{
    putRows(d, 47, {
        { .id = "SmpStart", .name = "Start", .unit = "%" },
        { .id = "SmpStartRand", .name = "Start Rand", .unit = "%" },
        { .id = "SmpReverse", .name = "Reverse", .kind = K::Toggle },
        { .id = "SmpLoop", .name = "Loop", .kind = K::Choice, .choices = &kLoopModes },
        { .id = "SmpXfade", .name = "Loop X-Fade", .defaultValue = 0.1f, .unit = "%" },
        { .id = "SmpTimbre", .name = "Timbre Shift", .kind = K::Int, .min = -24, .max = 24, .unit = "st",
          .bipolar = true },
        { .id = "SmpKeyTrack", .name = "Sample Keytrack", .kind = K::Toggle, .defaultValue = 1 },
        { .id = "QzOn", .name = "Morph", .kind = K::Toggle },
        { .id = "QzX", .name = "Zone X", .unit = "%" },
        { .id = "QzY", .name = "Zone Y", .unit = "%" },
    });

    // Three zone ramps (fader, notes, velocity) of four points on a 0..127 scale. The ids say
    // "Velo" where the patch's zone mode list says "Velocity".
    static constexpr const char* modes[3] = { "Fader", "Notes", "Velo" };
    static constexpr const char* pts[4] = { "In", "Full", "End", "Out" };
    static constexpr float defs[4] = { 0, 0, 127, 127 };
    for (int m = 0; m < 3; ++m)
        for (int k = 0; k < 4; ++k)
            put(d, kZoneRampBase + 4 * m + k,
                { .id = std::string("Qz") + modes[m] + pts[k], .name = std::string(modes[m]) + " Zone " + pts[k],
                  .kind = K::Int, .max = 127, .defaultValue = defs[k] });

    putRows(d, 69, {
        { .id = "GlideOn", .name = "Glide", .kind = K::Toggle, .defaultValue = 1 },
        { .id = "Link", .name = "Mixer Link", .kind = K::Toggle },
        { .id = "GranOn", .name = "Granular", .kind = K::Toggle },
        { .id = "GranPos", .name = "Position", .defaultValue = 0.3f, .unit = "%" },
        { .id = "GranSpeed", .name = "Speed", .min = -2, .max = 2, .defaultValue = 0.2f, .unit = "x",
          .bipolar = true },
        { .id = "GranSize", .name = "Grain Size", .min = 5, .max = 1000, .defaultValue = 80, .skewCentre = 100,
          .skew = 0.2950987f, .unit = "ms" },
        { .id = "GranDensity", .name = "Density", .defaultValue = 0.5f, .unit = "%" },
        { .id = "GranPosRand", .name = "Pos Rand", .defaultValue = 0.15f, .unit = "%" },
        { .id = "GranPitchRand", .name = "Pitch Rand", .max = 24, .skewCentre = 4, .skew = 0.3868528f,
          .unit = "st" },
        { .id = "GranQuant", .name = "Pitch Quant", .kind = K::Choice, .choices = &kGranQuant },
        { .id = "GranSpread", .name = "Spread", .defaultValue = 0.6f, .unit = "%" },
        { .id = "GranIntensity", .name = "Intensity", .defaultValue = 0.5f, .unit = "%" },
        { .id = "GranWindow", .name = "Smooth", .defaultValue = 0.7f, .unit = "%" },
        { .id = "GranReverse", .name = "Reverse Grains", .kind = K::Toggle },
        { .id = "FsOn", .name = "Freq Shifter", .kind = K::Toggle },
        { .id = "Fs1", .name = "Shift 1", .min = -1000, .max = 1000, .unit = "Hz", .bipolar = true },
        { .id = "Fs2", .name = "Shift 2", .min = -1000, .max = 1000, .unit = "Hz", .bipolar = true },
        { .id = "FsRouting", .name = "Shift Routing", .kind = K::Choice, .choices = &kSerPar },
        { .id = "FsMix", .name = "Shift Mix", .defaultValue = 1, .unit = "%" },
    });
}

// Pitch, bend, glide and auto-bend (88..98); level, pan, velocity, aux send (99..102).
void writePitchAndLevelRows(std::vector<ParamDef>& d)
{
    putRows(d, 88, {
        { .id = "Octave", .name = "Octave", .kind = K::Int, .min = -3, .max = 3, .bipolar = true },
        { .id = "Coarse", .name = "Coarse", .kind = K::Int, .min = -24, .max = 24, .unit = "st", .bipolar = true },
        { .id = "Fine", .name = "Fine", .min = -100, .max = 100, .unit = "ct", .bipolar = true },
        { .id = "KeyTrack", .name = "Keytrack", .kind = K::Toggle, .defaultValue = 1 },
        { .id = "BendUp", .name = "Bend Up", .kind = K::Int, .max = 48, .defaultValue = 2, .unit = "st" },
        { .id = "BendDown", .name = "Bend Down", .kind = K::Int, .max = 48, .defaultValue = 2, .unit = "st" },
        { .id = "Glide", .name = "Glide", .max = 10, .skewCentre = 0.5f, .skew = 0.23137821f, .unit = "s" },
        { .id = "GlideMode", .name = "Glide Mode", .kind = K::Choice, .choices = &kGlideModes },
        { .id = "Gliss", .name = "Glissando", .kind = K::Toggle },
        { .id = "AutoBend", .name = "Auto-Bend", .min = -24, .max = 24, .unit = "st", .bipolar = true },
        { .id = "AutoBendTime", .name = "Bend Time", .max = 5, .defaultValue = 0.2f, .skewCentre = 0.3f,
          .skew = 0.24637255f, .unit = "s" },
        // An exponent above 1 puts -12 dB at mid travel; not bipolar despite the negative minimum.
        { .id = "Level", .name = "Level", .min = -60, .max = 6, .defaultValue = -6, .skewCentre = -12,
          .skew = 2.1766026f, .unit = "dB" },
        { .id = "Pan", .name = "Pan", .min = -1, .bipolar = true },
        { .id = "VelSens", .name = "Velocity", .defaultValue = 0.5f, .unit = "%" },
        { .id = "AuxSend", .name = "Aux Send", .unit = "%" },
    });
}

// Two filter blocks (103..110, 111..118) that differ only in the type and cutoff defaults,
// then routing and balance (119, 120).
void writeFilterRows(std::vector<ParamDef>& d, const std::vector<std::string>& filterTypeNames)
{
    const int typeCount = static_cast<int>(filterTypeNames.size());
    // Filter 1 starts as "Classic LP 12" (type 2); a shorter list falls back to its last type.
    const float filter1Type = static_cast<float>(typeCount >= 3 ? 2 : std::max(typeCount - 1, 0));

    for (int f = 1; f <= 2; ++f) {
        const std::string p = rows::concat("F", rows::num(f));
        putRows(d, kFilterBase + kFilterRows * (f - 1), {
            { .id = p + "Type", .name = "Filter Type", .kind = K::FilterType,
              .defaultValue = f == 1 ? filter1Type : 0.0f, .choices = &filterTypeNames },
            { .id = p + "Cutoff", .name = "Cutoff", .min = 20, .max = 20000,
              .defaultValue = f == 1 ? 12000.0f : 2000.0f, .skewCentre = 1000, .skew = 0.22990455f, .unit = "Hz" },
            { .id = p + "Res", .name = "Resonance", .unit = "%" },
            { .id = p + "Drive", .name = "Drive", .unit = "%" },
            { .id = p + "Variant", .name = "Variant", .defaultValue = 0.5f, .unit = "%" },
            { .id = p + "KeyTrack", .name = "Key Track", .defaultValue = 0.5f, .unit = "%" },
            { .id = p + "EnvAmt", .name = "Env Amount", .min = -1, .bipolar = true },
            { .id = p + "VelSens", .name = "Env Velocity", .unit = "%" },
        });
    }
    putRows(d, 119, {
        { .id = "FilterRouting", .name = "Filter Routing", .kind = K::Choice, .choices = &kSerPar },
        { .id = "FilterBalance", .name = "Balance", .defaultValue = 0.5f, .unit = "%" },
    });
}

// Three envelopes of 64 rows: 16 settings for both modes, then 16 breakpoints of (time, level,
// curve) as hidden data. The envelopes differ only in the defaults of decay, sustain, release.
void writeEnvelopeRows(std::vector<ParamDef>& d)
{
    static constexpr const char* envNames[3] = { "Amp", "Filt", "Mod" };
    static constexpr float defT[5] = { 0, 0.01f, 0.4f, 0.4f, 0.5f };
    static constexpr float defL[5] = { 0, 1, 0.6f, 0.6f, 0 };

    for (int e = 0; e < 3; ++e) {
        const std::string p = std::string("E") + envNames[e];
        const bool amp = e == 0;
        const int base = kEnvBase + kEnvRows * e;
        putRows(d, base, {
            { .id = p + "Mode", .name = "Env Mode", .kind = K::Choice, .choices = &kEnvModes },
            { .id = p + "Delay", .name = "Delay", .max = 10, .skewCentre = 0.5f, .skew = 0.23137821f, .unit = "s" },
            { .id = p + "Attack", .name = "Attack", .max = 20, .defaultValue = 0.003f, .skewCentre = 1,
              .skew = 0.23137821f, .unit = "s" },
            { .id = p + "Hold", .name = "Hold", .max = 10, .skewCentre = 0.5f, .skew = 0.23137821f, .unit = "s" },
            { .id = p + "Decay", .name = "Decay", .max = 30, .defaultValue = amp ? 1.0f : 0.6f, .skewCentre = 1,
              .skew = 0.20379505f, .unit = "s" },
            { .id = p + "Sustain", .name = "Sustain", .defaultValue = amp ? 1.0f : 0.0f, .unit = "%" },
            { .id = p + "Release", .name = "Release", .max = 30, .defaultValue = amp ? 0.25f : 0.5f, .skewCentre = 1,
              .skew = 0.20379505f, .unit = "s" },
            { .id = p + "ACurve", .name = "Attack Curve", .min = -1, .bipolar = true },
            { .id = p + "DCurve", .name = "Decay Curve", .min = -1, .defaultValue = 0.5f, .bipolar = true },
            { .id = p + "RCurve", .name = "Release Curve", .min = -1, .defaultValue = 0.5f, .bipolar = true },
            { .id = p + "Vel", .name = "Velocity", .unit = "%" },
            { .id = p + "KeyScale", .name = "Key Scale", .min = -1, .bipolar = true },
            { .id = p + "Depth", .name = "Depth", .defaultValue = 1, .unit = "%" },
            // 2..16 points in use; the loop bounds are point numbers 0..15.
            { .id = p + "NumPts", .name = "Points", .kind = K::Int, .min = 2, .max = 16, .defaultValue = 5 },
            { .id = p + "LoopStart", .name = "Loop Start", .kind = K::Int, .max = 15 },
            { .id = p + "LoopEnd", .name = "Loop End", .kind = K::Int, .max = 15 },
        });

        for (int k = 0; k < kEnvPoints; ++k) {
            const std::string pt = rows::concat("P", rows::num(k));
            const float t = k < 5 ? defT[k] : 0.25f;
            const float l = k < 5 ? defL[k] : 0.0f;
            // Only the id carries the envelope prefix; the name stays "P0T" and so on.
            ParamDef rowsOfPoint[3] = { Data(pt + "T", 0, 30, t), Data(pt + "L", 0, 1, l), Data(pt + "C", -1, 1, 0) };
            for (int c = 0; c < 3; ++c) {
                rowsOfPoint[c].id = rows::concat(p, rowsOfPoint[c].id);
                put(d, base + kEnvPointBase + 3 * k + c, std::move(rowsOfPoint[c]));
            }
        }
    }
}

// Two LFO blocks that differ only in the rate default.
void writeLfoRows(std::vector<ParamDef>& d)
{
    for (int n = 1; n <= 2; ++n) {
        const std::string p = rows::concat("Lfo", rows::num(n));
        putRows(d, kLfoBase + kLfoRows * (n - 1), {
            { .id = p + "Wave", .name = "LFO Wave", .kind = K::Choice, .choices = &lfoWaveNames() },
            { .id = p + "Rate", .name = "Rate", .min = 0.01f, .max = 50, .defaultValue = n == 1 ? 5.0f : 0.5f,
              .skewCentre = 2, .skew = 0.21501681f, .unit = "Hz" },
            { .id = p + "Sync", .name = "Sync", .kind = K::Choice, .choices = &syncDivisionNames() },
            { .id = p + "Depth", .name = "Depth", .defaultValue = 1, .unit = "%" },
            { .id = p + "Delay", .name = "Delay", .max = 10, .skewCentre = 1, .skew = 0.30102998f, .unit = "s" },
            { .id = p + "Fade", .name = "Fade In", .max = 10, .skewCentre = 1, .skew = 0.30102998f, .unit = "s" },
            { .id = p + "Phase", .name = "Start Phase", .unit = "%" },
            { .id = p + "Retrig", .name = "Trigger", .kind = K::Choice, .defaultValue = 1, .choices = &kLfoRetrig },
            { .id = p + "Smooth", .name = "Smooth", .unit = "%" },
            { .id = p + "Uni", .name = "Unipolar", .kind = K::Toggle },
        });
    }
}

// The modulatable things of a layer, in target-number order (not offset order): the three voice
// quantities, level and pan, then the sections roughly in panel order. The order numbers every
// modulation destination, so it never changes.
constexpr std::array<int, kNumLayerTargets> kLayerTargetList = {
    kLayerTargetPitch, kLayerTargetFinePitch, kLayerTargetAmplitude,
    99, 100,                        // Level, Pan
    5, 6, 8, 11,                    // Shape, Symmetry, Sync, Noise
    14, 15, 20, 25, 28, 29,         // FM depth and ratio, ring depth, shaper amount, bits, rate
    33, 34, 42, 43, 44,             // unison detune and spread, harmony levels
    47, 55, 56,                     // sample start, zone X and Y
    72, 73, 74, 75, 76, 77, 79,     // granular
    84, 85, 87,                     // frequency shifts and mix
    104, 105, 106, 107,             // filter 1 cutoff, resonance, drive, variant
    112, 113, 114, 115,             // filter 2
    120, 102,                       // filter balance, aux send
    314, 316, 324, 326,             // LFO rates and depths
    123, 125, 126, 127,             // amp envelope attack, decay, sustain, release
    187, 189, 191,                  // filter envelope attack, decay, release
    251, 253, 255,                  // mod envelope attack, decay, release
};

} // namespace

void ParamLayout::buildLayer()
{
    layerDefs.assign(kParamsPerLayer, ParamDef {});
    writeOscillatorRows(layerDefs);
    writeSampleRows(layerDefs);
    writePitchAndLevelRows(layerDefs);
    writeFilterRows(layerDefs, filterTypeNames);
    writeEnvelopeRows(layerDefs);
    writeLfoRows(layerDefs);
    rows::takeChoiceMaxima(layerDefs);

    // Every offset is written above; this only guarantees that no row can ever lack an id.
    for (ParamDef& row : layerDefs)
        if (row.id.empty())
            row = Data("unused", 0, 1, 0);

    buildLayerTargets();
}

void ParamLayout::buildLayerTargets()
{
    layerTargets.assign(kLayerTargetList.begin(), kLayerTargetList.end());
    layerTargetIndex.assign(kParamsPerLayer, -1);
    for (int k = 0; k < kNumLayerTargets; ++k)
        if (layerTargets[static_cast<std::size_t>(k)] >= 0)
            layerTargetIndex[static_cast<std::size_t>(layerTargets[static_cast<std::size_t>(k)])] = k;
}

} // namespace orrery
