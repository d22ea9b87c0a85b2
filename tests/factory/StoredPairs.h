#pragma once
// Reading a built factory patch's stored value list: the patch by name from the shared factory
// fixture, the pairs within an index range in list order, and an index's place in the list.
#include "tests/factory/FactoryTestKit.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace orrery::test {

inline const PatchData& factoryPatch(const char* name)
{
    const PatchLibrary& library = *FactoryFixture::get().processor->library;
    const int index = library.findByName(name);
    if (index < 0)
        throw std::runtime_error(std::string("no factory patch named ") + name);
    return library[index];
}

// The stored pairs whose index lies in [first, last), in list order.
inline std::vector<std::pair<int, float>> pairsIn(const PatchData& patch, int first, int last)
{
    std::vector<std::pair<int, float>> out;
    for (const auto& pair : patch.values)
        if (pair.first >= first && pair.first < last)
            out.push_back(pair);
    return out;
}

// Position of an index in the stored list; -1 when the patch does not store it.
inline int positionOf(const PatchData& patch, int index)
{
    const auto it = std::find_if(patch.values.begin(), patch.values.end(),
                                 [index](const auto& pair) { return pair.first == index; });
    return it == patch.values.end() ? -1 : static_cast<int>(it - patch.values.begin());
}

} // namespace orrery::test
