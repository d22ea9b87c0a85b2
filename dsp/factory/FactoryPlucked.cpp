// The Plucked sources (guitars, harps, zithers and lutes): source indices 12 to 27. Every source
// is one PluckDef rendered by the waveguide string model at the roots of its plan, as one-shots.
#include "dsp/factory/FactoryDef.h"
#include "dsp/factory/plucked/PluckedString.h"

#include <utility>

namespace orrery::dsp::detail {

namespace {

// A classical guitar's spruce top and air cavity; the palm-muted guitar shares it.
const std::vector<BodyResonator::Res> kGuitarBody = {
    { 98, 8, 0.5 }, { 204, 10, 0.35 }, { 390, 12, 0.2 }, { 540, 10, 0.15 }, { 1200, 4, 0.1 },
};

// One plucked source as written in the table. The rows are filled by position, so the order of the
// members matters: the first three share a type, and swapping two of them would still compile and
// merely put the wrong text in the catalogue.
struct PluckedRow {
    const char* shortId;
    const char* name;
    const char* description;
    // Both halves of the registration come from this one record: add reads the roots, layers and
    // loudness matching from it for the zone plan, then gives the whole of it to the string
    // renderer. It is held by value in a row that is not const, so that registerPlucked can move
    // it out.
    PluckDef def;
};

// Fields left out keep the common values: a one-period excitation, no stiffness, no tension or
// glide (80 ms), one course of two strings 0.35 cents apart mixed 70/30, no pickup comb, a dry
// body path of 1, no thump (300 Hz), no sympathetic strings, one layer, one player, plucked.
std::vector<PluckedRow> pluckedRows()
{
    // The 16 rows are built anew on each call and belong to the caller, which is free to take them
    // apart. Their order fixes the source indices, from the nylon guitar at 12 to the zither at 12
    // + 15 = 27. A root range need not be a whole number of steps: the mandolin's 55 to 91 by 9
    // gives exactly 55, 64, 73, 82 and 91, whereas the harp's span of 65 is not a multiple of its
    // step of 9.
    return {
        { "plucked/nylon", "Nylon Guitar",
          "Classical guitar: warm nylon strings, fingertip pluck, resonant spruce body; two velocity layers.",
          { .lowRoot = 40, .highRoot = 88, .rootStep = 8, .lengthLow = 4.5, .lengthHigh = 2, .decayLow = 4.5,
            .decayHigh = 1.6, .brightLow = 0.35, .brightHigh = 0.5, .pluckBright = 0.35, .pluckPos = 0.18,
            .pluckNoise = 0.4, .body = kGuitarBody, .thump = 0.04, .layers = 2 } },
        { "plucked/steel", "Steel String Guitar", "Bright acoustic steel strings with a shimmering, slightly stiff decay.",
          { .lowRoot = 40, .highRoot = 88, .rootStep = 8, .lengthLow = 5, .lengthHigh = 2.2, .decayLow = 7,
            .decayHigh = 2.5, .brightLow = 0.6, .brightHigh = 0.75, .pluckBright = 0.8, .pluckPos = 0.15,
            .pluckNoise = 0.5, .dispersion = 0.12, .dispersionStages = 2,
            .body = { { 110, 8, 0.4 }, { 230, 10, 0.3 }, { 450, 8, 0.2 }, { 2500, 3, 0.12 } } } },
        { "plucked/harp", "Concert Harp", "Gut strings plucked mid-length: round, ringing, with a soft soundboard bloom.",
          { .lowRoot = 31, .highRoot = 96, .rootStep = 9, .lengthLow = 6, .lengthHigh = 2, .decayLow = 7,
            .decayHigh = 1.8, .brightLow = 0.4, .brightHigh = 0.55, .pluckBright = 0.4, .pluckPos = 0.42,
            .pluckNoise = 0.3, .body = { { 180, 4, 0.3 }, { 420, 4, 0.2 } } } },
        { "plucked/koto", "Koto",
          "Japanese zither: nail pluck near the bridge, characteristic pitch flare, hollow paulownia body.",
          { .lowRoot = 43, .highRoot = 91, .rootStep = 8, .lengthLow = 4, .lengthHigh = 2, .decayLow = 3.5,
            .decayHigh = 1.4, .brightLow = 0.7, .brightHigh = 0.7, .pluckBright = 0.9, .pluckPos = 0.08,
            .pluckNoise = 0.5, .glideCents = 22, .glideMs = 70,
            .body = { { 320, 10, 0.5 }, { 720, 8, 0.35 }, { 1500, 6, 0.2 } }, .bodyDry = 0.8, .matchedLoudness = true } },
        { "plucked/sitar", "Sitar", "Jawari buzz bridge with ringing sympathetic taraf strings.",
          { .lowRoot = 40, .highRoot = 84, .rootStep = 8, .lengthLow = 5, .lengthHigh = 2.5, .decayLow = 4.5,
            .decayHigh = 2, .brightLow = 0.75, .brightHigh = 0.75, .pluckBright = 0.85, .pluckPos = 0.1,
            .pluckNoise = 0.5, .tension = 0.6, .body = { { 250, 6, 0.3 }, { 700, 5, 0.25 }, { 1800, 4, 0.15 } },
            .sympathetic = 6, .sympatheticMix = 0.25 } },
        { "plucked/lyre_harp", "Lyre Harp", "Small folk lyre: soft gut strings, airy and intimate.",
          { .lowRoot = 45, .highRoot = 93, .rootStep = 8, .lengthLow = 4, .lengthHigh = 2, .decayLow = 3.5,
            .decayHigh = 1.5, .brightLow = 0.35, .brightHigh = 0.35, .pluckBright = 0.3, .pluckPos = 0.3,
            .pluckNoise = 0.5, .body = { { 260, 5, 0.35 }, { 600, 5, 0.25 } } } },
        { "plucked/pizzicato", "Pizzicato Strings", "String section pizzicato: three players, slightly staggered, wide stereo.",
          { .lowRoot = 36, .highRoot = 96, .rootStep = 10, .lengthLow = 1.6, .lengthHigh = 0.8, .decayLow = 1.2,
            .decayHigh = 0.5, .brightLow = 0.4, .brightHigh = 0.4, .pluckBright = 0.5, .pluckPos = 0.25,
            .pluckNoise = 0.5, .body = { { 280, 8, 0.5 }, { 450, 8, 0.3 }, { 1000, 4, 0.2 }, { 2800, 3, 0.15 } },
            .players = 3, .matchedLoudness = true } },
        { "plucked/nyckelharpa", "Nyckelharpa", "Keyed fiddle: short bow stroke with a halo of sympathetic resonance strings.",
          { .lowRoot = 48, .highRoot = 86, .rootStep = 8, .lengthLow = 3.5, .lengthHigh = 2.4, .decayLow = 2.5,
            .decayHigh = 1.4, .brightLow = 0.6, .brightHigh = 0.6, .pluckBright = 0.5, .pluckPos = 0.18,
            .pluckNoise = 0.5, .body = { { 290, 7, 0.4 }, { 560, 6, 0.3 }, { 2600, 3, 0.15 } },
            .sympathetic = 10, .sympatheticMix = 0.35, .bowed = true } },
        { "plucked/banjo", "Banjo", "Bright twangy strings over a drum-head body.",
          { .lowRoot = 48, .highRoot = 86, .rootStep = 8, .lengthLow = 2.4, .lengthHigh = 1.2, .decayLow = 1.6,
            .decayHigh = 0.8, .brightLow = 0.85, .brightHigh = 0.85, .pluckBright = 0.9, .pluckPos = 0.1,
            .pluckNoise = 0.5, .body = { { 330, 6, 0.6 }, { 2600, 3, 0.4 }, { 5000, 2, 0.25 } }, .bodyDry = 0.6,
            .matchedLoudness = true } },
        { "plucked/dulcimer", "Hammered Dulcimer", "Triple-course metal strings struck with light hammers; shimmering chorus.",
          { .lowRoot = 48, .highRoot = 93, .rootStep = 9, .lengthLow = 5, .lengthHigh = 2.2, .decayLow = 6,
            .decayHigh = 2.4, .brightLow = 0.65, .brightHigh = 0.65, .pluckBright = 0.85, .pluckPos = 0.15,
            .pluckNoise = 0.2, .pluckWidth = 0.25, .dispersion = 0.08, .dispersionStages = 1, .courses = 3,
            .courseSpread = 2, .body = { { 200, 5, 0.3 }, { 520, 5, 0.2 } }, .matchedLoudness = true } },
        { "plucked/oud", "Oud", "Fretless short-necked lute: warm double courses, deep bowl body.",
          { .lowRoot = 40, .highRoot = 79, .rootStep = 8, .lengthLow = 3.5, .lengthHigh = 1.8, .decayLow = 2.8,
            .decayHigh = 1.3, .brightLow = 0.35, .brightHigh = 0.35, .pluckBright = 0.55, .pluckPos = 0.2,
            .pluckNoise = 0.5, .courses = 2, .courseSpread = 1.2,
            .body = { { 110, 6, 0.6 }, { 250, 6, 0.4 }, { 600, 5, 0.2 } } } },
        { "plucked/muted_guitar", "Palm Muted Guitar", "Short, percussive palm-muted plucks with a woody thump.",
          { .lowRoot = 40, .highRoot = 76, .rootStep = 8, .lengthLow = 0.7, .lengthHigh = 0.45, .decayLow = 0.35,
            .decayHigh = 0.2, .brightLow = 0.25, .brightHigh = 0.25, .pluckBright = 0.5, .pluckPos = 0.15,
            .pluckNoise = 0.5, .body = kGuitarBody, .thump = 0.15 } },
        { "plucked/mandolin", "Mandolin", "Paired steel courses picked with a plectrum; sparkly and bright.",
          { .lowRoot = 55, .highRoot = 91, .rootStep = 9, .lengthLow = 2.5, .lengthHigh = 1.2, .decayLow = 1.8,
            .decayHigh = 0.9, .brightLow = 0.75, .brightHigh = 0.75, .pluckBright = 0.9, .pluckPos = 0.12,
            .pluckNoise = 0.5, .courses = 2, .courseSpread = 3, .body = { { 350, 8, 0.4 }, { 900, 6, 0.3 } } } },
        { "plucked/clean_electric", "Clean Electric Guitar",
          "Solid body guitar through a clean amp: bridge pickup comb, glassy highs.",
          { .lowRoot = 40, .highRoot = 88, .rootStep = 8, .lengthLow = 5, .lengthHigh = 2.5, .decayLow = 6,
            .decayHigh = 2.5, .brightLow = 0.65, .brightHigh = 0.65, .pluckBright = 0.7, .pluckPos = 0.14,
            .pluckNoise = 0.5, .pickupComb = 0.22, .body = { { 3500, 1.6, 0.6 } } } },
        { "plucked/finger_bass", "Finger Bass", "Electric bass played with the fingers: round, punchy, deep.",
          { .lowRoot = 28, .highRoot = 60, .rootStep = 6, .lengthLow = 3.5, .lengthHigh = 2.5, .decayLow = 3,
            .decayHigh = 2, .brightLow = 0.3, .brightHigh = 0.3, .pluckBright = 0.35, .pluckPos = 0.2,
            .pluckNoise = 0.5, .pickupComb = 0.18, .thump = 0.1, .thumpHz = 150 } },
        { "plucked/zither", "Concert Zither", "Alpine zither: metallic double strings ringing over a resonant box.",
          { .lowRoot = 43, .highRoot = 91, .rootStep = 8, .lengthLow = 5, .lengthHigh = 2.2, .decayLow = 6,
            .decayHigh = 2.4, .brightLow = 0.6, .brightHigh = 0.6, .pluckBright = 0.8, .pluckPos = 0.12,
            .pluckNoise = 0.5, .dispersion = 0.1, .dispersionStages = 1, .courses = 2, .courseSpread = 1.5,
            .body = { { 300, 6, 0.3 }, { 800, 5, 0.25 } } } },
    };
}

// The category's registration: the string model over the definition, at the roots of
// rootsEvery(lowRoot, highRoot, rootStep) in the definition's velocity layers.
void add(std::vector<FactoryDef>& defs, const char* shortId, const char* name, const char* description, PluckDef def)
{
    // The plan has to be filled in before the next statement moves def away, since def should not
    // be read after that. Taking these values from the same record the renderer keeps means the
    // roots asked for and the range the string model knows cannot drift apart. For the nylon
    // guitar, 40 to 88 by 8 gives seven roots, and its two layers make 14 combinations of root and
    // layer.
    const ZonePlan plan { .rootLo = def.lowRoot, .rootHi = def.highRoot, .rootStep = def.rootStep, .layers = def.layers,
                          .matchedLoudness = def.matchedLoudness };
    // The closure owns its definition, because the row it came from is gone once registerPlucked
    // returns, while the renderer lives on in defs. Inside the body, def means this captured
    // member and not the emptied parameter. The lambda is not mutable, so the settings are
    // constant there and rendering one zone cannot alter them for the next.
    ZoneRenderer render = [def = std::move(def)](SampleZone& zone, int root, int layer, Rng& rng) {
        // The layer is passed on here, as the nylon guitar has two velocity layers and the model
        // needs to know which one it is rendering. Only root and layer tell one zone's call from
        // another's; the definition is the same for them all, and the generator comes by reference
        // from the caller.
        renderPluckedZone(zone, root, layer, def, rng);
    };
    // The three texts are pointers to string literals in the table, which last for the whole
    // program, so they stay valid after the rows themselves are destroyed. The plan has already
    // been built as a separate value, so moving the definition into the renderer leaves it
    // untouched.
    defs.push_back(makePlannedDef({ .shortId = shortId, .name = name, .plan = plan, .description = description },
                                  "Plucked", std::move(render)));
}

} // namespace

// Appends the sources in table order and leaves earlier entries alone, so the nylon guitar gets
// index 12 only if defs holds 12 definitions on entry. The string model is not run by this
// function or by add, which only store it in a closure with its settings.
void registerPlucked(std::vector<FactoryDef>& defs)
{
    // The loop keeps the returned vector alive until its last pass, so the references into it are
    // good throughout. The row is deliberately not const: with a const row the std::move below
    // would still compile but would copy the definition, body resonances included. Emptying the
    // rows does no harm, as each is visited once and the next call builds a new table.
    for (PluckedRow& row : pluckedRows())
        add(defs, row.shortId, row.name, row.description, std::move(row.def));
}

} // namespace orrery::dsp::detail
