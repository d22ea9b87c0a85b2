#include "dsp/factory/FactoryDef.h"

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
    if (!render)
        return {};
    if (plan.single)
        return [render = std::move(render)](SoundSource& source) { buildSingle(source, render); };
    return [plan, render = std::move(render)](SoundSource& source) {
        buildZones(source, rootsEvery(plan.rootLo, plan.rootHi, plan.rootStep), plan.layers, render);
        matchLoudness(source, plan.matchedLoudness);
    };
}

FactoryDef makePlannedDef(const FactoryRow& row, const char* category, ZoneRenderer render)
{
    return makeDef(row.shortId, row.name, category, row.description, !row.plan.single,
                   planBuild(row.plan, std::move(render)), row.plan);
}

std::vector<FactoryDef> makeFactoryDefs()
{
    std::vector<FactoryDef> defs;
    defs.reserve(200);   // appending never reallocates the definitions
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
