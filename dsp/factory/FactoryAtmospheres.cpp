// The Atmospheres sources (sustained, looping pads): source indices 128 to 141. Every source is
// one PadParams record rendered by renderPad at the roots 40, 52, 64 and 76.
#include "dsp/factory/FactoryDef.h"
#include "dsp/factory/PadRenderer.h"

#include <utility>

namespace orrery::dsp::detail {

namespace {

// From 40 to 76 in steps of 12 makes (76 - 40) / 12 + 1 = 4 roots, an octave apart. Both kinds of
// pad below use this one plan.
constexpr ZonePlan kPadPlan { .rootLo = 40, .rootHi = 76, .rootStep = 12, .layers = 1 };

// One pad before registration. The three texts point at string literals, which last for the whole
// program, so copying the pointers is enough; params is the part that gets moved on into the pad's
// render callback.
struct AtmosRow {
    // Every row uses the prefix atmos/ and an id of its own; a new row should keep to both.
    const char* shortId;
    const char* name;
    const char* description;
    // Rows fill this with designated initialisers, so the fields must be named in the order
    // PadParams declares them. A field that a row leaves out takes its default from PadParams.
    PadParams params;
};

// Layers are { shape, unison, detuneCents, ratio, gain }. Common to all: drift 4 cents, full
// width, a 6 s loop after a 1.5 s lead-in, a 30 Hz low-cut; the rest is each row's own. The pads of a
// few sine or triangle partials play in an evened room (PadParams::evenRoom): a still room
// answers each of their few partials with its own lean and phase between the channels, which
// would lean the whole pad to one side or cancel it in mono.
std::vector<AtmosRow> atmospheresRows()
{
    // Reading a row: Silk Pad's first layer is a saw with unison 6, 12 cents of detune, ratio 1
    // and gain 1, and its second a triangle with unison 1, no detune, ratio 0.5 and gain 0.35. The
    // order of the rows is the order in which the definitions are appended, so a row inserted in
    // the middle moves all later ones back by one place. There are fourteen rows for the fourteen
    // indices 128 to 141. Four of them set evenRoom: Frozen Lake, Shimmer Halo, Cathedral Air and
    // Celestial Bells.
    return {
        { "atmos/silk_pad", "Silk Pad", "Smooth detuned saw ensemble breathing through a slowly moving filter.",
          { .padLayers = { { kPadSaw, 6, 12, 1, 1 }, { kPadTriangle, 1, 0, 0.5, 0.35 } },
            .cutoffRatio = 5, .sweepOctaves = 0.8, .sweepCycles = 1, .resonance = 0.9, .attackSec = 1.0,
            .ampWobble = 0.1, .reverbMix = 0.35, .reverbDecay = 3 } },
        { "atmos/glass_choir", "Glass Choir", "Vowel-formant pad with a glassy sparkle of high partials.",
          { .padLayers = { { kPadSaw, 4, 8, 1, 1 } },
            .cutoffRatio = 10, .sweepOctaves = 0.5, .sweepCycles = 1, .resonance = 0.8,
            .ampWobble = 0.1, .sparkle = 0.6, .vowelSet = 2, .reverbMix = 0.4, .reverbDecay = 3 } },
        { "atmos/analog_strings", "Analog Strings", "Vintage string machine ensemble with lush chorus motion.",
          { .padLayers = { { kPadSaw, 6, 15, 1, 1 }, { kPadSquare, 2, 10, 2, 0.3 } },
            .cutoffRatio = 6, .sweepOctaves = 0.4, .sweepCycles = 2, .resonance = 0.7, .attackSec = 0.9,
            .ampWobble = 0.15, .reverbMix = 0.3, .reverbDecay = 3 } },
        { "atmos/frozen_lake", "Frozen Lake", "Cold, crystalline sine pad with twinkling ice partials and wind.",
          { .padLayers = { { kPadSine, 4, 6, 1, 1 }, { kPadTriangle, 2, 5, 2, 0.4 } },
            .cutoffRatio = 16, .sweepOctaves = 0.3, .sweepCycles = 1, .resonance = 0.8,
            .ampWobble = 0.1, .noiseLevel = 0.3, .sparkle = 1.0, .reverbMix = 0.45, .reverbDecay = 3, .evenRoom = true } },
        { "atmos/nebula_drift", "Nebula Drift", "Resonant pitched noise clouds with a wide detuned undertow.",
          { .padLayers = { { kPadNoise, 1, 0, 1, 0.8 }, { kPadSaw, 4, 20, 1, 0.5 } },
            .cutoffRatio = 4, .sweepOctaves = 1.2, .sweepCycles = 1, .resonance = 2,
            .ampWobble = 0.1, .reverbMix = 0.4, .reverbDecay = 3 } },
        { "atmos/warm_analog", "Warm Analog Pad", "Classic polysynth pad: saws over a square sub, warm resonant low-pass.",
          { .padLayers = { { kPadSaw, 2, 7, 1, 1 }, { kPadSquare, 2, 9, 0.5, 0.6 } },
            .cutoffRatio = 3.5, .sweepOctaves = 0.6, .sweepCycles = 1, .resonance = 1.2,
            .ampWobble = 0.1, .reverbMix = 0.25, .reverbDecay = 3 } },
        { "atmos/shimmer_halo", "Shimmer Halo", "Octave-stacked halo with shimmering upper partials in a long hall.",
          { .padLayers = { { kPadTriangle, 3, 6, 1, 1 }, { kPadSaw, 3, 10, 2, 0.4 }, { kPadSine, 2, 4, 4, 0.3 } },
            .cutoffRatio = 12, .sweepOctaves = 1, .sweepCycles = 1, .resonance = 0.8,
            .ampWobble = 0.1, .sparkle = 0.8, .reverbMix = 0.5, .reverbDecay = 4, .evenRoom = true } },
        { "atmos/dark_matter", "Dark Matter", "Ominous low growl pad with a slowly prowling resonance.",
          { .padLayers = { { kPadSaw, 4, 25, 0.5, 0.8 }, { kPadSquare, 2, 30, 1, 0.5 } },
            .cutoffRatio = 2.5, .sweepOctaves = 1, .sweepCycles = 1, .resonance = 3,
            .ampWobble = 0.1, .noiseLevel = 0.2, .reverbMix = 0.3, .reverbDecay = 3 } },
        { "atmos/vocal_mist", "Vocal Mist", "Breathy soprano formants dissolving into air.",
          { .padLayers = { { kPadSaw, 4, 10, 1, 1 } },
            .cutoffRatio = 12, .sweepOctaves = 1, .sweepCycles = 1, .resonance = 0.8,
            .ampWobble = 0.1, .noiseLevel = 0.4, .vowelSet = 3, .reverbMix = 0.45, .reverbDecay = 3 } },
        { "atmos/evolving_spectra", "Evolving Spectra", "Constantly shifting harmonic layers with strong filter motion.",
          { .padLayers = { { kPadTriangle, 3, 6, 1, 1 }, { kPadSaw, 3, 8, 3, 0.35 }, { kPadSaw, 2, 6, 1.5, 0.3 } },
            .cutoffRatio = 6, .sweepOctaves = 1.5, .sweepCycles = 2, .resonance = 2.5,
            .ampWobble = 0.35, .reverbMix = 0.35, .reverbDecay = 3 } },
        { "atmos/cathedral_air", "Cathedral Air", "Soft flue-pipe tones and wind in a vast stone space.",
          { .padLayers = { { kPadSine, 2, 3, 1, 1 }, { kPadTriangle, 2, 4, 2, 0.5 }, { kPadSine, 1, 0, 4, 0.2 } },
            .cutoffRatio = 14, .sweepOctaves = 1, .sweepCycles = 1, .resonance = 0.8,
            .ampWobble = 0.1, .noiseLevel = 0.5, .reverbMix = 0.6, .reverbDecay = 4.5, .evenRoom = true } },
        { "atmos/hollow_wind", "Hollow Wind Pad", "Pitched wind howling through hollow tubes.",
          { .padLayers = { { kPadNoise, 1, 0, 1, 1 }, { kPadNoise, 1, 0, 2, 0.5 } },
            .cutoffRatio = 20, .sweepOctaves = 0.4, .sweepCycles = 1, .resonance = 0.8,
            .ampWobble = 0.1, .noiseLevel = 0.3, .reverbMix = 0.4, .reverbDecay = 3 } },
        { "atmos/celestial_bells", "Celestial Bells Pad", "Sustained bell partials hovering like a heavenly chord.",
          { .padLayers = { { kPadSine, 2, 4, 1, 1 }, { kPadSine, 1, 0, 2.76, 0.3 }, { kPadSine, 1, 0, 5.4, 0.15 } },
            .cutoffRatio = 20, .sweepOctaves = 1, .sweepCycles = 1, .resonance = 0.8,
            .ampWobble = 0.1, .sparkle = 0.7, .reverbMix = 0.5, .reverbDecay = 3, .evenRoom = true } },
        { "atmos/sub_ocean", "Sub Ocean", "Deep, warm submarine pad with slow tidal filter swells.",
          { .padLayers = { { kPadSine, 2, 3, 1, 1 }, { kPadTriangle, 1, 0, 0.5, 0.7 }, { kPadSaw, 3, 14, 1, 0.25 } },
            .cutoffRatio = 3, .sweepOctaves = 0.8, .sweepCycles = 1, .resonance = 0.8,
            .ampWobble = 0.1, .noiseLevel = 0.2, .reverbMix = 0.3, .reverbDecay = 3 } },
    };
}

// The category's registration: one pad per row, four root zones of one velocity layer.
void add(std::vector<FactoryDef>& defs, const char* shortId, const char* name, const char* description,
         PadParams params)
{
    const FactoryRow row { .shortId = shortId, .name = name, .plan = kPadPlan, .description = description };
    // The flag has to be read before params is moved into a callback. It decides which callback
    // signature the definition gets: with a Room argument to pass on to renderPad, or without one.
    if (params.evenRoom) {
        // The callback owns its PadParams, so it stays valid after the row is gone, and it cannot
        // change them, so each root is rendered from the same settings. The unnamed int is
        // ignored, as the plan has a single layer.
        defs.push_back(makeRoomDef(row, "Atmospheres", [params = std::move(params)](SampleZone& zone, int root, int, Rng& rng, Room room) {
            renderPad(zone, root, params, rng, room);
        }));
        // Without this return the pad would be added a second time, from a params that has already
        // been moved from.
        return;
    }
    // Same ownership as above, but renderPad is called without a room.
    defs.push_back(makePlannedDef(row, "Atmospheres", [params = std::move(params)](SampleZone& zone, int root, int, Rng& rng) {
        renderPad(zone, root, params, rng);
    }));
}

} // namespace

// Appends the fourteen pads behind whatever defs already holds. Nothing checks for duplicates, so
// a second call on the same vector would add them all again.
void registerAtmospheres(std::vector<FactoryDef>& defs)
{
    // The temporary vector lives until the loop ends. The reference is non-const so that each
    // row's params can be moved out instead of copied, which leaves the row unfit for further use.
    for (AtmosRow& row : atmospheresRows())
        add(defs, row.shortId, row.name, row.description, std::move(row.params));
}

} // namespace orrery::dsp::detail
