// The patch-level parameters (47 per part) and the two slot tables that a patch repeats: the
// 8 fields of a modulation matrix slot and the 10 fields of an effect rack slot.
#include "params/ParamLayout.h"
#include "params/ParamRows.h"

namespace orrery {

namespace {
using K = ParamKind;
} // namespace

void ParamLayout::buildPatchDefs()
{
    patchDefs = {
        // Patch level tops out at +6 dB (part and master volume reach +12) with -12 dB at mid travel.
        { .id = "Level", .name = "Patch Level", .min = -60, .max = 6, .skewCentre = -12, .skew = 2.1766026f,
          .unit = "dB" },
        { .id = "Pan", .name = "Patch Pan", .min = -1, .bipolar = true },
        { .id = "Voices", .name = "Voices", .kind = K::Int, .min = 1, .max = 64, .defaultValue = 16 },
        { .id = "VoiceMode", .name = "Voice Mode", .kind = K::Choice, .choices = &kVoiceModes },
        { .id = "VelCurve", .name = "Vel Curve", .min = -1, .bipolar = true },
        { .id = "Transpose", .name = "Transpose", .kind = K::Int, .min = -24, .max = 24, .unit = "st",
          .bipolar = true },
        // The six global sound controls.
        { .id = "Tone", .name = "Tone", .min = -1, .bipolar = true },
        { .id = "Ambience", .name = "Ambience", .unit = "%" },
        { .id = "FilterMacro", .name = "Filter", .min = -1, .bipolar = true },
        { .id = "EnvMacro", .name = "Envelope", .min = -1, .bipolar = true },
        { .id = "Vibrato", .name = "Vibrato", .unit = "%" },
        { .id = "Unison", .name = "Unison", .unit = "%" },
        { .id = "AuxReturn", .name = "Aux Return", .defaultValue = 0.7f, .unit = "%" },
        // Controller numbers followed by the modulation sources "CC A" .. "CC D".
        { .id = "CcA", .name = "CC A", .kind = K::Int, .max = 127, .defaultValue = 74 },
        { .id = "CcB", .name = "CC B", .kind = K::Int, .max = 127, .defaultValue = 71 },
        { .id = "CcC", .name = "CC C", .kind = K::Int, .max = 127, .defaultValue = 16 },
        { .id = "CcD", .name = "CC D", .kind = K::Int, .max = 127, .defaultValue = 17 },
        { .id = "MpeBend", .name = "MPE Bend", .kind = K::Int, .min = 1, .max = 96, .defaultValue = 48, .unit = "st" },
        { .id = "VibRate", .name = "Vibrato Rate", .defaultValue = 0.45f, .unit = "%" },
        { .id = "GFilterOn", .name = "Global Filter", .kind = K::Toggle, .defaultValue = 1 },
        { .id = "GFilterRes", .name = "Reso Offset", .min = -1, .bipolar = true },
        { .id = "GFilterEnv", .name = "Env Offset", .min = -1, .bipolar = true },
        { .id = "UniDetune", .name = "Unison Detune", .unit = "%" },
        { .id = "AmpA", .name = "Amp Attack", .min = -1, .bipolar = true },
        { .id = "AmpD", .name = "Amp Decay", .min = -1, .bipolar = true },
        { .id = "AmpS", .name = "Amp Sustain", .min = -1, .bipolar = true },
        { .id = "AmpR", .name = "Amp Release", .min = -1, .bipolar = true },
        { .id = "AmpVel", .name = "Amp Velocity", .min = -1, .bipolar = true },
        { .id = "FiltA", .name = "Filter Attack", .min = -1, .bipolar = true },
        { .id = "FiltD", .name = "Filter Decay", .min = -1, .bipolar = true },
        { .id = "FiltS", .name = "Filter Sustain", .min = -1, .bipolar = true },
        { .id = "FiltR", .name = "Filter Release", .min = -1, .bipolar = true },
        { .id = "FiltVel", .name = "Filter Velocity", .min = -1, .bipolar = true },
        { .id = "AmbLength", .name = "Ambience Length", .defaultValue = 0.4f, .unit = "%" },
        { .id = "ToneLow", .name = "Tone Low", .min = -1, .bipolar = true },
        { .id = "ToneMid", .name = "Tone Mid", .min = -1, .bipolar = true },
        { .id = "ToneHigh", .name = "Tone High", .min = -1, .bipolar = true },
        { .id = "FxOn", .name = "Effects", .kind = K::Toggle, .defaultValue = 1 },
        { .id = "Limiter", .name = "Limiter", .unit = "%" },
        { .id = "MFiltType", .name = "Master Filter", .kind = K::Choice, .choices = &kMasterFilt },
        { .id = "MCutoff", .name = "Master Cutoff", .min = 20, .max = 20000, .defaultValue = 20000,
          .skewCentre = 1000, .skew = 0.22990455f, .unit = "Hz" },
        { .id = "MRes", .name = "Master Resonance", .unit = "%" },
        { .id = "Scale", .name = "Scale", .kind = K::Choice, .choices = &tuningScaleNames() },
        { .id = "ClockSpeed", .name = "Clock Speed", .kind = K::Choice, .defaultValue = 1, .choices = &kClockSpeeds },
        { .id = "QzOn", .name = "Zone Mix", .kind = K::Toggle },
        { .id = "QzMode", .name = "Zone Mix Mode", .kind = K::Choice, .choices = &kQzModes },
        // On the 0..127 controller scale, yet continuous: it keeps fractions (and is a mod target).
        { .id = "QzFader", .name = "Zone Mix Fader", .max = 127 },
    };
    rows::takeChoiceMaxima(patchDefs);
}

// One modulation matrix slot: three source choices, the target, depth, smoothing and two switches.
void ParamLayout::buildModSlotDefs()
{
    modDefs = {
        { .id = "Src", .name = "Source", .kind = K::ModSource, .choices = &modSourceNames },
        { .id = "Src2", .name = "Morph To", .kind = K::ModSource, .choices = &modSourceNames },
        { .id = "Via", .name = "Via", .kind = K::ModSource, .choices = &modSourceNames },
        { .id = "Target", .name = "Target", .kind = K::ModTarget, .choices = &modTargetNames },
        { .id = "Depth", .name = "Depth", .min = -1, .bipolar = true },
        { .id = "Smooth", .name = "Smooth", .unit = "%" },
        { .id = "Invert", .name = "Invert", .kind = K::Toggle },
        { .id = "On", .name = "Enabled", .kind = K::Toggle, .defaultValue = 1 },
    };
    rows::takeChoiceMaxima(modDefs);
}

// One effect slot: the registry index, bypass, and the unit's eight raw parameter values. The
// raw values carry the unit's own range and curve (from the effect registry), so the range here
// is nominal and the store keeps them unchanged. Ids count from 0, names from 1.
void ParamLayout::buildFxSlotDefs()
{
    fxDefs = {
        { .id = "Type", .name = "FX Type", .kind = K::FxType, .choices = &fxTypeNames },
        { .id = "Bypass", .name = "Bypass", .kind = K::Toggle },
    };
    for (int j = 0; j < kFxSlotParams - 2; ++j)
        fxDefs.push_back({ .id = rows::concat("P", rows::num(j)), .name = rows::concat("Param ", rows::num(j + 1)), .kind = K::FxValue,
                           .min = -1000000, .max = 1000000 });
    rows::takeChoiceMaxima(fxDefs);
}

} // namespace orrery
