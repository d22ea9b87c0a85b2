// The "EQ" effect types, in registry order (indices 46 to 54). Rows never move or change
// their ids: files store the id, rack slots and menus the registry index.
#include "fx/eq/EqUnits.h"
#include "fx/FxChoices.h"
#include "fx/FxTypeTables.h"

namespace orrery::fx::detail {
namespace {

// Holds the labels of the stepped EQ controls and the table that describes each EQ type: its id,
// its parameters with range and default, and the function that builds the unit. A parameter's
// position in its row is the index under which the unit reads it from params, so a row and the
// onParamsChanged of its unit must change together. Label lists pair by position with the
// frequency tables inside the units; the labels themselves are never parsed. This first list
// serves the high-pass of the Warm Desk EQ, where position 0 switches the filter off.
constexpr const char* kVardoHp[] = { "Off", "50 Hz", "80 Hz", "160 Hz", "300 Hz" };
// Position 0 reads Off, yet the unit's table still holds 60 Hz there and sets the shelf gain to 0
// dB instead, so Low Gain has no effect in that position. The default position 2 is 60 Hz.
constexpr const char* kVardoLow[] = { "Off", "35 Hz", "60 Hz", "110 Hz", "220 Hz" };
// There is no Off step here; a Mid Gain of 0 dB takes the band out. Six labels go with a parameter
// maximum of 5, and the default position 2 selects 1600 Hz in the unit.
constexpr const char* kVardoMid[] = { "360 Hz", "700 Hz", "1.6 kHz", "3.2 kHz", "4.8 kHz", "7.2 kHz" };
// Corner of the low shelf in the Punch Desk EQ. A new step needs three edits: a label here, a
// higher maximum in the parameter row and a value at the same position in the unit's lowHz table.
constexpr const char* kApiLow[] = { "50 Hz", "100 Hz", "200 Hz", "300 Hz", "400 Hz" };
// Centre of the bell in the Punch Desk EQ, with position 2, 1.5 kHz, as the default. The list
// begins at 400 Hz, where the low list ends, so both bands can be set to the same frequency.
constexpr const char* kApiMid[] = { "400 Hz", "800 Hz", "1.5 kHz", "3 kHz", "5 kHz" };
// Corner of the high shelf in the Punch Desk EQ. The default position 3 reads 10 kHz and selects
// 10000 Hz in the unit's highHz table.
constexpr const char* kApiHigh[] = { "2.5 kHz", "5 kHz", "7.5 kHz", "10 kHz", "12.5 kHz" };
// One step moves two shelves in the Tube Program EQ, as boost and cut share this control but sit
// at different multiples of the frequency. At 60 Hz the boost shelf lies at 66 Hz and the cut
// shelf at 39 Hz.
constexpr const char* kPultecLow[] = { "20 Hz", "30 Hz", "60 Hz", "100 Hz" };
// Centre of the High Boost bell alone; the High Atten shelf stays at 10 kHz whatever is selected
// here. Seven labels go with a maximum of 6, and the default position 4 is 10 kHz.
constexpr const char* kPultecHigh[] = { "3 kHz", "4 kHz", "5 kHz", "8 kHz", "10 kHz", "12 kHz", "16 kHz" };
// Centre of the low boost bell in the Tube Mid EQ; the default position 2 is 500 Hz.
constexpr const char* kMeqLow[] = { "200 Hz", "300 Hz", "500 Hz", "700 Hz", "1 kHz" };
// Centre of the dip, whose range overlaps both the low and the high peak lists. Eleven labels go
// with a maximum of 10, and position 4 is 1 kHz. The Dip amount is stored as a positive number and
// the unit negates it, so 10 means a 10 dB cut.
constexpr const char* kMeqDip[] = { "200 Hz", "300 Hz", "500 Hz", "700 Hz", "1 kHz", "1.5 kHz", "2 kHz", "3 kHz", "4 kHz", "5 kHz", "7 kHz" };
// Centre of the high boost bell; the default position 2 is 3 kHz.
constexpr const char* kMeqHigh[] = { "1.5 kHz", "2 kHz", "3 kHz", "4 kHz", "5 kHz" };

} // namespace

// Row order is the registry index order, and constinit makes the table ready before dynamic
// initialisation runs. Each numParams must equal the number of parameters listed after it. Choice
// parameters run from 0 to the label count minus one. Cut filters default to the end of their
// travel, which the units treat as off: a Low Cut of 20 Hz is below the 20.5 Hz limit and a High
// Cut of 22000 Hz is above 21900 Hz. Parametric and Graphic EQ use up all eight parameters on
// bands, so they have no Output and their units fix that gain at 1.
constinit const FxTypeEntry kEqTypes[kNumEqTypes] = {
    { .info = { .id = "channel_strip_eq", .name = "Channel Strip EQ", .category = "EQ", .numParams = 8, .params = {
          { .name = "Low Cut", .min = 20.0f, .max = 1000.0f, .def = 20.0f, .skewCentre = 120.0f, .unit = "Hz" },
          { .name = "Low", .min = -18.0f, .max = 18.0f, .def = 0.0f, .unit = "dB" },
          { .name = "Low Mid", .min = -18.0f, .max = 18.0f, .def = 0.0f, .unit = "dB" },
          { .name = "High Mid", .min = -18.0f, .max = 18.0f, .def = 0.0f, .unit = "dB" },
          { .name = "High", .min = -18.0f, .max = 18.0f, .def = 0.0f, .unit = "dB" },
          { .name = "High Cut", .min = 1000.0f, .max = 22000.0f, .def = 22000.0f, .skewCentre = 6000.0f, .unit = "Hz" },
          { .name = "Drive", .min = 0.0f, .max = 100.0f, .def = 0.0f, .unit = "%" },
          { .name = "Output", .min = -24.0f, .max = 24.0f, .def = 0.0f, .unit = "dB" },
      } }, .factory = &createChannelStripEq },
    { .info = { .id = "warm_desk_eq", .name = "Warm Desk EQ", .category = "EQ", .numParams = 8, .params = {
          { .name = "High Pass", .min = 0.0f, .max = 4.0f, .def = 0.0f, .numChoices = choiceCount(kVardoHp), .choices = kVardoHp },
          { .name = "Low Freq", .min = 0.0f, .max = 4.0f, .def = 2.0f, .numChoices = choiceCount(kVardoLow), .choices = kVardoLow },
          { .name = "Low Gain", .min = -16.0f, .max = 16.0f, .def = 0.0f, .unit = "dB" },
          { .name = "Mid Freq", .min = 0.0f, .max = 5.0f, .def = 2.0f, .numChoices = choiceCount(kVardoMid), .choices = kVardoMid },
          { .name = "Mid Gain", .min = -18.0f, .max = 18.0f, .def = 0.0f, .unit = "dB" },
          { .name = "High Gain", .min = -16.0f, .max = 16.0f, .def = 0.0f, .unit = "dB" },
          { .name = "Drive", .min = 0.0f, .max = 100.0f, .def = 20.0f, .unit = "%" },
          { .name = "Output", .min = -24.0f, .max = 24.0f, .def = 0.0f, .unit = "dB" },
      } }, .factory = &createWarmDeskEq },
    { .info = { .id = "punch_desk_eq", .name = "Punch Desk EQ", .category = "EQ", .numParams = 8, .params = {
          { .name = "Low Freq", .min = 0.0f, .max = 4.0f, .def = 1.0f, .numChoices = choiceCount(kApiLow), .choices = kApiLow },
          { .name = "Low Gain", .min = -12.0f, .max = 12.0f, .def = 0.0f, .unit = "dB" },
          { .name = "Mid Freq", .min = 0.0f, .max = 4.0f, .def = 2.0f, .numChoices = choiceCount(kApiMid), .choices = kApiMid },
          { .name = "Mid Gain", .min = -12.0f, .max = 12.0f, .def = 0.0f, .unit = "dB" },
          { .name = "High Freq", .min = 0.0f, .max = 4.0f, .def = 3.0f, .numChoices = choiceCount(kApiHigh), .choices = kApiHigh },
          { .name = "High Gain", .min = -12.0f, .max = 12.0f, .def = 0.0f, .unit = "dB" },
          { .name = "Drive", .min = 0.0f, .max = 100.0f, .def = 20.0f, .unit = "%" },
          { .name = "Output", .min = -24.0f, .max = 24.0f, .def = 0.0f, .unit = "dB" },
      } }, .factory = &createPunchDeskEq },
    { .info = { .id = "tube_program_eq", .name = "Tube Program EQ", .category = "EQ", .numParams = 8, .params = {
          { .name = "Low Freq", .min = 0.0f, .max = 3.0f, .def = 2.0f, .numChoices = choiceCount(kPultecLow), .choices = kPultecLow },
          { .name = "Low Boost", .min = 0.0f, .max = 10.0f, .def = 0.0f },
          { .name = "Low Atten", .min = 0.0f, .max = 10.0f, .def = 0.0f },
          { .name = "High Freq", .min = 0.0f, .max = 6.0f, .def = 4.0f, .numChoices = choiceCount(kPultecHigh), .choices = kPultecHigh },
          { .name = "High Boost", .min = 0.0f, .max = 10.0f, .def = 0.0f },
          { .name = "Bandwidth", .min = 0.0f, .max = 10.0f, .def = 5.0f },
          { .name = "High Atten", .min = 0.0f, .max = 10.0f, .def = 0.0f },
          { .name = "Output", .min = -24.0f, .max = 24.0f, .def = 0.0f, .unit = "dB" },
      } }, .factory = &createTubeProgramEq },
    { .info = { .id = "tube_mid_eq", .name = "Tube Mid EQ", .category = "EQ", .numParams = 7, .params = {
          { .name = "Low Freq", .min = 0.0f, .max = 4.0f, .def = 2.0f, .numChoices = choiceCount(kMeqLow), .choices = kMeqLow },
          { .name = "Low Peak", .min = 0.0f, .max = 10.0f, .def = 0.0f, .unit = "dB" },
          { .name = "Dip Freq", .min = 0.0f, .max = 10.0f, .def = 4.0f, .numChoices = choiceCount(kMeqDip), .choices = kMeqDip },
          { .name = "Dip", .min = 0.0f, .max = 10.0f, .def = 0.0f, .unit = "dB" },
          { .name = "High Freq", .min = 0.0f, .max = 4.0f, .def = 2.0f, .numChoices = choiceCount(kMeqHigh), .choices = kMeqHigh },
          { .name = "High Peak", .min = 0.0f, .max = 10.0f, .def = 0.0f, .unit = "dB" },
          { .name = "Output", .min = -24.0f, .max = 24.0f, .def = 0.0f, .unit = "dB" },
      } }, .factory = &createTubeMidEq },
    { .info = { .id = "tube_pass_filters", .name = "Tube Pass Filters", .category = "EQ", .numParams = 6, .params = {
          { .name = "Low Cut", .min = 10.0f, .max = 2000.0f, .def = 10.0f, .skewCentre = 150.0f, .unit = "Hz" },
          { .name = "High Cut", .min = 1000.0f, .max = 22000.0f, .def = 22000.0f, .skewCentre = 6000.0f, .unit = "Hz" },
          { .name = "Slope", .min = 0.0f, .max = 1.0f, .def = 0.0f, .numChoices = choiceCount(kSlopes), .choices = kSlopes },
          { .name = "Resonance", .min = 0.0f, .max = 100.0f, .def = 0.0f, .unit = "%" },
          { .name = "Drive", .min = 0.0f, .max = 100.0f, .def = 25.0f, .unit = "%" },
          { .name = "Output", .min = -24.0f, .max = 24.0f, .def = 0.0f, .unit = "dB" },
      } }, .factory = &createTubePassFilters },
    { .info = { .id = "parametric_eq", .name = "Parametric EQ", .category = "EQ", .numParams = 8, .params = {
          { .name = "Low Shelf", .min = -18.0f, .max = 18.0f, .def = 0.0f, .unit = "dB" },
          { .name = "Freq 1", .min = 20.0f, .max = 20000.0f, .def = 400.0f, .skewCentre = 1000.0f, .unit = "Hz" },
          { .name = "Gain 1", .min = -18.0f, .max = 18.0f, .def = 0.0f, .unit = "dB" },
          { .name = "Q 1", .min = 0.1f, .max = 18.0f, .def = 1.0f, .skewCentre = 1.5f },
          { .name = "Freq 2", .min = 20.0f, .max = 20000.0f, .def = 3000.0f, .skewCentre = 1000.0f, .unit = "Hz" },
          { .name = "Gain 2", .min = -18.0f, .max = 18.0f, .def = 0.0f, .unit = "dB" },
          { .name = "Q 2", .min = 0.1f, .max = 18.0f, .def = 1.0f, .skewCentre = 1.5f },
          { .name = "High Shelf", .min = -18.0f, .max = 18.0f, .def = 0.0f, .unit = "dB" },
      } }, .factory = &createParametricEq },
    { .info = { .id = "graphic_eq", .name = "Graphic EQ", .category = "EQ", .numParams = 8, .params = {
          { .name = "63 Hz", .min = -12.0f, .max = 12.0f, .def = 0.0f, .unit = "dB" },
          { .name = "125 Hz", .min = -12.0f, .max = 12.0f, .def = 0.0f, .unit = "dB" },
          { .name = "250 Hz", .min = -12.0f, .max = 12.0f, .def = 0.0f, .unit = "dB" },
          { .name = "500 Hz", .min = -12.0f, .max = 12.0f, .def = 0.0f, .unit = "dB" },
          { .name = "1 kHz", .min = -12.0f, .max = 12.0f, .def = 0.0f, .unit = "dB" },
          { .name = "2 kHz", .min = -12.0f, .max = 12.0f, .def = 0.0f, .unit = "dB" },
          { .name = "4 kHz", .min = -12.0f, .max = 12.0f, .def = 0.0f, .unit = "dB" },
          { .name = "8 kHz", .min = -12.0f, .max = 12.0f, .def = 0.0f, .unit = "dB" },
      } }, .factory = &createGraphicEq },
    { .info = { .id = "tilt_eq", .name = "Tilt EQ", .category = "EQ", .numParams = 5, .params = {
          { .name = "Tilt", .min = -12.0f, .max = 12.0f, .def = 0.0f, .unit = "dB" },
          { .name = "Center", .min = 100.0f, .max = 5000.0f, .def = 800.0f, .skewCentre = 700.0f, .unit = "Hz" },
          { .name = "Low Cut", .min = 20.0f, .max = 500.0f, .def = 20.0f, .skewCentre = 80.0f, .unit = "Hz" },
          { .name = "High Cut", .min = 2000.0f, .max = 22000.0f, .def = 22000.0f, .skewCentre = 8000.0f, .unit = "Hz" },
          { .name = "Output", .min = -24.0f, .max = 24.0f, .def = 0.0f, .unit = "dB" },
      } }, .factory = &createTiltEq },
};

} // namespace orrery::fx::detail
