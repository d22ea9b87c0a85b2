// The part mix (17 per part: where a part sits in the multi) and the 13 globals of the multi.
// Neither belongs to a patch; both are stored with the multi and the plug-in state.
#include "params/ParamLayout.h"
#include "params/ParamRows.h"

namespace orrery {

namespace {
using K = ParamKind;
} // namespace

void ParamLayout::buildMixDefs()
{
    mixDefs = {
        // +12 dB at the top, -12 dB at mid travel; shared with the master volume.
        { .id = "Volume", .name = "Part Volume", .min = -60, .max = 12, .skewCentre = -12, .skew = 1.7095115f,
          .unit = "dB" },
        { .id = "Pan", .name = "Part Pan", .min = -1, .bipolar = true },
        { .id = "Mute", .name = "Mute", .kind = K::Toggle },
        { .id = "Solo", .name = "Solo", .kind = K::Toggle },
        // 0 is "Omni"; the engine's multi initialisation gives each part its own channel.
        { .id = "Channel", .name = "MIDI Channel", .kind = K::Choice, .choices = &kChannels },
        { .id = "KeyLo", .name = "Key Low", .kind = K::Int, .max = 127 },
        { .id = "KeyHi", .name = "Key High", .kind = K::Int, .max = 127, .defaultValue = 127 },
        { .id = "VelLo", .name = "Vel Low", .kind = K::Int, .min = 1, .max = 127, .defaultValue = 1 },
        { .id = "VelHi", .name = "Vel High", .kind = K::Int, .min = 1, .max = 127, .defaultValue = 127 },
        { .id = "Transpose", .name = "Transpose", .kind = K::Int, .min = -48, .max = 48, .unit = "st",
          .bipolar = true },
        { .id = "Send1", .name = "Aux 1 Send", .unit = "%" },
        { .id = "Send2", .name = "Aux 2 Send", .unit = "%" },
        { .id = "Send3", .name = "Aux 3 Send", .unit = "%" },
        { .id = "Send4", .name = "Aux 4 Send", .unit = "%" },
        { .id = "Output", .name = "Output", .kind = K::Choice, .choices = &kOutputs },
        // The part's mod-wheel window, in controller steps; fully open at the defaults.
        { .id = "FadeLo", .name = "Fade Low", .kind = K::Int, .max = 127 },
        { .id = "FadeHi", .name = "Fade High", .kind = K::Int, .max = 127, .defaultValue = 127 },
    };
    rows::takeChoiceMaxima(mixDefs);
}

void ParamLayout::buildGlobalDefs()
{
    globalDefs = {
        { .id = "MasterVol", .name = "Master Volume", .min = -60, .max = 12, .skewCentre = -12, .skew = 1.7095115f,
          .unit = "dB" },
        { .id = "Aux1Ret", .name = "Aux 1 Return", .defaultValue = 1, .unit = "%" },
        { .id = "Aux2Ret", .name = "Aux 2 Return", .defaultValue = 1, .unit = "%" },
        { .id = "Aux3Ret", .name = "Aux 3 Return", .defaultValue = 1, .unit = "%" },
        { .id = "Aux4Ret", .name = "Aux 4 Return", .defaultValue = 1, .unit = "%" },
        { .id = "LiveMode", .name = "Focus Mode", .kind = K::Toggle },
        { .id = "LivePart", .name = "Focus Part", .kind = K::Int, .max = 7 },  // part number from 0
        { .id = "StackMode", .name = "Split Mode", .kind = K::Toggle },
        { .id = "Tune", .name = "Master Tune", .min = 415, .max = 466, .defaultValue = 440, .unit = "Hz" },
        { .id = "MpeOn", .name = "MPE", .kind = K::Toggle },
        { .id = "MpeBend", .name = "MPE Bend Range", .kind = K::Int, .min = 1, .max = 96, .defaultValue = 48,
          .unit = "st" },
        { .id = "VelCurve", .name = "Velocity Curve", .min = -1, .bipolar = true },
        { .id = "MaxVoices", .name = "Max Voices", .kind = K::Int, .min = 8, .max = 256, .defaultValue = 128 },
    };
}

} // namespace orrery
