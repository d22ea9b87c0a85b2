#pragma once
// Kind TwoPole: one trapezoidal state-variable section per channel with a mixable low-, band-
// and high-pass output, an optional one-pole low-pass after it ("Classic LP 18"), a saturating
// input stage and a limiter that adds damping when the band-pass state grows. Its section maths
// is reused by the four-pole, resonator-bank and lo-fi engines.
#include "dsp/filter/FilterCore.h"

#include <array>

namespace orrery::dsp::detail {

// One section's description; the 22 two-pole types differ only in the section they build.
struct SvfSpec {
    float k;              // damping, 1/Q
    float mixLP, mixBP, mixHP, mixDirect;
    float limitThreshold; // band-pass state level above which the limiter starts
    float limitAmount;
    float satKnee, satBias, satHardness;
    float driveRangeDb, driveComp, driveOffsetDb;
    float spread;         // octaves: left cutoff x 2^spread, right x 2^-spread
    float gain;
};

// The state-space form of one section: integrators s1 (band-pass) and s2 (low-pass) update as
// s1' = A11 s1 + A12 s2 + B1 x, s2' = A21 s1 + A22 s2 + B2 x; the mixed output is D x + C1 s1 + C2 s2.
struct SvfCoeffs {
    float a11, a12, a21, a22, b1, b2, d, c1, c2;
};

SvfCoeffs svfSection(float g, float k, float mixLP, float mixBP, float mixHP, float mixDirect,
                     float outGain) noexcept;

// Writes a section's nine coefficients for channel ch into a coefficient block, where each
// coefficient holds its left and right values side by side.
void writeSvfSection(float* target, int ch, const SvfCoeffs& c) noexcept;

// Band-pass weight that keeps the peak level of a section with damping k comparable.
float bpNorm(float k, float s) noexcept;

// "SVF Morph" weights (LP, BP, HP): low-pass, band-pass, high-pass, then notch across m = 0..1.
std::array<float, 3> svfMorph(float m, float bp) noexcept;

void fillSvf(FilterCore& core, const Ctx& ctx, const SvfSpec& spec) noexcept;
SvfSpec twoPoleSpec(int typeIndex, float r, float v) noexcept;
void computeTwoPole(const Ctx& ctx) noexcept;
void processTwoPole(FilterCore& core, float* left, float* right, int n, bool hard) noexcept;

} // namespace orrery::dsp::detail
