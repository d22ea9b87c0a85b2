#pragma once
// The second-order section of the factory renderers, in transposed direct form II, with the
// designs they use at 48 kHz. Renderers keep sections by value, one per filter and channel.
// Every design clamps its frequency to 1 .. 23520 Hz (non-finite counts as 1 Hz) and its Q to
// at least 0.01, and returns a section with zero state.
namespace orrery::dsp::detail {

struct Biquad {
    double b0 = 0.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;   // a0 normalised to 1
    double z1 = 0.0, z2 = 0.0;

    double process(double x) noexcept
    {
        const double y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }

    void reset() noexcept { z1 = z2 = 0.0; }

    // Takes another section's coefficients and keeps this one's state, so a running filter
    // can be re-tuned without a click.
    void setCoefficients(const Biquad& design) noexcept
    {
        b0 = design.b0;
        b1 = design.b1;
        b2 = design.b2;
        a1 = design.a1;
        a2 = design.a2;
    }

    // Audio EQ Cookbook designs.
    static Biquad lowPass(double hz, double q) noexcept;
    static Biquad highPass(double hz, double q) noexcept;
    static Biquad bandPass(double hz, double q) noexcept;   // constant 0 dB peak gain
    static Biquad peaking(double hz, double q, double gainDb) noexcept;

    // A two-pole resonator at hz whose impulse response falls by 60 dB in decaySeconds; its
    // zeros at DC and Nyquist keep the ring free of offset (0 or less: no ring at all).
    static Biquad resonator(double hz, double decaySeconds) noexcept;
};

} // namespace orrery::dsp::detail
