// The Bowed sources: source indices 43 to 50. Six are bowed strings, one BowDef each, rendered
// by the bow-and-string model (solo players mono, sections stereo in a room); the bowed metal
// plate and the bowed glass have renderers of their own. Every source loops.
#include "dsp/factory/FactoryDef.h"
#include "dsp/factory/bowed/BowedMetalGlass.h"
#include "dsp/factory/bowed/BowedStringSource.h"

#include <iterator>
#include <utility>

namespace orrery::dsp::detail {

namespace {

std::vector<BodyResonator::Res> bodyOf(const auto& table) { return { std::begin(table), std::end(table) }; }

// The erhu's snakeskin resonator: a nasal hump near 900 Hz.
constexpr BodyResonator::Res kErhuBody[] = { { 900, 3, 1.0 }, { 2600, 3, 0.5 }, { 450, 4, 0.3 } };

struct BowedRow {
    FactoryRow row;
    ZoneRenderer render;
};

ZoneRenderer stringRenderer(BowDef def)
{
    return [def = std::move(def)](SampleZone& zone, int root, int, Rng& rng) { renderBowedString(zone, root, def, rng); };
}

ZonePlan planOf(const BowDef& d)
{
    return { .rootLo = d.rootLo, .rootHi = d.rootHi, .rootStep = d.rootStep, .layers = 1, .matchedLoudness = d.matchedLoudness };
}

BowedRow stringRow(const char* shortId, const char* name, const char* description, BowDef def)
{
    const ZonePlan plan = planOf(def);
    return { { .shortId = shortId, .name = name, .plan = plan, .description = description }, stringRenderer(std::move(def)) };
}

// Every bowed string keeps BowDef's defaults for what they share: 1.5 thousandths of bow noise,
// a 1 s lead-in before a 2 s loop and a 0.15 s scoop time (only the erhu scoops, over 0.18 s).
// The string ensemble spans C2 to C6 on violin bodies; like a real section it plays the notes
// below the violin's G3 on violas and those below the viola's C3 on cellos (through a violin
// body its C3 would sound the body's 275 Hz resonance on its octave, 5 dB over the fundamental).
std::vector<BowedRow> bowedRows()
{
    return {
        stringRow("bowed/cello_sul_tasto", "Cello Sul Tasto",
                  "Solo cello bowed over the fingerboard: soft, veiled, intimate with gentle vibrato.",
                  { .rootLo = 36, .rootHi = 72, .rootStep = 6, .bowPosition = 0.2, .bowForce = 0.3,
                    .bowVelocity = 0.16, .vibratoRate = 5.2, .vibratoDepth = 12, .vibratoDelay = 0.25,
                    .brightness = 6, .body = bodyOf(kCelloBody), .bodyMix = 0.5, .attack = 0.3, .players = 1,
                    .matchedLoudness = true }),
        stringRow("bowed/viola_ensemble", "Viola Ensemble",
                  "Four violas: warm mid-range section with natural chorus and room.",
                  { .rootLo = 48, .rootHi = 84, .rootStep = 9, .bowPosition = 0.13, .bowForce = 0.45,
                    .bowVelocity = 0.2, .vibratoRate = 5.5, .vibratoDepth = 14, .vibratoDelay = 0.25,
                    .brightness = 14, .body = bodyOf(kViolaBody), .bodyMix = 0.5, .attack = 0.2, .players = 4,
                    .detuneSpread = 7, .room = 0.25 }),
        { { .shortId = "bowed/bowed_metal", .name = "Bowed Metal",
            .plan = { .rootLo = 36, .rootHi = 84, .rootStep = 12, .layers = 1 },
            .description = "Bow on a metal plate: singing inharmonic modes with friction grain (stereo, seamless loop)." },
          [](SampleZone& zone, int root, int, Rng& rng) { renderBowedMetal(zone, root, rng); } },
        { { .shortId = "bowed/bowed_glass", .name = "Bowed Glass",
            .plan = { .rootLo = 48, .rootHi = 96, .rootStep = 12, .layers = 1 },
            .description = "Rubbed wine-glass tones: pure partials, slow beating and airy friction." },
          [](SampleZone& zone, int root, int, Rng& rng) { renderBowedGlass(zone, root, rng); } },
        stringRow("bowed/violin_solo", "Solo Violin", "Expressive solo violin with singing vibrato.",
                  { .rootLo = 55, .rootHi = 87, .rootStep = 8, .bowPosition = 0.11, .bowForce = 0.55,
                    .bowVelocity = 0.2, .vibratoRate = 6.0, .vibratoDepth = 18, .vibratoDelay = 0.25,
                    .brightness = 20, .body = bodyOf(kViolinBody), .bodyMix = 0.5, .attack = 0.2, .players = 1 }),
        stringRow("bowed/contrabass", "Contrabass", "Arco double bass: deep, woody, slow vibrato.",
                  { .rootLo = 28, .rootHi = 55, .rootStep = 6, .bowPosition = 0.15, .bowForce = 0.5,
                    .bowVelocity = 0.2, .vibratoRate = 4.6, .vibratoDepth = 9, .vibratoDelay = 0.25,
                    .brightness = 10, .body = bodyOf(kBassBody), .bodyMix = 0.5, .attack = 0.3, .players = 1 }),
        stringRow("bowed/string_ensemble", "String Ensemble", "Six-player string section, wide and lush.",
                  { .rootLo = 36, .rootHi = 84, .rootStep = 12, .bowPosition = 0.12, .bowForce = 0.5,
                    .bowVelocity = 0.2, .vibratoRate = 5.6, .vibratoDepth = 15, .vibratoDelay = 0.25,
                    .brightness = 16, .body = bodyOf(kViolinBody), .bodyMix = 0.5, .attack = 0.35, .players = 6,
                    .detuneSpread = 10, .room = 0.3,
                    .lowerBodies = { { 55, bodyOf(kViolaBody) }, { 48, bodyOf(kCelloBody) } } }),
        stringRow("bowed/erhu", "Erhu",
                  "Chinese two-string fiddle: nasal snakeskin resonator, scooped attack, wide vibrato.",
                  { .rootLo = 55, .rootHi = 91, .rootStep = 9, .bowPosition = 0.12, .bowForce = 0.6,
                    .bowVelocity = 0.2, .vibratoRate = 5.0, .vibratoDepth = 28, .vibratoDelay = 0.3,
                    .brightness = 18, .body = bodyOf(kErhuBody), .bodyMix = 0.6, .attack = 0.2, .players = 1,
                    .scoopCents = -70, .scoopTime = 0.18 }),
    };
}

} // namespace

void registerBowed(std::vector<FactoryDef>& defs)
{
    for (BowedRow& r : bowedRows())
        defs.push_back(makePlannedDef(r.row, "Bowed", std::move(r.render)));
}

} // namespace orrery::dsp::detail
