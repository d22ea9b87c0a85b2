#pragma once
// The electric pianos of the Keys category: three FM tine pianos (one renderer over an EpVoice
// record each), a reed piano with an asymmetric saturation, and an inharmonic FM glass piano.
// Each renders at 96 kHz, twice the zone rate, so the FM sidebands and the saturation fold back
// nothing audible, then halves the rate with decimate2 and finishes a mono one-shot with a 30 ms
// fade-out.
#include "dsp/factory/Rng.h"
#include "dsp/sample/SampleZone.h"

namespace orrery::dsp::detail {

struct EpVoice {
    double bellRatio = 14.0;   // bell (tine) modulator over the fundamental; fades out as it nears 40 kHz
    double bellIndex = 1.0;    // FM index of the bell partial
    double fmIndex = 1.0;      // FM index of the 1:1 carrier pair
    double chorusCents = 0.0;  // detune of the second carrier
    double decayLo = 7.0;      // seconds to -60 dB at root 28 and below
    double decayHi = 1.8;      // ... at root 100 and above
    double drive = 1.0;        // soft saturation drive
    double thirdLevel = 0.0;   // a pure third harmonic; 0 = none
    double bellLevel = 0.5;    // level of the bell partial
};

inline constexpr double kEpRate = 96000.0;

// An FM tine piano note. With two layers, layer 0 plays at velocity weight 0.5 and layer 1 at
// 1.0; a one-layer source plays at 0.8. Draws min(length, 2880) values for the hammer click.
void renderFmEp(SampleZone& zone, int root, int layer, int layers, Rng& rng, const EpVoice& voice);

// A reed piano note: layer 1 hard (full velocity, drive 3.2), layer 0 soft (0.45, drive 1.3).
// Takes one draw that does not change the sound.
void renderReedPiano(SampleZone& zone, int root, int layer, Rng& rng);

// An FM piano with its modulator at 3.5 times the note: the same for every seed.
void renderGlassEp(SampleZone& zone, int root);

} // namespace orrery::dsp::detail
