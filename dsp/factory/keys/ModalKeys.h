#pragma once
// The struck keyboards of the Keys category: toy piano, piano harmonics, glass celeste and
// dulcitone. Each is one ModalNote (its modes, strike and scaling over its key span), rendered
// by renderModalKey and finished with a 20 ms fade-out.
#include "dsp/factory/Rng.h"
#include "dsp/factory/kit/ModalNote.h"
#include "dsp/sample/SampleZone.h"

namespace orrery::dsp::detail {

// Metal rods in a little wooden box, each zone up to 9 cents off pitch.
ModalNote toyPianoNote();
// Flageolet tones of a stiff piano string: six stretched, beating partials.
ModalNote pianoHarmonicsNote();
// Celesta and vibraphone in one: a beating fundamental over octave and tenth partials.
ModalNote celestaphoneNote();
// Felt hammers on tuning forks: nearly pure, with a short clang at 6.25 times the note.
ModalNote dulcitoneNote();

void renderModalKey(SampleZone& zone, int root, Rng& rng, const ModalNote& note);

} // namespace orrery::dsp::detail
