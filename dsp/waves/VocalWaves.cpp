#include "dsp/waves/WaveBlocks.h"
#include "dsp/waves/WaveFamilies.h"

namespace orrery::dsp::detail {

// The Vocal waves. Ids, display names and frame counts are final; the recipes are not written
// yet, so every wave plays the interim pure sine of pendingGenerator() until its own generator
// replaces it here.
void addVocalWaves(Builder& b)
{
    constexpr const char* kCategory = "Vocal";
    b.add("vocal/bass_aeiou",     "Bass AEIOU",       kCategory, 24, pendingGenerator());
    b.add("vocal/tenor_aeiou",    "Tenor AEIOU",      kCategory, 24, pendingGenerator());
    b.add("vocal/alto_aeiou",     "Alto AEIOU",       kCategory, 24, pendingGenerator());
    b.add("vocal/soprano_aeiou",  "Soprano AEIOU",    kCategory, 24, pendingGenerator());
    b.add("vocal/glass_vowels",   "Glass Vowels",     kCategory, 24, pendingGenerator());
    b.add("vocal/choir_aah_ooh",  "Choir Aah to Ooh", kCategory, 16, pendingGenerator());
    b.add("vocal/throat_singer",  "Throat Singer",    kCategory, 24, pendingGenerator());
    b.add("vocal/whisper",        "Whisper Formants", kCategory, 16, pendingGenerator());
    b.add("vocal/talkbox",        "Talkbox Wah",      kCategory, 24, pendingGenerator());
    b.add("vocal/yoi_diphthong",  "Yoi Diphthong",    kCategory, 16, pendingGenerator());
    b.add("vocal/om_chant",       "Om Chant",         kCategory, 16, pendingGenerator());
    b.add("vocal/breathy_female", "Breathy Female",   kCategory, 16, pendingGenerator());
    b.add("vocal/vocoder_saw",    "Vocoder Saw",      kCategory, 24, pendingGenerator());
    b.add("vocal/formant_sweep",  "Formant Sweep",    kCategory, 24, pendingGenerator());
    b.add("vocal/nasal_drone",    "Nasal Drone",      kCategory, 16, pendingGenerator());
    b.add("vocal/robot_voice",    "Robot Voice",      kCategory, 16, pendingGenerator());
}

} // namespace orrery::dsp::detail
