// Compares the factory source registry with two tables kept in tests/data apart from the C++
// rows: factory_sources.tsv holds every source's id, name, category, pitched flag, root plan,
// velocity layers and description; factory_source_zones.tsv every planned zone's root, key range
// and velocity range. The zone plan fixes each zone's key range and its random seed (from the id,
// the root index and the layer), so a slipped plan changes what every patch on that source plays.
#include "dsp/factory/FactoryDef.h"
#include "dsp/factory/ZoneBuilder.h"

#include "tests/support/TsvFile.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace orrery::dsp::detail {
namespace {

using test::readTsv;
using test::tsvInt;

struct RefSource {
    int index;
    std::string id, name, category, description;
    bool pitched;
    int rootLo, rootHi, rootStep; // rootStep 0: a single zone
    int layers;
};

struct RefZone {
    int zone, root, keyLo, keyHi, velLo, velHi;
};

const std::vector<RefSource>& referenceSources()
{
    static const std::vector<RefSource> rows = [] {
        std::vector<RefSource> out;
        for (const auto& r : readTsv("factory_sources.tsv", { "index", "id", "name", "category", "pitched", "root_lo",
                                                              "root_hi", "root_step", "vel_layers", "description" }))
            out.push_back({ .index = tsvInt(r[0]), .id = r[1], .name = r[2], .category = r[3], .description = r[9],
                            .pitched = r[4] == "1", .rootLo = tsvInt(r[5]), .rootHi = tsvInt(r[6]),
                            .rootStep = r[7] == "-" ? 0 : tsvInt(r[7]), .layers = tsvInt(r[8]) });
        return out;
    }();
    return rows;
}

// Planned zones by source id, in zone order.
const std::map<std::string, std::vector<RefZone>>& referenceZones()
{
    static const std::map<std::string, std::vector<RefZone>> zones = [] {
        std::map<std::string, std::vector<RefZone>> out;
        for (const auto& r : readTsv("factory_source_zones.tsv",
                                     { "index", "id", "zone", "root", "key_lo", "key_hi", "vel_lo", "vel_hi" }))
            out[r[1]].push_back({ .zone = tsvInt(r[2]), .root = tsvInt(r[3]), .keyLo = tsvInt(r[4]),
                                  .keyHi = tsvInt(r[5]), .velLo = tsvInt(r[6]), .velHi = tsvInt(r[7]) });
        return out;
    }();
    return zones;
}

TEST(FactoryRegistryTable, EverySourceMatchesTheReference)
{
    const auto defs = makeFactoryDefs();
    const auto& ref = referenceSources();
    ASSERT_EQ(ref.size(), 156u);
    ASSERT_EQ(defs.size(), ref.size());
    for (const RefSource& r : ref) {
        SCOPED_TRACE(std::to_string(r.index) + " " + r.id);
        ASSERT_GE(r.index, 0);
        ASSERT_LT(r.index, static_cast<int>(defs.size()));
        const FactoryDef& d = defs[static_cast<std::size_t>(r.index)];
        EXPECT_EQ(d.id, r.id);
        EXPECT_EQ(d.name, r.name);
        EXPECT_EQ(d.category, r.category);
        EXPECT_EQ(d.description, r.description);
        EXPECT_EQ(d.pitched, r.pitched);
        EXPECT_EQ(d.plan.single, r.rootStep == 0);
        if (r.rootStep == 0)
            continue;
        EXPECT_EQ(d.plan.rootLo, r.rootLo);
        EXPECT_EQ(d.plan.rootHi, r.rootHi);
        EXPECT_EQ(d.plan.rootStep, r.rootStep);
        EXPECT_EQ(d.plan.layers, r.layers);
    }
}

// Each source's plan built with a stand-in renderer: the zones, their key and velocity ranges,
// and the root, layer and generator every zone's renderer is handed.
TEST(FactoryRegistryTable, EveryPlanLaysOutTheReferenceZones)
{
    const auto defs = makeFactoryDefs();
    const auto& zones = referenceZones();
    ASSERT_EQ(zones.size(), 156u);
    std::size_t total = 0;
    for (const FactoryDef& d : defs) {
        SCOPED_TRACE(d.id);
        const auto it = zones.find(d.id);
        ASSERT_NE(it, zones.end());
        const std::vector<RefZone>& expect = it->second;
        total += expect.size();

        struct Seen {
            int root, layer;
            std::uint32_t rngState;
        };
        std::vector<Seen> seen(expect.size() + 1, Seen { -1, -1, 0 });
        // The stand-in marks each zone with its plan position through the sample value, since
        // the builder renders zones on several threads in any order.
        const int rootsPerLayer = d.plan.single ? 1 : static_cast<int>(rootsEvery(d.plan.rootLo, d.plan.rootHi, d.plan.rootStep).size());
        const ZoneRenderer stand = [&](SampleZone& z, int root, int layer, Rng& rng) {
            int k = layer * rootsPerLayer;
            while (k < static_cast<int>(expect.size()) && expect[static_cast<std::size_t>(k)].root != root)
                ++k;
            const std::size_t slot = std::min<std::size_t>(static_cast<std::size_t>(k), expect.size());
            seen[slot] = { root, layer, rng.state };
            z.left.assign(16, 0.5f);
        };
        SoundSource s;
        s.id = d.id;
        planBuild(d.plan, stand)(s);
        ASSERT_EQ(s.zones.size(), expect.size());
        const std::uint32_t base = baseSeed(d.id);
        for (std::size_t k = 0; k < expect.size(); ++k) {
            const RefZone& e = expect[k];
            const SampleZone& z = s.zones[k];
            SCOPED_TRACE("zone " + std::to_string(k));
            EXPECT_EQ(e.zone, static_cast<int>(k));
            EXPECT_EQ(z.rootNote, e.root);
            EXPECT_EQ(z.loKey, e.keyLo);
            EXPECT_EQ(z.hiKey, e.keyHi);
            EXPECT_EQ(z.loVel, e.velLo);
            EXPECT_EQ(z.hiVel, e.velHi);
            // Zone k of the plan is root k mod n of layer k div n; its generator follows from those.
            const int rootIndex = static_cast<int>(k) % rootsPerLayer;
            const int layer = static_cast<int>(k) / rootsPerLayer;
            EXPECT_EQ(seen[k].root, e.root);
            EXPECT_EQ(seen[k].layer, layer);
            EXPECT_EQ(seen[k].rngState, zoneRng(base, rootIndex, layer).state);
        }
    }
    EXPECT_EQ(total, 718u);
}

} // namespace
} // namespace orrery::dsp::detail
