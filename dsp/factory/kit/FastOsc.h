#pragma once
// Band-limited table oscillators over one mip frame (the frame layout of the wavetables: ten
// levels, each cycle stored with one guard sample before and two after). The level is chosen
// from the phase increment so no harmonic passes about 0.45 of the rate; near a level's limit
// the next lower (richer) level is blended in.
//
// FastOsc re-chooses its level whenever the increment moves by more than 0.4 %; renderers that
// hold one level for a whole note choose it once with chooseMipLevel and read with readMip.
#include "dsp/Mip.h"
#include "dsp/factory/kit/KitMath.h"

namespace orrery::dsp::detail {

struct MipChoice {
    int level = 0;
    float crossfade = 0.0f;   // share of level - 1 mixed in, 0 .. 1
};

// The level for a phase increment (cycles per sample): e = |increment| * 512 in single
// precision; e <= 0.45 plays level 0; otherwise level ceil(log2(e / 0.45)) (level 9 from 10 on,
// without blend), blended toward the level below by clamp((0.5 - e / 2^(level - 1)) * 20, 0, 1).
MipChoice chooseMipLevel(double increment) noexcept;

// One level's cycle at a phase in [0, 1), by the Catmull-Rom cubic in single precision. Inline:
// oscillators call it once or twice per sample.
inline float readMipLevel(const float* frame, int level, double phase) noexcept
{
    const int n = mipLevelSize(level);
    const float* x = frame + kMipOffsets[level] + 1;   // x[0] of the cycle; x[-1], x[n], x[n + 1] are guards
    const double pos = phase * static_cast<double>(n);
    int k = static_cast<int>(pos);
    const float t = static_cast<float>(pos - static_cast<double>(k));
    if (k >= n)
        k -= n;
    else if (k < 0)
        k += n;
    if (k < 0 || k >= n)   // a phase outside [-1, 2) (never from a wrapped oscillator)
        k = 0;
    return catmullRom(x[k - 1], x[k], x[k + 1], x[k + 2], t);
}

// A level read blended toward the level below by the choice's crossfade.
inline float readMip(const float* frame, const MipChoice& choice, double phase) noexcept
{
    const float s = readMipLevel(frame, choice.level, phase);
    if (choice.crossfade > 0.0f) {
        const float below = readMipLevel(frame, choice.level - 1, phase);
        return s + choice.crossfade * (below - s);
    }
    return s;
}

struct FastOsc {
    const float* table = nullptr;    // one mip frame, e.g. shapes().sawWave.data()
    double phase = 0.0;              // cycles, 0 .. 1
    double lastIncrement = -1.0;     // the increment the level was chosen for; -1: none yet
    int level = 0;
    float crossfade = 0.0f;

    // One sample at the current phase, then the phase advances by increment and wraps.
    float tick(double increment) noexcept;
};

} // namespace orrery::dsp::detail
