#pragma once
// The sweep LFO of the Auto Filter, Wah-Wah, Formant Filter and Lo-Fi Radio: a double-precision
// phase (so slow rates never stall), the seven shapes of the effect LFO and a xorshift random
// pair that steps once per cycle. Free-running at a rate in Hz, or tempo-synced by a
// kSyncChoices note value and locked to the song position while the transport plays.
#include "dsp/XorShift32.h"
#include "fx/kit/FxMath.h"
#include "fx/FxSync.h"
#include "fx/FxUnit.h"

#include <cmath>
#include <cstdint>

namespace orrery::fx::detail {

struct FilterLfo {
    static constexpr std::uint32_t kSeed = 38177486u;

    double phase = 0.0;     // [0, 1)
    double increment = 0.0; // per sample
    float current = 0.0f;   // random value of this cycle, [-1, 1)
    float previous = 0.0f;  // random value of the cycle before
    int shape = 0;          // 0 sine, 1 triangle, 2 saw up, 3 saw down, 4 square, 5 S&H, 6 smooth random
    std::uint32_t rng = kSeed;

    // Clears phase and random values; reseeds, so every reset renders the same sweep.
    void reset() noexcept
    {
        phase = 0.0;
        current = previous = 0.0f;
        rng = kSeed;
    }

    void drawRandom() noexcept
    {
        previous = current;
        current = dsp::drawUnit(rng) * 2.0f - 1.0f;
    }

    // The value of the shape at the current phase, -1 to 1.
    float value() const noexcept
    {
        const float p = static_cast<float>(phase);
        switch (shape) {
        case 0: return parabolicSine(p);
        case 1: return p < 0.5f ? 4.0f * p - 1.0f : 3.0f - 4.0f * p;
        case 2: return 2.0f * p - 1.0f;
        case 3: return 1.0f - 2.0f * p;
        case 4: return p < 0.5f ? 1.0f : -1.0f;
        case 5: return current;
        case 6: return previous + (current - previous) * p * p * (3.0f - 2.0f * p);
        default: return 0.0f;
        }
    }

    // Advances by `steps` increments; each wrap draws a new random value.
    void advance(double steps = 1.0) noexcept
    {
        phase += increment * steps;
        if (phase >= 1.0) {
            phase -= std::floor(phase);
            drawRandom();
        }
    }

    // Block-start rate and phase: a free rate in Hz when sync is "Off", else the note value's
    // rate at the host tempo, with the phase locked to the song position while it plays.
    void followTempo(const FxContext& ctx, int syncChoice, float rateHz, float sampleRate) noexcept
    {
        const double beats = syncBeats(syncChoice);
        if (syncChoice == 0 || !(beats > 0.0)) {
            increment = static_cast<double>(rateHz) / sampleRate;
            return;
        }
        increment = clampTempo(ctx.bpm) / (60.0 * beats * sampleRate);
        if (ctx.isPlaying) {
            const double locked = syncPhase(ctx.ppqPosition, beats);
            if (phase - locked > 0.5)
                drawRandom(); // the jump wrapped: a new cycle began
            phase = locked;
        }
    }
};

} // namespace orrery::fx::detail
