/*
 * Takes a texture from a loop layout in seconds to a finished float zone. The Ctx made first fixes
 * the lengths that the later steps rely on. Events go into buffers one cycle long, tile stretches
 * these to the full zone, and finish filters and loops them. Since tile takes the cycle length
 * from the buffer's size, it must run once per buffer, after the last event.
 */
#include "dsp/factory/textures/TextureUnit.h"

#include "dsp/factory/Finishing.h"
#include "dsp/factory/ZoneBuilder.h"
#include "dsp/factory/kit/Biquad.h"
#include "dsp/factory/kit/KitMath.h"
#include "dsp/factory/kit/LoopBuffer.h"

#include <algorithm>
#include <cmath>

namespace orrery::dsp::detail::textures {

namespace {

Ctx layout(double loopStartSeconds, double loopSeconds)
{
    Ctx c;
    c.loopStart = nearest(loopStartSeconds * kFactoryRate);
    // Integer division rounds down to a multiple of 64: 48480 samples become 757 * 64 = 48448.
    c.loopLength = nearest(loopSeconds * kFactoryRate) / 64 * 64;
    c.totalLength = c.loopStart + kTailSamples + c.loopLength;
    return c;
}

} // namespace

Ctx unpitchedCtx(SampleZone& zone, double loopStartSeconds, double loopSeconds)
{
    zone.fineCents = 0.0f;
    return layout(loopStartSeconds, loopSeconds);
}

Ctx pitchedCtx(SampleZone& zone, int root, double loopStartSeconds, double loopSeconds)
{
    Ctx c = layout(loopStartSeconds, loopSeconds);
    c.nominalHz = noteHz(root);
    // For example, 440.1 Hz over a 192000-sample loop is 1760.4 cycles, so it snaps to 1760
    // cycles, or 440 Hz.
    c.loopHz = snapToLoop(c.nominalHz, c.loopLength);
    zone.fineCents = static_cast<float>(centsAbove(c.loopHz, c.nominalHz));
    return c;
}

double lock(const Ctx& ctx, double hz)
{
    return snapToLoop(hz, ctx.loopLength);
}

double fadeIn(std::int64_t i, double samples)
{
    return smoothstep(std::min(static_cast<double>(i) / samples, 1.0));
}

std::vector<double> cycleBuffer(const Ctx& ctx)
{
    std::vector<double> x;
    x.reserve(static_cast<std::size_t>(ctx.totalLength));
    x.assign(static_cast<std::size_t>(ctx.loopLength), 0.0);
    return x;
}

void tile(const Ctx& ctx, std::vector<double>& x, double fadeSamples)
{
    const std::size_t l = x.size();
    const auto n = static_cast<std::size_t>(ctx.totalLength);
    x.resize(n);
    // Ascending order lets later samples copy earlier copies, so the cycle repeats as often as
    // needed.
    for (std::size_t i = l; i < n; ++i)
        x[i] = x[i - l];
    // Fading before the copy would repeat the fade in every cycle. A fade longer than loopStart
    // would reach into the loop.
    for (std::size_t i = 0; i < n && static_cast<double>(i) < fadeSamples; ++i)
        x[i] *= fadeIn(static_cast<std::int64_t>(i), fadeSamples);
}

void addPanned(std::vector<double>& left, std::vector<double>& right, std::int64_t p,
               const std::vector<double>& event, double gain, double theta)
{
    addWrapped(left, p, event, gain * std::cos(theta));
    addWrapped(right, p, event, gain * std::sin(theta));
}

double signedDraw(Rng& rng)
{
    return 2.0 * rng.uniform() - 1.0;
}

void finish(SampleZone& zone, const Ctx& ctx, std::vector<double>& left, std::vector<double>& right, double highPassHz)
{
    const Biquad design = Biquad::highPass(highPassHz, 0.7);
    for (std::vector<double>* channel : { &left, &right }) {
        // Each channel filters with its own copy, so the right does not inherit the left's filter
        // state.
        Biquad hp = design;
        for (double& x : *channel)
            x = hp.process(x);
    }
    const std::size_t n = std::min(left.size(), right.size());
    zone.left.assign(left.begin(), left.begin() + static_cast<std::ptrdiff_t>(n));
    zone.right.assign(right.begin(), right.begin() + static_cast<std::ptrdiff_t>(n));
    finishLoop(zone, ctx.loopStart, ctx.loopStart + ctx.loopLength, 256, false, 0.2);
}

} // namespace orrery::dsp::detail::textures
