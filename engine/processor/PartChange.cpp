#include "engine/processor/PartChange.h"

namespace orrery {

PartEdits editsBetween(const PartSound& from, const PartSound& to)
{
    PartEdits edits;
    if (from.values.size() != to.values.size() || to.values.empty())
        return edits;
    for (std::size_t i = 0; i < to.values.size(); ++i)
        if (to.values[i] != from.values[i])
            edits.values.emplace_back(static_cast<int>(i), to.values[i]);
    for (int l = 0; l < kNumLayers; ++l)
        for (int z = 0; z < kLayerZones; ++z) {
            const auto layer = static_cast<std::size_t>(l), zone = static_cast<std::size_t>(z);
            if (to.sources[layer][zone] != from.sources[layer][zone])
                edits.sources.push_back({ l, z, to.sources[layer][zone] });
        }
    return edits;
}

} // namespace orrery
