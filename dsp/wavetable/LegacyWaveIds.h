#pragma once
// Retired wave ids, kept only as the 64-bit FNV-1a hash of the former text (the texts themselves
// are not kept), each paired with the id that replaced it. Patches written with a former id keep
// playing the same wave.
#include <cstdint>

namespace orrery::legacy {

struct RetiredWaveId {
    std::uint64_t hash;
    const char* currentId;
};

inline constexpr RetiredWaveId kWaveIds[] = {
    { 0x6a48f66b665e0e4bull, "fm/ratio_bell" },
    { 0x79def157fe9c0f2bull, "edm/detuned_motion" },
    { 0x4403c3ff2c8fbfe3ull, "edm/rave_stack" },
    { 0x55842750a19801ffull, "fm/ratio_bell_hollow" },
    { 0xfae64ff726de6dadull, "fm/ratio_bell_octaves" },
    { 0x876a0ba10c4edb43ull, "fm/ratio_bell_twelfths" },
    { 0x56bddfdde6a2111full, "edm/detuned_motion_hollow" },
    { 0x80409515824e054dull, "edm/detuned_motion_octaves" },
    { 0x3ae208b3b7744d63ull, "edm/detuned_motion_twelfths" },
    { 0xb81a18723ddaf6e7ull, "edm/rave_stack_hollow" },
    { 0xdacb624eb5c434e5ull, "edm/rave_stack_octaves" },
    { 0x4b5150116a8bb79bull, "edm/rave_stack_twelfths" },
};

} // namespace orrery::legacy
