// The "Delay" effect types, in registry order (indices 12 to 21). Rows never move or change
// their ids: files store the id, rack slots and menus the registry index.
#include "fx/delay/BackwardEcho.h"
#include "fx/delay/DelayUnits.h"
#include "fx/delay/DiffusedDelay.h"
#include "fx/FxChoices.h"
#include "fx/FxTypeTables.h"
#include "fx/delay/MultiTapDelay.h"
#include "fx/delay/PrismDelay.h"
#include "fx/delay/TapeEcho.h"

namespace orrery::fx::detail {
namespace {

// Describes ten delay effects as constant data: each row joins an id, display names, parameter
// ranges and defaults to the factory that builds the unit. Values travel as floats, choices
// included, and units such as StereoDelay read them by position, so the order of a row's
// parameters must agree with the index enum of its unit class. The label arrays give the text for
// choice values, whose top value is the label count minus one. The labels below also follow the
// row order of kModeVoicings in DelayUnits.cpp: value 2 shows "Tape" and selects the third
// voicing.
constexpr const char* kSwissModes[] = { "Digital", "Analog", "Tape", "Ping-Pong", "Dual" };
// The value is a position in this list, not a pattern of bits with one bit per head. The two
// happen to look alike at first, since value 3 is "Heads 1+2", but value 4 is "Heads 2+3" and
// value 5 is "Heads 1+3". The order is part of the parameter's meaning: moving a label would make
// an unchanged value show a different combination. Seven labels go with the maximum of 6 in the
// tape_echo row, and the default of 3 there stands for "Heads 1+2".
constexpr const char* kHeadModes[] = { "Head 1", "Head 2", "Head 3", "Heads 1+2", "Heads 2+3", "Heads 1+3", "Heads 1+2+3" };
// Values 0 to 5 in this order, matching the maximum of 5 in the multi_tap_delay row, whose default
// of 0 is "Even". The count passed with the list comes from choiceCount(), but the maximum is
// typed by hand, so a label added here needs the row's maximum raised by one as well, or the new
// entry stays out of range. Append new labels at the end, so that the existing values keep their
// text.
constexpr const char* kTapPatterns[] = { "Even", "Swing", "Accelerate", "Decelerate", "Dotted", "Random" };
// The parameter holds a position, which is one less than the number of taps shown: the default of
// 3 in the multi_tap_delay row reads "4", and the range 0 to 7 covers 1 to 8 taps. Code that takes
// the raw value as a count would be one tap short, and would get none at the lowest setting. The
// labels are text like those of any other choice, so nothing in the row itself states this offset.
constexpr const char* kTapCounts[] = { "1", "2", "3", "4", "5", "6", "7", "8" };
// RetroModDelay in DelayUnits.cpp does not pass this position on directly: it looks it up in
// kShapeLfo, which gives the core's shape numbers 0, 1 and 6, so "Random" is value 2 here but
// shape 6 there. A fourth label would need a fourth entry in that table, a higher upper limit in
// the clamp in front of the lookup, and a maximum of 3 in the retro_mod_delay row. Changing the
// order here means changing it there too.
constexpr const char* kModShapes[] = { "Sine", "Triangle", "Random" };

} // namespace

// constinit makes the compiler fill the table, so initialisers that run at start-up elsewhere can
// already read it. A row too many fails to compile, but a row too few would leave an empty entry
// at the end, so kNumDelayTypes must change together with the rows. numParams is typed by hand and
// must equal the number of parameters listed: 7 for backward_echo, 8 for the others. Sync precedes
// or follows other parameters depending on the row, being second in most but third in
// multi_mode_delay and stereo_delay. Its default of 0 leaves the delay on the Time value.
constinit const FxTypeEntry kDelayTypes[kNumDelayTypes] = {
    { .info = { .id = "prism_delay", .name = "Prism Delay", .category = "Delay", .numParams = 8, .params = {
          { .name = "Time", .min = 1.0f, .max = 2000.0f, .def = 420.0f, .skewCentre = 300.0f, .unit = "ms" },
          { .name = "Sync", .min = 0.0f, .max = 16.0f, .def = 0.0f, .numChoices = choiceCount(kSyncChoices), .choices = kSyncChoices },
          { .name = "Feedback", .min = 0.0f, .max = 100.0f, .def = 45.0f, .unit = "%" },
          { .name = "Pitch", .min = -12.0f, .max = 12.0f, .def = 0.0f, .unit = "st" },
          { .name = "Smear", .min = 0.0f, .max = 100.0f, .def = 40.0f, .unit = "%" },
          { .name = "Diffusion", .min = 0.0f, .max = 100.0f, .def = 60.0f, .unit = "%" },
          { .name = "Tone", .min = 0.0f, .max = 100.0f, .def = 60.0f, .unit = "%" },
          { .name = "Mix", .min = 0.0f, .max = 100.0f, .def = 30.0f, .unit = "%" },
      } }, .factory = &createPrismDelay },
    { .info = { .id = "multi_mode_delay", .name = "Multi-Mode Delay", .category = "Delay", .numParams = 8, .params = {
          { .name = "Mode", .min = 0.0f, .max = 4.0f, .def = 0.0f, .numChoices = choiceCount(kSwissModes), .choices = kSwissModes },
          { .name = "Time", .min = 1.0f, .max = 2000.0f, .def = 375.0f, .skewCentre = 300.0f, .unit = "ms" },
          { .name = "Sync", .min = 0.0f, .max = 16.0f, .def = 0.0f, .numChoices = choiceCount(kSyncChoices), .choices = kSyncChoices },
          { .name = "Feedback", .min = 0.0f, .max = 100.0f, .def = 40.0f, .unit = "%" },
          { .name = "Tone", .min = 0.0f, .max = 100.0f, .def = 65.0f, .unit = "%" },
          { .name = "Mod", .min = 0.0f, .max = 100.0f, .def = 15.0f, .unit = "%" },
          { .name = "Spread", .min = 0.0f, .max = 100.0f, .def = 30.0f, .unit = "%" },
          { .name = "Mix", .min = 0.0f, .max = 100.0f, .def = 30.0f, .unit = "%" },
      } }, .factory = &createMultiModeDelay },
    { .info = { .id = "backward_echo", .name = "Backward Echo", .category = "Delay", .numParams = 7, .params = {
          { .name = "Time", .min = 30.0f, .max = 2000.0f, .def = 500.0f, .skewCentre = 300.0f, .unit = "ms" },
          { .name = "Sync", .min = 0.0f, .max = 16.0f, .def = 0.0f, .numChoices = choiceCount(kSyncChoices), .choices = kSyncChoices },
          { .name = "Feedback", .min = 0.0f, .max = 100.0f, .def = 35.0f, .unit = "%" },
          { .name = "Low Cut", .min = 20.0f, .max = 2000.0f, .def = 80.0f, .skewCentre = 200.0f, .unit = "Hz" },
          { .name = "High Cut", .min = 1000.0f, .max = 20000.0f, .def = 9000.0f, .skewCentre = 5000.0f, .unit = "Hz" },
          { .name = "Width", .min = 0.0f, .max = 100.0f, .def = 100.0f, .unit = "%" },
          { .name = "Mix", .min = 0.0f, .max = 100.0f, .def = 35.0f, .unit = "%" },
      } }, .factory = &createBackwardEcho },
    { .info = { .id = "tape_echo", .name = "Tape Echo", .category = "Delay", .numParams = 8, .params = {
          { .name = "Time", .min = 30.0f, .max = 1000.0f, .def = 180.0f, .skewCentre = 300.0f, .unit = "ms" },
          { .name = "Sync", .min = 0.0f, .max = 16.0f, .def = 0.0f, .numChoices = choiceCount(kSyncChoices), .choices = kSyncChoices },
          { .name = "Heads", .min = 0.0f, .max = 6.0f, .def = 3.0f, .numChoices = choiceCount(kHeadModes), .choices = kHeadModes },
          { .name = "Intensity", .min = 0.0f, .max = 100.0f, .def = 40.0f, .unit = "%" },
          { .name = "Wow & Flutter", .min = 0.0f, .max = 100.0f, .def = 30.0f, .unit = "%" },
          { .name = "Saturation", .min = 0.0f, .max = 100.0f, .def = 35.0f, .unit = "%" },
          { .name = "Tone", .min = -100.0f, .max = 100.0f, .def = 0.0f },
          { .name = "Mix", .min = 0.0f, .max = 100.0f, .def = 30.0f, .unit = "%" },
      } }, .factory = &createTapeEcho },
    { .info = { .id = "stereo_delay", .name = "Stereo Delay", .category = "Delay", .numParams = 8, .params = {
          { .name = "Time", .min = 1.0f, .max = 2000.0f, .def = 375.0f, .skewCentre = 300.0f, .unit = "ms" },
          { .name = "Offset", .min = -50.0f, .max = 50.0f, .def = 15.0f, .unit = "%" },
          { .name = "Sync", .min = 0.0f, .max = 16.0f, .def = 0.0f, .numChoices = choiceCount(kSyncChoices), .choices = kSyncChoices },
          { .name = "Feedback", .min = 0.0f, .max = 100.0f, .def = 40.0f, .unit = "%" },
          { .name = "Low Cut", .min = 20.0f, .max = 2000.0f, .def = 80.0f, .skewCentre = 200.0f, .unit = "Hz" },
          { .name = "High Cut", .min = 1000.0f, .max = 20000.0f, .def = 9000.0f, .skewCentre = 5000.0f, .unit = "Hz" },
          { .name = "Width", .min = 0.0f, .max = 100.0f, .def = 100.0f, .unit = "%" },
          { .name = "Mix", .min = 0.0f, .max = 100.0f, .def = 30.0f, .unit = "%" },
      } }, .factory = &createStereoDelay },
    { .info = { .id = "ping_pong_delay", .name = "Ping-Pong Delay", .category = "Delay", .numParams = 8, .params = {
          { .name = "Time", .min = 1.0f, .max = 2000.0f, .def = 375.0f, .skewCentre = 300.0f, .unit = "ms" },
          { .name = "Sync", .min = 0.0f, .max = 16.0f, .def = 0.0f, .numChoices = choiceCount(kSyncChoices), .choices = kSyncChoices },
          { .name = "Feedback", .min = 0.0f, .max = 100.0f, .def = 45.0f, .unit = "%" },
          { .name = "Low Cut", .min = 20.0f, .max = 2000.0f, .def = 100.0f, .skewCentre = 200.0f, .unit = "Hz" },
          { .name = "High Cut", .min = 1000.0f, .max = 20000.0f, .def = 8000.0f, .skewCentre = 5000.0f, .unit = "Hz" },
          { .name = "Drive", .min = 0.0f, .max = 100.0f, .def = 0.0f, .unit = "%" },
          { .name = "Width", .min = 0.0f, .max = 100.0f, .def = 100.0f, .unit = "%" },
          { .name = "Mix", .min = 0.0f, .max = 100.0f, .def = 30.0f, .unit = "%" },
      } }, .factory = &createPingPongDelay },
    { .info = { .id = "analog_bbd_delay", .name = "Analog BBD Delay", .category = "Delay", .numParams = 8, .params = {
          { .name = "Time", .min = 20.0f, .max = 1000.0f, .def = 300.0f, .skewCentre = 300.0f, .unit = "ms" },
          { .name = "Sync", .min = 0.0f, .max = 16.0f, .def = 0.0f, .numChoices = choiceCount(kSyncChoices), .choices = kSyncChoices },
          { .name = "Feedback", .min = 0.0f, .max = 100.0f, .def = 45.0f, .unit = "%" },
          { .name = "Tone", .min = 0.0f, .max = 100.0f, .def = 50.0f, .unit = "%" },
          { .name = "Mod Rate", .min = 0.05f, .max = 8.0f, .def = 0.6f, .skewCentre = 1.0f, .unit = "Hz" },
          { .name = "Mod Depth", .min = 0.0f, .max = 100.0f, .def = 25.0f, .unit = "%" },
          { .name = "Drive", .min = 0.0f, .max = 100.0f, .def = 30.0f, .unit = "%" },
          { .name = "Mix", .min = 0.0f, .max = 100.0f, .def = 30.0f, .unit = "%" },
      } }, .factory = &createAnalogBbdDelay },
    { .info = { .id = "multi_tap_delay", .name = "Multi-Tap Delay", .category = "Delay", .numParams = 8, .params = {
          { .name = "Time", .min = 20.0f, .max = 2000.0f, .def = 750.0f, .skewCentre = 300.0f, .unit = "ms" },
          { .name = "Sync", .min = 0.0f, .max = 16.0f, .def = 0.0f, .numChoices = choiceCount(kSyncChoices), .choices = kSyncChoices },
          { .name = "Pattern", .min = 0.0f, .max = 5.0f, .def = 0.0f, .numChoices = choiceCount(kTapPatterns), .choices = kTapPatterns },
          { .name = "Taps", .min = 0.0f, .max = 7.0f, .def = 3.0f, .numChoices = choiceCount(kTapCounts), .choices = kTapCounts },
          { .name = "Feedback", .min = 0.0f, .max = 100.0f, .def = 30.0f, .unit = "%" },
          { .name = "Spread", .min = 0.0f, .max = 100.0f, .def = 70.0f, .unit = "%" },
          { .name = "Tone", .min = 0.0f, .max = 100.0f, .def = 65.0f, .unit = "%" },
          { .name = "Mix", .min = 0.0f, .max = 100.0f, .def = 30.0f, .unit = "%" },
      } }, .factory = &createMultiTapDelay },
    { .info = { .id = "retro_mod_delay", .name = "Retro Mod Delay", .category = "Delay", .numParams = 8, .params = {
          { .name = "Time", .min = 20.0f, .max = 1500.0f, .def = 350.0f, .skewCentre = 300.0f, .unit = "ms" },
          { .name = "Sync", .min = 0.0f, .max = 16.0f, .def = 0.0f, .numChoices = choiceCount(kSyncChoices), .choices = kSyncChoices },
          { .name = "Feedback", .min = 0.0f, .max = 100.0f, .def = 40.0f, .unit = "%" },
          { .name = "Mod Rate", .min = 0.05f, .max = 10.0f, .def = 1.2f, .skewCentre = 1.5f, .unit = "Hz" },
          { .name = "Mod Depth", .min = 0.0f, .max = 100.0f, .def = 35.0f, .unit = "%" },
          { .name = "Shape", .min = 0.0f, .max = 2.0f, .def = 0.0f, .numChoices = choiceCount(kModShapes), .choices = kModShapes },
          { .name = "Tone", .min = 0.0f, .max = 100.0f, .def = 55.0f, .unit = "%" },
          { .name = "Mix", .min = 0.0f, .max = 100.0f, .def = 30.0f, .unit = "%" },
      } }, .factory = &createRetroModDelay },
    { .info = { .id = "diffused_delay", .name = "Diffused Delay", .category = "Delay", .numParams = 8, .params = {
          { .name = "Time", .min = 1.0f, .max = 2000.0f, .def = 450.0f, .skewCentre = 300.0f, .unit = "ms" },
          { .name = "Sync", .min = 0.0f, .max = 16.0f, .def = 0.0f, .numChoices = choiceCount(kSyncChoices), .choices = kSyncChoices },
          { .name = "Feedback", .min = 0.0f, .max = 100.0f, .def = 45.0f, .unit = "%" },
          { .name = "Diffusion", .min = 0.0f, .max = 100.0f, .def = 70.0f, .unit = "%" },
          { .name = "Size", .min = 0.0f, .max = 100.0f, .def = 50.0f, .unit = "%" },
          { .name = "Mod", .min = 0.0f, .max = 100.0f, .def = 30.0f, .unit = "%" },
          { .name = "Tone", .min = 0.0f, .max = 100.0f, .def = 60.0f, .unit = "%" },
          { .name = "Mix", .min = 0.0f, .max = 100.0f, .def = 30.0f, .unit = "%" },
      } }, .factory = &createDiffusedDelay },
};

} // namespace orrery::fx::detail
