/*
 * A note's key-dependent settings are resolved for one root, the modes are struck into a double
 * buffer, the optional body filters that buffer in place, and the result goes to the zone for
 * finishing.
 */
#include "dsp/factory/kit/ModalNote.h"

#include "dsp/factory/Finishing.h"
#include "dsp/factory/ZoneBuilder.h"
#include "dsp/factory/kit/KitMath.h"

#include <algorithm>
#include <cmath>

namespace orrery::dsp::detail {

void renderModalNote(SampleZone& zone, int root, Rng& rng, const ModalNote& note, double fadeMs)
{
    const int span = note.rootHi - note.rootLo;
    // With a span of 36 to 96, root 66 gives 30 / 60 = 0.5, halfway between the Lo and Hi values;
    // the minimum of 1 prevents a division by zero.
    const double d = clamp01(static_cast<double>(root - note.rootLo) / static_cast<double>(span > 1 ? span : 1));

    const double detune = std::exp2(note.detuneCents * (2.0 * rng.uniform() - 1.0) / 1200.0);
    const double f0 = 440.0 * std::exp2((root - 69) / 12.0) * detune;

    const double decayScale = note.decayScaleLo + (note.decayScaleHi - note.decayScaleLo) * d;
    // Scaled in a copy, so the same note can be rendered again for another root.
    std::vector<Mode> modes = note.modes;
    for (Mode& m : modes)
        m.decay *= decayScale;

    const double seconds = note.lengthLo + (note.lengthHi - note.lengthLo) * d;
    const std::int64_t n = std::max<std::int64_t>(nearest(seconds * kFactoryRate), 0);
    std::vector<double> buffer(static_cast<std::size_t>(n), 0.0);
    addModal(buffer.data(), n, f0, modes, note.strike, rng, 1.0);

    if (!note.body.empty()) {
        BodyResonator body;
        body.init(note.body, 1.0);
        for (double& x : buffer)
            x = body.process(x);
    }

    zone.left.assign(buffer.begin(), buffer.end());
    zone.right.clear();
    finishOneShot(zone, fadeMs);
}

} // namespace orrery::dsp::detail
