#pragma once
// Helpers shared by the files that build the definition tables; not part of the interface.
#include "params/ParamDef.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace orrery::rows {

// A choice-like row's maximum is its list's length (at least 1) minus one, taken when the table
// is built, so a list and the rows that show it can never disagree.
inline void takeChoiceMaxima(std::vector<ParamDef>& defs)
{
    for (ParamDef& d : defs)
        if (d.choices != nullptr) {
            d.min = 0.0f;
            d.max = static_cast<float>(std::max<std::size_t>(d.choices->size(), 1) - 1);
        }
}

// Decimal text of a number, for composed ids and names.
inline std::string num(int n) { return std::to_string(n); }

// Joins texts into one string with a single allocation.
template <typename... Parts>
std::string concat(const Parts&... parts)
{
    std::string s;
    s.reserve((std::string_view(parts).size() + ...));
    (s.append(std::string_view(parts)), ...);
    return s;
}

} // namespace orrery::rows
