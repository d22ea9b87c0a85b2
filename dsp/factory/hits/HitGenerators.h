#pragma once
// The generators of the Hits & FX sources: fixed-length stereo one-shots at 48 kHz, one zone
// each. Every generator renders its dry signal into two double buffers and ends with the
// category's stereo tail (HitTail.h): an optional room, a DC blocker, and the one-shot finish.
// Every random value is a draw of the zone's Rng in the order each generator states.
#include "dsp/factory/Rng.h"
#include "dsp/sample/SampleZone.h"

namespace orrery::dsp::detail {

// Risers, sweeps and the whoosh.
void noiseRiser(SampleZone& zone, Rng& rng);   // 4 s of band-passed noise rising 200 Hz -> 8 kHz
void tonalRiser(SampleZone& zone, Rng& rng);   // a 7-saw stack climbing two octaves from 110 Hz
void sweep(SampleZone& zone, Rng& rng, bool up);   // resonant noise 150 Hz <-> 8250 Hz (2.2 s up, 2.8 s down)
void whoosh(SampleZone& zone, Rng& rng);       // 1.6 s of air flying by from left to right

// Impacts, zaps, the sub drop and the reversed cymbal.
void impactBoom(SampleZone& zone, Rng& rng);   // a 58 -> 30 Hz boom with noise and metal debris
void metalImpact(SampleZone& zone, Rng& rng);  // 30 random plate modes per channel
void laserZap(SampleZone& zone, Rng& rng);     // FM pitch dive from 4950 Hz
void fmZap(SampleZone& zone, Rng& rng);        // inharmonic FM blip
void subDrop(SampleZone& zone, Rng& rng);      // a sine falling 118 -> 28 Hz; takes no draws
void reverseCymbal(SampleZone& zone, Rng& rng);   // a modal crash played backwards

// The glitch burst, the tape stop and the thunder.
void glitchBurst(SampleZone& zone, Rng& rng);  // shrinking, re-pitched, bit-crushed fragments of one grain
void tapeStop(SampleZone& zone, Rng& rng);     // a C major chord slowing to a halt by 1.5 s
void thunder(SampleZone& zone, Rng& rng);      // a rolling rumble with six crackles in a large room

// The length in samples of the glitch burst's fragment number c (from 0): 2160, 2088, 2016, ...
// shrinking by about 72 each, 64 from fragment 30 on.
int glitchFragmentLength(int c);

} // namespace orrery::dsp::detail
