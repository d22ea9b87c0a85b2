/*
 * Fills the sine table in a function-local static, so the first call does the work, simultaneous
 * first calls wait for it, and later ones just return the pointer.
 */
#include "dsp/SinTable.h"

#include <array>
#include <cmath>

namespace orrery::dsp::detail {

const float* sinTable()
{
    static const std::array<float, kSinTableSize + 1> table = [] {
        std::array<float, kSinTableSize + 1> t {};
        for (int i = 0; i < kSinTableSize; ++i)
            t[static_cast<std::size_t>(i)] = static_cast<float>(std::sin((static_cast<double>(i) * (1.0 / 4096.0)) * (2.0 * M_PI)));
        t[kSinTableSize] = static_cast<float>(std::sin(2.0 * M_PI));
        return t;
    }();
    return table.data();
}

} // namespace orrery::dsp::detail
