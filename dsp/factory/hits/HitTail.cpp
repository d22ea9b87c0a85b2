/*
 * Turns a generator's dry buffers into a finished zone of the same length, adding the reverb in
 * place, so the caller's buffers change and any reverb tail past their end is lost.
 */
#include "dsp/factory/hits/HitTail.h"

#include "dsp/factory/Finishing.h"
#include "dsp/factory/kit/DcBlocker.h"
#include "dsp/factory/kit/Reverb.h"

#include <algorithm>

namespace orrery::dsp::detail {

void finishHit(SampleZone& zone, HitBuffers& dry, Rng& rng, const HitRoom& room, double fadeMs)
{
    const std::size_t n = std::min(dry.left.size(), dry.right.size());
    if (room.wet > 0.0) {
        Reverb reverb(room.decaySeconds, room.size, 6000.0, rng.next());
        for (std::size_t i = 0; i < n; ++i) {
            double wl = 0.0, wr = 0.0;
            reverb.process(dry.left[i], dry.right[i], wl, wr);
            dry.left[i] += room.wet * wl;
            dry.right[i] += room.wet * wr;
        }
    }
    // Runs after the reverb so that an offset in the wet signal is removed too.
    DcBlocker dcLeft, dcRight;
    zone.left.resize(n);
    zone.right.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        zone.left[i] = static_cast<float>(dcLeft.process(dry.left[i]));
        zone.right[i] = static_cast<float>(dcRight.process(dry.right[i]));
    }
    finishOneShot(zone, fadeMs);
}

} // namespace orrery::dsp::detail
