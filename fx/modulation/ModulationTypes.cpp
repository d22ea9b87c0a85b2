// The "Modulation" effect types, in registry order (indices 22 to 35). Rows never move or change
// their ids: files store the id, rack slots and menus the registry index.
#include "fx/FxChoices.h"
#include "fx/FxTypeTables.h"
#include "fx/modulation/ModulationUnits.h"

namespace orrery::fx::detail {
namespace {

// The position of an entry is the value its parameter carries. BarberpolePhaserFx rounds that
// value and treats 1 as the falling sweep, so swapping these two strings would change the labels
// but not the sound, and the effect would then run against its name.
constexpr const char* kBarberDirections[] = { "Up", "Down" };
// BarberpolePhaserFx doesn't read these labels; it works out the count as 2 * index + 4, so index
// 0 gives 4 stages, 1 gives 6 and 2 gives 8. Keep the labels on that formula. A longer list also
// needs a larger clamp in onParamsChanged and more than the 8 stages its chains hold.
constexpr const char* kBarberStages[] = { "4", "6", "8" };
constexpr const char* kChorusVoices[] = { "1", "2", "3", "4" };
// PhaserFx derives its count as 2 * index + 2, so the Phaser row's default of 2 means 6 stages and
// the last index, 5, means 12. That is also the size of its stage arrays, so an extra entry needs
// longer arrays and a wider clamp as well as a new maximum in the row.
constexpr const char* kPhaserStages[] = { "2", "4", "6", "8", "10", "12" };
// The entries are not in order of speed: "Stop" comes last, at index 2, and the default of 0 is
// "Slow". Code which compares these values as if a larger one meant faster would get "Stop" wrong.
constexpr const char* kRotarySpeeds[] = { "Slow", "Fast", "Stop" };
// The shape lists of the effects are separate and their indices don't agree. "Random" is 5 here, 3
// in kPanShapes and 2 in kVibratoShapes, and "Square" is 2 here but absent from the vibrato list.
// A shape value therefore can't be carried from one effect to another without translating it
// through the names.
constexpr const char* kTremoloShapes[] = { "Sine", "Triangle", "Square", "Saw Up", "Saw Down", "Random" };
// This matches kTremoloShapes for the first three entries, then leaves out the two saws, which
// moves "Random" up to 3. The Auto Pan row's maximum of 3.0 follows from these four entries and
// has to change along with them.
constexpr const char* kPanShapes[] = { "Sine", "Triangle", "Square", "Random" };
// Three places must stay in step with this order: kVibratoLfoShapes, which turns the index into an
// Lfo shape number, kVibratoSlopes, which scales the depth, and the test for index 2 in
// VibratoFx::processBlock, which picks the random stereo method. An entry inserted before "Random"
// would break that test.
constexpr const char* kVibratoShapes[] = { "Sine", "Triangle", "Random" };
// These are the first three entries of kTremoloShapes and kPanShapes, with the same indices. There
// is no random shape, so the Ring Modulator row ends at 2.0 with "Square" as its last choice.
constexpr const char* kRingModShapes[] = { "Sine", "Triangle", "Square" };
// "Up" is index 0 and the default, so a new Frequency Shifter starts in that mode with its 30 Hz
// shift. The Shift parameter itself runs from 0 to 2000 and has no negative half, so direction is
// chosen here and not by the sign of the amount.
constexpr const char* kShiftModes[] = { "Up", "Down", "Split" };

} // namespace

// A unit reads its values by position, so the order of parameters within a row is as fixed as the
// order of rows: PhaserFx takes params[3] as Frequency and params[7] as Mix, and moving a line
// would feed it the wrong control. numParams is typed by hand and must equal the lines listed. For
// the lists defined above, a choice's maximum is its entry count minus one, as with six tremolo
// shapes and 5.0. Too many rows for kNumModulationTypes won't compile, but a missing one leaves an
// empty entry at the end. constinit ensures the table is ready before any dynamic initialiser
// runs.
constinit const FxTypeEntry kModulationTypes[kNumModulationTypes] = {
    { .info = { .id = "pitch_drift", .name = "Pitch Drift", .category = "Modulation", .numParams = 6, .params = {
          { .name = "Amount", .min = 0.0f, .max = 100.0f, .def = 40.0f, .unit = "%" },
          { .name = "Rate", .min = 0.05f, .max = 10.0f, .def = 0.8f, .skewCentre = 1.0f, .unit = "Hz" },
          { .name = "Flutter", .min = 0.0f, .max = 100.0f, .def = 20.0f, .unit = "%" },
          { .name = "Stereo", .min = 0.0f, .max = 100.0f, .def = 50.0f, .unit = "%" },
          { .name = "Tone", .min = 0.0f, .max = 100.0f, .def = 85.0f, .unit = "%" },
          { .name = "Mix", .min = 0.0f, .max = 100.0f, .def = 100.0f, .unit = "%" },
      } }, .factory = &createPitchDrift },
    { .info = { .id = "multi_chorus", .name = "Multi Chorus", .category = "Modulation", .numParams = 6, .params = {
          { .name = "Morph", .min = 0.0f, .max = 100.0f, .def = 33.0f, .unit = "%" },
          { .name = "Speed", .min = 10.0f, .max = 400.0f, .def = 100.0f, .skewCentre = 100.0f, .unit = "%" },
          { .name = "Depth", .min = 0.0f, .max = 200.0f, .def = 100.0f, .unit = "%" },
          { .name = "Width", .min = 0.0f, .max = 100.0f, .def = 100.0f, .unit = "%" },
          { .name = "Tone", .min = 0.0f, .max = 100.0f, .def = 50.0f, .unit = "%" },
          { .name = "Mix", .min = 0.0f, .max = 100.0f, .def = 50.0f, .unit = "%" },
      } }, .factory = &createMultiChorus },
    { .info = { .id = "barberpole_phaser", .name = "Barberpole Phaser", .category = "Modulation", .numParams = 7, .params = {
          { .name = "Rate", .min = 0.01f, .max = 2.0f, .def = 0.1f, .skewCentre = 0.2f, .unit = "Hz" },
          { .name = "Sync", .min = 0.0f, .max = 16.0f, .def = 0.0f, .numChoices = choiceCount(kSyncChoices), .choices = kSyncChoices },
          { .name = "Direction", .min = 0.0f, .max = 1.0f, .def = 0.0f, .numChoices = choiceCount(kBarberDirections), .choices = kBarberDirections },
          { .name = "Stages", .min = 0.0f, .max = 2.0f, .def = 1.0f, .numChoices = choiceCount(kBarberStages), .choices = kBarberStages },
          { .name = "Feedback", .min = 0.0f, .max = 100.0f, .def = 40.0f, .unit = "%" },
          { .name = "Stereo", .min = 0.0f, .max = 100.0f, .def = 50.0f, .unit = "%" },
          { .name = "Mix", .min = 0.0f, .max = 100.0f, .def = 100.0f, .unit = "%" },
      } }, .factory = &createBarberpolePhaser },
    { .info = { .id = "chorus", .name = "Chorus", .category = "Modulation", .numParams = 8, .params = {
          { .name = "Rate", .min = 0.05f, .max = 5.0f, .def = 0.6f, .skewCentre = 1.0f, .unit = "Hz" },
          { .name = "Depth", .min = 0.0f, .max = 100.0f, .def = 50.0f, .unit = "%" },
          { .name = "Delay", .min = 2.0f, .max = 30.0f, .def = 7.0f, .skewCentre = 10.0f, .unit = "ms" },
          { .name = "Voices", .min = 0.0f, .max = 3.0f, .def = 1.0f, .numChoices = choiceCount(kChorusVoices), .choices = kChorusVoices },
          { .name = "Feedback", .min = 0.0f, .max = 80.0f, .def = 0.0f, .unit = "%" },
          { .name = "Spread", .min = 0.0f, .max = 100.0f, .def = 100.0f, .unit = "%" },
          { .name = "Tone", .min = 1000.0f, .max = 20000.0f, .def = 14000.0f, .skewCentre = 5000.0f, .unit = "Hz" },
          { .name = "Mix", .min = 0.0f, .max = 100.0f, .def = 50.0f, .unit = "%" },
      } }, .factory = &createChorus },
    { .info = { .id = "ensemble", .name = "Ensemble", .category = "Modulation", .numParams = 7, .params = {
          { .name = "Rate", .min = 0.1f, .max = 3.0f, .def = 0.6f, .skewCentre = 0.8f, .unit = "Hz" },
          { .name = "Depth", .min = 0.0f, .max = 100.0f, .def = 60.0f, .unit = "%" },
          { .name = "Vib Rate", .min = 2.0f, .max = 12.0f, .def = 6.0f, .unit = "Hz" },
          { .name = "Vib Depth", .min = 0.0f, .max = 100.0f, .def = 35.0f, .unit = "%" },
          { .name = "Tone", .min = 0.0f, .max = 100.0f, .def = 60.0f, .unit = "%" },
          { .name = "Width", .min = 0.0f, .max = 100.0f, .def = 100.0f, .unit = "%" },
          { .name = "Mix", .min = 0.0f, .max = 100.0f, .def = 60.0f, .unit = "%" },
      } }, .factory = &createEnsemble },
    { .info = { .id = "flanger", .name = "Flanger", .category = "Modulation", .numParams = 7, .params = {
          { .name = "Rate", .min = 0.02f, .max = 10.0f, .def = 0.25f, .skewCentre = 1.0f, .unit = "Hz" },
          { .name = "Sync", .min = 0.0f, .max = 16.0f, .def = 0.0f, .numChoices = choiceCount(kSyncChoices), .choices = kSyncChoices },
          { .name = "Depth", .min = 0.0f, .max = 100.0f, .def = 70.0f, .unit = "%" },
          { .name = "Delay", .min = 0.3f, .max = 10.0f, .def = 2.5f, .skewCentre = 2.5f, .unit = "ms" },
          { .name = "Feedback", .min = -95.0f, .max = 95.0f, .def = 50.0f, .unit = "%" },
          { .name = "Stereo", .min = 0.0f, .max = 180.0f, .def = 90.0f, .unit = "deg" },
          { .name = "Mix", .min = 0.0f, .max = 100.0f, .def = 50.0f, .unit = "%" },
      } }, .factory = &createFlanger },
    { .info = { .id = "phaser", .name = "Phaser", .category = "Modulation", .numParams = 8, .params = {
          { .name = "Rate", .min = 0.02f, .max = 10.0f, .def = 0.4f, .skewCentre = 1.0f, .unit = "Hz" },
          { .name = "Sync", .min = 0.0f, .max = 16.0f, .def = 0.0f, .numChoices = choiceCount(kSyncChoices), .choices = kSyncChoices },
          { .name = "Depth", .min = 0.0f, .max = 100.0f, .def = 80.0f, .unit = "%" },
          { .name = "Frequency", .min = 100.0f, .max = 4000.0f, .def = 700.0f, .skewCentre = 700.0f, .unit = "Hz" },
          { .name = "Feedback", .min = -90.0f, .max = 90.0f, .def = 40.0f, .unit = "%" },
          { .name = "Stages", .min = 0.0f, .max = 5.0f, .def = 2.0f, .numChoices = choiceCount(kPhaserStages), .choices = kPhaserStages },
          { .name = "Stereo", .min = 0.0f, .max = 180.0f, .def = 90.0f, .unit = "deg" },
          { .name = "Mix", .min = 0.0f, .max = 100.0f, .def = 50.0f, .unit = "%" },
      } }, .factory = &createPhaser },
    { .info = { .id = "rotary_speaker", .name = "Rotary Speaker", .category = "Modulation", .numParams = 7, .params = {
          { .name = "Speed", .min = 0.0f, .max = 2.0f, .def = 0.0f, .numChoices = choiceCount(kRotarySpeeds), .choices = kRotarySpeeds },
          { .name = "Accel", .min = 0.0f, .max = 100.0f, .def = 50.0f, .unit = "%" },
          { .name = "Drive", .min = 0.0f, .max = 100.0f, .def = 15.0f, .unit = "%" },
          { .name = "Balance", .min = -100.0f, .max = 100.0f, .def = 0.0f, .unit = "%" },
          { .name = "Spread", .min = 0.0f, .max = 100.0f, .def = 70.0f, .unit = "%" },
          { .name = "Doppler", .min = 0.0f, .max = 100.0f, .def = 60.0f, .unit = "%" },
          { .name = "Mix", .min = 0.0f, .max = 100.0f, .def = 100.0f, .unit = "%" },
      } }, .factory = &createRotarySpeaker },
    { .info = { .id = "tremolo", .name = "Tremolo", .category = "Modulation", .numParams = 6, .params = {
          { .name = "Rate", .min = 0.1f, .max = 20.0f, .def = 4.0f, .skewCentre = 3.0f, .unit = "Hz" },
          { .name = "Sync", .min = 0.0f, .max = 16.0f, .def = 0.0f, .numChoices = choiceCount(kSyncChoices), .choices = kSyncChoices },
          { .name = "Depth", .min = 0.0f, .max = 100.0f, .def = 60.0f, .unit = "%" },
          { .name = "Shape", .min = 0.0f, .max = 5.0f, .def = 0.0f, .numChoices = choiceCount(kTremoloShapes), .choices = kTremoloShapes },
          { .name = "Stereo", .min = 0.0f, .max = 180.0f, .def = 0.0f, .unit = "deg" },
          { .name = "Smooth", .min = 0.0f, .max = 100.0f, .def = 20.0f, .unit = "%" },
      } }, .factory = &createTremolo },
    { .info = { .id = "auto_pan", .name = "Auto Pan", .category = "Modulation", .numParams = 6, .params = {
          { .name = "Rate", .min = 0.05f, .max = 20.0f, .def = 1.0f, .skewCentre = 2.0f, .unit = "Hz" },
          { .name = "Sync", .min = 0.0f, .max = 16.0f, .def = 0.0f, .numChoices = choiceCount(kSyncChoices), .choices = kSyncChoices },
          { .name = "Depth", .min = 0.0f, .max = 100.0f, .def = 70.0f, .unit = "%" },
          { .name = "Shape", .min = 0.0f, .max = 3.0f, .def = 0.0f, .numChoices = choiceCount(kPanShapes), .choices = kPanShapes },
          { .name = "Smooth", .min = 0.0f, .max = 100.0f, .def = 20.0f, .unit = "%" },
          { .name = "Center", .min = -100.0f, .max = 100.0f, .def = 0.0f },
      } }, .factory = &createAutoPan },
    { .info = { .id = "vibrato", .name = "Vibrato", .category = "Modulation", .numParams = 6, .params = {
          { .name = "Rate", .min = 0.1f, .max = 12.0f, .def = 5.0f, .skewCentre = 3.0f, .unit = "Hz" },
          { .name = "Sync", .min = 0.0f, .max = 16.0f, .def = 0.0f, .numChoices = choiceCount(kSyncChoices), .choices = kSyncChoices },
          { .name = "Depth", .min = 0.0f, .max = 100.0f, .def = 30.0f, .unit = "%" },
          { .name = "Shape", .min = 0.0f, .max = 2.0f, .def = 0.0f, .numChoices = choiceCount(kVibratoShapes), .choices = kVibratoShapes },
          { .name = "Stereo", .min = 0.0f, .max = 100.0f, .def = 0.0f, .unit = "%" },
          { .name = "Mix", .min = 0.0f, .max = 100.0f, .def = 100.0f, .unit = "%" },
      } }, .factory = &createVibrato },
    { .info = { .id = "ring_modulator", .name = "Ring Modulator", .category = "Modulation", .numParams = 6, .params = {
          { .name = "Frequency", .min = 1.0f, .max = 5000.0f, .def = 440.0f, .skewCentre = 300.0f, .unit = "Hz" },
          { .name = "Shape", .min = 0.0f, .max = 2.0f, .def = 0.0f, .numChoices = choiceCount(kRingModShapes), .choices = kRingModShapes },
          { .name = "LFO Rate", .min = 0.05f, .max = 10.0f, .def = 1.0f, .skewCentre = 1.0f, .unit = "Hz" },
          { .name = "LFO Depth", .min = 0.0f, .max = 100.0f, .def = 0.0f, .unit = "%" },
          { .name = "Stereo", .min = 0.0f, .max = 180.0f, .def = 0.0f, .unit = "deg" },
          { .name = "Mix", .min = 0.0f, .max = 100.0f, .def = 100.0f, .unit = "%" },
      } }, .factory = &createRingMod },
    { .info = { .id = "frequency_shifter", .name = "Frequency Shifter", .category = "Modulation", .numParams = 7, .params = {
          { .name = "Shift", .min = 0.0f, .max = 2000.0f, .def = 30.0f, .skewCentre = 150.0f, .unit = "Hz" },
          { .name = "Mode", .min = 0.0f, .max = 2.0f, .def = 0.0f, .numChoices = choiceCount(kShiftModes), .choices = kShiftModes },
          { .name = "LFO Rate", .min = 0.05f, .max = 10.0f, .def = 0.5f, .skewCentre = 1.0f, .unit = "Hz" },
          { .name = "LFO Depth", .min = 0.0f, .max = 100.0f, .def = 0.0f, .unit = "%" },
          { .name = "Feedback", .min = 0.0f, .max = 100.0f, .def = 0.0f, .unit = "%" },
          { .name = "Delay", .min = 1.0f, .max = 1000.0f, .def = 1.0f, .skewCentre = 100.0f, .unit = "ms" },
          { .name = "Mix", .min = 0.0f, .max = 100.0f, .def = 50.0f, .unit = "%" },
      } }, .factory = &createFrequencyShifter },
    { .info = { .id = "stereo_chorus_echo", .name = "Stereo Chorus Echo", .category = "Modulation", .numParams = 8, .params = {
          { .name = "Time", .min = 10.0f, .max = 2000.0f, .def = 375.0f, .skewCentre = 400.0f, .unit = "ms" },
          { .name = "Sync", .min = 0.0f, .max = 16.0f, .def = 0.0f, .numChoices = choiceCount(kSyncChoices), .choices = kSyncChoices },
          { .name = "Feedback", .min = 0.0f, .max = 100.0f, .def = 35.0f, .unit = "%" },
          { .name = "Chorus", .min = 0.0f, .max = 100.0f, .def = 50.0f, .unit = "%" },
          { .name = "Rate", .min = 0.1f, .max = 5.0f, .def = 0.8f, .skewCentre = 1.0f, .unit = "Hz" },
          { .name = "Tone", .min = 0.0f, .max = 100.0f, .def = 60.0f, .unit = "%" },
          { .name = "Width", .min = 0.0f, .max = 100.0f, .def = 60.0f, .unit = "%" },
          { .name = "Mix", .min = 0.0f, .max = 100.0f, .def = 35.0f, .unit = "%" },
      } }, .factory = &createStereoChorusEcho },
};

} // namespace orrery::fx::detail
