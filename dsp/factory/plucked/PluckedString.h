#pragma once
// The renderer of the Plucked sources: one waveguide string model whose character is set
// entirely by a PluckDef. A performance is one or more courses of detuned string pairs, excited
// by a pluck (or a short bow stroke), optionally ringing a set of sympathetic strings, heard
// through a pickup comb and a body, with a noise thump at the onset and a final DC blocker. A
// zone is one such performance (or a staggered, panned ensemble of them) finished as a one-shot.
//
// All randomness comes from the zone's Rng in a fixed order: per course the two string detunes,
// then the excitation's draws, one per sympathetic string, then the thump's.
#include "dsp/factory/Rng.h"
#include "dsp/factory/kit/ResonatorBanks.h"
#include "dsp/sample/SampleZone.h"

#include <cstdint>
#include <vector>

namespace orrery::dsp::detail {

struct PluckDef {
    int lowRoot = 48;            // first root of the zone plan; the ...Low values apply here
    int highRoot = 84;           // last root; the ...High values apply here
    int rootStep = 8;
    double lengthLow = 2.0, lengthHigh = 1.0;     // rendered seconds
    double decayLow = 2.0, decayHigh = 1.0;       // 60 dB decay of the main strings, seconds
    double brightLow = 0.5, brightHigh = 0.5;     // loop filter brightness, 0 .. 1
    double pluckBright = 0.5;    // excitation brightness, 0 .. 1
    double pluckPos = 0.2;       // pluck position along the string, used within 0.02 .. 0.5
    double pluckNoise = 0.5;     // noise share of the excitation
    double pluckWidth = 1.0;     // excitation length in periods
    double dispersion = 0.0;     // stiffness all-pass coefficient, 0 .. 0.85
    int dispersionStages = 0;    // 0 .. 8
    double tension = 0.0;        // amplitude-dependent pitch rise (buzz); 0 = none
    double glideCents = 0.0;     // initial pitch offset that settles; 0 = none
    double glideMs = 80.0;       // time constant of that settling
    int courses = 1;             // every course is a pair of strings
    double courseSpread = 0.0;   // detune spread of the courses, cents
    double pairDetune = 0.35;    // extra detune of each course's second string, cents
    double pairMix = 0.3;        // share of each course's second string
    double pickupComb = 0.0;     // pickup position as a fraction of the period; 0 = none
    std::vector<BodyResonator::Res> body;   // empty = no body
    double bodyDry = 1.0;
    double thump = 0.0;          // low-passed noise at the onset; 0 = none
    double thumpHz = 300.0;
    int sympathetic = 0;         // sympathetic strings; 0 = none
    double sympatheticMix = 0.0;
    int layers = 1;              // 2: a soft layer (velocities 0-89) and a loud one (90-127)
    int players = 1;             // more than 1: a staggered stereo ensemble
    bool bowed = false;          // a short bow stroke instead of a pluck
    // Neighbouring zones' gains matched after peak normalisation (ZonePlan::matchedLoudness).
    bool matchedLoudness = false;
};

// One mono performance of `length` samples at `freq` Hz. keyPos (0 at lowRoot, 1 at highRoot)
// places the decay and brightness between their low and high values; `layer` picks the soft or
// loud variant when the definition has two layers.
std::vector<double> renderString(const PluckDef& def, double freq, double keyPos, int layer, std::int64_t length,
                                 Rng& rng);

// A whole zone at `root`: mono for one player, stereo for an ensemble; finished as a one-shot.
void renderPluckedZone(SampleZone& zone, int root, int layer, const PluckDef& def, Rng& rng);

} // namespace orrery::dsp::detail
