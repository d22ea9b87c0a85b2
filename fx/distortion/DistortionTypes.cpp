// The "Distortion" effect types, in registry order (indices 62 to 69). Rows never move or change
// their ids: files store the id, rack slots and menus the registry index.
#include "fx/distortion/DistortionUnits.h"
#include "fx/FxChoices.h"
#include "fx/FxTypeTables.h"

namespace orrery::fx::detail {
namespace {

// The position in this list is what the unit acts on. MultibandDistortion rounds the parameter to
// an index: 0 runs the tanh curve, 1 the biased overdrive curve, and anything else the hard clamp.
// A fourth label would therefore sound like "Hard" until the switch in render and the shape
// template gain a case. choiceCount keeps numChoices in step with the list, but the parameter's
// .max of 2 is written by hand and has to be raised with it.
constexpr const char* kCharacters[] = { "Soft", "Tube", "Hard" };
// The order must match the rows of kVoicingTable in DistortionUnits.cpp, since GrindBox uses the
// rounded choice as the row number. Nothing checks the pairing: swapping two labels here would
// compile and give each the other's sound. The default, 1, is "Classic", with its 90 Hz high-pass
// and 3 dB bell at 900 Hz. A fifth voicing needs a label, a row, a .max of 4 and a wider clamp in
// GrindBox::onParamsChanged, which holds the row to 0 to 3.
constexpr const char* kVoicings[] = { "Tight", "Classic", "Fat", "Scooped" };
// Each label is its index plus one, and Foldback does the same sum: it rounds the parameter, adds
// 1 and clamps the result to 1 to 4. Index 2, shown as "3", gives three stages: the anti-aliased
// first fold and two plain ones after it. The default index 0 is a single fold.
constexpr const char* kStages[] = { "1", "2", "3", "4" };

} // namespace

// Each unit reads its parameters by bare position, so the order within a row is a contract with
// its onParamsChanged: in "grind_box", params[5] is the gate and params[6] the output level.
// Inserting a parameter shifts those after it, and numParams must follow. Some ranges carry
// meaning too: GrindBox takes a gate at or below -89.5 dB as off, and the frequency minimums above
// zero keep log2 defined. constinit has the table built at compile time, so code that runs during
// static initialisation can already read it.
constinit const FxTypeEntry kDistortionTypes[kNumDistortionTypes] = {
    { .info = { .id = "multiband_distortion", .name = "Multiband Distortion", .category = "Distortion", .numParams = 8, .params = {
          { .name = "Low Freq", .min = 40.0f, .max = 1000.0f, .def = 200.0f, .skewCentre = 200.0f, .unit = "Hz" },
          { .name = "High Freq", .min = 1000.0f, .max = 10000.0f, .def = 3000.0f, .skewCentre = 3000.0f, .unit = "Hz" },
          { .name = "Low Drive", .min = 0.0f, .max = 100.0f, .def = 30.0f, .unit = "%" },
          { .name = "Mid Drive", .min = 0.0f, .max = 100.0f, .def = 30.0f, .unit = "%" },
          { .name = "High Drive", .min = 0.0f, .max = 100.0f, .def = 30.0f, .unit = "%" },
          { .name = "Character", .min = 0.0f, .max = 2.0f, .def = 0.0f, .numChoices = choiceCount(kCharacters), .choices = kCharacters },
          { .name = "Output", .min = -24.0f, .max = 24.0f, .def = 0.0f, .unit = "dB" },
          { .name = "Mix", .min = 0.0f, .max = 100.0f, .def = 100.0f, .unit = "%" },
      } }, .factory = createMultibandDistortion },
    { .info = { .id = "tube_overdrive", .name = "Tube Overdrive", .category = "Distortion", .numParams = 6, .params = {
          { .name = "Drive", .min = 0.0f, .max = 100.0f, .def = 40.0f, .unit = "%" },
          { .name = "Tone", .min = 0.0f, .max = 100.0f, .def = 50.0f, .unit = "%" },
          { .name = "Bias", .min = 0.0f, .max = 100.0f, .def = 30.0f, .unit = "%" },
          { .name = "Tight", .min = 20.0f, .max = 800.0f, .def = 80.0f, .skewCentre = 150.0f, .unit = "Hz" },
          { .name = "Output", .min = -24.0f, .max = 24.0f, .def = 0.0f, .unit = "dB" },
          { .name = "Mix", .min = 0.0f, .max = 100.0f, .def = 100.0f, .unit = "%" },
      } }, .factory = createTubeOverdrive },
    { .info = { .id = "grind_box", .name = "Grind Box", .category = "Distortion", .numParams = 8, .params = {
          { .name = "Gain", .min = 0.0f, .max = 100.0f, .def = 60.0f, .unit = "%" },
          { .name = "Voicing", .min = 0.0f, .max = 3.0f, .def = 1.0f, .numChoices = choiceCount(kVoicings), .choices = kVoicings },
          { .name = "Bass", .min = -12.0f, .max = 12.0f, .def = 0.0f, .unit = "dB" },
          { .name = "Mid", .min = -12.0f, .max = 12.0f, .def = 0.0f, .unit = "dB" },
          { .name = "Treble", .min = -12.0f, .max = 12.0f, .def = 0.0f, .unit = "dB" },
          { .name = "Gate", .min = -90.0f, .max = -20.0f, .def = -70.0f, .unit = "dB" },
          { .name = "Output", .min = -24.0f, .max = 24.0f, .def = 0.0f, .unit = "dB" },
          { .name = "Mix", .min = 0.0f, .max = 100.0f, .def = 100.0f, .unit = "%" },
      } }, .factory = createGrindBox },
    { .info = { .id = "fuzz", .name = "Fuzz", .category = "Distortion", .numParams = 6, .params = {
          { .name = "Fuzz", .min = 0.0f, .max = 100.0f, .def = 60.0f, .unit = "%" },
          { .name = "Tone", .min = 0.0f, .max = 100.0f, .def = 50.0f, .unit = "%" },
          { .name = "Bias", .min = 0.0f, .max = 100.0f, .def = 20.0f, .unit = "%" },
          { .name = "Octave", .min = 0.0f, .max = 100.0f, .def = 0.0f, .unit = "%" },
          { .name = "Output", .min = -24.0f, .max = 24.0f, .def = 0.0f, .unit = "dB" },
          { .name = "Mix", .min = 0.0f, .max = 100.0f, .def = 100.0f, .unit = "%" },
      } }, .factory = createFuzz },
    { .info = { .id = "bitcrusher", .name = "Bitcrusher", .category = "Distortion", .numParams = 5, .params = {
          { .name = "Bits", .min = 1.0f, .max = 24.0f, .def = 8.0f, .unit = "bit" },
          { .name = "Drive", .min = 0.0f, .max = 24.0f, .def = 0.0f, .unit = "dB" },
          { .name = "Dither", .min = 0.0f, .max = 100.0f, .def = 0.0f, .unit = "%" },
          { .name = "Output", .min = -24.0f, .max = 24.0f, .def = 0.0f, .unit = "dB" },
          { .name = "Mix", .min = 0.0f, .max = 100.0f, .def = 100.0f, .unit = "%" },
      } }, .factory = createBitcrusher },
    { .info = { .id = "decimator", .name = "Decimator", .category = "Distortion", .numParams = 6, .params = {
          { .name = "Rate", .min = 200.0f, .max = 48000.0f, .def = 8000.0f, .skewCentre = 6000.0f, .unit = "Hz" },
          { .name = "Bits", .min = 2.0f, .max = 24.0f, .def = 24.0f, .unit = "bit" },
          { .name = "Jitter", .min = 0.0f, .max = 100.0f, .def = 0.0f, .unit = "%" },
          { .name = "Anti-Alias", .min = 0.0f, .max = 1.0f, .def = 0.0f, .numChoices = choiceCount(kOffOn), .choices = kOffOn },
          { .name = "Smooth", .min = 0.0f, .max = 100.0f, .def = 0.0f, .unit = "%" },
          { .name = "Mix", .min = 0.0f, .max = 100.0f, .def = 100.0f, .unit = "%" },
      } }, .factory = createDecimator },
    { .info = { .id = "waveshaper", .name = "Waveshaper", .category = "Distortion", .numParams = 6, .params = {
          { .name = "Drive", .min = 0.0f, .max = 100.0f, .def = 40.0f, .unit = "%" },
          { .name = "Shape", .min = 0.0f, .max = 100.0f, .def = 0.0f, .unit = "%" },
          { .name = "Bias", .min = -100.0f, .max = 100.0f, .def = 0.0f, .unit = "%" },
          { .name = "Tone", .min = 1000.0f, .max = 20000.0f, .def = 20000.0f, .skewCentre = 5000.0f, .unit = "Hz" },
          { .name = "Output", .min = -24.0f, .max = 24.0f, .def = 0.0f, .unit = "dB" },
          { .name = "Mix", .min = 0.0f, .max = 100.0f, .def = 100.0f, .unit = "%" },
      } }, .factory = createWaveshaper },
    { .info = { .id = "foldback", .name = "Foldback", .category = "Distortion", .numParams = 7, .params = {
          { .name = "Drive", .min = 0.0f, .max = 100.0f, .def = 30.0f, .unit = "%" },
          { .name = "Threshold", .min = 5.0f, .max = 100.0f, .def = 50.0f, .unit = "%" },
          { .name = "Stages", .min = 0.0f, .max = 3.0f, .def = 0.0f, .numChoices = choiceCount(kStages), .choices = kStages },
          { .name = "Symmetry", .min = -100.0f, .max = 100.0f, .def = 0.0f, .unit = "%" },
          { .name = "Tone", .min = 1000.0f, .max = 20000.0f, .def = 12000.0f, .skewCentre = 5000.0f, .unit = "Hz" },
          { .name = "Output", .min = -24.0f, .max = 24.0f, .def = 0.0f, .unit = "dB" },
          { .name = "Mix", .min = 0.0f, .max = 100.0f, .def = 100.0f, .unit = "%" },
      } }, .factory = createFoldback },
};

} // namespace orrery::fx::detail
