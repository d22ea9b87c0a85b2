// The Mallets & Bells sources (struck bars, bowls and bells): source indices 28 to 42.
// Their renderers are not built yet: every row registers its zone plan with an empty
// renderer, so the library lists these sources and reports them unavailable.
#include "dsp/factory/FactoryDef.h"

namespace orrery::dsp::detail {

namespace {

constexpr FactoryRow kMalletsRows[] = {
    { .shortId = "mallet/marimba", .name = "Marimba",
      .plan = { .rootLo = 36, .rootHi = 96, .rootStep = 8, .layers = 2 },
      .description = "Rosewood bars over tuned tubes; yarn mallets soft, harder and brighter at high velocity." },
    { .shortId = "mallet/vibraphone", .name = "Vibraphone",
      .plan = { .rootLo = 48, .rootHi = 89, .rootStep = 8, .layers = 1 },
      .description = "Aluminium bars, motor off: pure, long-ringing, no tremolo." },
    { .shortId = "mallet/glass_marimba", .name = "Glass Marimba",
      .plan = { .rootLo = 48, .rootHi = 96, .rootStep = 8, .layers = 1 },
      .description = "Struck glass bars: inharmonic, crystalline overtones with gentle beating." },
    { .shortId = "mallet/celesta", .name = "Celesta",
      .plan = { .rootLo = 60, .rootHi = 108, .rootStep = 9, .layers = 1 },
      .description = "Felt hammers on steel plates with wooden resonators; soft mechanism thunk." },
    { .shortId = "mallet/gamelan", .name = "Gamelan Gender",
      .plan = { .rootLo = 48, .rootHi = 84, .rootStep = 8, .layers = 1 },
      .description = "Bronze keys tuned in pairs for the shimmering 'ombak' beating of Balinese gamelan." },
    { .shortId = "mallet/tubular_bell", .name = "Tubular Bells",
      .plan = { .rootLo = 48, .rootHi = 84, .rootStep = 12, .layers = 1 },
      .description = "Orchestral chimes: brass tubes struck with a rawhide hammer, long majestic ring." },
    { .shortId = "mallet/magic_wand", .name = "Sparkle Metallophone",
      .plan = { .rootLo = 48, .rootHi = 96, .rootStep = 8, .layers = 1 },
      .description = "Bright metallophone note followed by a cascade of sparkling high partials (stereo)." },
    { .shortId = "mallet/kalimba", .name = "Kalimba",
      .plan = { .rootLo = 48, .rootHi = 96, .rootStep = 8, .layers = 1 },
      .description = "Thumb piano: plucked steel tines over a hollow wooden box." },
    { .shortId = "mallet/singing_bowl", .name = "Singing Bowl",
      .plan = { .rootLo = 36, .rootHi = 84, .rootStep = 12, .layers = 1 },
      .description = "Himalayan bowl struck with a suede mallet: slow beating partials, very long ring." },
    { .shortId = "mallet/xylophone", .name = "Xylophone",
      .plan = { .rootLo = 53, .rootHi = 108, .rootStep = 9, .layers = 1 },
      .description = "Hard mallets on rosewood: dry, bright and articulate." },
    { .shortId = "mallet/glockenspiel", .name = "Glockenspiel",
      .plan = { .rootLo = 67, .rootHi = 108, .rootStep = 9, .layers = 1 },
      .description = "Steel bars and brass mallets: piercing, bell-like and long." },
    { .shortId = "mallet/crotales", .name = "Crotales",
      .plan = { .rootLo = 72, .rootHi = 108, .rootStep = 12, .layers = 1 },
      .description = "Antique cymbals: tiny tuned bronze discs with a pure, endless shimmer." },
    { .shortId = "mallet/steel_pan", .name = "Steel Pan",
      .plan = { .rootLo = 52, .rootHi = 88, .rootStep = 8, .layers = 1 },
      .description = "Caribbean steel drum: harmonically tuned note areas, round 'ping' attack." },
    { .shortId = "mallet/handbell", .name = "Handbell",
      .plan = { .rootLo = 55, .rootHi = 96, .rootStep = 9, .layers = 1 },
      .description = "English handbell: bronze casting with a warm twelfth partial." },
    { .shortId = "mallet/music_box", .name = "Music Box",
      .plan = { .rootLo = 60, .rootHi = 108, .rootStep = 9, .layers = 1 },
      .description = "Comb tines plucked by a pinned cylinder; delicate and nostalgic." },
};

} // namespace

void registerMallets(std::vector<FactoryDef>& defs)
{
    for (const FactoryRow& row : kMalletsRows)
        defs.push_back(makePlannedDef(row, "Mallets & Bells", {}));
}

} // namespace orrery::dsp::detail
