// The "Dynamics" effect types, in registry order (indices 36 to 45). Rows never move or change
// their ids: files store the id, rack slots and menus the registry index.
#include "fx/dynamics/DynamicsUnits.h"
#include "fx/FxChoices.h"
#include "fx/FxTypeTables.h"

namespace orrery::fx::detail {
namespace {

// Describes the dynamics effects as constant data: each table row joins an id, a name, a parameter
// list and the function that builds the unit. The label arrays supply the texts of the stepped
// parameters, whose value is an index into the array, so label order and processing code must
// agree. The position of a parameter inside its row is just as binding, because units read their
// values by index: the gate takes params[5] as its hysteresis. The arrays have static storage, so
// the pointers kept in the rows stay valid for the whole run.
constexpr const char* kOptoModes[] = { "Compress", "Limit" };
// Five labels give the values 0 to 4, which is why the Ratio row of the FET limiter has a maximum
// of 4; its default of 0 is "4:1". The last label is not a number, so a ratio cannot be read from
// the text and has to be chosen by index.
constexpr const char* kFetRatios[] = { "4:1", "8:1", "12:1", "20:1", "All" };
// Three labels, indices 0 to 2. The bus compressor starts at index 1, "4:1"; a new label put in
// front would turn that default into "2:1" and shift the meaning of each later index.
constexpr const char* kBusRatios[] = { "2:1", "4:1", "10:1" };
// The row's default of 4 selects "10 ms", the fifth label, since counting starts at 0. A seventh
// label would raise numChoices by itself through choiceCount, but the maximum of 5 is written by
// hand and would have to become 6.
constexpr const char* kBusAttacks[] = { "0.1 ms", "0.3 ms", "1 ms", "3 ms", "10 ms", "30 ms" };
// The fixed times fill indices 0 to 3 and "Auto" sits last at 4, which is both the maximum and the
// default in the row. Another time added before it would move "Auto" to 5, so both numbers must
// move with it.
constexpr const char* kBusReleases[] = { "0.1 s", "0.3 s", "0.6 s", "1.2 s", "Auto" };
// The labels count from 1 but the values from 0, so the index is one less than the number shown:
// the default of 1 in the tube compressor row reads "TC 2".
constexpr const char* kTimeConstants[] = { "TC 1", "TC 2", "TC 3", "TC 4", "TC 5", "TC 6" };
// Index 0, "Peak", is the default of the compressor's Detect parameter, and the row's range of 0
// to 1 covers exactly these two labels.
constexpr const char* kDetectModes[] = { "Peak", "RMS" };
// The order is tied to code: the ducker tests for index 1 to invert its behaviour, so swapping the
// labels would make "Duck" swell and "Swell" duck without a compile error.
constexpr const char* kDuckModes[] = { "Duck", "Swell" };

} // namespace

// The bound is kNumDynamicsTypes: an extra row fails to compile, but a missing one would silently
// leave a default entry at the end. constinit demands constant initialisation, so the table is
// complete before any dynamic initialiser runs. In each row numParams is written by hand and must
// equal the number of parameter entries, and each stepped parameter needs a maximum one below its
// label count. The two splits of the multiband compressor meet at 1000 Hz, so within their ranges
// the low one cannot pass the high one.
constinit const FxTypeEntry kDynamicsTypes[kNumDynamicsTypes] = {
    { .info = { .id = "opto_leveler", .name = "Opto Leveler", .category = "Dynamics", .numParams = 5, .params = {
          { .name = "Peak Reduction", .min = 0.0f, .max = 100.0f, .def = 35.0f, .unit = "%" },
          { .name = "Gain", .min = -12.0f, .max = 30.0f, .def = 0.0f, .unit = "dB" },
          { .name = "Mode", .min = 0.0f, .max = 1.0f, .def = 0.0f, .numChoices = choiceCount(kOptoModes), .choices = kOptoModes },
          { .name = "Emphasis", .min = 0.0f, .max = 100.0f, .def = 30.0f, .unit = "%" },
          { .name = "Mix", .min = 0.0f, .max = 100.0f, .def = 100.0f, .unit = "%" },
      } }, .factory = &createOptoLeveler },
    { .info = { .id = "multiband_compressor", .name = "Multiband Compressor", .category = "Dynamics", .numParams = 8, .params = {
          { .name = "Low Split", .min = 40.0f, .max = 1000.0f, .def = 200.0f, .skewCentre = 200.0f, .unit = "Hz" },
          { .name = "High Split", .min = 1000.0f, .max = 12000.0f, .def = 3000.0f, .skewCentre = 3500.0f, .unit = "Hz" },
          { .name = "Low Thresh", .min = -60.0f, .max = 0.0f, .def = -20.0f, .unit = "dB" },
          { .name = "Mid Thresh", .min = -60.0f, .max = 0.0f, .def = -20.0f, .unit = "dB" },
          { .name = "High Thresh", .min = -60.0f, .max = 0.0f, .def = -20.0f, .unit = "dB" },
          { .name = "Ratio", .min = 1.0f, .max = 20.0f, .def = 3.0f, .skewCentre = 4.0f, .unit = ":1" },
          { .name = "Speed", .min = 0.0f, .max = 100.0f, .def = 50.0f, .unit = "%" },
          { .name = "Output", .min = -24.0f, .max = 24.0f, .def = 0.0f, .unit = "dB" },
      } }, .factory = &createMultibandCompressor },
    { .info = { .id = "fet_limiter", .name = "FET Limiter", .category = "Dynamics", .numParams = 6, .params = {
          { .name = "Input", .min = -12.0f, .max = 36.0f, .def = 12.0f, .unit = "dB" },
          { .name = "Output", .min = -24.0f, .max = 24.0f, .def = 0.0f, .unit = "dB" },
          { .name = "Attack", .min = 0.02f, .max = 0.8f, .def = 0.25f, .skewCentre = 0.15f, .unit = "ms" },
          { .name = "Release", .min = 50.0f, .max = 1100.0f, .def = 300.0f, .skewCentre = 250.0f, .unit = "ms" },
          { .name = "Ratio", .min = 0.0f, .max = 4.0f, .def = 0.0f, .numChoices = choiceCount(kFetRatios), .choices = kFetRatios },
          { .name = "Mix", .min = 0.0f, .max = 100.0f, .def = 100.0f, .unit = "%" },
      } }, .factory = &createFetLimiter },
    { .info = { .id = "bus_compressor", .name = "Bus Compressor", .category = "Dynamics", .numParams = 6, .params = {
          { .name = "Threshold", .min = -40.0f, .max = 0.0f, .def = -12.0f, .unit = "dB" },
          { .name = "Ratio", .min = 0.0f, .max = 2.0f, .def = 1.0f, .numChoices = choiceCount(kBusRatios), .choices = kBusRatios },
          { .name = "Attack", .min = 0.0f, .max = 5.0f, .def = 4.0f, .numChoices = choiceCount(kBusAttacks), .choices = kBusAttacks },
          { .name = "Release", .min = 0.0f, .max = 4.0f, .def = 4.0f, .numChoices = choiceCount(kBusReleases), .choices = kBusReleases },
          { .name = "Makeup", .min = 0.0f, .max = 24.0f, .def = 0.0f, .unit = "dB" },
          { .name = "Mix", .min = 0.0f, .max = 100.0f, .def = 100.0f, .unit = "%" },
      } }, .factory = &createBusCompressor },
    { .info = { .id = "tube_compressor", .name = "Tube Compressor", .category = "Dynamics", .numParams = 6, .params = {
          { .name = "Input", .min = -12.0f, .max = 24.0f, .def = 0.0f, .unit = "dB" },
          { .name = "Threshold", .min = 0.0f, .max = 100.0f, .def = 40.0f, .unit = "%" },
          { .name = "Bias", .min = 0.0f, .max = 100.0f, .def = 50.0f, .unit = "%" },
          { .name = "Time Constant", .min = 0.0f, .max = 5.0f, .def = 1.0f, .numChoices = choiceCount(kTimeConstants), .choices = kTimeConstants },
          { .name = "Output", .min = -24.0f, .max = 24.0f, .def = 0.0f, .unit = "dB" },
          { .name = "Mix", .min = 0.0f, .max = 100.0f, .def = 100.0f, .unit = "%" },
      } }, .factory = &createTubeCompressor },
    { .info = { .id = "compressor", .name = "Compressor", .category = "Dynamics", .numParams = 8, .params = {
          { .name = "Threshold", .min = -60.0f, .max = 0.0f, .def = -18.0f, .unit = "dB" },
          { .name = "Ratio", .min = 1.0f, .max = 20.0f, .def = 4.0f, .skewCentre = 4.0f, .unit = ":1" },
          { .name = "Attack", .min = 0.1f, .max = 100.0f, .def = 10.0f, .skewCentre = 10.0f, .unit = "ms" },
          { .name = "Release", .min = 10.0f, .max = 2000.0f, .def = 150.0f, .skewCentre = 200.0f, .unit = "ms" },
          { .name = "Knee", .min = 0.0f, .max = 24.0f, .def = 6.0f, .unit = "dB" },
          { .name = "Detect", .min = 0.0f, .max = 1.0f, .def = 0.0f, .numChoices = choiceCount(kDetectModes), .choices = kDetectModes },
          { .name = "Makeup", .min = 0.0f, .max = 24.0f, .def = 0.0f, .unit = "dB" },
          { .name = "Mix", .min = 0.0f, .max = 100.0f, .def = 100.0f, .unit = "%" },
      } }, .factory = &createCompressor },
    { .info = { .id = "gate", .name = "Gate", .category = "Dynamics", .numParams = 8, .params = {
          { .name = "Threshold", .min = -80.0f, .max = 0.0f, .def = -40.0f, .unit = "dB" },
          { .name = "Range", .min = -80.0f, .max = 0.0f, .def = -80.0f, .unit = "dB" },
          { .name = "Attack", .min = 0.05f, .max = 50.0f, .def = 1.0f, .skewCentre = 5.0f, .unit = "ms" },
          { .name = "Hold", .min = 0.0f, .max = 500.0f, .def = 20.0f, .skewCentre = 80.0f, .unit = "ms" },
          { .name = "Release", .min = 5.0f, .max = 2000.0f, .def = 100.0f, .skewCentre = 200.0f, .unit = "ms" },
          { .name = "Hysteresis", .min = 0.0f, .max = 12.0f, .def = 3.0f, .unit = "dB" },
          { .name = "SC Filter", .min = 20.0f, .max = 2000.0f, .def = 20.0f, .skewCentre = 200.0f, .unit = "Hz" },
          { .name = "Output", .min = -24.0f, .max = 24.0f, .def = 0.0f, .unit = "dB" },
      } }, .factory = &createGate },
    { .info = { .id = "transient_shaper", .name = "Transient Shaper", .category = "Dynamics", .numParams = 6, .params = {
          { .name = "Attack", .min = -100.0f, .max = 100.0f, .def = 0.0f, .unit = "%" },
          { .name = "Sustain", .min = -100.0f, .max = 100.0f, .def = 0.0f, .unit = "%" },
          { .name = "Attack Time", .min = 2.0f, .max = 60.0f, .def = 20.0f, .skewCentre = 15.0f, .unit = "ms" },
          { .name = "Sustain Time", .min = 50.0f, .max = 1500.0f, .def = 300.0f, .skewCentre = 300.0f, .unit = "ms" },
          { .name = "Clip", .min = 0.0f, .max = 1.0f, .def = 0.0f, .numChoices = choiceCount(kOffOn), .choices = kOffOn },
          { .name = "Output", .min = -24.0f, .max = 24.0f, .def = 0.0f, .unit = "dB" },
      } }, .factory = &createTransientShaper },
    { .info = { .id = "brickwall_limiter", .name = "Brickwall Limiter", .category = "Dynamics", .numParams = 3, .params = {
          { .name = "Input", .min = 0.0f, .max = 24.0f, .def = 0.0f, .unit = "dB" },
          { .name = "Ceiling", .min = -24.0f, .max = 0.0f, .def = -0.3f, .unit = "dB" },
          { .name = "Release", .min = 1.0f, .max = 1000.0f, .def = 80.0f, .skewCentre = 100.0f, .unit = "ms" },
      } }, .factory = &createBrickwallLimiter },
    { .info = { .id = "envelope_follower_ducker", .name = "Envelope Follower Ducker", .category = "Dynamics", .numParams = 8, .params = {
          { .name = "Threshold", .min = -60.0f, .max = 0.0f, .def = -24.0f, .unit = "dB" },
          { .name = "Amount", .min = 0.0f, .max = 48.0f, .def = 12.0f, .unit = "dB" },
          { .name = "Attack", .min = 0.1f, .max = 500.0f, .def = 20.0f, .skewCentre = 30.0f, .unit = "ms" },
          { .name = "Hold", .min = 0.0f, .max = 1000.0f, .def = 50.0f, .skewCentre = 150.0f, .unit = "ms" },
          { .name = "Release", .min = 10.0f, .max = 3000.0f, .def = 300.0f, .skewCentre = 400.0f, .unit = "ms" },
          { .name = "Mode", .min = 0.0f, .max = 1.0f, .def = 0.0f, .numChoices = choiceCount(kDuckModes), .choices = kDuckModes },
          { .name = "Output", .min = -24.0f, .max = 24.0f, .def = 0.0f, .unit = "dB" },
          { .name = "Mix", .min = 0.0f, .max = 100.0f, .def = 100.0f, .unit = "%" },
      } }, .factory = &createEnvelopeFollowerDucker },
};

} // namespace orrery::fx::detail
