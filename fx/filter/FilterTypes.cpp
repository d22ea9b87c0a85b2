// The "Filter" effect types, in registry order (indices 55 to 61). Rows never move or change
// their ids: files store the id, rack slots and menus the registry index.
#include "fx/filter/FilterUnits.h"
#include "fx/FxChoices.h"
#include "fx/FxTypeTables.h"

namespace orrery::fx::detail {
namespace {

// In all these lists the position of a name is the parameter's value, so reordering one changes
// what a given setting means. The matching row's max must stay one below the number of names; here
// four names go with a max of 3.
constexpr const char* kFilterModes[] = { "Lowpass", "Highpass", "Bandpass", "Notch" };
// Filter kind and slope are combined in one list here, whereas the synth filter keeps them as two
// parameters, Type and Slope.
constexpr const char* kAutoTypes[] = { "LP 12", "LP 24", "HP 12", "HP 24", "Bandpass", "Notch" };
// Seven names for values 0 to 6, offered only by the auto filter. The wah, formant and radio units
// set their LFO shape to a fixed number in code instead.
constexpr const char* kLfoShapes[] = { "Sine", "Triangle", "Saw Up", "Saw Down", "Square", "S&H", "Smooth Random" };
// WahWah compares the value directly: 1 adds the envelope to the pedal, 2 adds the LFO, and 0
// leaves the pedal alone. It clamps to 0 to 2, so a fourth name would need code there as well.
constexpr const char* kWahModes[] = { "Manual", "Auto", "LFO" };
// WahWah tests for 1, the wide sweep of 250 to 3500 Hz; any other value gives 380 to 2200 Hz.
constexpr const char* kWahRanges[] = { "Vintage", "Wide" };
// CombFilter takes 0 as the recirculating mode and any other value as feed-forward.
constexpr const char* kCombModes[] = { "Feedback", "Feedforward" };
// CombFilter turns 1 into a factor of -1 on the delayed signal and any other value into +1.
constexpr const char* kPolarity[] = { "Positive", "Negative" };
// The order differs from kFilterModes, which has Highpass before Bandpass, so the two lists cannot
// be swapped for one another: value 1 means Bandpass here and Highpass there.
constexpr const char* kEnvModes[] = { "Lowpass", "Bandpass", "Highpass" };
// Belongs to the envelope filter's Range and is separate from kWahRanges, though both have two
// entries.
constexpr const char* kEnvRanges[] = { "Low", "High" };
// Value 0, the default, is Up.
constexpr const char* kEnvDirections[] = { "Up", "Down" };
// Must stay in the same order as the rows of kRadio, which LoFiRadio indexes with this value. A
// sixth name needs a sixth row there and a higher clamp in onParamsChanged.
constexpr const char* kRadioModels[] = { "Telephone", "AM Radio", "Megaphone", "Walkie-Talkie", "Gramophone" };

} // namespace

// The order inside each params list is a contract with the unit: entry i is what the unit reads as
// params[i]. WahWah, for instance, takes params[5] as Resonance and params[7] as Mix, so inserting
// an entry in the middle shifts every later one. numParams is written by hand and has to follow
// the list. constinit forces the table to be built at compile time, so other static initialisers
// can read it without depending on start-up order. A row too many fails to compile, but a missing
// one leaves a default-initialised entry at the end.
constinit const FxTypeEntry kFilterTypes[kNumFilterTypes] = {
    { .info = { .id = "synth_filter", .name = "Synth Filter", .category = "Filter", .numParams = 7, .params = {
          { .name = "Type", .min = 0.0f, .max = 3.0f, .def = 0.0f, .numChoices = choiceCount(kFilterModes), .choices = kFilterModes },
          { .name = "Slope", .min = 0.0f, .max = 1.0f, .def = 1.0f, .numChoices = choiceCount(kSlopes), .choices = kSlopes },
          { .name = "Cutoff", .min = 20.0f, .max = 20000.0f, .def = 2000.0f, .skewCentre = 1000.0f, .unit = "Hz" },
          { .name = "Resonance", .min = 0.0f, .max = 100.0f, .def = 30.0f, .unit = "%" },
          { .name = "Drive", .min = 0.0f, .max = 100.0f, .def = 0.0f, .unit = "%" },
          { .name = "Output", .min = -24.0f, .max = 24.0f, .def = 0.0f, .unit = "dB" },
          { .name = "Mix", .min = 0.0f, .max = 100.0f, .def = 100.0f, .unit = "%" },
      } }, .factory = &createSynthFilter },
    { .info = { .id = "auto_filter", .name = "Auto Filter", .category = "Filter", .numParams = 8, .params = {
          { .name = "Cutoff", .min = 20.0f, .max = 20000.0f, .def = 800.0f, .skewCentre = 1000.0f, .unit = "Hz" },
          { .name = "Resonance", .min = 0.0f, .max = 100.0f, .def = 40.0f, .unit = "%" },
          { .name = "Type", .min = 0.0f, .max = 5.0f, .def = 0.0f, .numChoices = choiceCount(kAutoTypes), .choices = kAutoTypes },
          { .name = "Shape", .min = 0.0f, .max = 6.0f, .def = 0.0f, .numChoices = choiceCount(kLfoShapes), .choices = kLfoShapes },
          { .name = "Rate", .min = 0.02f, .max = 20.0f, .def = 1.0f, .skewCentre = 2.0f, .unit = "Hz" },
          { .name = "Sync", .min = 0.0f, .max = 16.0f, .def = 0.0f, .numChoices = choiceCount(kSyncChoices), .choices = kSyncChoices },
          { .name = "LFO Depth", .min = 0.0f, .max = 100.0f, .def = 50.0f, .unit = "%" },
          { .name = "Env Amount", .min = -100.0f, .max = 100.0f, .def = 0.0f, .unit = "%" },
      } }, .factory = &createAutoFilter },
    { .info = { .id = "wah_wah", .name = "Wah-Wah", .category = "Filter", .numParams = 8, .params = {
          { .name = "Mode", .min = 0.0f, .max = 2.0f, .def = 1.0f, .numChoices = choiceCount(kWahModes), .choices = kWahModes },
          { .name = "Pedal", .min = 0.0f, .max = 100.0f, .def = 30.0f, .unit = "%" },
          { .name = "Depth", .min = 0.0f, .max = 100.0f, .def = 60.0f, .unit = "%" },
          { .name = "Rate", .min = 0.05f, .max = 12.0f, .def = 1.5f, .skewCentre = 2.0f, .unit = "Hz" },
          { .name = "Sync", .min = 0.0f, .max = 16.0f, .def = 0.0f, .numChoices = choiceCount(kSyncChoices), .choices = kSyncChoices },
          { .name = "Resonance", .min = 0.0f, .max = 100.0f, .def = 50.0f, .unit = "%" },
          { .name = "Range", .min = 0.0f, .max = 1.0f, .def = 0.0f, .numChoices = choiceCount(kWahRanges), .choices = kWahRanges },
          { .name = "Mix", .min = 0.0f, .max = 100.0f, .def = 100.0f, .unit = "%" },
      } }, .factory = &createWahWah },
    { .info = { .id = "formant_filter", .name = "Formant Filter", .category = "Filter", .numParams = 7, .params = {
          { .name = "Vowel", .min = 0.0f, .max = 4.0f, .def = 0.0f },
          { .name = "Shift", .min = -12.0f, .max = 12.0f, .def = 0.0f, .unit = "st" },
          { .name = "Resonance", .min = 0.0f, .max = 100.0f, .def = 50.0f, .unit = "%" },
          { .name = "Rate", .min = 0.02f, .max = 10.0f, .def = 0.5f, .skewCentre = 1.0f, .unit = "Hz" },
          { .name = "Depth", .min = 0.0f, .max = 100.0f, .def = 0.0f, .unit = "%" },
          { .name = "Sync", .min = 0.0f, .max = 16.0f, .def = 0.0f, .numChoices = choiceCount(kSyncChoices), .choices = kSyncChoices },
          { .name = "Mix", .min = 0.0f, .max = 100.0f, .def = 100.0f, .unit = "%" },
      } }, .factory = &createFormantFilter },
    { .info = { .id = "comb_filter", .name = "Comb Filter", .category = "Filter", .numParams = 7, .params = {
          { .name = "Mode", .min = 0.0f, .max = 1.0f, .def = 0.0f, .numChoices = choiceCount(kCombModes), .choices = kCombModes },
          { .name = "Frequency", .min = 20.0f, .max = 5000.0f, .def = 220.0f, .skewCentre = 300.0f, .unit = "Hz" },
          { .name = "Feedback", .min = 0.0f, .max = 100.0f, .def = 70.0f, .unit = "%" },
          { .name = "Damping", .min = 0.0f, .max = 100.0f, .def = 20.0f, .unit = "%" },
          { .name = "Polarity", .min = 0.0f, .max = 1.0f, .def = 0.0f, .numChoices = choiceCount(kPolarity), .choices = kPolarity },
          { .name = "Spread", .min = 0.0f, .max = 100.0f, .def = 0.0f, .unit = "%" },
          { .name = "Mix", .min = 0.0f, .max = 100.0f, .def = 100.0f, .unit = "%" },
      } }, .factory = &createCombFilter },
    { .info = { .id = "envelope_filter", .name = "Envelope Filter", .category = "Filter", .numParams = 8, .params = {
          { .name = "Mode", .min = 0.0f, .max = 2.0f, .def = 1.0f, .numChoices = choiceCount(kEnvModes), .choices = kEnvModes },
          { .name = "Sensitivity", .min = 0.0f, .max = 100.0f, .def = 50.0f, .unit = "%" },
          { .name = "Range", .min = 0.0f, .max = 1.0f, .def = 0.0f, .numChoices = choiceCount(kEnvRanges), .choices = kEnvRanges },
          { .name = "Direction", .min = 0.0f, .max = 1.0f, .def = 0.0f, .numChoices = choiceCount(kEnvDirections), .choices = kEnvDirections },
          { .name = "Resonance", .min = 0.0f, .max = 100.0f, .def = 60.0f, .unit = "%" },
          { .name = "Attack", .min = 0.5f, .max = 100.0f, .def = 4.0f, .skewCentre = 10.0f, .unit = "ms" },
          { .name = "Release", .min = 10.0f, .max = 2000.0f, .def = 150.0f, .skewCentre = 200.0f, .unit = "ms" },
          { .name = "Mix", .min = 0.0f, .max = 100.0f, .def = 100.0f, .unit = "%" },
      } }, .factory = &createEnvelopeFilter },
    { .info = { .id = "lo_fi_radio", .name = "Lo-Fi Radio", .category = "Filter", .numParams = 6, .params = {
          { .name = "Model", .min = 0.0f, .max = 4.0f, .def = 0.0f, .numChoices = choiceCount(kRadioModels), .choices = kRadioModels },
          { .name = "Tone", .min = -100.0f, .max = 100.0f, .def = 0.0f, .unit = "%" },
          { .name = "Distortion", .min = 0.0f, .max = 100.0f, .def = 30.0f, .unit = "%" },
          { .name = "Noise", .min = 0.0f, .max = 100.0f, .def = 0.0f, .unit = "%" },
          { .name = "Wobble", .min = 0.0f, .max = 100.0f, .def = 0.0f, .unit = "%" },
          { .name = "Mix", .min = 0.0f, .max = 100.0f, .def = 100.0f, .unit = "%" },
      } }, .factory = &createLoFiRadio },
};

} // namespace orrery::fx::detail
