/*
 * Builds the recipe list by letting each wave family append in kWaveFamilies order, which fixes
 * every wave's index.
 */
#include "dsp/wavetable/WaveDefs.h"

#include "dsp/waves/WaveFamilies.h"

namespace orrery::dsp::detail {

std::vector<WaveDef> makeWaveDefs()
{
    std::vector<WaveDef> defs;
    defs.reserve(192);
    Builder builder(defs);
    for (const WaveFamily& family : kWaveFamilies)
        family.add(builder);
    return defs;
}

} // namespace orrery::dsp::detail
