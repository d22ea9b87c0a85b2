/*
 * Turns a category's table row and its renderer into a source definition, and assembles all
 * definitions into one ordered list. makePlannedDef and makeRoomDef both end in makeDef, which
 * copies the row's text into owned strings, so a row may be a temporary. Nothing is rendered while
 * the list is built: planBuild wraps the renderer in a closure that lays out and renders the zones
 * when it is called.
 */
#include "dsp/factory/FactoryDef.h"

#include <algorithm>
#include <utility>

namespace orrery::dsp::detail {

FactoryDef makeDef(const char* shortId, const char* name, const char* category, const char* description,
                   bool pitched, std::function<void(SoundSource&)> build, ZonePlan plan)
{
    FactoryDef def;
    def.id = std::string("factory:") + shortId;
    def.name = name;
    def.category = category;
    def.description = description;
    def.pitched = pitched;
    def.build = std::move(build);
    def.plan = plan;
    return def;
}

std::function<void(SoundSource&)> planBuild(const ZonePlan& plan, ZoneRenderer render)
{
    // An empty renderer must give an empty build function, because a closure around it would look
    // available and then throw std::bad_function_call when run.
    if (!render)
        return {};
    if (plan.single)
        return [render = std::move(render)](SoundSource& source) { buildSingle(source, render); };
    return [plan, render = std::move(render)](SoundSource& source) {
        buildZones(source, rootsEvery(plan.rootLo, plan.rootHi, plan.rootStep), plan.layers, render);
        // Called even when the flag is false, since a two-layer plan still needs its layers
        // matched.
        matchLoudness(source, plan.matchedLoudness);
    };
}

FactoryDef makePlannedDef(const FactoryRow& row, const char* category, ZoneRenderer render)
{
    return makeDef(row.shortId, row.name, category, row.description, !row.plan.single,
                   planBuild(row.plan, std::move(render)), row.plan);
}

FactoryDef makeRoomDef(const FactoryRow& row, const char* category, RoomZoneRenderer render)
{
    // Each zone's room gain makes up for a root whose partials ring the room more or less than
    // its neighbours', which moves the zone's peak against its loudness: the zones' gains are
    // matched after peak normalisation.
    FactoryRow matched = row;
    matched.plan.matchedLoudness = true;
    // render is copied here, not moved, because renderInRoom below takes the original.
    FactoryDef def = makePlannedDef(matched, category, [render](SampleZone& zone, int root, int layer, Rng& rng) {
        render(zone, root, layer, rng, Room::chosen);
    });
    const ZonePlan plan = matched.plan;
    const std::vector<int> roots = plan.single ? std::vector<int> { 60 } : rootsEvery(plan.rootLo, plan.rootHi, plan.rootStep);
    def.renderInRoom = [id = def.id, plan, roots, render = std::move(render)](int root, int layer, Room room) {
        const auto at = std::find(roots.begin(), roots.end(), root);
        if (at == roots.end() || layer < 0 || layer >= (plan.single ? 1 : std::max(plan.layers, 1)))
            return SampleZone {};
        const auto i = static_cast<std::size_t>(at - roots.begin());
        // Layout and seed use the root's position in the grid, not its key number; the seed must
        // match build's or the measured zone would differ from the played one.
        SampleZone zone = plannedZone(roots, i, layer, plan.single ? 1 : plan.layers);
        Rng rng = zoneRng(baseSeed(id), static_cast<int>(i), layer);
        render(zone, root, layer, rng, room);
        return zone;
    };
    return def;
}

std::vector<FactoryDef> makeFactoryDefs()
{
    std::vector<FactoryDef> defs;
    defs.reserve(200);   // appending never reallocates the definitions
    // Call order sets the indices: twelve Keys sources fill 0 to 11, so an insertion shifts
    // everything after it.
    registerKeys(defs);
    registerPlucked(defs);
    registerMallets(defs);
    registerBowed(defs);
    registerVocal(defs);
    registerWinds(defs);
    registerBrass(defs);
    registerOrgan(defs);
    registerPercussion(defs);
    registerTextures(defs);
    registerNoise(defs);
    registerAtmospheres(defs);
    registerHits(defs);
    return defs;
}

} // namespace orrery::dsp::detail
