#include "dsp/waves/WaveBlocks.h"
#include "dsp/waves/WaveFamilies.h"

namespace orrery::dsp::detail {

// The Bell waves. Ids, display names and frame counts are final; the recipes are not written
// yet, so every wave plays the interim pure sine of pendingGenerator() until its own generator
// replaces it here.
void addBellWaves(Builder& b)
{
    constexpr const char* kCategory = "Bell";
    b.add("bell/church",          "Church Bell",     kCategory, 12, pendingGenerator());
    b.add("bell/tubular",         "Tubular Chime",   kCategory, 12, pendingGenerator());
    b.add("bell/glass_harmonica", "Glass Harmonica", kCategory, 12, pendingGenerator());
    b.add("bell/gamelan",         "Gamelan Bronze",  kCategory, 12, pendingGenerator());
    b.add("bell/crystal",         "Crystal",         kCategory, 12, pendingGenerator());
    b.add("bell/music_box",       "Music Box",       kCategory, 12, pendingGenerator());
    b.add("bell/steel_pan",       "Steel Pan",       kCategory, 12, pendingGenerator());
    b.add("bell/handbell",        "Handbell",        kCategory, 12, pendingGenerator());
    b.add("bell/singing_bowl",    "Singing Bowl",    kCategory, 12, pendingGenerator());
    b.add("bell/celestial",       "Celestial Chime", kCategory, 12, pendingGenerator());
    b.add("bell/tine",            "Tine",            kCategory, 12, pendingGenerator());
    b.add("bell/vibraphone",      "Vibraphone Bar",  kCategory, 12, pendingGenerator());
}

} // namespace orrery::dsp::detail
