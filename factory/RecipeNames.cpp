/*
 * Finds a modulation source's index by exact name in the parameter model; an unknown name is
 * logged to stderr and becomes 0, so building continues.
 */
#include "factory/RecipeNames.h"

#include "params/ParamLayout.h"

#include <cstdio>
#include <string>

namespace orrery::factory {

int modSource(std::string_view name)
{
    const std::vector<std::string>& names = ParamLayout::get().modSourceNames;
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == name)
            return static_cast<int>(i);
    std::fprintf(stderr, "[factory] unknown modulation source '%.*s'\n", static_cast<int>(name.size()), name.data());
    return 0;
}

} // namespace orrery::factory
