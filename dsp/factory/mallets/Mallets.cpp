/*
 * Renders struck sounds from decaying modes into a sample zone. renderMallet only adapts a
 * definition's strike to the velocity layer and leaves the synthesis to renderModalNote.
 * renderMagicWand mixes its own stereo signal in double buffers, a centred note first and then the
 * panned sparkles, and finishes the zone once both channels are filled.
 */
#include "dsp/factory/mallets/Mallets.h"

#include "dsp/factory/Finishing.h"
#include "dsp/factory/ZoneBuilder.h"
#include "dsp/factory/kit/KitMath.h"
#include "dsp/factory/kit/ModalNote.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace orrery::dsp::detail {

void renderMallet(SampleZone& zone, int root, int layer, Rng& rng, const MalletDef& def)
{
    ModalNote note { .rootLo = def.rootLo, .rootHi = def.rootHi, .lengthLo = def.lengthLo, .lengthHi = def.lengthHi,
                     .decayScaleLo = def.decayScaleLo, .decayScaleHi = def.decayScaleHi, .modes = def.modes,
                     .strike = def.strike, .body = def.body, .detuneCents = def.detuneCents };
    // The note holds its own strike, so def stays unchanged for other zones. A brightness of 2000
    // becomes 4400 in the hard layer and 1200 in the soft one; with any other number of layers the
    // strike is used as defined.
    if (def.layers == 2) {
        if (layer == 1) {
            note.strike.noise *= 1.6;
            note.strike.brightness *= 2.2;
            note.strike.attackMs *= 0.6;
        } else {
            note.strike.brightness *= 0.6;
            note.strike.noise *= 0.7;
        }
    }
    renderModalNote(zone, root, rng, note, 25.0);
}

namespace {

// Sparkle pitches in octaves above the note: about 4, 6, 8, 10, 12, 16 and 18 times it.
constexpr double kSparkleOctaves[] = { 2.0, 2.585, 3.0, 3.322, 3.585, 4.0, 4.17 };
constexpr double kHighestSparkleHz = 20160.0;

} // namespace

void renderMagicWand(SampleZone& zone, int root, Rng& rng)
{
    const double f = noteHz(root);
    // Runs from 0 at root 48 to 1 at root 96, so higher notes are shorter: root 72 gets 3.5 s of
    // samples and a main decay of 3.35 s.
    const double c = clamp01((root - 48) / 48.0);
    const std::int64_t n = std::max<std::int64_t>(nearest((4.5 - 2.0 * c) * kFactoryRate), 0);
    const auto size = static_cast<std::size_t>(n);

    const double t = 4.5 - 2.3 * c;
    const std::vector<Mode> mainModes { { 1, 1, t, 0.45 }, { 3.93, 0.35, 0.35 * t, 0 }, { 9.6, 0.12, 0.15 * t, 0 } };
    const Strike mainStrike { 6000, 0.6, 0.05, 4, 4000, 0.8 };
    std::vector<double> main(size, 0.0);
    addModal(main.data(), n, f, mainModes, mainStrike, rng, 1.0);
    std::vector<double> left(size), right(size);
    for (std::size_t i = 0; i < size; ++i)
        left[i] = right[i] = 0.8 * main[i];

    const Strike sparkleStrike { 12000, 0.3, 0, 4, 1000, 0.8 };
    for (int p = 0; p < 7; ++p) {
        // The gaps widen as the cascade runs: onsets fall at about 22 ms, 56 ms and so on up to
        // 304 ms.
        const std::int64_t onset = nearest(std::pow(p + 1.0, 1.35) * 0.022 * kFactoryRate);
        if (onset >= n)
            break;
        const double fs = f * std::exp2(kSparkleOctaves[p]) * std::exp2(8.0 * (2.0 * rng.uniform() - 1.0) / 1200.0);
        // Tested after the detune, so the random offset counts too. A skipped sparkle has used one
        // draw of rng but not those for decay and pan.
        if (fs > kHighestSparkleHz)
            continue;
        const double decay = 0.7 + 0.3 * rng.uniform();
        const std::int64_t length = n - onset;
        std::vector<double> sparkle(static_cast<std::size_t>(length), 0.0);
        addModal(sparkle.data(), length, fs, { { 1, 0.3 * std::pow(0.78, p), decay, 1.2 } }, sparkleStrike, rng, 1.0);
        const double u = rng.uniform();
        // Even sparkles lie 0.2 to 0.3 of the way from left to right, odd ones 0.7 to 0.8. The
        // cosine and sine gains keep the power equal at every position.
        const double theta = (p % 2 == 0 ? 0.2 + 0.1 * u : 0.8 - 0.1 * u) * std::numbers::pi / 2.0;
        const double toLeft = std::cos(theta), toRight = std::sin(theta);
        for (std::int64_t k = 0; k < length; ++k) {
            const auto at = static_cast<std::size_t>(onset + k);
            left[at] += sparkle[static_cast<std::size_t>(k)] * toLeft;
            right[at] += sparkle[static_cast<std::size_t>(k)] * toRight;
        }
    }

    zone.left.assign(left.begin(), left.end());
    zone.right.assign(right.begin(), right.end());
    finishOneShot(zone, 30.0);
}

} // namespace orrery::dsp::detail
