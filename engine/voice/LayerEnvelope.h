#pragma once
// One envelope of a voice layer (amp, filter or mod): a delay-attack-hold-decay-sustain-release
// generator with shaped segments, or a breakpoint envelope of up to 16 points with a loop.
// It advances once per voice chunk inside Voice::renderLayer, so stages change at chunk
// boundaries. Audio thread only.
#include <cstdint>

namespace orrery {

enum EnvStage : int { Idle = 0, Delay = 1, Attack = 2, Hold = 3, Decay = 4, Sustain = 5, Release = 6, Done = 7 };

// Offsets within an envelope's 64-value block (layer offset 121 + 64 e).
namespace envparam {
inline constexpr int mode = 0, delay = 1, attack = 2, hold = 3, decay = 4, sustain = 5, release = 6,
                     attackCurve = 7, decayCurve = 8, releaseCurve = 9, velocity = 10, keyScale = 11,
                     depth = 12, numPoints = 13, loopStart = 14, loopEnd = 15, firstPoint = 16;
inline constexpr int blockSize = 64;
}

inline constexpr int kEnvBlockBase = 121;  // layer offset of the amp envelope's block

struct LayerEnvelope {
    double sampleRate = 48000.0;
    double time = 0.0;  // seconds in the current stage
    int stage = Idle;
    float level = 0.0f;
    float stageStartLevel = 0.0f;
    float bpStartLevel = 0.0f;
    float velScale = 1.0f;
    float timeScale = 1.0f;
    int bpIndex = 0;
    bool gate = false;
    bool breakpointMode = false;
    bool releasePending = false;  // breakpoint mode: the next tick jumps to the last segment

    bool finished() const noexcept { return stage == Idle || stage == Done; }
};

} // namespace orrery
