#pragma once
// One player of a bowed-string source: a physical bow-and-string model rendered as one mono note
// at 48 kHz. Two delay lines (nut side and bridge side of the bow) meet at a friction junction;
// the bridge reflection passes a one-pole loss filter. The string's velocity at the bow runs
// through an output low-pass, gets a little high-passed bow noise, may have its actual pitch
// measured, then sounds through an instrument body resonator and a DC blocker; vibrato and the
// scoop into the note are applied last by resampling, so they never disturb the string.
//
// The source renderer (BowedStringSource.h) layers one or more players into a zone.
#include "dsp/factory/Rng.h"
#include "dsp/factory/kit/ResonatorBanks.h"

#include <cstdint>
#include <vector>

namespace orrery::dsp::detail {

// A body a section plays its notes below `belowRoot` on (a larger instrument of the section).
struct RegisterBody {
    int belowRoot = 0;
    std::vector<BodyResonator::Res> body;
};

// One bowed-string source: its zone roots, how the string is bowed and how players layer.
struct BowDef {
    int rootLo = 60;
    int rootHi = 60;
    int rootStep = 12;
    double bowPosition = 0.12;   // share of the string on the bridge side of the bow
    double bowForce = 0.5;       // 0 .. 1
    double bowVelocity = 0.2;    // peak bow velocity
    double vibratoRate = 5.0;    // Hz
    double vibratoDepth = 10.0;  // cents, peak
    double vibratoDelay = 0.25;  // seconds before the vibrato fades in (over 0.4 s)
    double brightness = 10.0;    // output low-pass corner as a multiple of the note frequency
    std::vector<BodyResonator::Res> body;   // instrument body resonances
    double bodyMix = 0.5;        // direct path of the body resonator
    double attack = 0.2;         // seconds of the bow-velocity fade-in
    double bowNoise = 0.0015;    // level of the bow hiss
    int players = 1;             // layered players; 1 = solo
    double detuneSpread = 0.0;   // cents of the outermost players
    double room = 0.0;           // reverb send; 0 = none
    double scoopCents = 0.0;     // pitch offset at the note start, gliding to 0
    double scoopTime = 0.15;     // seconds of the scoop glide
    double loopStart = 1.0;      // seconds
    double loopLength = 2.0;     // seconds
    // Neighbouring zones' gains matched after peak normalisation (ZonePlan::matchedLoudness).
    bool matchedLoudness = false;
    // A section spanning more than its instrument's range: each zone sounds through the last
    // of these whose belowRoot lies above the zone's root, or `body` when none does. Below its
    // range an instrument's main body resonance would sit on the note's octave and lift it over
    // the fundamental.
    std::vector<RegisterBody> lowerBodies;
};

// Instrument bodies as {frequency Hz, Q, gain}.
inline constexpr BodyResonator::Res kViolinBody[] = {
    { 275, 10, 0.6 }, { 460, 8, 0.5 }, { 700, 6, 0.3 }, { 1100, 5, 0.25 }, { 2800, 3, 0.4 }, { 4500, 3, 0.2 },
};
inline constexpr BodyResonator::Res kViolaBody[] = {
    { 230, 10, 0.6 }, { 390, 8, 0.5 }, { 620, 6, 0.3 }, { 1000, 5, 0.25 }, { 2400, 3, 0.35 },
};
inline constexpr BodyResonator::Res kCelloBody[] = {
    { 100, 8, 0.5 }, { 190, 10, 0.6 }, { 290, 8, 0.4 }, { 420, 6, 0.3 }, { 780, 5, 0.25 }, { 1500, 4, 0.2 }, { 2400, 3, 0.15 },
};
inline constexpr BodyResonator::Res kBassBody[] = {
    { 60, 6, 0.5 }, { 110, 8, 0.5 }, { 200, 6, 0.3 }, { 420, 5, 0.25 }, { 900, 4, 0.15 },
};

// `length` samples of one note at `frequency` Hz. With `measure`, measuredCents receives how far
// the string's own pitch (before vibrato) lies above `frequency`, read from 0.6 s to 0.75 s
// into the note (0 when the note is too short for that); without, it is left alone.
//
// The bow keeps at least four samples of string between itself and the bridge, so the highest
// notes still speak. Once settled (from 0.6 s) the string must speak at its pitch throughout:
// every 0.2 s it repeats every period and rings its fundamental at least 4 dB above its octave,
// as a string in Helmholtz motion does (one slip per period; a string bowed too fast for its
// force and contact point slips twice and sounds its octave or a weak fundamental). A note that
// does not is bowed again from the same draws, more slowly (down to a quarter of the bow
// velocity) and nearer the bridge (down to 0.45 of the distance); the first way that speaks is
// kept, or, when none does, the one that came closest.
//
// Draws, in order: one for the bow position, seven for the bow's wobble curve, one per sample
// for the bow noise, three for the vibrato (rate, depth, phase).
std::vector<double> renderPlayer(const BowDef& def, double frequency, std::int64_t length, Rng& rng,
                                 double& measuredCents, bool measure);

// The working memory of renderPlayer. A section renders its players through one of these, so
// each player reuses the pages the last one touched instead of faulting in fresh ones.
struct BowedPlayerBuffers {
    std::vector<double> string;   // the string's own output
    std::vector<double> note;     // the finished note
};

// renderPlayer into buffers.note, which it returns.
const std::vector<double>& renderPlayer(const BowDef& def, double frequency, std::int64_t length, Rng& rng,
                                        double& measuredCents, bool measure, BowedPlayerBuffers& buffers);

} // namespace orrery::dsp::detail
