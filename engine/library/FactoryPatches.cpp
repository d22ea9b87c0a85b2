/*
 * Builds the factory patch list by letting each category function append to one shared vector,
 * then corrects loudness patch by patch. The corrections come from a name-to-decibel map that is
 * made on first use and shared for the rest of the process. Trimming runs once, over the finished
 * list, and touches nothing in a patch but its "Patch Level". The trim is added to the level
 * already there, so a second pass over the same list would shift the levels again. Patch and trim
 * are tied by name alone: renaming a patch in its category function silently drops its trim unless
 * the table is changed too.
 */
#include "engine/library/FactoryPatches.h"

#include "params/ParamLayout.h"

#include <algorithm>
#include <utility>

namespace orrery {

namespace {

constexpr int kPatchLevel = kPatchParamBase;  // "Patch Level", dB
// The trims reach below quiet patches' needs but not down to the parameter's -60 dB floor.
constexpr float kTrimFloorDb = -40.0f;
constexpr float kTrimCeilingDb = 6.0f;
// Only a starting capacity that spares reallocations while the categories append; a longer list
// still grows as usual.
constexpr std::size_t kReserve = 400;

// The list refers to its names without owning them: the array behind it lives as long as the
// groups it is written in, so a TrimGroup must not be copied out of the table builder.
struct TrimGroup {
    float db;
    std::initializer_list<const char*> names;
};

} // namespace

std::vector<PatchData> FactoryPatches::build(Multi& multi, std::span<const Category> categoryList)
{
    std::vector<PatchData> list;
    list.reserve(kReserve);
    for (Category add : categoryList)
        add(list, multi);
    // Must follow the last category, since a patch appended after this would keep its untrimmed
    // level.
    applyTrims(list);
    return list;
}

const std::map<std::string, float>& FactoryPatches::trims()
{
    // A function-local static is initialised once even when several threads arrive together, so
    // instances constructed at the same time share one finished map.
    static const std::map<std::string, float> table = [] {
        // Levels measured against the library's reference loudness, grouped by trim.
        const TrimGroup groups[] = {
            { -10.5f, { "Cinematic Impact Boom" } },
            { -9.5f, { "Recorder Consort" } },
            { -8.5f, { "Pulse Pan Pad" } },
            { -8.0f, { "FM Zap Blips", "Granular String Cloud", "Musette Accordion" } },
            { -7.5f, { "Battle Drums Ensemble", "Flute & Clarinet Duo", "Laser Zap Gun", "Snare & Clap Stack" } },
            { -7.0f, { "Epic Low Strings", "Fat Poly Stack", "Hi-Hat Shimmer Kit", "Ocarina Valley", "Taiko Thunder Hit" } },
            { -6.5f, { "Major Seven Cascade", "Synced Tremolo Keys" } },
            { -6.0f, { "Andes Pan Pipes", "Bansuri Monsoon", "Om Chant Synth" } },
            { -5.5f, { "Cajon Box", "Clarinet Chalumeau", "Dark Pulse Underscore", "Frame Drum Ritual", "Kick & Sub Hit",
                       "Rhythmic Filter Pulse", "Tabla Taal", "Violin Section", "Woodwind Morph" } },
            { -5.0f, { "Concert Flute", "Conga Groove", "EP & Strings Stack", "Glitch Burst Machine", "Reverse Piano Swell",
                       "Stage Tine EP", "Stage Vibes", "Strummed Harp Chords", "Wavetable Stepper", "Wub Chords" } },
            { -4.5f, { "Heartbeat Drone", "Sub Drop Bomb", "Tape Stop Drop" } },
            { -4.0f, { "Granular Pulse Field", "Hybrid Horns", "Melodic Woodblock", "Oboe Pastorale", "Soprano Vowel Synth",
                       "Stage Reed Piano", "Vector Synthesis Pad" } },
            { -3.5f, { "Expressive Synth Brass", "Matrix Swirl Pad", "Sci-Fi Computer", "Trance Pad Gate" } },
            { -3.0f, { "Clockwork Polyrhythm", "Eighties Synth Strings", "Epic Low Brass", "Supersaw Anthem Chords",
                       "Tape Flutes", "Throat Singer Drone", "Tremolo Strings" } },
            { -2.5f, { "Big Room Lead", "Disco Synth Tom", "Electro Fold Stab", "FM Brass Section", "Glass Strings",
                       "Tongue Slap Flute" } },
            { -2.0f, { "Analog Brass Hits", "Fat Synth Brass", "Phase Pulse Pad", "Quad Mallet Morph", "Sidechain Pump Pad",
                       "Snow Crunch Perc", "Stage Brass Section", "Stage Choir Pad" } },
            { -1.5f, { "Breath Tone Pad", "Glass Cathedral", "Glass Choir Ritual", "Horror Drone Strings", "Humming Choir",
                       "Keys Quad", "Orbital Bloom", "Orchestral Timpani", "Reed Piano Soul", "Riddim Square Weight",
                       "Silk Road Strings", "Synth Marimba" } },
            { -1.0f, { "Analog Strings Sweep", "Aurora Veil", "Breakpoint Bounce", "Bright Fifths",
                       "Celestial Bells Atmosphere", "Chorus Dawn", "Deep House Chord Stab", "Fresh Growl Chords",
                       "Frozen Bells", "Gated Pad Sixteenths", "Glass Marimba Shimmer", "Heroes Choir & Brass",
                       "Hollow Square Pluck", "Interstellar Organ", "Morphing Silk", "Neon Rain Pad", "Noble French Horns",
                       "Organ & Strings Stack", "Paper Lanterns", "Poly Brass Pad", "Poly Sync Sweep", "Solo Soprano Ahh",
                       "Spectral Grand", "Toy Piano Attic", "Trombone Section", "Vibra Bell Hybrid",
                       "Viola Section Warm" } },
            { -0.5f, { "Formant Brass Pad" } },
            { 4.0f, { "Quad Texture Engine" } },
            { 5.0f, { "Stage Square Lead" } },
        };
        std::map<std::string, float> map;
        // emplace keeps the first entry for a name. Were a name listed in two groups, the earlier
        // group's trim would stand and the later one would be ignored.
        for (const TrimGroup& g : groups)
            for (const char* name : g.names)
                map.emplace(name, g.db);
        return map;
    }();
    return table;
}

void FactoryPatches::applyTrims(std::vector<PatchData>& list)
{
    const std::map<std::string, float>& table = trims();
    // The starting point for patches that do not store the parameter.
    const float defaultLevel = ParamLayout::get().def(kPatchLevel).defaultValue;
    for (PatchData& patch : list) {
        const auto found = table.find(patch.name);
        if (found == table.end())
            continue;
        auto stored = std::find_if(patch.values.begin(), patch.values.end(),
                                   [](const std::pair<int, float>& v) { return v.first == kPatchLevel; });
        const float base = stored != patch.values.end() ? stored->second : defaultLevel;
        // A stored -3 dB with a trim of -10.5 becomes -13.5 dB. A stored 3 dB with a trim of 5
        // would reach 8 and is held at 6. Patches without a trim skip this line, so their levels
        // are not clamped here.
        const float level = std::clamp(base + found->second, kTrimFloorDb, kTrimCeilingDb);
        if (stored != patch.values.end())
            stored->second = level;
        else
            patch.values.emplace_back(kPatchLevel, level);
    }
}

} // namespace orrery
