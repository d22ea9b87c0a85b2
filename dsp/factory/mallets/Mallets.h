#pragma once
// The Mallets & Bells renderers: struck bars, plates, tines, bowls and bells as a handful of
// decaying partials (a MalletDef each, rendered by renderMallet), and the Sparkle Metallophone,
// whose note is followed by a stereo cascade of high partials (renderMagicWand).
#include "dsp/factory/Rng.h"
#include "dsp/factory/kit/Modal.h"
#include "dsp/factory/kit/ResonatorBanks.h"
#include "dsp/sample/SampleZone.h"

#include <vector>

namespace orrery::dsp::detail {

struct MalletDef {
    int rootLo = 60;              // zone grid: rootsEvery(rootLo, rootHi, rootStep)
    int rootHi = 60;
    int rootStep = 12;
    double lengthLo = 1.0;        // rendered seconds at rootLo ...
    double lengthHi = 1.0;        // ... and at rootHi
    double decayScaleLo = 1.0;    // multiplier of every mode's decay at rootLo ...
    double decayScaleHi = 1.0;    // ... and at rootHi
    std::vector<Mode> modes;
    Strike strike;
    int layers = 1;               // 2: a soft (velocity 0-89) and a hard (90-127) layer
    std::vector<BodyResonator::Res> body;   // empty: none
    double detuneCents = 0.0;     // each zone lies up to this far off pitch, at random
};

// One mono zone of a mallet source. With two layers the hard layer (1) strikes brighter
// (x 2.2), noisier (x 1.6) and faster (attack x 0.6), the soft layer (0) darker (x 0.6) and
// quieter in its noise (x 0.7). Finished with a 25 ms fade-out.
void renderMallet(SampleZone& zone, int root, int layer, Rng& rng, const MalletDef& def);

// One stereo zone of the Sparkle Metallophone: a bright metallophone note in the middle, then
// up to seven sparkles (2 to 4.17 octaves above the note, each +-8 cents at random) entering
// one after another, alternately left and right. Sparkles above 20160 Hz are left out.
void renderMagicWand(SampleZone& zone, int root, Rng& rng);

} // namespace orrery::dsp::detail
