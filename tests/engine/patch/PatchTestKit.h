#pragma once
// Shared by the patch, multi and state tests: an engine filled with random valid values, a
// cheap user sound source, whole-store comparisons, and documents with a value no writer of ours
// writes.
#include "dsp/sample/SoundSourceLibrary.h"
#include "engine/multi/Multi.h"
#include "engine/patch/PatchData.h"
#include "params/ParamLayout.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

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

// A document with one attribute's value given as it is, between single quotes: set the attribute
// to kRawValue in the element, then take the text. A '"' in the value stays one byte, where the
// framework's writer makes it six ("&quot;"), so a document can hold more of them than its reader
// would take from that writer.
inline constexpr const char* kRawValue = "raw-value-goes-here";

inline std::string withRawValue(const juce::XmlElement& xml, const std::string& value)
{
    std::string text = xml.toString().toStdString();
    const std::string marker = std::string("\"") + kRawValue + "\"";
    const std::size_t at = text.find(marker);
    EXPECT_NE(at, std::string::npos);
    if (at != std::string::npos)
        text.replace(at, marker.size(), "'" + value + "'");
    return text;
}

// The framework's state chunk ("VC2!", the text's length, the text, a zero byte) around the text.
inline std::vector<char> stateChunk(const std::string& text)
{
    std::vector<char> chunk { 'V', 'C', '2', '!' };
    const auto length = static_cast<std::uint32_t>(text.size());
    for (int b = 0; b < 4; ++b)
        chunk.push_back(static_cast<char>(length >> (8 * b) & 0xff));
    chunk.insert(chunk.end(), text.begin(), text.end());
    chunk.push_back(0);
    return chunk;
}

} // namespace orrery::test
