/*
 * Keeps the factory arpeggiator patterns as rows of short text, one character per step, and
 * unpacks a chosen row into numeric parameters of one part. apply() walks the 32 step slots, reads
 * the characters for a slot through at() and stepType(), and hands the results to the editor port
 * as float writes. The pattern-wide settings follow once the steps are written. Nothing is
 * remembered between calls: the table is constant, and the target part is settled once at the
 * start, so one call's writes stay together in one part.
 */
#include "ui/pages/arp/ArpPatterns.h"

#include "engine/processor/EditorPort.h"
#include "params/ParamIndex.h"

#include <algorithm>
#include <cstring>

namespace orrery::ui::arppatterns {

// clang-format off
const std::array<FactoryPattern, kNumFactory> kFactory = { {
    { "Straight 16ths", "Basic", 10, 0, 1, 0.7f, 0.0f, "NNNNNNNNNNNNNNNN", "9666966696669666", nullptr, nullptr, nullptr },
    { "Straight 8ths", "Basic", 7, 0, 1, 0.8f, 0.0f, "NNNNNNNN", "96669666", nullptr, nullptr, nullptr },
    { "Up-Down Classic", "Basic", 10, 2, 2, 0.65f, 0.0f, "NNNNNNNNNNNNNNNN", "8565856585658565", nullptr, nullptr, nullptr },
    { "Climbing Octaves", "Basic", 10, 0, 3, 0.6f, 0.0f, "NNNNNNNNNNNNNNNN", "9576957695769576", nullptr, nullptr, nullptr },
    { "Down Rain", "Basic", 11, 1, 2, 0.5f, 0.0f, "NNNNNNNNNNNN", "987654987654", nullptr, nullptr, nullptr },
    { "Thumb Picking", "Basic", 10, 10, 1, 0.5f, 0.0f, "NNNNNNNNNNNNNNNN", "9595959595959595", nullptr, nullptr, nullptr },
    { "Converge Spiral", "Basic", 10, 8, 2, 0.6f, 0.0f, "NNNNNNNNNNNNNNNN", "9666866676668666", nullptr, nullptr, nullptr },
    { "Swing Shuffle", "Basic", 10, 0, 1, 0.6f, 0.35f, "NNNNNNNNNNNNNNNN", "9575957595759575", nullptr, nullptr, nullptr },
    { "Offbeat Pulse", "Rhythmic", 10, 0, 1, 0.5f, 0.0f, "..N...N...N...N.", "0090009000900090", nullptr, nullptr, nullptr },
    { "Trance Gate", "Rhythmic", 10, 7, 1, 0.45f, 0.0f, "NN.NN.N.NN.NN.N.", "9709709097097090", nullptr, nullptr, nullptr },
    { "Chord Stabs", "Rhythmic", 10, 0, 1, 0.3f, 0.0f, "C..C..C...C..C..", "9009007000900800", nullptr, nullptr, nullptr },
    { "Pulsing Pad", "Rhythmic", 10, 7, 1, 0.9f, 0.0f, "N.N.N.N.N.N.N.N.", "8060706080607060", nullptr, nullptr, nullptr },
    { "Dotted 8ths", "Rhythmic", 10, 0, 1, 0.7f, 0.0f, "N..N..N..N..N.N.", "9008008009008080", nullptr, nullptr, nullptr },
    { "Triplet Feel", "Rhythmic", 11, 0, 1, 0.6f, 0.0f, "NNNNNNNNNNNN", "966966966966", nullptr, nullptr, nullptr },
    { "Gallop", "Rhythmic", 10, 0, 1, 0.55f, 0.0f, "N.NNN.NNN.NNN.NN", "9068906890689068", nullptr, nullptr, nullptr },
    { "Syncopated Funk", "Rhythmic", 10, 0, 1, 0.4f, 0.0f, "N..N..N...N.N.N.", "9008008000900707", nullptr, nullptr, nullptr },
    { "Hemiola 3:4", "Rhythmic", 10, 0, 1, 0.6f, 0.0f, "NNNNNNNNNNNNNNNN", "9449449449449449", nullptr, nullptr, nullptr },
    { "Ghost Notes", "Rhythmic", 10, 0, 1, 0.5f, 0.0f, "NNNNNNNNNNNNNNNN", "9239524392359243", nullptr, nullptr, nullptr },
    { "Half-Time Swell", "Rhythmic", 7, 0, 1, 1.0f, 0.0f, "N--NN-N-", "90079080", nullptr, nullptr, nullptr },
    { "Ratchet Rolls", "Rhythmic", 10, 0, 1, 0.6f, 0.0f, "NNNNNNNNNNNNNNNN", "9666966696669666", "1111211113111142", nullptr, nullptr },
    { "Stutter Eighths", "Rhythmic", 7, 0, 1, 0.55f, 0.0f, "NNNNNNNN", "96869686", "12121214", nullptr, nullptr },
    { "Octave Bounce", "Melodic", 10, 0, 1, 0.6f, 0.0f, "NUNUNUNU", "97979797", nullptr, nullptr, nullptr },
    { "Fifth Cascade", "Melodic", 10, 0, 2, 0.6f, 0.0f, "N5NUN5ND", "96869685", nullptr, nullptr, nullptr },
    { "Slide Bass", "Melodic", 10, 0, 1, 0.6f, 0.0f, "N.NNN.NN.NNN.N.N", "9078807890788078", nullptr, "..S...S...S...S.",
      "0 0 12 0 0 0 0 12 0 0 -12 0 0 0 7 0" },
    { "Acid Line", "Melodic", 10, 0, 1, 0.55f, 0.0f, "NNN.NNUNN.NNNDNN", "9696996969699696", nullptr, "..S...S..S...S..",
      "0 0 0 0 0 3 0 0 0 0 -2 0 0 0 5 0" },
    { "Random Sparkle", "Melodic", 10, 5, 2, 0.35f, 0.0f, "N?NU.N?N.UN?N.?N", "8574968579648573", nullptr, nullptr, nullptr },
    { "Rising Sequence", "Melodic", 10, 0, 1, 0.6f, 0.0f, "NNNNNNNNNNNNNNNN", "9666866686667666", nullptr, nullptr,
      "0 0 0 0 2 2 2 2 3 3 3 3 5 5 7 7" },
    { "Tresillo (3/8)", "Euclidean", 10, 0, 1, 0.6f, 0.0f, "N..N..N.", "90080070", nullptr, nullptr, nullptr },
    { "Cinquillo (5/8)", "Euclidean", 10, 0, 1, 0.55f, 0.0f, "N.NN.NN.", "90790780", nullptr, nullptr, nullptr },
    { "Euclid 5/16", "Euclidean", 10, 0, 2, 0.6f, 0.0f, "N..N..N..N..N...", "9008008008008000", nullptr, nullptr, nullptr },
    { "Euclid 7/16", "Euclidean", 10, 0, 1, 0.55f, 0.0f, "N..N.N.N..N.N.N.", "9007080709070807", nullptr, nullptr, nullptr },
} };
// clang-format on

namespace {

// Offsets from kArpBase inside one part's block of parameters. The step editor declares the same 7
// and 18 for the length and the first step, so a change of layout has to be made in both places.
constexpr int kRate = 2, kMode = 1, kOctaves = 3, kGate = 4, kSwing = 5, kLength = 7;
// Step s begins at 18 + 5 * s and holds type, velocity, ratchet, slide and transpose in that
// order. Step 2 covers offsets 28 to 32, and the last step ends at 18 + 5 * 31 + 4 = 177.
constexpr int kFirstStep = 18, kStepFields = 5, kNumSteps = 32;

// The result is the number stored as the step's type and also the position of its name in
// StepEditor::kStepTypeNames. 'N' has no case of its own: like an unknown character or the 0 from
// at(), it takes the default and becomes a note.
int stepType(char c)
{
    switch (c) {
    case '.': return 1;
    case '-': return 2;
    case 'C': return 3;
    case 'U': return 4;
    case 'D': return 5;
    case '5': return 6;
    case '?': return 7;
    default: return 0;
    }
}

// The character at q of an optional text; 0 past its end or without a text.
char at(const char* text, int q)
{
    if (text == nullptr)
        return 0;
    // A text shorter than the step text gives 0 here instead of a read past its terminator;
    // apply() turns that 0 into a plain note, velocity 0, one ratchet or no slide.
    return q < static_cast<int>(std::strlen(text)) ? text[q] : 0;
}

} // namespace

void apply(UiContext& ctx, const FactoryPattern& pattern, int part)
{
    if (ctx.port == nullptr)
        return;
    // A part out of range, such as the default -1, selects the part being edited.
    const int into = part >= 0 && part < kNumParts ? part : ctx.port->editedPart();
    const auto write = [&ctx, into](int a, float v) {
        const int index = into * kParamsPerPart + kArpBase + a;
        if (index >= 0)
            ctx.port->uiSetParam(index, v);
    };
    // The lower bound keeps s % n defined for an empty step text, which would then fill the slots
    // with notes.
    const int n = std::clamp(static_cast<int>(std::strlen(pattern.steps)), 1, kNumSteps);
    // Stays empty for a pattern without transposes, so the size test in the loop yields 0. Two
    // spaces in a row would add an empty token and move the later values on by one step.
    juce::StringArray transposes;
    if (pattern.transposes != nullptr)
        transposes.addTokens(pattern.transposes, " ", "");

    for (int s = 0; s < kNumSteps; ++s) {
        // Wraps the pattern over the 32 slots: with 8 characters, slot 11 takes character 3.
        const int q = s % n;
        const int first = kFirstStep + kStepFields * s;
        write(first, static_cast<float>(stepType(at(pattern.steps, q))));

        // Without a velocity text, the first of each group of four steps is accented.
        float velocity = q % 4 == 0 ? 1.0f : 0.75f;
        if (pattern.velocities != nullptr)
            velocity = static_cast<float>(at(pattern.velocities, q) - '0') * 0.1f + 0.1f;
        // Digit '0' gives 0.1 and '9' gives 1.0. A missing digit arrives as 0 - '0' = -48, so
        // -4.7, which the clamp raises to 0.
        write(first + 1, std::clamp(velocity, 0.0f, 1.0f));

        int ratchet = 1;
        if (pattern.ratchets != nullptr) {
            const char c = at(pattern.ratchets, q);
            ratchet = c < '1' ? 1 : c > '8' ? 8 : c - '0';
        }
        write(first + 2, static_cast<float>(ratchet));
        write(first + 3, pattern.slides != nullptr && at(pattern.slides, q) == 'S' ? 1.0f : 0.0f);
        write(first + 4, q < transposes.size() ? static_cast<float>(transposes[q].getIntValue()) : 0.0f);
    }
    // The length is the pattern's own, not 32. The repeats beyond it come into play when the
    // length is raised later: a 12-step pattern set to 24 plays twice through.
    write(kLength, static_cast<float>(n));
    write(kRate, static_cast<float>(pattern.rate));
    write(kMode, static_cast<float>(pattern.mode));
    write(kOctaves, static_cast<float>(pattern.octaves));
    write(kGate, pattern.gate);
    write(kSwing, pattern.swing);
}

} // namespace orrery::ui::arppatterns
