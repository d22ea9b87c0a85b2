/*
 * Holds the texts that choice parameters show, together with tables of tuning offsets and beat
 * lengths. A choice value is an index into its list, so the position of an entry carries its
 * meaning, and inserting or reordering one shifts what existing indices select. The tables keep
 * name and number in the same row, and the functions at the end derive name lists from them, so a
 * text and its value can't drift apart. Parameter definitions such as the arpeggiator's keep the
 * address of a list, which works because the lists live as long as the program.
 */
#include "params/ChoiceLists.h"

namespace orrery {

const ChoiceList kOscModes { "Synth", "Sample" };
const ChoiceList kModWaves { "Sine", "Triangle", "Saw", "Square" };
const ChoiceList kWsTypes { "Soft Clip", "Hard Clip", "Wavefold", "Asymmetric",
                            "Tube",      "Rectify",   "Sine Fold", "Bitwise" };
const ChoiceList kLoopModes { "Auto", "Loop", "One-Shot" };
const ChoiceList kGranQuant { "Free", "Octaves", "Fifths", "Triad" };
const ChoiceList kSerPar { "Series", "Parallel" };
const ChoiceList kGlideModes { "Linear", "Exponential", "Constant Rate", "S-Curve" };
const ChoiceList kEnvModes { "ADSR", "Breakpoint" };
const ChoiceList kLfoRetrig { "Free", "Note", "Legato" };
const ChoiceList kVoiceModes { "Poly", "Mono", "Legato" };
const ChoiceList kArpModes { "Up",        "Down",      "Up-Down", "Down-Up",  "Up-Down+", "Random",
                             "As Played", "Chord",     "Converge", "Diverge", "Thumb" };
const ChoiceList kArpChords { "Off",   "Fifth",   "Octave",  "Major", "Minor",
                              "Sus4",  "Major 7", "Minor 7", "Add 9", "Stacked 4ths" };
const ChoiceList kArpVelModes { "Pattern", "As Played", "Fixed" };
const ChoiceList kArpGrooves { "Off",          "Swing 54%", "Classic 58%", "Classic 62%", "Classic 66%",
                               "Shuffle 8ths", "Laid Back", "Push",        "Drunk",       "Groove Match (MIDI)" };
// 1x is index 1, which the arpeggiator's Speed setting names by number as its default. An entry
// put in front would change that default.
const ChoiceList kArpSpeed { "1/2x", "1x", "2x" };
const ChoiceList kArpStepTypes { "Note", "Rest", "Tie", "Chord", "Oct +1", "Oct -1", "+5th", "Random" };
const ChoiceList kVortexAxes { "X", "Y", "Radius", "Angle" };
const ChoiceList kQzModes { "Fader", "Notes", "Velocity" };
const ChoiceList kMasterFilt { "LPF", "HPF" };
const ChoiceList kClockSpeeds { "Half", "Normal", "Double" };
const ChoiceList kOutputs { "Main", "2", "3", "4", "5", "6", "7", "8" };

// Not const, and empty at this point: there is no entry to index until some have been added.
ChoiceList kChannels;

// Twelve offsets in cents from equal temperament, one per semitone above the root, which stays at
// 0 in each row. In Just Major the major third is 400 - 13.7 = 386.3 cents, the ratio 5/4, and the
// fifth is 700 + 2 = 702, the ratio 3/2.
const TuningScale kScales[kNumScales] = {
    { "Equal Temp", { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 } },
    { "Just Major", { 0, 11.7f, 3.9f, 15.6f, -13.7f, -2, -9.8f, 2, 13.7f, -15.6f, 17.6f, -11.7f } },
    { "Just Minor", { 0, 11.7f, 3.9f, 15.6f, -13.7f, -2, -9.8f, 2, 13.7f, -15.6f, -3.9f, -11.7f } },
    { "Pythagorean", { 0, 13.7f, 3.9f, -5.9f, 7.8f, -2, 11.7f, 2, 15.6f, 5.9f, -3.9f, 9.8f } },
    { "Meantone 1/4", { 0, -24, -6.8f, 10.3f, -13.7f, 3.4f, -20.5f, -3.4f, -27.4f, -10.3f, 6.8f, -17.1f } },
    { "Werckmeister III", { 0, -9.8f, -7.8f, -5.9f, -9.8f, -2, -11.7f, -3.9f, -7.8f, -11.7f, -3.9f, -7.8f } },
    { "Kirnberger III", { 0, -9.8f, -6.8f, -5.9f, -13.7f, -2, -9.8f, -3.4f, -7.8f, -10.3f, -3.9f, -11.7f } },
    { "Arabic Rast", { 0, 0, 0, 0, -50, 0, 0, 0, 0, 0, 0, -50 } },
    { "Gamelan Pelog", { 0, 20, -40, 30, -20, 15, -30, 10, 40, -15, 25, -35 } },
    { "Stretched Octave", { 0, 0.3f, 0.6f, 0.9f, 1.2f, 1.5f, 1.8f, 2.1f, 2.4f, 2.7f, 3, 3.3f } },
};

// Lengths are in quarter-note beats, so a bar counts as four. T takes two thirds of the plain
// value and D one and a half: 1/8D is 0.75, or 0.375 s at 120 BPM. Off is 0.0, so test for it
// before dividing by the length. Indices don't carry over to kArpRates, which lacks the first four
// rows: 1/16 is 14 here and 10 there.
const BeatDivision kSyncDivs[kNumSyncDivs] = {
    { "Off", 0.0 },          { "8 Bars", 32.0 },     { "4 Bars", 16.0 },     { "2 Bars", 8.0 },
    { "1 Bar", 4.0 },        { "1/2", 2.0 },         { "1/2T", 4.0 / 3.0 },  { "1/4D", 1.5 },
    { "1/4", 1.0 },          { "1/4T", 2.0 / 3.0 },  { "1/8D", 0.75 },       { "1/8", 0.5 },
    { "1/8T", 1.0 / 3.0 },   { "1/16D", 0.375 },     { "1/16", 0.25 },       { "1/16T", 1.0 / 6.0 },
    { "1/32", 0.125 },       { "1/32T", 1.0 / 12.0 }, { "1/64", 0.0625 },
};

// The sync divisions from "1 Bar" on, the first one named as a note value.
const BeatDivision kArpRates[kNumArpRates] = {
    { "1/1", 4.0 },         { "1/2", 2.0 },     { "1/2T", 4.0 / 3.0 },  { "1/4D", 1.5 },
    { "1/4", 1.0 },         { "1/4T", 2.0 / 3.0 }, { "1/8D", 0.75 },    { "1/8", 0.5 },
    { "1/8T", 1.0 / 3.0 },  { "1/16D", 0.375 }, { "1/16", 0.25 },       { "1/16T", 1.0 / 6.0 },
    { "1/32", 0.125 },      { "1/32T", 1.0 / 12.0 }, { "1/64", 0.0625 },
};

namespace {
// N is deduced from the array, so the list is as long as the table and entry i names row i. Any
// row type with a name member will do.
template <typename Row, int N>
ChoiceList namesOf(const Row (&rows)[N])
{
    ChoiceList names;
    names.reserve(N);
    for (const Row& r : rows)
        names.emplace_back(r.name);
    return names;
}
} // namespace

const ChoiceList& tuningScaleNames()
{
    // Built on the first call and shared by later ones, so the reference stays valid and its
    // address can be stored.
    static const ChoiceList names = namesOf(kScales);
    return names;
}

const ChoiceList& lfoWaveNames()
{
    // These names have no table here to be derived from. The 18 entries are written out, from Sine
    // at 0 to Heartbeat at 17, and their order has to be kept by hand.
    static const ChoiceList names { "Sine",          "Triangle", "Saw Up",   "Saw Down", "Square",
                                    "Pulse 25%",     "Pulse 10%", "Sample & Hold", "Smooth Random",
                                    "Exp Up",        "Exp Down", "Stairs 4", "Stairs 8", "Bounce",
                                    "Wobble",        "Chaos",    "Trill",    "Heartbeat" };
    return names;
}

const ChoiceList& syncDivisionNames()
{
    // Off is included as index 0, so a choice value indexes kSyncDivs directly, without an offset.
    static const ChoiceList names = namesOf(kSyncDivs);
    return names;
}

const ChoiceList& arpRateNames()
{
    // The arpeggiator's default Rate of 10 reads as 1/16 here and as 0.25 beats in the same row of
    // kArpRates.
    static const ChoiceList names = namesOf(kArpRates);
    return names;
}

} // namespace orrery
