// The Keys sources (the electric, reed and struck keyboards): source indices 0 to 11.
// Their renderers are not built yet: every row registers its zone plan with an empty
// renderer, so the library lists these sources and reports them unavailable.
#include "dsp/factory/FactoryDef.h"

namespace orrery::dsp::detail {

namespace {

constexpr FactoryRow kKeysRows[] = {
    { .shortId = "keys/tine_ep", .name = "Tine Electric Piano",
      .plan = { .rootLo = 28, .rootHi = 100, .rootStep = 9, .layers = 2 },
      .description = "FM tine piano with bell-like attack and warm body; two velocity layers (hard layer barks)." },
    { .shortId = "keys/dyno_ep", .name = "Bell Tine EP",
      .plan = { .rootLo = 28, .rootHi = 100, .rootStep = 9, .layers = 1 },
      .description = "Bright, bell-heavy tine EP in the style of modded 80s pianos." },
    { .shortId = "keys/mellow_ep", .name = "Mellow Tine EP",
      .plan = { .rootLo = 28, .rootHi = 100, .rootStep = 9, .layers = 1 },
      .description = "Soft, round tine piano with gentle chorus and long sustain." },
    { .shortId = "keys/wurly", .name = "Reed Piano",
      .plan = { .rootLo = 33, .rootHi = 96, .rootStep = 9, .layers = 2 },
      .description = "Reed electric piano with electrostatic pickup grit; hard layer growls." },
    { .shortId = "keys/clav", .name = "Funky Clav",
      .plan = { .rootLo = 36, .rootHi = 84, .rootStep = 8, .layers = 1 },
      .description = "Bright plucked clavichord with dual pickup comb and honk." },
    { .shortId = "keys/toy_piano", .name = "Toy Piano",
      .plan = { .rootLo = 48, .rootHi = 96, .rootStep = 8, .layers = 1 },
      .description = "Struck metal rods in a little wooden box; slightly out of tune by design." },
    { .shortId = "keys/piano_harmonics", .name = "Piano Harmonics",
      .plan = { .rootLo = 36, .rootHi = 96, .rootStep = 10, .layers = 1 },
      .description = "Glassy flageolet tones of a grand piano string: pure, slightly inharmonic, long ringing." },
    { .shortId = "keys/celestaphone", .name = "Glass Celeste",
      .plan = { .rootLo = 48, .rootHi = 100, .rootStep = 9, .layers = 1 },
      .description = "Dreamy hybrid of celesta and vibraphone with a gentle shimmer." },
    { .shortId = "keys/harpsichord", .name = "Harpsichord",
      .plan = { .rootLo = 29, .rootHi = 89, .rootStep = 8, .layers = 1 },
      .description = "Quilled 8' + 4' strings with jack click and soundboard." },
    { .shortId = "keys/dulcitone", .name = "Dulcitone",
      .plan = { .rootLo = 40, .rootHi = 96, .rootStep = 8, .layers = 1 },
      .description = "Felt hammers on tuning forks: pure, sweet, with a faint metallic clang." },
    { .shortId = "keys/glass_ep", .name = "FM Glass EP",
      .plan = { .rootLo = 36, .rootHi = 96, .rootStep = 10, .layers = 1 },
      .description = "Inharmonic 1:3.5 FM piano with a crystalline attack." },
    { .shortId = "keys/felt_piano", .name = "Felt Piano",
      .plan = { .rootLo = 24, .rootHi = 96, .rootStep = 9, .layers = 2 },
      .description = "Intimate upright with felt on the hammers: stiff triple strings, soft thock; two velocity layers." },
};

} // namespace

void registerKeys(std::vector<FactoryDef>& defs)
{
    for (const FactoryRow& row : kKeysRows)
        defs.push_back(makePlannedDef(row, "Keys", {}));
}

} // namespace orrery::dsp::detail
