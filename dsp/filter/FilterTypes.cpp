/*
 * Resolves a stored filter type id to its table row, trying current ids first and then the hashes
 * of retired ones.
 */
#include "dsp/filter/FilterTypes.h"

#include "dsp/Fnv1a.h"

#include <cstring>

namespace orrery::dsp {

namespace {

int findRow(const char* id) noexcept
{
    for (const auto& row : detail::kTypeDefs)
        if (std::strcmp(row.id, id) == 0)
            return row.index;
    return -1;
}

} // namespace

int detail::findFilterTypeById(const char* id, std::span<const legacy::FilterIdAlias> aliases) noexcept
{
    if (id == nullptr)
        return -1;
    if (const int row = findRow(id); row >= 0)
        return row;
    if (*id == '\0')
        return -1;
    const std::uint64_t hash = fnv1a64(id);
    for (const auto& alias : aliases)
        if (alias.hash == hash)
            return findRow(alias.currentId);
    return -1;
}

int findFilterTypeById(const char* id) noexcept
{
    return detail::findFilterTypeById(id, legacy::kFilterIds);
}

} // namespace orrery::dsp
