#include "dsp/factory/kit/BasicShapes.h"

#include "dsp/Mip.h"
#include "dsp/Spectrum.h"

#include <numbers>

namespace orrery::dsp::detail {

namespace {

// im[k] of harmonics 1..512 (cosine terms zero) to one mip frame; the peak is not applied.
template <typename Amp>
std::vector<float> frameOf(Amp&& amplitudeOf)
{
    Spectrum s;
    for (int k = 1; k <= Spectrum::kMaxHarmonic; ++k)
        s.im[static_cast<std::size_t>(k)] = amplitudeOf(k);
    std::vector<float> frame(static_cast<std::size_t>(kMipFrameSize), 0.0f);
    Mip::synthesize(s, frame.data());
    return frame;
}

BasicShapes build()
{
    constexpr double pi = std::numbers::pi;
    BasicShapes b;
    b.sawWave = frameOf([](int k) { return -2.0 / (k * pi); });
    b.squareWave = frameOf([](int k) { return k % 2 == 1 ? 4.0 / (k * pi) : 0.0; });
    b.triangleWave = frameOf([](int k) {
        if (k % 2 == 0)
            return 0.0;
        const double sign = ((k - 1) / 2) % 2 == 0 ? 1.0 : -1.0;
        return sign * 8.0 / (pi * pi * k * k);
    });
    return b;
}

} // namespace

// Never destroyed: the sound-source loader thread may still be rendering while the process
// exits and its static objects are destroyed.
const BasicShapes& shapes()
{
    static const BasicShapes* const instance = new BasicShapes(build());
    return *instance;
}

} // namespace orrery::dsp::detail
