// The "Reverb" effect types, in registry order (indices 1 to 11). Rows never move or change
// their ids: files store the id, rack slots and menus the registry index.
#include "fx/FxChoices.h"
#include "fx/FxTypeTables.h"
#include "fx/reverb/ReverbUnits.h"

namespace orrery::fx::detail {
namespace {

constexpr const char* kShimmerIntervals[] = { "+12", "+7", "+12 / +7", "+24", "+5", "-12", "-12 / +12" };
// ReverseVerb rounds the value with + 0.5f and compares the result with 1, so position 1 must stay
// the swell; another result selects the reversed echoes. For example 0.4 becomes 0 and 0.5 becomes
// 1. The choice is not a hard switch: it sets the target of a smoother whose value f weighs the
// two signals as v + f * (sL - v), and while f lies between 0.0001 and 0.9999 both generators run.
// A third label would therefore do nothing new by itself: it would round to 2, fail the comparison
// and sound like position 0, so it needs its own branch in the unit.
constexpr const char* kReverseModes[] = { "Reverse", "Swell" };
// The labels are numbers, but the parameter holds the position and not the number shown: 0 stands
// for "1", 1 for "2" and 2 for "3". The default of 1.0f in the "spring_reverb" row therefore means
// two springs, not one, and the maximum of 2.0f is the last position, not a limit of two springs.
// Code that needs the count has to add one to the rounded value. The number of choices is taken
// from this array, while .min, .max and .def in the row are written by hand, so a fourth label
// would also need .max = 3.0f to be reachable.
constexpr const char* kSpringCounts[] = { "1", "2", "3" };
// Eight labels, so the "Space" parameter runs from 0.0f to 7.0f, and its default of 0.0f is "Stone
// Cathedral"; value 6 is "Reverse Cloud". The convolution unit synthesises its impulse responses
// in prepare, and these strings only name the spaces, so their order has to agree with the order
// in which the unit numbers them. Swapping two labels here would leave the sound of a saved value
// alone and show the wrong name for it. Add a space at the end, so that positions already saved
// keep their meaning, and raise .max together with it, because only the number of choices follows
// the array.
constexpr const char* kConvolutionSpaces[] = { "Stone Cathedral", "Metal Pipe", "Glass Sphere", "Tin Can", "Rubber Bounce", "Frozen Lake", "Reverse Cloud", "Granular Dust" };

} // namespace

// The order inside .params is a contract with the unit, which reads its values by position:
// Ambience takes params[0] as Size, params[2] as Damping and params[4] as Mix, so moving a
// parameter means changing the unit too. numParams is written by hand and must match the list, 5
// for "ambience" and 8 for "room_reverb". Some maxima also bound memory: the "Length" limit of
// 3000 ms fits the 3.1 s delay lines that ReverseVerb allocates. constinit makes the compiler
// reject a row that needs run-time initialisation, so the table is ready before dynamic
// initialisers run. Surplus rows fail to compile, but missing ones would leave default entries.
constinit const FxTypeEntry kReverbTypes[kNumReverbTypes] = {
    { .info = { .id = "grand_verb", .name = "Grand Verb", .category = "Reverb", .numParams = 8, .params = {
          { .name = "Size", .min = 0.0f, .max = 100.0f, .def = 65.0f, .unit = "%" },
          { .name = "Decay", .min = 0.3f, .max = 30.0f, .def = 4.5f, .skewCentre = 4.0f, .unit = "s" },
          { .name = "Pre-Delay", .min = 0.0f, .max = 500.0f, .def = 20.0f, .skewCentre = 80.0f, .unit = "ms" },
          { .name = "Damping", .min = 1000.0f, .max = 20000.0f, .def = 7000.0f, .skewCentre = 5000.0f, .unit = "Hz" },
          { .name = "Diffusion", .min = 0.0f, .max = 100.0f, .def = 75.0f, .unit = "%" },
          { .name = "Mod", .min = 0.0f, .max = 100.0f, .def = 35.0f, .unit = "%" },
          { .name = "Low Cut", .min = 20.0f, .max = 1000.0f, .def = 80.0f, .skewCentre = 200.0f, .unit = "Hz" },
          { .name = "Mix", .min = 0.0f, .max = 100.0f, .def = 35.0f, .unit = "%" },
      } }, .factory = &createGrandVerb },
    { .info = { .id = "dense_verb", .name = "Dense Verb", .category = "Reverb", .numParams = 8, .params = {
          { .name = "Size", .min = 0.0f, .max = 100.0f, .def = 60.0f, .unit = "%" },
          { .name = "Decay", .min = 0.3f, .max = 20.0f, .def = 3.0f, .skewCentre = 3.0f, .unit = "s" },
          { .name = "Pre-Delay", .min = 0.0f, .max = 500.0f, .def = 10.0f, .skewCentre = 80.0f, .unit = "ms" },
          { .name = "Density", .min = 0.0f, .max = 100.0f, .def = 70.0f, .unit = "%" },
          { .name = "Damping", .min = 1000.0f, .max = 20000.0f, .def = 8000.0f, .skewCentre = 5000.0f, .unit = "Hz" },
          { .name = "Width", .min = 0.0f, .max = 100.0f, .def = 100.0f, .unit = "%" },
          { .name = "Mod", .min = 0.0f, .max = 100.0f, .def = 25.0f, .unit = "%" },
          { .name = "Mix", .min = 0.0f, .max = 100.0f, .def = 35.0f, .unit = "%" },
      } }, .factory = &createDenseVerb },
    { .info = { .id = "shimmer_verb", .name = "Shimmer Verb", .category = "Reverb", .numParams = 8, .params = {
          { .name = "Decay", .min = 0.5f, .max = 30.0f, .def = 10.0f, .skewCentre = 6.0f, .unit = "s" },
          { .name = "Size", .min = 0.0f, .max = 100.0f, .def = 70.0f, .unit = "%" },
          { .name = "Shimmer", .min = 0.0f, .max = 100.0f, .def = 40.0f, .unit = "%" },
          { .name = "Interval", .min = 0.0f, .max = 6.0f, .def = 0.0f, .numChoices = choiceCount(kShimmerIntervals), .choices = kShimmerIntervals },
          { .name = "Damping", .min = 1000.0f, .max = 20000.0f, .def = 9000.0f, .skewCentre = 5000.0f, .unit = "Hz" },
          { .name = "Mod", .min = 0.0f, .max = 100.0f, .def = 40.0f, .unit = "%" },
          { .name = "Pre-Delay", .min = 0.0f, .max = 500.0f, .def = 30.0f, .skewCentre = 80.0f, .unit = "ms" },
          { .name = "Mix", .min = 0.0f, .max = 100.0f, .def = 40.0f, .unit = "%" },
      } }, .factory = &createShimmerVerb },
    { .info = { .id = "reverse_verb", .name = "Reverse Verb", .category = "Reverb", .numParams = 7, .params = {
          { .name = "Mode", .min = 0.0f, .max = 1.0f, .def = 0.0f, .numChoices = choiceCount(kReverseModes), .choices = kReverseModes },
          { .name = "Length", .min = 50.0f, .max = 3000.0f, .def = 800.0f, .skewCentre = 600.0f, .unit = "ms" },
          { .name = "Curve", .min = 0.0f, .max = 100.0f, .def = 60.0f, .unit = "%" },
          { .name = "Diffusion", .min = 0.0f, .max = 100.0f, .def = 70.0f, .unit = "%" },
          { .name = "Tone", .min = 1000.0f, .max = 20000.0f, .def = 9000.0f, .skewCentre = 5000.0f, .unit = "Hz" },
          { .name = "Width", .min = 0.0f, .max = 100.0f, .def = 100.0f, .unit = "%" },
          { .name = "Mix", .min = 0.0f, .max = 100.0f, .def = 50.0f, .unit = "%" },
      } }, .factory = &createReverseVerb },
    { .info = { .id = "hall_reverb", .name = "Hall Reverb", .category = "Reverb", .numParams = 8, .params = {
          { .name = "Size", .min = 0.0f, .max = 100.0f, .def = 70.0f, .unit = "%" },
          { .name = "Decay", .min = 0.5f, .max = 20.0f, .def = 3.5f, .skewCentre = 3.5f, .unit = "s" },
          { .name = "Pre-Delay", .min = 0.0f, .max = 500.0f, .def = 25.0f, .skewCentre = 80.0f, .unit = "ms" },
          { .name = "Damping", .min = 1000.0f, .max = 20000.0f, .def = 6000.0f, .skewCentre = 5000.0f, .unit = "Hz" },
          { .name = "Bass", .min = 0.5f, .max = 2.5f, .def = 1.2f, .skewCentre = 1.2f, .unit = "x" },
          { .name = "Mod", .min = 0.0f, .max = 100.0f, .def = 30.0f, .unit = "%" },
          { .name = "Low Cut", .min = 20.0f, .max = 1000.0f, .def = 60.0f, .skewCentre = 200.0f, .unit = "Hz" },
          { .name = "Mix", .min = 0.0f, .max = 100.0f, .def = 30.0f, .unit = "%" },
      } }, .factory = &createHallReverb },
    { .info = { .id = "room_reverb", .name = "Room Reverb", .category = "Reverb", .numParams = 8, .params = {
          { .name = "Size", .min = 0.0f, .max = 100.0f, .def = 50.0f, .unit = "%" },
          { .name = "Decay", .min = 0.1f, .max = 5.0f, .def = 0.9f, .skewCentre = 1.0f, .unit = "s" },
          { .name = "Pre-Delay", .min = 0.0f, .max = 200.0f, .def = 5.0f, .skewCentre = 40.0f, .unit = "ms" },
          { .name = "Early/Late", .min = 0.0f, .max = 100.0f, .def = 50.0f, .unit = "%" },
          { .name = "Damping", .min = 1000.0f, .max = 20000.0f, .def = 8000.0f, .skewCentre = 5000.0f, .unit = "Hz" },
          { .name = "Diffusion", .min = 0.0f, .max = 100.0f, .def = 70.0f, .unit = "%" },
          { .name = "Width", .min = 0.0f, .max = 100.0f, .def = 100.0f, .unit = "%" },
          { .name = "Mix", .min = 0.0f, .max = 100.0f, .def = 30.0f, .unit = "%" },
      } }, .factory = &createRoomReverb },
    { .info = { .id = "plate_reverb", .name = "Plate Reverb", .category = "Reverb", .numParams = 8, .params = {
          { .name = "Decay", .min = 0.2f, .max = 15.0f, .def = 2.5f, .skewCentre = 2.5f, .unit = "s" },
          { .name = "Pre-Delay", .min = 0.0f, .max = 500.0f, .def = 10.0f, .skewCentre = 80.0f, .unit = "ms" },
          { .name = "Damping", .min = 1000.0f, .max = 20000.0f, .def = 9000.0f, .skewCentre = 5000.0f, .unit = "Hz" },
          { .name = "Bandwidth", .min = 1000.0f, .max = 20000.0f, .def = 12000.0f, .skewCentre = 6000.0f, .unit = "Hz" },
          { .name = "Diffusion", .min = 0.0f, .max = 100.0f, .def = 80.0f, .unit = "%" },
          { .name = "Mod", .min = 0.0f, .max = 100.0f, .def = 30.0f, .unit = "%" },
          { .name = "Low Cut", .min = 20.0f, .max = 1000.0f, .def = 40.0f, .skewCentre = 200.0f, .unit = "Hz" },
          { .name = "Mix", .min = 0.0f, .max = 100.0f, .def = 30.0f, .unit = "%" },
      } }, .factory = &createPlateReverb },
    { .info = { .id = "spring_reverb", .name = "Spring Reverb", .category = "Reverb", .numParams = 7, .params = {
          { .name = "Decay", .min = 0.5f, .max = 8.0f, .def = 2.5f, .skewCentre = 2.5f, .unit = "s" },
          { .name = "Length", .min = 20.0f, .max = 100.0f, .def = 45.0f, .unit = "ms" },
          { .name = "Tension", .min = 0.0f, .max = 100.0f, .def = 50.0f, .unit = "%" },
          { .name = "Tone", .min = 1000.0f, .max = 10000.0f, .def = 4500.0f, .skewCentre = 4000.0f, .unit = "Hz" },
          { .name = "Drip", .min = 0.0f, .max = 100.0f, .def = 50.0f, .unit = "%" },
          { .name = "Springs", .min = 0.0f, .max = 2.0f, .def = 1.0f, .numChoices = choiceCount(kSpringCounts), .choices = kSpringCounts },
          { .name = "Mix", .min = 0.0f, .max = 100.0f, .def = 35.0f, .unit = "%" },
      } }, .factory = &createSpringReverb },
    { .info = { .id = "gated_reverb", .name = "Gated Reverb", .category = "Reverb", .numParams = 8, .params = {
          { .name = "Threshold", .min = -60.0f, .max = 0.0f, .def = -30.0f, .unit = "dB" },
          { .name = "Hold", .min = 10.0f, .max = 1000.0f, .def = 300.0f, .skewCentre = 250.0f, .unit = "ms" },
          { .name = "Release", .min = 5.0f, .max = 500.0f, .def = 60.0f, .skewCentre = 80.0f, .unit = "ms" },
          { .name = "Size", .min = 0.0f, .max = 100.0f, .def = 60.0f, .unit = "%" },
          { .name = "Decay", .min = 0.3f, .max = 5.0f, .def = 2.0f, .skewCentre = 1.5f, .unit = "s" },
          { .name = "Tone", .min = 1000.0f, .max = 20000.0f, .def = 9000.0f, .skewCentre = 5000.0f, .unit = "Hz" },
          { .name = "Pre-Delay", .min = 0.0f, .max = 200.0f, .def = 0.0f, .skewCentre = 40.0f, .unit = "ms" },
          { .name = "Mix", .min = 0.0f, .max = 100.0f, .def = 50.0f, .unit = "%" },
      } }, .factory = &createGatedReverb },
    { .info = { .id = "convolution_space", .name = "Convolution Space", .category = "Reverb", .numParams = 6, .params = {
          { .name = "Space", .min = 0.0f, .max = 7.0f, .def = 0.0f, .numChoices = choiceCount(kConvolutionSpaces), .choices = kConvolutionSpaces },
          { .name = "Pre-Delay", .min = 0.0f, .max = 500.0f, .def = 0.0f, .skewCentre = 80.0f, .unit = "ms" },
          { .name = "Low Cut", .min = 20.0f, .max = 1000.0f, .def = 40.0f, .skewCentre = 200.0f, .unit = "Hz" },
          { .name = "High Cut", .min = 1000.0f, .max = 20000.0f, .def = 16000.0f, .skewCentre = 6000.0f, .unit = "Hz" },
          { .name = "Width", .min = 0.0f, .max = 100.0f, .def = 100.0f, .unit = "%" },
          { .name = "Mix", .min = 0.0f, .max = 100.0f, .def = 35.0f, .unit = "%" },
      } }, .factory = &createConvolutionSpaceFx },
    { .info = { .id = "ambience", .name = "Ambience", .category = "Reverb", .numParams = 5, .params = {
          { .name = "Size", .min = 0.0f, .max = 100.0f, .def = 40.0f, .unit = "%" },
          { .name = "Decay", .min = 0.1f, .max = 2.5f, .def = 0.6f, .skewCentre = 0.8f, .unit = "s" },
          { .name = "Damping", .min = 1000.0f, .max = 20000.0f, .def = 7000.0f, .skewCentre = 5000.0f, .unit = "Hz" },
          { .name = "Width", .min = 0.0f, .max = 100.0f, .def = 100.0f, .unit = "%" },
          { .name = "Mix", .min = 0.0f, .max = 100.0f, .def = 25.0f, .unit = "%" },
      } }, .factory = &createAmbience },
};

} // namespace orrery::fx::detail
