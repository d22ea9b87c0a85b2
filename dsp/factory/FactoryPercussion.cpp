// The Percussion sources (drums, hand percussion and cymbals): source indices 85 to 106. Every
// source but the timpani is one unpitched zone; the timpani is tuned at the roots 36 to 60.
// The renderers live in percussion/.
#include "dsp/factory/FactoryDef.h"
#include "dsp/factory/percussion/PercussionRenderers.h"

#include <utility>

namespace orrery::dsp::detail {

namespace {

using namespace percussion;

// A source's renderer: the zone, its root and its Rng (only the timpani uses the root).
using PercussionRenderer = void (*)(SampleZone& zone, int root, Rng& rng);

// One percussion source: what the catalogue shows, and the function that synthesises its sound.
// The two halves part again in registerPercussion, where row goes to makePlannedDef as it stands
// and render is first wrapped to fit the ZoneRenderer signature.
struct PercussionRow {
    // The plan inside sets which roots are asked for. The timpani's runs from 36 to 60 in steps of
    // 6, so its span of 24 divides evenly into the five roots 36, 42, 48, 54 and 60, in one layer.
    // The other rows use kSingleZone.
    FactoryRow row;
    // A plain function pointer, so a lambda in the table converts to it only while it captures
    // nothing. Settings that tell two sources apart are therefore written as constants inside the
    // lambda body.
    PercussionRenderer render;
};

const PercussionRow kPercussionRows[] = {
    { { .shortId = "perc/kick", .name = "Kick Drum", .plan = kSingleZone,
        .description = "Punchy kick: pitch-swept body with a beater click." },
      [](SampleZone& z, int, Rng& r) { kick(z, r, false); } },
    // Seeded as "factory:perc/kick_808", its former id, so it still renders the same audio.
    { { .shortId = "perc/kick_boom", .name = "Long Boom", .plan = kSingleZone,
        .description = "Long, deep electronic boom kick." },
      [](SampleZone& z, int, Rng& r) { kick(z, r, true); } },
    { { .shortId = "perc/snare", .name = "Snare Drum", .plan = kSingleZone,
        .description = "Tight snare: drum-head modes plus bright wire rattle." },
      [](SampleZone& z, int, Rng& r) { snare(z, r); } },
    { { .shortId = "perc/brush_snare", .name = "Brush Snare", .plan = kSingleZone,
        .description = "Wire brush swish on a snare head." },
      [](SampleZone& z, int, Rng& r) { brushSnare(z, r); } },
    { { .shortId = "perc/hat_closed", .name = "Closed Hi-Hat", .plan = kSingleZone,
        .description = "Metallic six-oscillator closed hat." },
      [](SampleZone& z, int, Rng& r) { hihat(z, r, 0.035); } },
    { { .shortId = "perc/hat_open", .name = "Open Hi-Hat", .plan = kSingleZone,
        .description = "Sizzling open hi-hat." },
      [](SampleZone& z, int, Rng& r) { hihat(z, r, 0.32); } },
    { { .shortId = "perc/tom", .name = "Tom", .plan = kSingleZone,
        .description = "Rack tom with a natural pitch drop." },
      [](SampleZone& z, int, Rng& r) { tom(z, r); } },
    { { .shortId = "perc/clap", .name = "Hand Clap", .plan = kSingleZone,
        .description = "Layered hand claps in a small room (stereo)." },
      [](SampleZone& z, int, Rng& r) { clap(z, r); } },
    { { .shortId = "perc/frame_drum", .name = "Frame Drum", .plan = kSingleZone,
        .description = "Large frame drum played with the palm: deep, soft and warm." },
      [](SampleZone& z, int, Rng& r) { frameDrum(z, r); } },
    { { .shortId = "perc/percussive_snow", .name = "Snow Crunch", .plan = kSingleZone,
        .description = "A boot crunching into fresh snow: crackling micro-fractures (stereo)." },
      [](SampleZone& z, int, Rng& r) { snowCrunch(z, r); } },
    { { .shortId = "perc/shaker", .name = "Shaker", .plan = kSingleZone,
        .description = "Seed shaker: grains colliding in a gourd (stereo)." },
      [](SampleZone& z, int, Rng& r) { shaker(z, r); } },
    { { .shortId = "perc/woodblock", .name = "Woodblock", .plan = kSingleZone,
        .description = "Hollow wooden block struck with a hard stick." },
      [](SampleZone& z, int, Rng& r) { woodblock(z, r); } },
    { { .shortId = "perc/cowbell", .name = "Cowbell", .plan = kSingleZone,
        .description = "Classic two-oscillator drum machine cowbell." },
      [](SampleZone& z, int, Rng& r) { cowbell(z, r); } },
    { { .shortId = "perc/rimshot", .name = "Rimshot", .plan = kSingleZone,
        .description = "Sharp rim click with a ringing crack." },
      [](SampleZone& z, int, Rng& r) { rimshot(z, r); } },
    { { .shortId = "perc/conga", .name = "Conga", .plan = kSingleZone,
        .description = "Open conga tone with skin slap." },
      [](SampleZone& z, int, Rng& r) { conga(z, r); } },
    { { .shortId = "perc/tabla", .name = "Tabla", .plan = kSingleZone,
        .description = "Dayan stroke: harmonic ring of the syahi-loaded head." },
      [](SampleZone& z, int, Rng& r) { tabla(z, r); } },
    { { .shortId = "perc/cajon", .name = "Cajon", .plan = kSingleZone,
        .description = "Box drum: bass thump with snare-wire buzz." },
      [](SampleZone& z, int, Rng& r) { cajon(z, r); } },
    { { .shortId = "perc/triangle", .name = "Triangle", .plan = kSingleZone,
        .description = "Orchestral triangle: bright, endlessly shimmering." },
      [](SampleZone& z, int, Rng& r) { triangle(z, r); } },
    { { .shortId = "perc/cabasa", .name = "Cabasa", .plan = kSingleZone,
        .description = "Steel bead chain scraped over a ridged cylinder." },
      [](SampleZone& z, int, Rng& r) { cabasa(z, r); } },
    { { .shortId = "perc/crash", .name = "Crash Cymbal", .plan = kSingleZone,
        .description = "Wide crash cymbal (stereo)." },
      [](SampleZone& z, int, Rng& r) { cymbal(z, r, false); } },
    { { .shortId = "perc/ride", .name = "Ride Cymbal", .plan = kSingleZone,
        .description = "Ride cymbal: bell ping over a dark wash (stereo)." },
      [](SampleZone& z, int, Rng& r) { cymbal(z, r, true); } },
    { { .shortId = "perc/timpani", .name = "Timpani",
        .plan = { .rootLo = 36, .rootHi = 60, .rootStep = 6, .layers = 1 },
        .description = "Tuned kettle drums with felt mallets (pitched)." },
      [](SampleZone& z, int root, Rng& r) { timpani(z, root, r); } },
};

} // namespace

// Appends the 22 rows behind whatever defs already holds and never clears it, so the indices
// depend on what was registered before. With 85 definitions present, the kick lands at 85 and the
// timpani at 85 + 21 = 106. A second call would append the whole set again.
void registerPercussion(std::vector<FactoryDef>& defs)
{
    for (const PercussionRow& p : kPercussionRows) {
        // Adapts the three-argument renderer to the four arguments of a ZoneRenderer. The velocity
        // layer is left unnamed and dropped, so a row given a plan with several layers would get
        // no layer number to shape its sound by. The closure copies the function pointer and keeps
        // no reference to the row.
        ZoneRenderer render = [fn = p.render](SampleZone& zone, int root, int, Rng& rng) { fn(zone, root, rng); };
        // The row is passed from the constant table and stays intact, while the wrapper is handed
        // over because it is built afresh on each pass and not used again.
        defs.push_back(makePlannedDef(p.row, "Percussion", std::move(render)));
    }
}

} // namespace orrery::dsp::detail
