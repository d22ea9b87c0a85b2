#include "dsp/waves/WaveBlocks.h"
#include "dsp/waves/WaveFamilies.h"

#include <cmath>
#include <utility>
#include <vector>

// Struck and bowed metal: each wave is a short list of harmonics, and across the table the upper
// ones die away faster than the lower ones, as a bell's partials do after the strike.
namespace orrery::dsp::detail {
namespace {

using BellPartials = std::vector<std::pair<int, double>>; // (harmonic, amplitude)

// Harmonic k fades by (k + 1)^(-1.2 decay pos / ln 2) across the table: higher partials and
// larger decays fade faster. The phases 0.37 k stay fixed, so only the levels move.
struct BellPartialGenerator {
    BellPartials partials;
    double decay;

    void operator()(int, double pos, Spectrum& s) const
    {
        for (const auto& [k, a] : partials) {
            if (k < 1 || k > Spectrum::kMaxHarmonic)
                continue;
            partial(s, k, a * std::exp(-1.2 * decay * pos * std::log2(k + 1.0)), 0.37 * k);
        }
    }
};

// The bar's fourth and tenth harmonics fade out, the tenth faster; the last frame is a pure sine.
void vibraphone(int, double pos, Spectrum& s)
{
    const double fade = 1.0 - pos;
    partial(s, 1, 1.0, 0.0);
    partial(s, 4, 0.5 * fade, 0.0);
    partial(s, 10, 0.25 * (fade * fade), 0.0);
}

} // namespace

void addBellWaves(Builder& b)
{
    struct B {
        const char* id;
        const char* name;
        BellPartials partials;
        double decay;
    };
    const std::vector<B> rows = {
        { "bell/church", "Church Bell",
          { { 2, 0.7 }, { 4, 1 }, { 5, 0.6 }, { 6, 0.5 }, { 8, 0.9 }, { 10, 0.4 }, { 11, 0.35 }, { 13, 0.25 }, { 16, 0.3 }, { 21, 0.15 }, { 27, 0.08 } }, 1.0 },
        { "bell/tubular", "Tubular Chime",
          { { 1, 0.15 }, { 2, 0.3 }, { 5, 0.6 }, { 8, 1 }, { 12, 0.8 }, { 17, 0.5 }, { 22, 0.35 }, { 28, 0.2 } }, 1.2 },
        { "bell/glass_harmonica", "Glass Harmonica",
          { { 1, 1 }, { 2, 0.25 }, { 3, 0.12 }, { 5, 0.06 }, { 7, 0.03 } }, 0.6 },
        { "bell/gamelan", "Gamelan Bronze",
          { { 4, 1 }, { 10, 0.6 }, { 11, 0.5 }, { 18, 0.4 }, { 22, 0.3 }, { 28, 0.2 }, { 35, 0.1 } }, 1.0 },
        { "bell/crystal", "Crystal",
          { { 1, 0.6 }, { 8, 0.5 }, { 13, 0.45 }, { 17, 0.4 }, { 23, 0.35 }, { 29, 0.3 }, { 31, 0.25 }, { 41, 0.15 } }, 1.4 },
        { "bell/music_box", "Music Box",
          { { 2, 1 }, { 4, 0.2 }, { 11, 0.5 }, { 24, 0.3 }, { 31, 0.1 } }, 1.5 },
        { "bell/steel_pan", "Steel Pan",
          { { 1, 1 }, { 2, 0.8 }, { 3, 0.5 }, { 4, 0.2 }, { 5, 0.15 }, { 7, 0.08 } }, 0.8 },
        { "bell/handbell", "Handbell",
          { { 2, 1 }, { 4, 0.3 }, { 6, 0.5 }, { 8, 0.2 }, { 11, 0.25 }, { 14, 0.1 } }, 1.0 },
        { "bell/singing_bowl", "Singing Bowl",
          { { 2, 1 }, { 5, 0.6 }, { 10, 0.35 }, { 17, 0.2 }, { 24, 0.12 } }, 0.7 },
        { "bell/celestial", "Celestial Chime",
          { { 1, 0.5 }, { 3, 0.4 }, { 6, 0.6 }, { 9, 0.35 }, { 12, 0.3 }, { 19, 0.2 }, { 25, 0.15 }, { 37, 0.1 } }, 1.0 },
        { "bell/tine", "Tine",
          { { 1, 1 }, { 2, 0.1 }, { 7, 0.15 }, { 14, 0.25 }, { 15, 0.1 } }, 1.8 },
    };

    constexpr const char* kCategory = "Bell";
    for (const B& row : rows)
        b.add(row.id, row.name, kCategory, 12, BellPartialGenerator { row.partials, row.decay });
    b.add("bell/vibraphone", "Vibraphone Bar", kCategory, 12, vibraphone);
}

} // namespace orrery::dsp::detail
