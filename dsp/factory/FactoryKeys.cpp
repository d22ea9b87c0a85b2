// The Keys sources (electric, struck and string keyboards): source indices 0 to 11. Each row
// has its own zone renderer: the FM tine, reed and glass electric pianos (keys/ElectricPianos),
// the struck modal keyboards (keys/ModalKeys) and the waveguide-string keyboards
// (keys/StringKeys).
#include "dsp/factory/FactoryDef.h"
#include "dsp/factory/keys/ElectricPianos.h"
#include "dsp/factory/keys/ModalKeys.h"
#include "dsp/factory/keys/StringKeys.h"

#include <utility>

namespace orrery::dsp::detail {

namespace {

// The reference voice of the three. The other two keep its bellRatio, decayHi and drive, and
// differ in how strong the bell and the FM are.
constexpr EpVoice kTineVoice { .bellRatio = 14, .bellIndex = 1.2, .fmIndex = 1.5, .chorusCents = 2.5,
                               .decayLo = 7.0, .decayHi = 1.8, .drive = 1.0, .thirdLevel = 0, .bellLevel = 0.45 };
constexpr EpVoice kBellTineVoice { .bellRatio = 14, .bellIndex = 2.0, .fmIndex = 1.1, .chorusCents = 2.5,
                                   .decayLo = 7.0, .decayHi = 1.8, .drive = 1.0, .thirdLevel = 0.25, .bellLevel = 0.7 };
// The opposite direction: bellIndex, fmIndex and bellLevel are the lowest of the three,
// chorusCents rises from 2.5 to 4.0, and decayLo from 7.0 to 9.0. decayHi stays at 1.8, so the
// longer decay is asked for at one end of the pair only.
constexpr EpVoice kMellowVoice { .bellRatio = 14, .bellIndex = 0.5, .fmIndex = 0.7, .chorusCents = 4.0,
                                 .decayLo = 9.0, .decayHi = 1.8, .drive = 1.0, .thirdLevel = 0, .bellLevel = 0.25 };

// Binds a voice and a layer count to the common renderer signature. The renderer is told the layer
// being rendered but cannot see the plan, so layers has to equal the row's .layers: tine_ep says 2
// in both places, dyno_ep and mellow_ep say 1. Change them together.
ZoneRenderer fmEp(int layers, const EpVoice& voice)
{
    // Both captures are copies, so the closure does not depend on the caller's voice and can run
    // long after registration.
    return [layers, voice](SampleZone& zone, int root, int layer, Rng& rng) {
        renderFmEp(zone, root, layer, layers, rng, voice);
    };
}

// The note is built once, when the table is made, and the closure keeps it for all of the source's
// zones; what changes from zone to zone is the root and the random stream. The layer is ignored,
// so rows using this must stay at one layer, or both layers would be rendered from the same note.
ZoneRenderer modalKey(ModalNote note)
{
    return [note = std::move(note)](SampleZone& zone, int root, int, Rng& rng) { renderModalKey(zone, root, rng, note); };
}

// Keeps a row's layout and its renderer side by side, so that registerKeys can hand both to
// makePlannedDef.
struct KeysRow {
    FactoryRow row;
    ZoneRenderer render;
};

// Makes a fresh table on each call, which is why registerKeys may move the renderers out of it.
std::vector<KeysRow> keysRows()
{
    // Row order is index order, tine_ep at 0 and felt_piano at 11. The three rows with two layers
    // (tine_ep, wurly, felt_piano) pass the layer on to their renderer; the others drop it, so
    // raising .layers on one of those also needs a renderer that uses it. renderGlassEp takes no
    // random stream, so its lambda leaves that argument unnamed too.
    return {
        { { .shortId = "keys/tine_ep", .name = "Tine Electric Piano",
            .plan = { .rootLo = 28, .rootHi = 100, .rootStep = 9, .layers = 2 },
            .description = "FM tine piano with bell-like attack and warm body; two velocity layers (hard layer barks)." },
          fmEp(2, kTineVoice) },
        { { .shortId = "keys/dyno_ep", .name = "Bell Tine EP",
            .plan = { .rootLo = 28, .rootHi = 100, .rootStep = 9, .layers = 1 },
            .description = "Bright, bell-heavy tine EP in the style of modded 80s pianos." },
          fmEp(1, kBellTineVoice) },
        { { .shortId = "keys/mellow_ep", .name = "Mellow Tine EP",
            .plan = { .rootLo = 28, .rootHi = 100, .rootStep = 9, .layers = 1 },
            .description = "Soft, round tine piano with gentle chorus and long sustain." },
          fmEp(1, kMellowVoice) },
        { { .shortId = "keys/wurly", .name = "Reed Piano",
            .plan = { .rootLo = 33, .rootHi = 96, .rootStep = 9, .layers = 2 },
            .description = "Reed electric piano with electrostatic pickup grit; hard layer growls." },
          [](SampleZone& zone, int root, int layer, Rng& rng) { renderReedPiano(zone, root, layer, rng); } },
        { { .shortId = "keys/clav", .name = "Funky Clav",
            .plan = { .rootLo = 36, .rootHi = 84, .rootStep = 8, .layers = 1, .matchedLoudness = true },
            .description = "Bright plucked clavichord with dual pickup comb and honk." },
          [](SampleZone& zone, int root, int, Rng& rng) { renderClav(zone, root, rng); } },
        { { .shortId = "keys/toy_piano", .name = "Toy Piano",
            .plan = { .rootLo = 48, .rootHi = 96, .rootStep = 8, .layers = 1 },
            .description = "Struck metal rods in a little wooden box; slightly out of tune by design." },
          modalKey(toyPianoNote()) },
        { { .shortId = "keys/piano_harmonics", .name = "Piano Harmonics",
            .plan = { .rootLo = 36, .rootHi = 96, .rootStep = 10, .layers = 1 },
            .description = "Glassy flageolet tones of a grand piano string: pure, slightly inharmonic, long ringing." },
          modalKey(pianoHarmonicsNote()) },
        { { .shortId = "keys/celestaphone", .name = "Glass Celeste",
            .plan = { .rootLo = 48, .rootHi = 100, .rootStep = 9, .layers = 1 },
            .description = "Dreamy hybrid of celesta and vibraphone with a gentle shimmer." },
          modalKey(celestaphoneNote()) },
        { { .shortId = "keys/harpsichord", .name = "Harpsichord",
            .plan = { .rootLo = 29, .rootHi = 89, .rootStep = 8, .layers = 1, .matchedLoudness = true },
            .description = "Quilled 8' + 4' strings with jack click and soundboard." },
          [](SampleZone& zone, int root, int, Rng& rng) { renderHarpsichord(zone, root, rng); } },
        { { .shortId = "keys/dulcitone", .name = "Dulcitone",
            .plan = { .rootLo = 40, .rootHi = 96, .rootStep = 8, .layers = 1 },
            .description = "Felt hammers on tuning forks: pure, sweet, with a faint metallic clang." },
          modalKey(dulcitoneNote()) },
        { { .shortId = "keys/glass_ep", .name = "FM Glass EP",
            .plan = { .rootLo = 36, .rootHi = 96, .rootStep = 10, .layers = 1 },
            .description = "Inharmonic 1:3.5 FM piano with a crystalline attack." },
          [](SampleZone& zone, int root, int, Rng&) { renderGlassEp(zone, root); } },
        { { .shortId = "keys/felt_piano", .name = "Felt Piano",
            .plan = { .rootLo = 24, .rootHi = 96, .rootStep = 9, .layers = 2, .matchedLoudness = true },
            .description = "Intimate upright with felt on the hammers: stiff triple strings, soft thock; two velocity layers." },
          [](SampleZone& zone, int root, int layer, Rng& rng) { renderFeltPiano(zone, root, layer, rng); } },
    };
}

} // namespace

void registerKeys(std::vector<FactoryDef>& defs)
{
    // The loop variable is a non-const reference so that each renderer can be moved into its
    // definition. The temporary table lives until the loop ends, and the row's text is copied into
    // the definition before then.
    for (KeysRow& r : keysRows())
        defs.push_back(makePlannedDef(r.row, "Keys", std::move(r.render)));
}

} // namespace orrery::dsp::detail
