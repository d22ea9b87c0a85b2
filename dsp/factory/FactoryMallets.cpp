// The Mallets & Bells sources (struck bars, plates, tines, bowls and bells): source indices 28
// to 42. Fourteen are a MalletDef each, rendered by renderMallet; the Sparkle Metallophone has
// its own renderer (mallets/Mallets).
#include "dsp/factory/FactoryDef.h"
#include "dsp/factory/mallets/Mallets.h"

#include <utility>

namespace orrery::dsp::detail {

namespace {

// Shared by add and the Sparkle Metallophone's direct registration, so both paths file under the
// same browser category.
constexpr const char* kCategory = "Mallets & Bells";

// The category's registration of one MalletDef: its zones over the def's own root grid and
// layers, each rendered from the def's copy.
void add(std::vector<FactoryDef>& defs, const char* shortId, const char* name, const char* description, MalletDef def)
{
    // The plan has to be read from def before the next statement moves def into the closure; after
    // that its contents are unspecified. Taking the layout from the def also means the zones and
    // the renderer cannot disagree about the layer count.
    const ZonePlan plan { .rootLo = def.rootLo, .rootHi = def.rootHi, .rootStep = def.rootStep, .layers = def.layers };
    ZoneRenderer render = [def = std::move(def)](SampleZone& zone, int root, int layer, Rng& rng) {
        renderMallet(zone, root, layer, rng, def);
    };
    defs.push_back(makePlannedDef({ .shortId = shortId, .name = name, .plan = plan, .description = description },
                                  kCategory, std::move(render)));
}

// Modes are { ratio, amp, decay s, beat Hz }; strikes { brightness Hz, attackMs, noise,
// noiseDecayMs, noiseFreq Hz, noiseQ }.
MalletDef mallet(int lo, int hi, int step, double lengthLo, double lengthHi, double decayLo, double decayHi,
              std::vector<Mode> modes, Strike strike)
{
    // The arguments are positional and the numeric ones convert silently, so a swapped pair still
    // compiles. Every call below gives Lo values larger than the Hi values for length and decay,
    // and gives its loudest mode amp 1 and decay 1, with the other modes below it in amplitude and
    // no longer in decay. Fields not named here, such as layers, body and detuneCents, keep
    // MalletDef's defaults unless the caller sets them afterwards.
    return { .rootLo = lo, .rootHi = hi, .rootStep = step, .lengthLo = lengthLo, .lengthHi = lengthHi,
             .decayScaleLo = decayLo, .decayScaleHi = decayHi, .modes = std::move(modes), .strike = strike };
}

} // namespace

// Call order gives the indices, marimba at 28 through music box at 42, so the sequence must not be
// rearranged.
void registerMallets(std::vector<FactoryDef>& defs)
{
    // The second mode at 3.99 sits just under two octaves above the fundamental, as marimba bars
    // are tuned: for a 440 Hz note it falls near 1756 Hz.
    MalletDef marimba = mallet(36, 96, 8, 3.2, 1.4, 2.2, 0.55, { { 1, 1, 1, 0 }, { 3.99, 0.32, 0.28, 0 }, { 9.9, 0.1, 0.09, 0 } },
                            { 3200, 1.0, 0.06, 3, 900, 0.8 });
    // Must be set before add, which reads layers for the plan. With two layers the build also
    // matches their loudness, so the harder one never ends up quieter.
    marimba.layers = 2;
    add(defs, "mallet/marimba", "Marimba",
        "Rosewood bars over tuned tubes; yarn mallets soft, harder and brighter at high velocity.", std::move(marimba));

    add(defs, "mallet/vibraphone", "Vibraphone", "Aluminium bars, motor off: pure, long-ringing, no tremolo.",
        mallet(48, 89, 8, 5.0, 3.0, 6.0, 2.8, { { 1, 1, 1, 0 }, { 4, 0.25, 0.15, 0 }, { 10, 0.06, 0.05, 0 } },
            { 3000, 1.2, 0.03, 4, 2500, 0.8 }));

    // 1, 2.756, 5.404 and 8.933 are the bending modes of a uniform free bar, left untuned, which
    // is where the inharmonic sound comes from.
    add(defs, "mallet/glass_marimba", "Glass Marimba",
        "Struck glass bars: inharmonic, crystalline overtones with gentle beating.",
        mallet(48, 96, 8, 3.5, 1.6, 3.0, 1.2,
            { { 1, 1, 1, 0 }, { 2.756, 0.5, 0.6, 1.3 }, { 5.404, 0.25, 0.35, 0 }, { 8.933, 0.12, 0.2, 0 } },
            { 8000, 0.4, 0.04, 4, 5000, 0.8 }));

    // The modes are not sorted by ratio: 2.76 comes after 4. The steel pan, handbell and music box
    // tables are unsorted too, so code reading them cannot count on rising order.
    add(defs, "mallet/celesta", "Celesta", "Felt hammers on steel plates with wooden resonators; soft mechanism thunk.",
        mallet(60, 108, 9, 3.0, 1.5, 2.6, 1.0, { { 1, 1, 1, 0 }, { 4, 0.12, 0.2, 0 }, { 2.76, 0.05, 0.3, 0 } },
            { 4000, 1.5, 0.12, 4, 700, 0.8 }));

    // The beats are the fastest in the category: 4.5 Hz on the fundamental is a swell about every
    // 0.22 s, and 6 Hz on the second mode one about every 0.17 s.
    add(defs, "mallet/gamelan", "Gamelan Gender",
        "Bronze keys tuned in pairs for the shimmering 'ombak' beating of Balinese gamelan.",
        mallet(48, 84, 8, 5.0, 3.0, 5.0, 2.5,
            { { 1, 1, 1, 4.5 }, { 2.71, 0.45, 0.5, 6 }, { 4.8, 0.25, 0.3, 0 }, { 6.9, 0.12, 0.2, 0 } },
            { 5000, 0.6, 0.08, 4, 2000, 0.8 }));

    // There is no mode at ratio 1. The strong modes at 2, 2.99 and 4.17 lie close to 2:3:4, and
    // the ear supplies the missing fundamental at 1, which is the note played. Scaling the table
    // so that its loudest mode sat at 1 would make the bell sound an octave low.
    add(defs, "mallet/tubular_bell", "Tubular Bells",
        "Orchestral chimes: brass tubes struck with a rawhide hammer, long majestic ring.",
        mallet(48, 84, 12, 6.0, 4.5, 7.0, 4.5,
            { { 0.222, 0.08, 0.6, 0 }, { 0.617, 0.22, 0.8, 0 }, { 1.21, 0.45, 0.9, 0 }, { 2, 1, 1, 0.6 },
              { 2.99, 0.8, 0.8, 0 }, { 4.17, 0.55, 0.6, 0 }, { 5.53, 0.35, 0.45, 0 }, { 7.1, 0.2, 0.3, 0 } },
            { 7000, 0.4, 0.1, 4, 3000, 0.8 }));

    // Has no MalletDef, so it bypasses add and writes its plan out by hand. It is pushed here,
    // between the other calls, to hold index 34. Its renderer ignores the layer, so the plan stays
    // at one.
    defs.push_back(makePlannedDef({ .shortId = "mallet/magic_wand", .name = "Sparkle Metallophone",
                                    .plan = { .rootLo = 48, .rootHi = 96, .rootStep = 8, .layers = 1 },
                                    .description = "Bright metallophone note followed by a cascade of sparkling high "
                                                   "partials (stereo)." },
                                  kCategory,
                                  [](SampleZone& zone, int root, int, Rng& rng) { renderMagicWand(zone, root, rng); }));

    MalletDef kalimba = mallet(48, 96, 8, 2.8, 1.4, 2.2, 0.9, { { 1, 1, 1, 0 }, { 5.9, 0.28, 0.12, 0 }, { 13.5, 0.08, 0.05, 0 } },
                            { 5000, 0.5, 0.08, 4, 1200, 0.8 });
    // mallet has no parameter for the body, so it is set on the named object before add takes it.
    kalimba.body = { { 250, 6, 0.4 }, { 620, 5, 0.25 } };
    add(defs, "mallet/kalimba", "Kalimba", "Thumb piano: plucked steel tines over a hollow wooden box.", std::move(kalimba));

    // Beat rates rise with the partials, 0.9, 1.6 and 2.2 Hz, so their swells, about 1.1, 0.6 and
    // 0.45 s long, drift against each other instead of pulsing together.
    add(defs, "mallet/singing_bowl", "Singing Bowl",
        "Himalayan bowl struck with a suede mallet: slow beating partials, very long ring.",
        mallet(36, 84, 12, 7.0, 6.0, 9.0, 6.0,
            { { 1, 1, 1, 0.9 }, { 2.71, 0.5, 0.7, 1.6 }, { 5.15, 0.3, 0.5, 2.2 }, { 8.27, 0.15, 0.35, 0 },
              { 12, 0.08, 0.25, 0 } },
            { 1800, 3.0, 0.02, 4, 800, 0.8 }));

    // Ratio 3 is a twelfth, the usual xylophone tuning, against the marimba's double octave.
    // Lengths and decays are the shortest in the category.
    add(defs, "mallet/xylophone", "Xylophone", "Hard mallets on rosewood: dry, bright and articulate.",
        mallet(53, 108, 9, 1.6, 0.7, 1.0, 0.3, { { 1, 1, 1, 0 }, { 3, 0.4, 0.4, 0 }, { 6, 0.15, 0.2, 0 } },
            { 9000, 0.3, 0.15, 2, 3500, 0.8 }));

    add(defs, "mallet/glockenspiel", "Glockenspiel", "Steel bars and brass mallets: piercing, bell-like and long.",
        mallet(67, 108, 9, 3.5, 2.0, 3.2, 1.6, { { 1, 1, 1, 0 }, { 2.71, 0.25, 0.5, 0 }, { 5.15, 0.1, 0.3, 0 } },
            { 12000, 0.25, 0.05, 2, 6000, 0.8 }));

    add(defs, "mallet/crotales", "Crotales", "Antique cymbals: tiny tuned bronze discs with a pure, endless shimmer.",
        mallet(72, 108, 12, 5.0, 3.5, 6.0, 3.5,
            { { 1, 1, 1, 0.5 }, { 2.32, 0.3, 0.7, 0 }, { 4.25, 0.15, 0.5, 0 }, { 6.5, 0.08, 0.35, 0 } },
            { 9000, 0.3, 0.03, 4, 7000, 0.8 }));

    // Ratios 2 and 3 are exact harmonics; 4.03 is slightly sharp, and the faint 1.51, near a
    // fifth, falls outside the harmonic series.
    add(defs, "mallet/steel_pan", "Steel Pan",
        "Caribbean steel drum: harmonically tuned note areas, round 'ping' attack.",
        mallet(52, 88, 8, 2.5, 1.4, 1.8, 0.9,
            { { 1, 1, 1, 0 }, { 2, 0.65, 0.7, 0 }, { 3, 0.35, 0.45, 0 }, { 4.03, 0.1, 0.25, 0 }, { 1.51, 0.05, 0.3, 0 } },
            { 4500, 0.8, 0.06, 4, 1500, 0.8 }));

    // The twelfth at ratio 3 has amplitude 0.4 against 0.15 for the octave at 2, so it colours the
    // tone more.
    add(defs, "mallet/handbell", "Handbell", "English handbell: bronze casting with a warm twelfth partial.",
        mallet(55, 96, 9, 5.0, 3.0, 6.0, 3.0,
            { { 1, 1, 1, 0.8 }, { 3, 0.4, 0.6, 0 }, { 2, 0.15, 0.7, 0 }, { 4.2, 0.2, 0.4, 0 }, { 5.4, 0.1, 0.3, 0 } },
            { 4000, 1.0, 0.02, 4, 2000, 0.8 }));

    MalletDef musicBox = mallet(60, 108, 9, 2.6, 1.4, 2.2, 1.0,
                             { { 1, 1, 1, 0 }, { 5.4, 0.22, 0.25, 0 }, { 12.4, 0.08, 0.1, 0 }, { 2, 0.03, 0.6, 0 } },
                             { 10000, 0.3, 0.1, 2, 4000, 0.8 });
    // Four cents is a frequency ratio of about 1.0023, roughly 1 Hz at 440 Hz. Like layers and
    // body, it has to be set before the def is moved into add.
    musicBox.detuneCents = 4;
    add(defs, "mallet/music_box", "Music Box", "Comb tines plucked by a pinned cylinder; delicate and nostalgic.",
        std::move(musicBox));
}

} // namespace orrery::dsp::detail
