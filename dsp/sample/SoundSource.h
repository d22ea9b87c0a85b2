#pragma once
// What a sample layer plays: a list of key and velocity zones with the source's identity.
// Ids are persistent ("factory:" + group + "/" + name, or "user:" + full path). The
// sound-source library owns every source and publishes it complete; a published source never
// changes, so the audio thread reads it (and the zone pointers findZone returns) without a lock.
#include "dsp/sample/SampleZone.h"

#include <string>
#include <vector>

namespace orrery::dsp {

struct SoundSource {
    std::string id;
    std::string name;
    std::string category;
    bool user = false;      // imported audio
    bool pitched = true;    // follows the keyboard
    std::vector<SampleZone> zones;   // builder order; the order breaks ties in findZone

    // The zone for a note: the nearest velocity layer first, then the zone whose key range holds
    // note + keyOffset, else the one with the nearest root; earlier zones win ties. Null only
    // when the source has no zones. keyOffset (the timbre shift) moves the choice only: the
    // player still plays the note's own pitch from the chosen zone's root.
    const SampleZone* findZone(int note, int velocity, int keyOffset) const noexcept;
};

} // namespace orrery::dsp
