#pragma once
// The renderers of the Vocal sources. renderChoir sings one looping stereo zone: a few unison
// voices of band-limited saw with detune, vibrato, pitch jitter and slow level changes, shaped
// by five vowel formants (fixed, or morphing to a second vowel and back once per loop), with
// formant-shaped breath, an optional closed-mouth hum colour, an optional whistled overtone
// melody, a rumble filter and a reverb whose tail repeats with the loop. renderWhisper is
// unvoiced: noise through widened alto formants walking a, e, o and back to a once per loop.
//
// Every periodic element (voice and vibrato frequencies, random curves, vowel morph, breath
// noise, whistle melody) makes a whole number of periods in the loop, so the loop is seamless
// apart from filter settling, which the loop crossfade covers. The loop lasts loopSeconds, or
// for a section on a low note a whole number of them (tuneSection), so that each voice keeps a
// line of its own near its detune. All randomness comes from the zone's Rng in a fixed order:
// 53 draws per voice, then the breath tables, then the reverb seed.
#include "dsp/factory/Rng.h"
#include "dsp/sample/SampleZone.h"

namespace orrery::dsp::detail {

struct ChoirDef {
    int lowRoot = 48;           // first root of the zone plan
    int highRoot = 84;          // last root
    int rootStep = 8;
    int lowVoice = 1;           // formant voice (0 bass, 1 tenor, 2 alto, 3 soprano) below midSplit
    int midVoice = 2;           // from midSplit up to below highSplit
    int highVoice = 3;          // from highSplit up
    int midSplit = 55;          // key where midVoice takes over
    int highSplit = 67;         // key where highVoice takes over
    int voices = 6;             // unison voices
    double detuneCents = 9.0;   // spread of the voices' detune
    double vibratoRate = 5.0;   // Hz
    double vibratoCents = 16.0;
    double breath = 0.0;        // formant-shaped breath noise; 0 = none
    double brightness = 6.0;    // each voice's tone low-pass, as a multiple of its frequency
    int vowelFrom = 0;          // vowel at the loop start (0 a, 1 e, 2 i, 3 o, 4 u)
    int vowelTo = 0;            // vowel at mid-loop; the morph returns to vowelFrom at the loop end
    bool hum = false;           // closed-mouth colour: a low-pass and a 260 Hz resonance
    double loopSeconds = 2.5;
    double loopStartSeconds = 0.6;
    double attack = 0.35;       // seconds
    double reverbMix = 0.0;     // built-in reverb's wet level; 0 = none
    double whistle = 0.0;       // whistled overtone melody; 0 = none
    // Neighbouring zones' gains matched after peak normalisation (ZonePlan::matchedLoudness).
    bool matchedLoudness = false;
};

// Fills the zone's left and right channels, fineCents (the loop-locked pitch error of a lone
// voice; where a section's voices centre) and loop.
void renderChoir(SampleZone& zone, int root, Rng& rng, const ChoirDef& def);

// Fills the zone's left and right channels and loop (a 4 s loop from 0.4 s).
void renderWhisper(SampleZone& zone, Rng& rng);

// Where voice v of `voices` sits in the stereo field, 0 (left) to 1 (right).
double choirVoicePan(int v, int voices) noexcept;

} // namespace orrery::dsp::detail
