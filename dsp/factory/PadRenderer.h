#pragma once
// The renderer of the Atmospheres sources: a sustained, looping pad from stacks of detuned
// unison oscillators (band-limited saw, square or triangle, or a table sine), bands of pitched
// noise, a sprinkle of high sine partials, a slowly sweeping resonant low-pass with an optional
// vowel-formant stage, a fade-in, a low-cut and a reverb whose tail is made periodic.
//
// Everything that moves repeats with the loop: control curves have the loop's period and every
// partial makes a whole number of cycles per loop (the zone's fineCents records the small pitch
// error that costs), so the loop region is periodic apart from the filters' settling, which the
// loop crossfade covers. All randomness comes from the zone's Rng in a fixed order of draws.
#include "dsp/factory/Rng.h"
#include "dsp/factory/kit/EvenedRoom.h"
#include "dsp/sample/SampleZone.h"

#include <vector>

namespace orrery::dsp::detail {

enum PadShape : int { kPadSaw = 0, kPadSquare = 1, kPadTriangle = 2, kPadSine = 3, kPadNoise = 4 };

struct PadLayer {
    int shape = kPadSaw;        // a PadShape; any other value plays the triangle
    int unison = 1;             // voices (shapes 0-3); fewer than 1: no voice; ignored by noise
    double detuneCents = 0.0;   // unison detune spread; ignored by noise
    double ratio = 1.0;         // frequency as a multiple of the zone's fundamental
    double gain = 1.0;          // layer level
};

struct PadParams {
    std::vector<PadLayer> padLayers;   // in rendering order
    double cutoffRatio = 8.0;          // low-pass cutoff as a multiple of the root frequency
    double sweepOctaves = 0.0;         // depth of the cutoff sweep
    int sweepCycles = 1;               // sweep cycles per loop
    double resonance = 0.7;            // Q of the low-pass (at least 0.05)
    double attackSec = 0.8;            // fade-in
    double driftCents = 4.0;           // each voice's slow pitch drift
    double ampWobble = 0.1;            // each voice's slow amplitude wobble, fraction of its gain
    double noiseLevel = 0.0;           // a breath-noise band at the root; 0 = none
    double sparkle = 0.0;              // ten random high sine partials; 0 = none
    int vowelSet = -1;                 // formant voice (0 bass .. 3 soprano, above 3 as 3); -1 = none
    double reverbMix = 0.0;            // wet amount; 0 or less = no reverb
    double reverbDecay = 3.0;          // seconds
    // Each zone's loop takes its own blend of the still and the evened room (EvenedRoom.h), for
    // pads of so few strong partials that a still room would lean them to one side or cancel
    // them in mono.
    bool evenRoom = false;
    double width = 1.0;                // stereo spread of the unison voices
    double loopSec = 6.0;              // loop length
    double leadSec = 1.5;              // lead-in before the loop
    double lowCutHz = 30.0;            // final high-pass
};

// Fills the zone's left and right channels, its fineCents and its loop (lead-in, one loop and
// 0.15 s of tail), leaving key ranges, root and rate as the zone builder set them. `room` other
// than Room::chosen renders the pad in the still room or with no room instead of the one it
// plays in (a measurement reads the room against these); the rest of the render is the same.
void renderPad(SampleZone& zone, int root, const PadParams& params, Rng& rng, Room room = Room::chosen);

} // namespace orrery::dsp::detail
