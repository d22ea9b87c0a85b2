#pragma once
// A biased tanh stage normalised to unity small-signal gain around its operating point: the
// saturation colour of the valve-style compressors and of the EQs' drive stage. Per sample;
// set() costs one tanh approximant and a division, so units that move the drive per sample
// may call it per sample.
#include "fx/kit/SaturationCurves.h"

#include <algorithm>

namespace orrery::fx::detail {

struct ValveStage {
    float drive = 1.0f;
    float bias = 0.0f;
    float offset = 0.0f;
    float normalisation = 1.0f;

    // offset = T(drive bias) and normalisation = 1 / (drive max(1 - offset^2, 0.05)), so the
    // slope at x = 0 is 1 and an input of 0 gives exactly 0.
    void set(float newDrive, float newBias) noexcept
    {
        drive = newDrive;
        bias = newBias;
        offset = tanhApprox(drive * bias);
        normalisation = 1.0f / (drive * std::max(1.0f - offset * offset, 0.05f));
    }

    float process(float x) const noexcept { return normalisation * (tanhApprox((x + bias) * drive) - offset); }
};

} // namespace orrery::fx::detail
