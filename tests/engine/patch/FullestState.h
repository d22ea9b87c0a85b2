#pragma once
// The fullest state the instrument writes (some 4.4 MB), shared by the state tests and the
// standalone window's: every text it keeps at its bound and all of '"', which the framework's
// writer makes six bytes of; every value stored; every part's every zone on one user source whose
// path is the longest the system takes; every automation slot and MIDI-learn entry in use with
// the longest ids.
#include "engine/patch/KeptText.h"
#include "engine/processor/OrreryProcessor.h"
#include "params/ParamLayout.h"
#include "tests/engine/patch/PatchTestKit.h"

#include <algorithm>
#include <string>
#include <vector>

namespace orrery::test {

// Returns the user source's id (kMaxSourceIdBytes long).
inline std::string fillToItsBounds(OrreryProcessor& p)
{
    const ParamLayout& layout = ParamLayout::get();
    const auto quotes = [](std::size_t bytes) { return std::string(bytes, '"'); };
    const std::string path = "/" + quotes(kMaxPathBytes - 1);
    const std::string source = addUserSource(p.multi, path);
    randomize(p.multi, 0, kNumParams, 67);
    for (int part = 0; part < kNumParts; ++part) {
        PatchData& record = p.partRecords[static_cast<std::size_t>(part)];
        for (std::string* name : { &record.name, &record.category, &record.subCategory, &record.library, &record.author })
            *name = quotes(kMaxNameBytes);
        record.description = quotes(kMaxDescriptionBytes);
        record.tags = { quotes(kMaxTagsBytes) };
        record.filePath = path;
        for (int l = 0; l < kNumLayers; ++l)
            for (int z = 0; z < kLayerZones; ++z)
                p.multi.setLayerSourceById(part, l, source, z);
    }
    p.pageName = juce::String(quotes(kMaxNameBytes));
    p.multiName = juce::String(quotes(kMaxNameBytes));
    std::vector<int> longest(kNumParams);
    for (int i = 0; i < kNumParams; ++i)
        longest[static_cast<std::size_t>(i)] = i;
    std::stable_sort(longest.begin(), longest.end(), [&](int x, int y) { return layout.fullId(x).size() > layout.fullId(y).size(); });
    for (std::size_t s = 0; s < p.autoParams.size(); ++s)
        p.autoParams[s]->boundIndex = longest[s];
    p.multi.midiLearn.edit([&](LearnLayout& table) {
        for (std::size_t e = 0; e < table.size(); ++e)
            table[e] = { 127, 16, longest[e], 0.123456789f, 0.987654321f };
        return true;
    });
    return source;
}

} // namespace orrery::test
