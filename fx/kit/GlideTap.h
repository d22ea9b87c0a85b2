#pragma once
// A read head of a DelayLine that follows a new delay time either by gliding (the time slews,
// bending the pitch like tape) or by crossfading from the old time to the new one. The owner
// sets mode, target, glideCoeff and fadeStep; to jump at once (while its unit is fresh) it
// writes current = target and fading = false itself.
#include "fx/kit/DelayLine.h"
#include "fx/kit/FxMath.h"

namespace orrery::fx::detail {

struct GlideTap {
    int mode = 0;              // 0 glide; anything else crossfade
    float current = 100.0f;    // delay read now, samples
    float target = 100.0f;     // delay to reach
    float glideCoeff = 0.001f; // one-pole coefficient of the glide
    float fadeFrom = 0.0f;
    float fadeTo = 0.0f;
    float fadePos = 0.0f;      // 0..1
    float fadeStep = 0.001f;   // crossfade advance per read
    bool fading = false;

    // Advances the head by one sample and reads the line at the head's delay plus `offset`.
    float read(const DelayLine& line, float offset) noexcept
    {
        if (mode == 0) {
            float c = current;
            if (fading) {
                fading = false;
                c = fadeTo;
            }
            // At most 0.75 samples per sample: a time change bends the pitch by at most 75 %.
            float step = glideCoeff * (target - c);
            step = step > 0.75f ? 0.75f : (step < -0.75f ? -0.75f : step);
            c += step;
            const float left = target - c;
            if (left < 1e-4f && left > -1e-4f)
                c = target;
            current = c;
            return line.hermite(offset + c);
        }

        if (!fading) {
            const float d = target - current;
            if (d <= 0.5f && d >= -0.5f) {
                current = target;
                return line.hermite(offset + target);
            }
            fadeFrom = current;
            fadeTo = target;
            fadePos = 0.0f;
            fading = true;
        }
        const float a = line.hermite(offset + fadeFrom);
        const float b = line.hermite(offset + fadeTo);
        const float p = fadePos;
        fadePos += fadeStep;
        if (fadePos >= 1.0f) {
            fading = false;
            current = fadeTo;
        }
        // Equal-power crossfade: cos and sin of p * pi / 2.
        return a * parabolicSine(0.25f * p + 0.25f) + b * parabolicSine(0.25f * p);
    }
};

} // namespace orrery::fx::detail
