// The Percussion sources (drums, hand percussion and cymbals): source indices 85 to 106.
// Their renderers are not built yet: every row registers its zone plan with an empty
// renderer, so the library lists these sources and reports them unavailable.
#include "dsp/factory/FactoryDef.h"

namespace orrery::dsp::detail {

namespace {

constexpr FactoryRow kPercussionRows[] = {
    { .shortId = "perc/kick", .name = "Kick Drum",
      .plan = kSingleZone,
      .description = "Punchy kick: pitch-swept body with a beater click." },
    { .shortId = "perc/kick_boom", .name = "Long Boom",
      .plan = kSingleZone,
      .description = "Long, deep electronic boom kick." },
    { .shortId = "perc/snare", .name = "Snare Drum",
      .plan = kSingleZone,
      .description = "Tight snare: drum-head modes plus bright wire rattle." },
    { .shortId = "perc/brush_snare", .name = "Brush Snare",
      .plan = kSingleZone,
      .description = "Wire brush swish on a snare head." },
    { .shortId = "perc/hat_closed", .name = "Closed Hi-Hat",
      .plan = kSingleZone,
      .description = "Metallic six-oscillator closed hat." },
    { .shortId = "perc/hat_open", .name = "Open Hi-Hat",
      .plan = kSingleZone,
      .description = "Sizzling open hi-hat." },
    { .shortId = "perc/tom", .name = "Tom",
      .plan = kSingleZone,
      .description = "Rack tom with a natural pitch drop." },
    { .shortId = "perc/clap", .name = "Hand Clap",
      .plan = kSingleZone,
      .description = "Layered hand claps in a small room (stereo)." },
    { .shortId = "perc/frame_drum", .name = "Frame Drum",
      .plan = kSingleZone,
      .description = "Large frame drum played with the palm: deep, soft and warm." },
    { .shortId = "perc/percussive_snow", .name = "Snow Crunch",
      .plan = kSingleZone,
      .description = "A boot crunching into fresh snow: crackling micro-fractures (stereo)." },
    { .shortId = "perc/shaker", .name = "Shaker",
      .plan = kSingleZone,
      .description = "Seed shaker: grains colliding in a gourd (stereo)." },
    { .shortId = "perc/woodblock", .name = "Woodblock",
      .plan = kSingleZone,
      .description = "Hollow wooden block struck with a hard stick." },
    { .shortId = "perc/cowbell", .name = "Cowbell",
      .plan = kSingleZone,
      .description = "Classic two-oscillator drum machine cowbell." },
    { .shortId = "perc/rimshot", .name = "Rimshot",
      .plan = kSingleZone,
      .description = "Sharp rim click with a ringing crack." },
    { .shortId = "perc/conga", .name = "Conga",
      .plan = kSingleZone,
      .description = "Open conga tone with skin slap." },
    { .shortId = "perc/tabla", .name = "Tabla",
      .plan = kSingleZone,
      .description = "Dayan stroke: harmonic ring of the syahi-loaded head." },
    { .shortId = "perc/cajon", .name = "Cajon",
      .plan = kSingleZone,
      .description = "Box drum: bass thump with snare-wire buzz." },
    { .shortId = "perc/triangle", .name = "Triangle",
      .plan = kSingleZone,
      .description = "Orchestral triangle: bright, endlessly shimmering." },
    { .shortId = "perc/cabasa", .name = "Cabasa",
      .plan = kSingleZone,
      .description = "Steel bead chain scraped over a ridged cylinder." },
    { .shortId = "perc/crash", .name = "Crash Cymbal",
      .plan = kSingleZone,
      .description = "Wide crash cymbal (stereo)." },
    { .shortId = "perc/ride", .name = "Ride Cymbal",
      .plan = kSingleZone,
      .description = "Ride cymbal: bell ping over a dark wash (stereo)." },
    { .shortId = "perc/timpani", .name = "Timpani",
      .plan = { .rootLo = 36, .rootHi = 60, .rootStep = 6, .layers = 1 },
      .description = "Tuned kettle drums with felt mallets (pitched)." },
};

} // namespace

void registerPercussion(std::vector<FactoryDef>& defs)
{
    for (const FactoryRow& row : kPercussionRows)
        defs.push_back(makePlannedDef(row, "Percussion", {}));
}

} // namespace orrery::dsp::detail
