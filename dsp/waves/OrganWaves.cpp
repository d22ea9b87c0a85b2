#include "dsp/waves/WaveBlocks.h"
#include "dsp/waves/WaveFamilies.h"

namespace orrery::dsp::detail {

// The Organ waves. Ids, display names and frame counts are final; the recipes are not written
// yet, so every wave plays the interim pure sine of pendingGenerator() until its own generator
// replaces it here.
void addOrganWaves(Builder& b)
{
    constexpr const char* kCategory = "Organ";
    b.add("organ/full_drawbars",     "Full Drawbars",       kCategory, 8, pendingGenerator());
    b.add("organ/jazz_888",          "Jazz 888",            kCategory, 8, pendingGenerator());
    b.add("organ/gospel",            "Gospel Registration", kCategory, 8, pendingGenerator());
    b.add("organ/flute8",            "Flute 8'",            kCategory, 8, pendingGenerator());
    b.add("organ/rock_drive",        "Rock Drawbars",       kCategory, 8, pendingGenerator());
    b.add("organ/theatre_tibia",     "Theatre Tibia",       kCategory, 8, pendingGenerator());
    b.add("organ/pipe_principal",    "Pipe Principal",      kCategory, 8, pendingGenerator());
    b.add("organ/reed_organ",        "Reed Organ",          kCategory, 8, pendingGenerator());
    b.add("organ/cathedral_mixture", "Cathedral Mixture",   kCategory, 8, pendingGenerator());
    b.add("organ/combo",             "Combo Organ",         kCategory, 8, pendingGenerator());
    b.add("organ/harmonium",         "Harmonium",           kCategory, 8, pendingGenerator());
    b.add("organ/calliope",          "Calliope",            kCategory, 8, pendingGenerator());
}

} // namespace orrery::dsp::detail
