#pragma once
// One MIDI-derived event for one part, built by the block's MIDI routing and applied by the
// part at its sample offset within the sub-block.
#include <cstdint>

namespace orrery {

// Room for events per part and sub-block; note-ons and controllers beyond it are dropped,
// note-offs never are (the routing carries them into the next sub-block).
inline constexpr int kMaxPartEvents = 2048;

struct PartEvent {
    enum Kind : std::uint8_t {
        noteOn = 0,
        noteOff = 1,
        controller = 2,
        pitchBend = 3,
        channelPressure = 4,
        polyPressure = 5,
    };

    std::uint8_t kind = noteOn;
    std::int32_t offset = 0;   // sample offset within the sub-block
    std::int32_t channel = 1;  // MIDI channel 1..16 as received (also when MPE folds channels)
    std::int32_t number = 0;   // note or controller number; 0 for bend and channel pressure
    float value = 0.0f;        // velocity, controller value or pressure / 127; bend -1..1
};

} // namespace orrery
