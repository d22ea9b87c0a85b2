// The "Color" effect types, in registry order (indices 70 to 75). Rows never move or change
// their ids: files store the id, rack slots and menus the registry index.
#include "fx/color/ColorUnits.h"
#include "fx/FxChoices.h"
#include "fx/FxTypeTables.h"

namespace orrery::fx::detail {
namespace {

// Describes six sound effects as constant data, so that menus, stored settings and the audio units
// can agree on names, ranges and defaults. A row pairs its info with the factory that builds the
// unit. The order of params within a row is a contract with the code in fx/color/ColorUnits.cpp,
// which reads values by position: in the tape_machine row Drive is params[0] and Mix is params[7].
// The choice lists work the same way, since the units receive the position of the chosen text and
// never the text itself.
constexpr const char* kTapeSpeeds[] = { "7.5 ips", "15 ips", "30 ips" };
// The position selects the branch in TubeSaturator::shape: 0 and 1 have their own cases, and 2
// falls to the default branch with its two stages. Swapping two texts would relabel the sounds
// without changing them.
constexpr const char* kTubeTypes[] = { "Triode", "Pentode", "Dual Triode" };
// NoiseBed compares the rounded position with 1 to pick 60 Hz and takes 50 Hz for anything else,
// so a third entry would sound like the first until that test is extended.
constexpr const char* kHumFreqs[] = { "50 Hz", "60 Hz" };
// The position indexes kRotationRates, and position 2 also turns on the special 78 RPM behaviour
// through kSpeed78. Both must follow any change of order here.
constexpr const char* kVinylSpeeds[] = { "33 RPM", "45 RPM", "78 RPM" };
// The position indexes kCassetteTypeDefs, so both lists need the same order and length. The unit
// clamps the position to 0 to 2.
constexpr const char* kCassetteTypes[] = { "Type I", "Type II", "Type IV" };

} // namespace

// constinit makes the compiler reject the table unless it is initialised at compile time, so other
// static objects can read it during start-up whatever the order of initialisation. For a choice
// parameter, max is the last position and not the count: three speeds give max 2 and numChoices 3.
// Adding a choice therefore means raising max here and the matching clamp in the unit. A new
// parameter also needs numParams raised, and placing it anywhere but last shifts the params
// positions that the unit reads.
constinit const FxTypeEntry kColorTypes[kNumColorTypes] = {
    { .info = { .id = "tape_machine", .name = "Tape Machine", .category = "Color", .numParams = 8, .params = {
          { .name = "Drive", .min = 0.0f, .max = 100.0f, .def = 40.0f, .unit = "%" },
          { .name = "Speed", .min = 0.0f, .max = 2.0f, .def = 1.0f, .numChoices = choiceCount(kTapeSpeeds), .choices = kTapeSpeeds },
          { .name = "Bias", .min = 0.0f, .max = 100.0f, .def = 50.0f, .unit = "%" },
          { .name = "Console", .min = 0.0f, .max = 100.0f, .def = 25.0f, .unit = "%" },
          { .name = "Wow/Flutter", .min = 0.0f, .max = 100.0f, .def = 10.0f, .unit = "%" },
          { .name = "Hiss", .min = 0.0f, .max = 100.0f, .def = 0.0f, .unit = "%" },
          { .name = "Output", .min = -24.0f, .max = 24.0f, .def = 0.0f, .unit = "dB" },
          { .name = "Mix", .min = 0.0f, .max = 100.0f, .def = 100.0f, .unit = "%" },
      } }, .factory = createTapeMachine },
    { .info = { .id = "exciter", .name = "Exciter", .category = "Color", .numParams = 6, .params = {
          { .name = "Highs", .min = 0.0f, .max = 100.0f, .def = 40.0f, .unit = "%" },
          { .name = "High Tune", .min = 1000.0f, .max = 10000.0f, .def = 3500.0f, .skewCentre = 3500.0f, .unit = "Hz" },
          { .name = "Harmonics", .min = 0.0f, .max = 100.0f, .def = 30.0f, .unit = "%" },
          { .name = "Lows", .min = 0.0f, .max = 100.0f, .def = 30.0f, .unit = "%" },
          { .name = "Low Tune", .min = 40.0f, .max = 250.0f, .def = 90.0f, .skewCentre = 100.0f, .unit = "Hz" },
          { .name = "Output", .min = -24.0f, .max = 24.0f, .def = 0.0f, .unit = "dB" },
      } }, .factory = createExciter },
    { .info = { .id = "tube_saturator", .name = "Tube Saturator", .category = "Color", .numParams = 6, .params = {
          { .name = "Type", .min = 0.0f, .max = 2.0f, .def = 0.0f, .numChoices = choiceCount(kTubeTypes), .choices = kTubeTypes },
          { .name = "Drive", .min = 0.0f, .max = 100.0f, .def = 25.0f, .unit = "%" },
          { .name = "Bias", .min = 0.0f, .max = 100.0f, .def = 40.0f, .unit = "%" },
          { .name = "Tone", .min = 0.0f, .max = 100.0f, .def = 50.0f, .unit = "%" },
          { .name = "Output", .min = -24.0f, .max = 24.0f, .def = 0.0f, .unit = "dB" },
          { .name = "Mix", .min = 0.0f, .max = 100.0f, .def = 100.0f, .unit = "%" },
      } }, .factory = createTubeSaturator },
    { .info = { .id = "noise_bed", .name = "Noise Bed", .category = "Color", .numParams = 7, .params = {
          { .name = "Crackle", .min = 0.0f, .max = 100.0f, .def = 30.0f, .unit = "%" },
          { .name = "Hiss", .min = 0.0f, .max = 100.0f, .def = 30.0f, .unit = "%" },
          { .name = "Hum", .min = 0.0f, .max = 100.0f, .def = 10.0f, .unit = "%" },
          { .name = "Hum Freq", .min = 0.0f, .max = 1.0f, .def = 0.0f, .numChoices = choiceCount(kHumFreqs), .choices = kHumFreqs },
          { .name = "Tone", .min = 500.0f, .max = 20000.0f, .def = 9000.0f, .skewCentre = 4000.0f, .unit = "Hz" },
          { .name = "Width", .min = 0.0f, .max = 100.0f, .def = 60.0f, .unit = "%" },
          { .name = "Level", .min = -48.0f, .max = 12.0f, .def = 0.0f, .unit = "dB" },
      } }, .factory = createNoiseBed },
    { .info = { .id = "vinyl_simulator", .name = "Vinyl Simulator", .category = "Color", .numParams = 8, .params = {
          { .name = "Wow", .min = 0.0f, .max = 100.0f, .def = 20.0f, .unit = "%" },
          { .name = "Crackle", .min = 0.0f, .max = 100.0f, .def = 30.0f, .unit = "%" },
          { .name = "Noise", .min = 0.0f, .max = 100.0f, .def = 20.0f, .unit = "%" },
          { .name = "Rumble", .min = 0.0f, .max = 100.0f, .def = 15.0f, .unit = "%" },
          { .name = "Wear", .min = 0.0f, .max = 100.0f, .def = 30.0f, .unit = "%" },
          { .name = "Width", .min = 0.0f, .max = 100.0f, .def = 80.0f, .unit = "%" },
          { .name = "Speed", .min = 0.0f, .max = 2.0f, .def = 0.0f, .numChoices = choiceCount(kVinylSpeeds), .choices = kVinylSpeeds },
          { .name = "Mix", .min = 0.0f, .max = 100.0f, .def = 100.0f, .unit = "%" },
      } }, .factory = createVinylSimulator },
    { .info = { .id = "cassette", .name = "Cassette", .category = "Color", .numParams = 8, .params = {
          { .name = "Wow", .min = 0.0f, .max = 100.0f, .def = 25.0f, .unit = "%" },
          { .name = "Flutter", .min = 0.0f, .max = 100.0f, .def = 20.0f, .unit = "%" },
          { .name = "Saturation", .min = 0.0f, .max = 100.0f, .def = 30.0f, .unit = "%" },
          { .name = "Age", .min = 0.0f, .max = 100.0f, .def = 30.0f, .unit = "%" },
          { .name = "Hiss", .min = 0.0f, .max = 100.0f, .def = 20.0f, .unit = "%" },
          { .name = "Dropouts", .min = 0.0f, .max = 100.0f, .def = 10.0f, .unit = "%" },
          { .name = "Type", .min = 0.0f, .max = 2.0f, .def = 0.0f, .numChoices = choiceCount(kCassetteTypes), .choices = kCassetteTypes },
          { .name = "Mix", .min = 0.0f, .max = 100.0f, .def = 100.0f, .unit = "%" },
      } }, .factory = createCassette },
};

} // namespace orrery::fx::detail
