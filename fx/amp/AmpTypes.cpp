// The "Amp" effect types, in registry order (indices 76 to 78). Rows never move or change
// their ids: files store the id, rack slots and menus the registry index.
#include "fx/amp/AmpUnits.h"
#include "fx/FxChoices.h"
#include "fx/FxTypeTables.h"

namespace orrery::fx::detail {
namespace {

// Labels for the Model value, in the order of kGuitarModelDefs in AmpUnits.cpp, which GuitarAmp
// indexes with the same rounded number: 2 shows Brit and selects the third row there.
constexpr const char* kGuitarModels[] = { "Clean", "Crunch", "Brit", "Lead", "Modern" };
// Same order as kGuitarCabinets. A label added here also needs a row there and a higher .max on
// Cab; a number without a row plays as Off.
constexpr const char* kGuitarCabs[] = { "Off", "1x12", "2x12", "4x12", "Open" };
// Positions are the BassModel values that BassAmp switches on.
constexpr const char* kBassModels[] = { "Tube", "Solid State", "Fuzz" };
constexpr const char* kBassCabs[] = { "Off", "1x15", "4x10", "8x10" };
// Positions are the OrganType values; the combo and the clean tube are tested by number in
// OrganAmp.
constexpr const char* kOrganTypes[] = { "Rotary Preamp", "Vintage Combo", "Clean Tube" };

} // namespace

// The units read their parameters by position, not by name, so entries inside .params cannot be
// reordered without changing onParamsChanged: for the guitar, params[6] is Cab and params[7]
// Output. For a choice, .max is the number of labels minus one (five guitar models give 4) and
// .def is an index, so the guitar starts on Crunch through the 4x12. constinit makes the build
// fail if the table would need code at start-up, so static initialisers elsewhere can read it.
constinit const FxTypeEntry kAmpTypes[kNumAmpTypes] = {
    { .info = { .id = "guitar_amp", .name = "Guitar Amp", .category = "Amp", .numParams = 8, .params = {
          { .name = "Model", .min = 0.0f, .max = 4.0f, .def = 1.0f, .numChoices = choiceCount(kGuitarModels), .choices = kGuitarModels },
          { .name = "Gain", .min = 0.0f, .max = 100.0f, .def = 50.0f, .unit = "%" },
          { .name = "Bass", .min = 0.0f, .max = 100.0f, .def = 50.0f, .unit = "%" },
          { .name = "Mid", .min = 0.0f, .max = 100.0f, .def = 50.0f, .unit = "%" },
          { .name = "Treble", .min = 0.0f, .max = 100.0f, .def = 50.0f, .unit = "%" },
          { .name = "Presence", .min = 0.0f, .max = 100.0f, .def = 40.0f, .unit = "%" },
          { .name = "Cab", .min = 0.0f, .max = 4.0f, .def = 3.0f, .numChoices = choiceCount(kGuitarCabs), .choices = kGuitarCabs },
          { .name = "Output", .min = -24.0f, .max = 24.0f, .def = 0.0f, .unit = "dB" },
      } }, .factory = createGuitarAmp },
    { .info = { .id = "bass_amp", .name = "Bass Amp", .category = "Amp", .numParams = 8, .params = {
          { .name = "Model", .min = 0.0f, .max = 2.0f, .def = 0.0f, .numChoices = choiceCount(kBassModels), .choices = kBassModels },
          { .name = "Gain", .min = 0.0f, .max = 100.0f, .def = 35.0f, .unit = "%" },
          { .name = "Bass", .min = 0.0f, .max = 100.0f, .def = 50.0f, .unit = "%" },
          { .name = "Mid", .min = 0.0f, .max = 100.0f, .def = 50.0f, .unit = "%" },
          { .name = "Mid Freq", .min = 200.0f, .max = 3000.0f, .def = 600.0f, .skewCentre = 800.0f, .unit = "Hz" },
          { .name = "Treble", .min = 0.0f, .max = 100.0f, .def = 50.0f, .unit = "%" },
          { .name = "Cab", .min = 0.0f, .max = 3.0f, .def = 2.0f, .numChoices = choiceCount(kBassCabs), .choices = kBassCabs },
          { .name = "Output", .min = -24.0f, .max = 24.0f, .def = 0.0f, .unit = "dB" },
      } }, .factory = createBassAmp },
    { .info = { .id = "organ_amp", .name = "Organ Amp", .category = "Amp", .numParams = 5, .params = {
          { .name = "Type", .min = 0.0f, .max = 2.0f, .def = 0.0f, .numChoices = choiceCount(kOrganTypes), .choices = kOrganTypes },
          { .name = "Drive", .min = 0.0f, .max = 100.0f, .def = 35.0f, .unit = "%" },
          { .name = "Tone", .min = 0.0f, .max = 100.0f, .def = 50.0f, .unit = "%" },
          { .name = "Body", .min = 0.0f, .max = 100.0f, .def = 50.0f, .unit = "%" },
          { .name = "Output", .min = -24.0f, .max = 24.0f, .def = 0.0f, .unit = "dB" },
      } }, .factory = createOrganAmp },
};

} // namespace orrery::fx::detail
