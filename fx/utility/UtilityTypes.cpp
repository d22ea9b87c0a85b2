// The "Utility" effect types, in registry order (indices 89 to 92). Rows never move or change
// their ids: files store the id, rack slots and menus the registry index.
#include "fx/FxChoices.h"
#include "fx/FxTypeTables.h"
#include "fx/utility/UtilityUnits.h"

namespace orrery::fx::detail {

// Describes the four effects as constant data, each row pairing an id, a name and a parameter list
// with the factory that builds the unit. The units read their parameters by position, so the order
// within a row is a contract with them: Bass Mono is params[3] in the Stereo Imager, and Mono is
// params[5] in Utility. Some end stops also act as off switches there. Bass Mono at 20 Hz stays
// below the unit's 20.5 Hz threshold, and Clean Up's defaults of 10 Hz and 22000 Hz bypass both
// cuts. numParams is written by hand and has to match the rows listed.
constinit const FxTypeEntry kUtilityTypes[kNumUtilityTypes] = {
    { .info = { .id = "stereo_imager", .name = "Stereo Imager", .category = "Utility", .numParams = 5, .params = {
          { .name = "Width", .min = 0.0f, .max = 200.0f, .def = 100.0f, .unit = "%" },
          { .name = "Mid", .min = -24.0f, .max = 12.0f, .def = 0.0f, .unit = "dB" },
          { .name = "Side", .min = -24.0f, .max = 12.0f, .def = 0.0f, .unit = "dB" },
          { .name = "Bass Mono", .min = 20.0f, .max = 500.0f, .def = 20.0f, .skewCentre = 120.0f, .unit = "Hz" },
          { .name = "Output", .min = -24.0f, .max = 24.0f, .def = 0.0f, .unit = "dB" },
      } }, .factory = &createStereoImager },
    { .info = { .id = "utility", .name = "Utility", .category = "Utility", .numParams = 7, .params = {
          { .name = "Gain", .min = -48.0f, .max = 24.0f, .def = 0.0f, .unit = "dB" },
          { .name = "Pan", .min = -100.0f, .max = 100.0f, .def = 0.0f },
          { .name = "Width", .min = 0.0f, .max = 200.0f, .def = 100.0f, .unit = "%" },
          { .name = "Invert L", .min = 0.0f, .max = 1.0f, .def = 0.0f, .numChoices = choiceCount(kOffOn), .choices = kOffOn },
          { .name = "Invert R", .min = 0.0f, .max = 1.0f, .def = 0.0f, .numChoices = choiceCount(kOffOn), .choices = kOffOn },
          { .name = "Mono", .min = 0.0f, .max = 1.0f, .def = 0.0f, .numChoices = choiceCount(kOffOn), .choices = kOffOn },
          { .name = "Swap L/R", .min = 0.0f, .max = 1.0f, .def = 0.0f, .numChoices = choiceCount(kOffOn), .choices = kOffOn },
      } }, .factory = &createUtility },
    { .info = { .id = "mono_bass", .name = "Mono Bass", .category = "Utility", .numParams = 4, .params = {
          { .name = "Frequency", .min = 20.0f, .max = 500.0f, .def = 120.0f, .skewCentre = 120.0f, .unit = "Hz" },
          { .name = "Slope", .min = 0.0f, .max = 1.0f, .def = 1.0f, .numChoices = choiceCount(kSlopes), .choices = kSlopes },
          { .name = "Width", .min = 0.0f, .max = 200.0f, .def = 100.0f, .unit = "%" },
          { .name = "Output", .min = -24.0f, .max = 24.0f, .def = 0.0f, .unit = "dB" },
      } }, .factory = &createMonoBass },
    { .info = { .id = "clean_up", .name = "Clean Up", .category = "Utility", .numParams = 4, .params = {
          { .name = "Low Cut", .min = 10.0f, .max = 1000.0f, .def = 10.0f, .skewCentre = 100.0f, .unit = "Hz" },
          { .name = "High Cut", .min = 1000.0f, .max = 22000.0f, .def = 22000.0f, .skewCentre = 6000.0f, .unit = "Hz" },
          { .name = "DC Block", .min = 0.0f, .max = 1.0f, .def = 1.0f, .numChoices = choiceCount(kOffOn), .choices = kOffOn },
          { .name = "Output", .min = -24.0f, .max = 24.0f, .def = 0.0f, .unit = "dB" },
      } }, .factory = &createCleanUp },
};

} // namespace orrery::fx::detail
