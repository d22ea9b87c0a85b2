// The arpeggiator: 18 settings, five fields for each of the 32 pattern steps, and two hidden
// tables of 32 values holding a groove template read from a MIDI file (per-step timing and
// velocity). Every step has rows of its own.
//
//     0.. 17  settings        18..177  steps: 18 + 5 * (n - 1) + field
//   178..209  groove timing   210..241 groove velocity
#include "params/ParamLayout.h"
#include "params/ParamRows.h"

namespace orrery {

namespace {
using K = ParamKind;
constexpr int kArpSteps = 32;
constexpr int kStepFirst = 18, kStepFields = 5, kGrooveTimeFirst = 178, kGrooveVelFirst = 210;
} // namespace

void ParamLayout::buildArpDefs()
{
    arpDefs.assign(kNumArpParams, ParamDef {});
    const ParamDef settings[] = {
        { .id = "On", .name = "Arpeggiator", .kind = K::Toggle },
        { .id = "Mode", .name = "Mode", .kind = K::Choice, .choices = &kArpModes },
        { .id = "Rate", .name = "Rate", .kind = K::Choice, .defaultValue = 10, .choices = &arpRateNames() },  // 1/16
        { .id = "Octaves", .name = "Octaves", .kind = K::Int, .min = 1, .max = 4, .defaultValue = 1 },
        { .id = "Gate", .name = "Gate", .min = 0.05f, .max = 1.5f, .defaultValue = 0.8f, .unit = "%" },
        { .id = "Swing", .name = "Swing", .max = 0.75f, .unit = "%" },
        { .id = "Latch", .name = "Latch", .kind = K::Toggle },
        // 32 steps exist; a fresh pattern plays the first 16.
        { .id = "Length", .name = "Length", .kind = K::Int, .min = 1, .max = 32, .defaultValue = 16 },
        { .id = "Humanity", .name = "Humanize", .unit = "%" },
        { .id = "Life", .name = "Dynamics", .unit = "%" },
        { .id = "Strum", .name = "Strum", .max = 200, .skewCentre = 40, .skew = 0.43067655f, .unit = "ms" },
        { .id = "Chord", .name = "Chord", .kind = K::Choice, .choices = &kArpChords },
        { .id = "Inversion", .name = "Inversion", .kind = K::Int, .min = -3, .max = 3, .bipolar = true },
        { .id = "VelMode", .name = "Velocity", .kind = K::Choice, .choices = &kArpVelModes },
        { .id = "Groove", .name = "Groove", .kind = K::Choice, .choices = &kArpGrooves },
        { .id = "GrooveAmt", .name = "Groove Amt", .defaultValue = 1, .unit = "%" },
        { .id = "Retrig", .name = "Retrigger", .kind = K::Toggle, .defaultValue = 1 },
        { .id = "Speed", .name = "Speed", .kind = K::Choice, .defaultValue = 1, .choices = &kArpSpeed },  // 1x
    };
    static_assert(std::size(settings) == kStepFirst);
    std::copy(std::begin(settings), std::end(settings), arpDefs.begin());

    for (int n = 1; n <= kArpSteps; ++n) {
        const std::string s = rows::concat("S", rows::num(n));
        // A fresh pattern accents every fourth step, starting with the first.
        const float velocity = (n - 1) % 4 == 0 ? 1.0f : 0.75f;
        const ParamDef step[kStepFields] = {
            { .id = s + "Type", .name = "Step Type", .kind = K::Choice, .choices = &kArpStepTypes },
            { .id = s + "Vel", .name = "Velocity", .defaultValue = velocity, .unit = "%" },
            { .id = s + "Ratchet", .name = "Ratchet", .kind = K::Int, .min = 1, .max = 8, .defaultValue = 1 },
            { .id = s + "Slide", .name = "Slide", .kind = K::Toggle },
            { .id = s + "Transp", .name = "Transpose", .kind = K::Int, .min = -24, .max = 24, .unit = "st",
              .bipolar = true },
        };
        std::copy(std::begin(step), std::end(step), arpDefs.begin() + kStepFirst + kStepFields * (n - 1));

        const int k = n - 1;
        arpDefs[static_cast<std::size_t>(kGrooveTimeFirst + k)] = Data(rows::concat("GrooveT", rows::num(k)), -1, 1, 0);
        arpDefs[static_cast<std::size_t>(kGrooveVelFirst + k)] = Data(rows::concat("GrooveV", rows::num(k)), 0, 2, 1);
    }
    rows::takeChoiceMaxima(arpDefs);
}

} // namespace orrery
