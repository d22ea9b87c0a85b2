/*
 * Searches a patch's sparse value list from the front, with the parameter layout supplying
 * defaults, and copies or compares the fields that identify a patch.
 */
#include "engine/patch/PatchData.h"

#include "params/ParamLayout.h"

namespace orrery {

float PatchData::get(int index) const
{
    for (const auto& [i, v] : values)
        if (i == index)
            return v;
    // No parameter, so no default to ask for. A listed index outside the range was already
    // answered by the loop.
    if (index < 0 || index >= kNumParams)
        return 0.0f;
    return ParamLayout::get().def(index).defaultValue;
}

void PatchData::set(int index, float value)
{
    // Should an index be listed twice, this changes the pair that get finds.
    for (auto& [i, v] : values)
        if (i == index) {
            v = value;
            return;
        }
    values.emplace_back(index, value);
}

std::string PatchData::key() const
{
    return library + "/" + category + "/" + name;
}

void PatchData::takeMetadata(const PatchData& from)
{
    name = from.name;
    category = from.category;
    subCategory = from.subCategory;
    library = from.library;
    author = from.author;
    description = from.description;
    tags = from.tags;
    filePath = from.filePath;
}

bool PatchData::isSamePatch(const PatchData& other) const
{
    return name == other.name && library == other.library && category == other.category && filePath == other.filePath;
}

} // namespace orrery
