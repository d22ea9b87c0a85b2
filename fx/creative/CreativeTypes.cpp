// The "Creative" effect types, in registry order (indices 79 to 88). Rows never move or change
// their ids: files store the id, rack slots and menus the registry index.
#include "fx/creative/CreativeGateUnits.h"
#include "fx/FxChoices.h"
#include "fx/FxTypeTables.h"
#include "fx/creative/GranularCloud.h"
#include "fx/creative/PitchUnits.h"
#include "fx/creative/RingDrive.h"
#include "fx/creative/SliceUnits.h"

namespace orrery::fx::detail {
namespace {

// Describes the ten creative effects as constant data: each row pairs an id, a display name and a
// parameter list with the factory that builds the unit. The string lists name the settings of
// stepped parameters, and a row takes both the list and its length from the same array. A unit
// never sees these strings. It reads a plain float by position, as the gate units do with their
// parameter enums, and rounds it to an index where the parameter is a choice. The order of
// parameters in a row and of names in a list must therefore match the unit's code.
constexpr const char* kFlipModes[] = { "Reverse", "Alternate", "Random" };
// The position in the list is the value of Speed, and it does not run from slow to fast: 0 is
// "Half", 1 is "Quarter" and 2 is "Double". Sorting the names would change what the default of 0
// selects.
constexpr const char* kHalfSpeeds[] = { "Half", "Quarter", "Double" };
// Same order as the SplitPattern enum in the gate units, which panFor() switches on. Value 2,
// "L-C-R-C", takes step & 3 as an index into -1, 0, 1, 0, so step 6 lands on entry 2 and goes
// right. Value 3, "L-L-R-R", tests bit 1 of the step, so steps 0 and 1 go left and steps 2 and 3
// right. An index that panFor() has no case for falls to its default branch and sounds like "L-R",
// so a name added here needs a case there.
constexpr const char* kPulseSplitterPatterns[] = { "L-R", "R-L", "L-C-R-C", "L-L-R-R", "L-R-C", "Random" };
// Choices of Order in the Ring Drive row. The default of 0 selects the first name, so a new entry
// belongs at the end, together with a higher .max.
constexpr const char* kRingOrders[] = { "Ring > Fire", "Fire > Ring", "Blend" };
// Shape runs from 0 to 2, one less than the number of names, which lets the top of the range still
// land on "Square".
constexpr const char* kRingShapes[] = { "Sine", "Triangle", "Square" };
// The default of 2 selects "1 Bar". Inserting a shorter interval at the front would turn that
// default into "1/2" unless .def moves along with it.
constexpr const char* kStutterIntervals[] = { "1/4", "1/2", "1 Bar", "2 Bars" };
// Belongs to the stepped Reverse of Stutter/Glitch, where 0 is "Off". The Reverse of Granular
// Cloud FX is a percentage and takes no list.
constexpr const char* kStutterReverse[] = { "Off", "On", "Random" };
// The first 13 names label the rows of kGatePatternSteps in the same order, and "Random" must stay
// last because its index, 13, is kRandomPattern. The default of 3 gives "Trance 1", whose steps
// are "x.xx.xx.x.xx.xx.". A new fixed pattern goes in before "Random" in both tables, and
// kRandomPattern and the row's .max rise by one. Trance Gate clamps its index to 0 to
// kRandomPattern, so an extra name here alone could be chosen but would play as the last index.
constexpr const char* kGatePatternNames[] = { "Straight 16", "Eighths", "Offbeat", "Trance 1", "Trance 2", "Gallop", "Dotted", "Syncopated", "Stutter", "Build", "Broken", "Quarters", "Half", "Random" };
// Used by Mode of Pitch Shifter only. Reverse Slicer also has a parameter called Mode, but that
// one draws its names from kFlipModes.
constexpr const char* kPitchModes[] = { "Tight", "Smooth", "Dense" };

} // namespace

// constinit makes the compiler build the table, so code that runs during static initialisation can
// already read it. numParams is written by hand and must equal the number of parameter rows. The
// limits also protect the units' arithmetic. Sidechain Pump divides by Rate and by the attack
// time, and their minimums of 0.1 Hz and 0.5 ms keep both above zero. A Swing of 100 makes the
// first step of a pair last 1 + 0.5 * 100 / 100 = 1.5 of its two units, which leaves 0.5 as the
// divisor for the second.
constinit const FxTypeEntry kCreativeTypes[kNumCreativeTypes] = {
    { .info = { .id = "reverse_slicer", .name = "Reverse Slicer", .category = "Creative", .numParams = 5, .params = {
          { .name = "Length", .min = 30.0f, .max = 2000.0f, .def = 250.0f, .skewCentre = 300.0f, .unit = "ms" },
          { .name = "Sync", .min = 0.0f, .max = 16.0f, .def = 0.0f, .numChoices = choiceCount(kSyncChoices), .choices = kSyncChoices },
          { .name = "Smooth", .min = 0.0f, .max = 100.0f, .def = 30.0f, .unit = "%" },
          { .name = "Mode", .min = 0.0f, .max = 2.0f, .def = 0.0f, .numChoices = choiceCount(kFlipModes), .choices = kFlipModes },
          { .name = "Mix", .min = 0.0f, .max = 100.0f, .def = 100.0f, .unit = "%" },
      } }, .factory = &createReverseSlicer },
    { .info = { .id = "sidechain_pump", .name = "Sidechain Pump", .category = "Creative", .numParams = 6, .params = {
          { .name = "Sync", .min = 0.0f, .max = 16.0f, .def = 11.0f, .numChoices = choiceCount(kSyncChoices), .choices = kSyncChoices },
          { .name = "Rate", .min = 0.1f, .max = 20.0f, .def = 2.0f, .skewCentre = 2.0f, .unit = "Hz" },
          { .name = "Depth", .min = 0.0f, .max = 100.0f, .def = 70.0f, .unit = "%" },
          { .name = "Attack", .min = 0.5f, .max = 100.0f, .def = 5.0f, .skewCentre = 10.0f, .unit = "ms" },
          { .name = "Release", .min = 10.0f, .max = 100.0f, .def = 70.0f, .unit = "%" },
          { .name = "Curve", .min = -100.0f, .max = 100.0f, .def = 40.0f },
      } }, .factory = &createSidechainPump },
    { .info = { .id = "half_speed", .name = "Half Speed", .category = "Creative", .numParams = 7, .params = {
          { .name = "Speed", .min = 0.0f, .max = 2.0f, .def = 0.0f, .numChoices = choiceCount(kHalfSpeeds), .choices = kHalfSpeeds },
          { .name = "Ramp", .min = 0.0f, .max = 2000.0f, .def = 250.0f, .skewCentre = 300.0f, .unit = "ms" },
          { .name = "Grain", .min = 20.0f, .max = 200.0f, .def = 90.0f, .unit = "ms" },
          { .name = "Tone", .min = 1000.0f, .max = 20000.0f, .def = 7000.0f, .skewCentre = 5000.0f, .unit = "Hz" },
          { .name = "Wobble", .min = 0.0f, .max = 100.0f, .def = 15.0f, .unit = "%" },
          { .name = "Drive", .min = 0.0f, .max = 100.0f, .def = 20.0f, .unit = "%" },
          { .name = "Mix", .min = 0.0f, .max = 100.0f, .def = 100.0f, .unit = "%" },
      } }, .factory = &createHalfSpeed },
    { .info = { .id = "grain_shifter", .name = "Grain Shifter", .category = "Creative", .numParams = 8, .params = {
          { .name = "Pitch", .min = -24.0f, .max = 24.0f, .def = 7.0f, .unit = "st" },
          { .name = "Fine", .min = -100.0f, .max = 100.0f, .def = 0.0f, .unit = "ct" },
          { .name = "Grain", .min = 10.0f, .max = 200.0f, .def = 60.0f, .skewCentre = 50.0f, .unit = "ms" },
          { .name = "Warp", .min = 0.0f, .max = 100.0f, .def = 30.0f, .unit = "%" },
          { .name = "Rate", .min = 0.05f, .max = 8.0f, .def = 0.5f, .skewCentre = 1.0f, .unit = "Hz" },
          { .name = "Feedback", .min = 0.0f, .max = 90.0f, .def = 30.0f, .unit = "%" },
          { .name = "Tone", .min = 500.0f, .max = 20000.0f, .def = 8000.0f, .skewCentre = 4000.0f, .unit = "Hz" },
          { .name = "Mix", .min = 0.0f, .max = 100.0f, .def = 50.0f, .unit = "%" },
      } }, .factory = &createGrainShifter },
    { .info = { .id = "pulse_splitter", .name = "Pulse Splitter", .category = "Creative", .numParams = 6, .params = {
          { .name = "Sync", .min = 0.0f, .max = 16.0f, .def = 5.0f, .numChoices = choiceCount(kSyncChoices), .choices = kSyncChoices },
          { .name = "Rate", .min = 0.5f, .max = 32.0f, .def = 8.0f, .skewCentre = 6.0f, .unit = "Hz" },
          { .name = "Pattern", .min = 0.0f, .max = 5.0f, .def = 0.0f, .numChoices = choiceCount(kPulseSplitterPatterns), .choices = kPulseSplitterPatterns },
          { .name = "Width", .min = 5.0f, .max = 100.0f, .def = 50.0f, .unit = "%" },
          { .name = "Smooth", .min = 0.5f, .max = 50.0f, .def = 3.0f, .skewCentre = 8.0f, .unit = "ms" },
          { .name = "Depth", .min = 0.0f, .max = 100.0f, .def = 100.0f, .unit = "%" },
      } }, .factory = &createPulseSplitter },
    { .info = { .id = "ring_drive", .name = "Ring Drive", .category = "Creative", .numParams = 7, .params = {
          { .name = "Frequency", .min = 1.0f, .max = 5000.0f, .def = 220.0f, .skewCentre = 200.0f, .unit = "Hz" },
          { .name = "Drive", .min = 0.0f, .max = 40.0f, .def = 12.0f, .unit = "dB" },
          { .name = "Order", .min = 0.0f, .max = 2.0f, .def = 0.0f, .numChoices = choiceCount(kRingOrders), .choices = kRingOrders },
          { .name = "Shape", .min = 0.0f, .max = 2.0f, .def = 0.0f, .numChoices = choiceCount(kRingShapes), .choices = kRingShapes },
          { .name = "Spread", .min = 0.0f, .max = 100.0f, .def = 20.0f, .unit = "%" },
          { .name = "Tone", .min = 500.0f, .max = 20000.0f, .def = 8000.0f, .skewCentre = 4000.0f, .unit = "Hz" },
          { .name = "Mix", .min = 0.0f, .max = 100.0f, .def = 100.0f, .unit = "%" },
      } }, .factory = &createRingDrive },
    { .info = { .id = "stutter_glitch", .name = "Stutter/Glitch", .category = "Creative", .numParams = 8, .params = {
          { .name = "Sync", .min = 0.0f, .max = 16.0f, .def = 5.0f, .numChoices = choiceCount(kSyncChoices), .choices = kSyncChoices },
          { .name = "Length", .min = 10.0f, .max = 1000.0f, .def = 125.0f, .skewCentre = 150.0f, .unit = "ms" },
          { .name = "Interval", .min = 0.0f, .max = 3.0f, .def = 2.0f, .numChoices = choiceCount(kStutterIntervals), .choices = kStutterIntervals },
          { .name = "Chance", .min = 0.0f, .max = 100.0f, .def = 50.0f, .unit = "%" },
          { .name = "Pitch", .min = -12.0f, .max = 12.0f, .def = 0.0f, .unit = "st" },
          { .name = "Reverse", .min = 0.0f, .max = 2.0f, .def = 0.0f, .numChoices = choiceCount(kStutterReverse), .choices = kStutterReverse },
          { .name = "Gate", .min = 10.0f, .max = 100.0f, .def = 100.0f, .unit = "%" },
          { .name = "Mix", .min = 0.0f, .max = 100.0f, .def = 100.0f, .unit = "%" },
      } }, .factory = &createStutterGlitch },
    { .info = { .id = "trance_gate", .name = "Trance Gate", .category = "Creative", .numParams = 8, .params = {
          { .name = "Pattern", .min = 0.0f, .max = 13.0f, .def = 3.0f, .numChoices = choiceCount(kGatePatternNames), .choices = kGatePatternNames },
          { .name = "Sync", .min = 0.0f, .max = 16.0f, .def = 5.0f, .numChoices = choiceCount(kSyncChoices), .choices = kSyncChoices },
          { .name = "Rate", .min = 0.5f, .max = 32.0f, .def = 8.0f, .skewCentre = 6.0f, .unit = "Hz" },
          { .name = "Attack", .min = 0.1f, .max = 50.0f, .def = 1.0f, .skewCentre = 5.0f, .unit = "ms" },
          { .name = "Release", .min = 1.0f, .max = 500.0f, .def = 30.0f, .skewCentre = 50.0f, .unit = "ms" },
          { .name = "Length", .min = 5.0f, .max = 100.0f, .def = 75.0f, .unit = "%" },
          { .name = "Swing", .min = 0.0f, .max = 100.0f, .def = 0.0f, .unit = "%" },
          { .name = "Depth", .min = 0.0f, .max = 100.0f, .def = 100.0f, .unit = "%" },
      } }, .factory = &createTranceGate },
    { .info = { .id = "pitch_shifter", .name = "Pitch Shifter", .category = "Creative", .numParams = 7, .params = {
          { .name = "Pitch", .min = -24.0f, .max = 24.0f, .def = 0.0f, .unit = "st" },
          { .name = "Fine", .min = -100.0f, .max = 100.0f, .def = 0.0f, .unit = "ct" },
          { .name = "Grain", .min = 10.0f, .max = 150.0f, .def = 50.0f, .skewCentre = 50.0f, .unit = "ms" },
          { .name = "Mode", .min = 0.0f, .max = 2.0f, .def = 0.0f, .numChoices = choiceCount(kPitchModes), .choices = kPitchModes },
          { .name = "Delay", .min = 0.0f, .max = 1000.0f, .def = 0.0f, .skewCentre = 200.0f, .unit = "ms" },
          { .name = "Feedback", .min = 0.0f, .max = 90.0f, .def = 0.0f, .unit = "%" },
          { .name = "Mix", .min = 0.0f, .max = 100.0f, .def = 100.0f, .unit = "%" },
      } }, .factory = &createPitchShifter },
    { .info = { .id = "granular_cloud", .name = "Granular Cloud FX", .category = "Creative", .numParams = 8, .params = {
          { .name = "Density", .min = 1.0f, .max = 100.0f, .def = 20.0f, .skewCentre = 20.0f, .unit = "/s" },
          { .name = "Size", .min = 10.0f, .max = 500.0f, .def = 120.0f, .skewCentre = 120.0f, .unit = "ms" },
          { .name = "Spray", .min = 0.0f, .max = 1000.0f, .def = 200.0f, .skewCentre = 200.0f, .unit = "ms" },
          { .name = "Pitch", .min = -24.0f, .max = 24.0f, .def = 0.0f, .unit = "st" },
          { .name = "Pitch Rand", .min = 0.0f, .max = 12.0f, .def = 0.0f, .unit = "st" },
          { .name = "Reverse", .min = 0.0f, .max = 100.0f, .def = 20.0f, .unit = "%" },
          { .name = "Feedback", .min = 0.0f, .max = 85.0f, .def = 0.0f, .unit = "%" },
          { .name = "Mix", .min = 0.0f, .max = 100.0f, .def = 50.0f, .unit = "%" },
      } }, .factory = &createGranularCloud },
};

} // namespace orrery::fx::detail
