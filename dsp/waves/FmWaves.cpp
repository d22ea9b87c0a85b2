#include "dsp/waves/WaveBlocks.h"
#include "dsp/waves/WaveFamilies.h"

namespace orrery::dsp::detail {

// The FM waves. Ids, display names and frame counts are final; the recipes are not written
// yet, so every wave plays the interim pure sine of pendingGenerator() until its own generator
// replaces it here.
void addFmWaves(Builder& b)
{
    constexpr const char* kCategory = "FM";
    b.add("fm/ratio_1_1",       "FM 1:1 Index",       kCategory, 12, pendingGenerator());
    b.add("fm/ratio_1_2",       "FM 1:2 Index",       kCategory, 12, pendingGenerator());
    b.add("fm/ratio_1_3",       "FM 1:3 Index",       kCategory, 12, pendingGenerator());
    b.add("fm/ratio_2_1",       "FM 2:1 Index",       kCategory, 12, pendingGenerator());
    b.add("fm/ratio_3_2",       "FM 3:2 Index",       kCategory, 12, pendingGenerator());
    b.add("fm/ratio_1_4",       "FM 1:4 Metallic",    kCategory, 12, pendingGenerator());
    b.add("fm/ratio_1_7",       "FM 1:7 Glassy",      kCategory, 12, pendingGenerator());
    b.add("fm/ratio_sweep",     "FM Ratio Sweep",     kCategory, 24, pendingGenerator());
    b.add("fm/feedback",        "Feedback FM",        kCategory, 12, pendingGenerator());
    b.add("fm/feedback_square", "Feedback FM Square", kCategory, 12, pendingGenerator());
    b.add("fm/brass",           "FM Brass",           kCategory, 12, pendingGenerator());
    b.add("fm/bass",            "FM Bass",            kCategory, 12, pendingGenerator());
    b.add("fm/three_op",        "FM 3-Op Stack",      kCategory, 12, pendingGenerator());
    b.add("fm/pm_organ",        "PM Organ",           kCategory, 12, pendingGenerator());
    b.add("fm/ratio_bell",      "FM Bell",            kCategory, 12, pendingGenerator());
}

} // namespace orrery::dsp::detail
