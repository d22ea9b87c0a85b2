#pragma once
// The registry of the factory sound sources: an ordered list of definitions, one per source,
// whose position is the source's index in the sound-source library. Building the list renders
// nothing; the library's loader thread calls a definition's build function the first time its
// source is requested.
//
// Each category registers its definitions from its own unit (FactoryKeys.cpp, FactoryPlucked.cpp,
// ...), every one with its build function. A definition without one (tests make such rows) is
// listed by the library, reported unavailable and, if asked, published without zones.
#include "dsp/sample/SoundSource.h"
#include "dsp/factory/ZoneBuilder.h"
#include "dsp/factory/kit/EvenedRoom.h"

#include <functional>
#include <string>
#include <vector>

namespace orrery::dsp::detail {

// How a source lays out its zones: one zone per root of rootsEvery(rootLo, rootHi, rootStep)
// in `layers` velocity layers, or a single zone over all keys and velocities.
struct ZonePlan {
    int rootLo = 60;
    int rootHi = 60;
    int rootStep = 1;
    int layers = 1;
    bool single = false;
    // After peak normalisation, neighbouring zones' gains are matched (matchLoudness): for
    // sources whose zones peak on an attack or a crest that varies across the keyboard, so that
    // the same peak leaves their tone a step louder or quieter than the next zone's. The zones
    // of a source with two layers are always matched so that the harder layer is at least as
    // loud as the softer one at each root.
    bool matchedLoudness = false;
};

constexpr ZonePlan kSingleZone { .single = true };

struct FactoryDef {
    std::string id;            // "factory:" + short id, e.g. "factory:keys/tine_ep"
    std::string name;          // display name
    std::string category;      // browser category
    std::string description;   // one line for the browser
    bool pitched = true;       // false for the single-zone sources
    ZonePlan plan = kSingleZone; // the zone layout build renders, so tools and tests can check it
    std::function<void(SoundSource&)> build;   // appends the rendered zones; empty: no zones
    // For a source whose held zones play in a room chosen per zone (EvenedRoom.h): its zone of
    // `root` in velocity layer `layer`, laid out, seeded and rendered as build renders it but not
    // normalised, in the room named, so a measurement can read the room a zone plays in against
    // the still room and the dry sound of the same render. Empty for every other source; a root
    // or layer outside the plan gives an empty zone.
    std::function<SampleZone(int root, int layer, Room room)> renderInRoom;
};

FactoryDef makeDef(const char* shortId, const char* name, const char* category, const char* description,
                   bool pitched, std::function<void(SoundSource&)> build, ZonePlan plan = kSingleZone);

// The 156 definitions, category by category: Keys, Plucked, Mallets & Bells, Bowed, Vocal,
// Winds, Brass, Organ, Percussion, Textures, Noise, Atmospheres, Hits & FX.
std::vector<FactoryDef> makeFactoryDefs();

// One row of a category's table.
struct FactoryRow {
    const char* shortId;
    const char* name;
    ZonePlan plan;
    const char* description;
};

// The build function of a plan: buildSingle or buildZones over the plan's roots and layers with
// the given renderer; empty when the renderer is empty.
std::function<void(SoundSource&)> planBuild(const ZonePlan& plan, ZoneRenderer render);

// A definition from a row: pitched exactly when the plan has several roots.
FactoryDef makePlannedDef(const FactoryRow& row, const char* category, ZoneRenderer render);

// A zone renderer that renders in the room it is given (Room::chosen when it plays).
using RoomZoneRenderer = std::function<void(SampleZone& zone, int root, int layer, Rng& rng, Room room)>;

// A planned definition whose zones play in a room chosen per zone: its build renders them in
// Room::chosen and matches their loudness (ZonePlan::matchedLoudness: a zone's room gain moves its
// peak against its loudness), and its renderInRoom renders any one of them in the room asked for.
FactoryDef makeRoomDef(const FactoryRow& row, const char* category, RoomZoneRenderer render);

// The registration step of each category, in list order.
void registerKeys(std::vector<FactoryDef>& defs);
void registerPlucked(std::vector<FactoryDef>& defs);
void registerMallets(std::vector<FactoryDef>& defs);
void registerBowed(std::vector<FactoryDef>& defs);
void registerVocal(std::vector<FactoryDef>& defs);
void registerWinds(std::vector<FactoryDef>& defs);
void registerBrass(std::vector<FactoryDef>& defs);
void registerOrgan(std::vector<FactoryDef>& defs);
void registerPercussion(std::vector<FactoryDef>& defs);
void registerTextures(std::vector<FactoryDef>& defs);
void registerNoise(std::vector<FactoryDef>& defs);
void registerAtmospheres(std::vector<FactoryDef>& defs);
void registerHits(std::vector<FactoryDef>& defs);

} // namespace orrery::dsp::detail
