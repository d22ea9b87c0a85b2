#pragma once
// Shared by the patch, multi and state tests: an engine filled with random valid values, a
// cheap user sound source, and whole-store comparisons.
#include "dsp/sample/SoundSourceLibrary.h"
#include "engine/multi/Multi.h"
#include "engine/patch/PatchData.h"
#include "params/ParamLayout.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>

namespace orrery::test {

// Stores a random valid value (drawn in the normalised range) into each index first..end-1.
inline void randomize(Multi& m, int first, int end, std::uint32_t seed)
{
    const ParamLayout& layout = ParamLayout::get();
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> u(0.0f, 1.0f);
    for (int i = first; i < end; ++i)
        m.params.set(i, layout.def(i).fromNormalised(u(rng)));
}

inline void randomizePatch(Multi& m, int part, std::uint32_t seed)
{
    randomize(m, part * kParamsPerPart, part * kParamsPerPart + kPatchParamEnd, seed);
}

// A published user source with one short zone; its id is "user:" + path.
inline std::string addUserSource(Multi& m, const std::string& path)
{
    auto source = std::make_unique<dsp::SoundSource>();
    source->id = "user:" + path;
    source->name = "Patch Test";
    source->zones.emplace_back();
    source->zones.back().left.assign(64, 0.1f);
    const std::string id = source->id;
    EXPECT_GE(m.sourceLibrary->addUserSource(std::move(source)), 0);
    return id;
}

// The first index in first..end-1 whose values differ (NaN-aware), or -1.
inline int firstDifference(const Multi& a, const Multi& b, int first, int end)
{
    for (int i = first; i < end; ++i)
        if (a.params.values[i] != b.params.values[i])
            return i;
    return -1;
}

inline void expectSameSources(const Multi& a, int partA, const Multi& b, int partB)
{
    for (int l = 0; l < kNumLayers; ++l)
        for (int z = 0; z < kLayerZones; ++z)
            EXPECT_EQ(a.getLayerSourceId(partA, l, z), b.getLayerSourceId(partB, l, z)) << l << " " << z;
}

} // namespace orrery::test
