#pragma once
// One struck modal note: the decaying partials of addModal at a key's pitch, with length and
// decay times that shrink toward the top of the source's key span, an optional random detune
// per zone and an optional body, finished as a mono one-shot. The struck keyboards and the
// mallet instruments are all made of it; they differ in their modes, strike and scaling.
#include "dsp/factory/Rng.h"
#include "dsp/factory/kit/Modal.h"
#include "dsp/factory/kit/ResonatorBanks.h"
#include "dsp/sample/SampleZone.h"

#include <vector>

namespace orrery::dsp::detail {

struct ModalNote {
    int rootLo = 60;               // the key span over which length and decays move from Lo to Hi
    int rootHi = 60;
    double lengthLo = 1.0;         // rendered length in seconds at rootLo (before trimming)
    double lengthHi = 1.0;         // ... and at rootHi and above
    double decayScaleLo = 1.0;     // every mode's decay time is multiplied by this at rootLo
    double decayScaleHi = 1.0;     // ... and by this at rootHi and above
    std::vector<Mode> modes;
    Strike strike;
    std::vector<BodyResonator::Res> body;   // empty: no body
    double detuneCents = 0.0;      // each zone lies up to this far off pitch, at random
};

// Renders `note` at `root` into the zone's left channel (the right is emptied) and finishes it
// with finishOneShot(fadeMs). With D the root's place in [rootLo, rootHi] (clamped to 0 .. 1;
// a span of one key or less counts as one key): one detune draw (always taken, so the strike's
// noise draws start from the same place whatever the detune), n = nearest((lengthLo + (lengthHi
// - lengthLo) D) 48000) samples of addModal with the scaled decays, then the body (dry 1).
void renderModalNote(SampleZone& zone, int root, Rng& rng, const ModalNote& note, double fadeMs);

} // namespace orrery::dsp::detail
