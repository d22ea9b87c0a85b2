/*
 * Describes four struck keyboards as plain data and renders them through one shared modal
 * renderer. Each note function builds a ModalNote without drawing random numbers; renderModalKey
 * then passes it on with the zone, root and generator.
 */
#include "dsp/factory/keys/ModalKeys.h"

#include <cmath>

namespace orrery::dsp::detail {

ModalNote toyPianoNote()
{
    // Each mode's four values are ratio, amp, decay and beat, the order spelled out in
    // pianoHarmonicsNote.
    return { .rootLo = 48, .rootHi = 96, .lengthLo = 2.2, .lengthHi = 1.0, .decayScaleLo = 1.4, .decayScaleHi = 0.6,
             .modes = { { 1, 1, 1, 0 }, { 4.07, 0.35, 0.25, 0 }, { 6.27, 0.25, 0.12, 0 }, { 10.3, 0.1, 0.05, 0 } },
             .strike = { 9000, 0.3, 0.25, 6, 1800, 0.8 },
             .body = { { 420, 8, 0.4 }, { 950, 6, 0.3 } },
             .detuneCents = 9 };
}

ModalNote pianoHarmonicsNote()
{
    // A stiff string's partials: k sqrt(1 + B k^2), each a slowly beating pair, upper ones
    // dying sooner.
    constexpr double kAmps[] = { 1, 0.32, 0.12, 0.07, 0.035, 0.02 };
    ModalNote note { .rootLo = 36, .rootHi = 96, .lengthLo = 6.0, .lengthHi = 2.5, .decayScaleLo = 9.0,
                     .decayScaleHi = 3.0, .strike = { 5000, 2.5, 0.04, 4, 600, 0.8 } };
    // The bound must match the six entries of kAmps. For k = 6 the ratio is 6 sqrt(1.0126), about
    // 6.038 or 11 cents sharp, with decay 1 / 3.7 = 0.27 and beat 1.55.
    for (int k = 1; k <= 6; ++k)
        note.modes.push_back({ .ratio = k * std::sqrt(1.0 + 0.00035 * k * k),
                               .amp = kAmps[k - 1],
                               .decay = 1.0 / (0.7 + 0.5 * k),
                               .beat = 0.35 + 0.2 * k });
    return note;
}

ModalNote celestaphoneNote()
{
    return { .rootLo = 48, .rootHi = 100, .lengthLo = 4.5, .lengthHi = 2.0, .decayScaleLo = 4.0, .decayScaleHi = 1.8,
             .modes = { { 1, 1, 1, 0.7 }, { 2, 0.12, 0.45, 0 }, { 4, 0.3, 0.22, 0 }, { 10, 0.08, 0.07, 0 },
                        { 3, 0.04, 0.3, 0 } },
             .strike = { 4500, 0.8, 0.05, 4, 2500, 0.8 } };
}

ModalNote dulcitoneNote()
{
    return { .rootLo = 40, .rootHi = 96, .lengthLo = 5.0, .lengthHi = 2.2, .decayScaleLo = 5.5, .decayScaleHi = 2.0,
             .modes = { { 1, 1, 1, 0 }, { 6.25, 0.18, 0.05, 0 }, { 2, 0.025, 0.4, 0 } },
             .strike = { 3500, 3.0, 0.03, 4, 900, 0.8 } };
}

void renderModalKey(SampleZone& zone, int root, Rng& rng, const ModalNote& note)
{
    // The 20.0 is the fade-out in milliseconds, shared by all notes rendered here.
    renderModalNote(zone, root, rng, note, 20.0);
}

} // namespace orrery::dsp::detail
