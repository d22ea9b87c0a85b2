#pragma once
// One parameter's definition and its value mapping.
//
// Plain values are what the store holds and the engine uses; normalised values (0..1) are what
// host automation, knobs and modulation move. toNormalised/fromNormalised run on the audio
// thread (no allocation, no lock); format builds a string for the message and host threads.
#include <cstdint>
#include <string>
#include <vector>

namespace orrery {

// The eleven parameter kinds. Kinds Float, FxValue and Data keep fractions; all others are held
// as whole numbers. ParamDef::kind is the plain number, so both `kind == ParamKind::Toggle` and
// numeric comparisons read naturally.
struct ParamKind {
    enum : std::uint8_t {
        Float = 0,       // continuous, formatted by its unit
        Int = 1,         // whole number
        Toggle = 2,      // "On" / "Off"
        Choice = 3,      // index into its list of choice names
        Wave = 4,        // wavetable index; files store the wave id
        FilterType = 5,  // filter type index; files store the type id
        FxType = 6,      // effect registry index; files store the type id
        FxValue = 7,     // raw value of an effect unit's own parameter, stored unchanged
        ModSource = 8,   // modulation source index; files store the name
        ModTarget = 9,   // modulation target index; files store the name
        Data = 10,       // hidden data (step data, recorded motion), shown by no control
    };

    // True for the kinds whose stored and mapped values keep fractions.
    static constexpr bool keepsFractions(std::uint8_t kind) noexcept
    {
        return kind == Float || kind == FxValue || kind == Data;
    }
};

struct ParamDef {
    std::string id;    // text id inside its group, the last component of the full text id
    std::string name;  // display name inside its group
    std::uint8_t kind = ParamKind::Float;
    float min = 0.0f;
    float max = 1.0f;
    float defaultValue = 0.0f;
    float skewCentre = 0.0f;  // plain value at mid travel, 0 when linear; kept for display
    float skew = 1.0f;        // exponent of the normalised mapping, 1 for linear
    std::string unit;         // "s", "ms", "Hz", "dB", "%", "ct", "st", "x" format specially
    const std::vector<std::string>* choices = nullptr;  // not owned; null when none
    bool bipolar = false;     // symmetric about zero: generic numbers show a sign, no unit

    // Plain -> 0..1. An empty or inverted range gives 0; a NaN plain value maps like the default.
    float toNormalised(float plain) const noexcept;
    // 0..1 -> plain: clamped, non-finite -> default, rounded unless the kind keeps fractions.
    float fromNormalised(float normalised) const noexcept;
    // The text shown for a plain value (choice name, "On"/"Off", or the number with its unit).
    std::string format(float plain) const;
};

// printf-style formatting of one number, independent of the process locale (the decimal
// separator is always a point). Understands %% and conversions %[+ -0][width][.precision] of
// f, F, e, E, g and G, each applied to `value`; other text is copied. The result is cut to 63
// characters, as a 64-character buffer would.
std::string fmt(const char* format, double value);
// fmt for texts a user reads: a value that prints as zero prints as a plain zero, so -0 and
// -0.001 under "%.2f" give "0.00" and under "%+.2f" "+0.00", never "-0.00".
std::string fmtDisplay(const char* format, double value);

// A hidden data parameter: id and name both `id`, kind Data, linear, no unit.
ParamDef Data(std::string id, float min, float max, float defaultValue);

// Rounds half away from zero, as every rounding parameter kind does.
float roundParamValue(float value) noexcept;

} // namespace orrery
