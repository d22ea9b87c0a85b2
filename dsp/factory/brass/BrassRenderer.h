#pragma once
// The renderer of the Brass sources. Each player is a band-limited saw whose pitch scoops up
// into the note, takes a delayed vibrato and, for the stab, falls off at the end; it passes a
// resonant low-pass that opens with the envelope (louder is brighter, with an overshoot on the
// attack, the "blat"), gets band-passed breath in its first 0.25 s, then a formant peak and a
// high-pass. Players are detuned, started a little apart and panned; a room may follow.
//
// Sustained sources loop from 1 s on: every player's pitch, vibrato and wobble make whole cycles
// per loop and the room is made periodic, so the loop repeats seamlessly. A lone player loops its
// designed 2 s and fineCents keeps its small pitch error on that loop's 0.5 Hz grid. A section
// loops a whole number of 2 s, as many as its detunes need on low notes (tuneSection): each
// player on its own line of the grid, in the section's order, spread at most 3 cents beyond the
// design, and fineCents says where the players centre. The stab is a 1.1 s one-shot at the exact
// pitch.
#include "dsp/factory/Rng.h"
#include "dsp/sample/SampleZone.h"

namespace orrery::dsp::detail {

struct BrassDef {
    int rootLo = 60;
    int rootHi = 60;
    int rootStep = 8;
    int players = 1;
    double detuneSpread = 0.0;    // cents of the outermost players
    double cutoffBase = 1.5;      // low-pass corner at rest, as a multiple of the player's pitch
    double cutoffDynamic = 9.0;   // added at full level (times the level squared)
    double resonance = 0.8;       // Q of the low-pass
    double formantHz = 1200.0;
    double formantGain = 5.0;     // dB
    double formantQ = 1.2;
    double highpassHz = 60.0;
    double attack = 0.07;         // seconds
    double blat = 0.3;            // size of the attack overshoot
    double scoopCents = -25.0;    // pitch offset at the start, gliding to 0
    double scoopTime = 0.06;      // seconds
    double vibratoRate = 5.0;     // Hz
    double vibratoDepth = 5.0;    // cents
    double vibratoDelay = 0.5;    // seconds
    double breath = 0.02;         // level of the attack breath
    double loopLength = 2.0;      // seconds
    double loopStartMin = 1.0;    // earliest loop start, seconds
    double room = 0.0;            // reverb send; 0 = none
    bool oneShot = false;         // a short stab with a fall-off instead of a loop
};

// Fills the zone's left (and right when the source is stereo: several players or a room),
// fineCents and loop or one-shot finish.
//
// Draws per player: detune (sustained only), vibrato rate, vibrato depth, scoop, start offset
// (players after the first), 6 brightness-wobble points, start phase, formant centre, then one
// per sample of the player's first 0.25 s; after all players, the room's seed.
void renderBrass(SampleZone& zone, int root, Rng& rng, const BrassDef& def);

} // namespace orrery::dsp::detail
