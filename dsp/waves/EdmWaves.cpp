#include "dsp/waves/WaveBlocks.h"
#include "dsp/waves/WaveFamilies.h"

namespace orrery::dsp::detail {

// The EDM waves. Ids, display names and frame counts are final; the recipes are not written
// yet, so every wave plays the interim pure sine of pendingGenerator() until its own generator
// replaces it here.
void addEdmWaves(Builder& b)
{
    constexpr const char* kCategory = "EDM";
    b.add("edm/fresh_growl",    "Fresh Growl",      kCategory, 24, pendingGenerator());
    b.add("edm/detuned_motion", "Detuned Motion",   kCategory, 24, pendingGenerator());
    b.add("edm/wobble",         "Wobble Bass",      kCategory, 24, pendingGenerator());
    b.add("edm/screech",        "Screech Lead",     kCategory, 24, pendingGenerator());
    b.add("edm/hollow_square",  "Hollow Square",    kCategory, 16, pendingGenerator());
    b.add("edm/neuro",          "Neuro Bass",       kCategory, 24, pendingGenerator());
    b.add("edm/talking_bass",   "Talking Bass",     kCategory, 24, pendingGenerator());
    b.add("edm/dubstep_yoy",    "Dubstep Yoy",      kCategory, 24, pendingGenerator());
    b.add("edm/rave_stack",     "Rave Stack",       kCategory, 16, pendingGenerator());
    b.add("edm/laser_lead",     "Laser Lead",       kCategory, 16, pendingGenerator());
    b.add("edm/trance_pluck",   "Trance Pluck",     kCategory, 16, pendingGenerator());
    b.add("edm/future_chord",   "Future Chord",     kCategory, 16, pendingGenerator());
    b.add("edm/riddim_square",  "Riddim Square",    kCategory, 16, pendingGenerator());
    b.add("edm/electro_fold",   "Electro Fold Saw", kCategory, 16, pendingGenerator());
    b.add("edm/tearout",        "Tearout",          kCategory, 24, pendingGenerator());
    b.add("edm/hyper_saw",      "Hyper Saw",        kCategory, 16, pendingGenerator());
}

} // namespace orrery::dsp::detail
