/*
 * Converts parameter values between plain numbers and 0..1 positions, and turns them into text.
 * Text is made in layers: format picks a pattern by kind first and unit second, fmtDisplay removes
 * the sign from negative values that print as zero, fmt parses the pattern, and convert writes the
 * number into fmt's fixed buffer. The two mapping functions use reciprocal exponents, so inside
 * the range one undoes the other, apart from float error and the rounding of whole-number kinds.
 * Nothing is kept between calls; results depend on the arguments and the ParamDef's own fields.
 */
#include "params/ParamDef.h"

#include "params/ParamRows.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace orrery {

namespace {

constexpr std::size_t kMaxFormatted = 63;  // a 64-character buffer with its terminator

// Filled by fmt while it parses one conversion and read by convert. Precision -1 means none was
// written, which differs from an explicit 0.
struct Spec {
    bool plus = false, space = false, left = false, zero = false;
    int width = 0;
    int precision = -1;
};

// One conversion of `value`, written without any locale: std::to_chars is specified as printf
// in the "C" locale, so the digits and the rounding match printf there exactly.
std::size_t convert(char conversion, const Spec& spec, double value, char* out, std::size_t outSize)
{
    const bool upper = conversion == 'F' || conversion == 'E' || conversion == 'G';
    const char lower = static_cast<char>(conversion | 0x20);
    const int precision = std::min(spec.precision < 0 ? 6 : spec.precision, 100);

    char digits[400];  // the longest fixed form of a double: 309 digits, a point and 100 decimals
    std::to_chars_result res {};
    if (lower == 'f')
        res = std::to_chars(digits, digits + sizeof(digits), value, std::chars_format::fixed, precision);
    else if (lower == 'e')
        res = std::to_chars(digits, digits + sizeof(digits), value, std::chars_format::scientific, precision);
    else
        res = std::to_chars(digits, digits + sizeof(digits), value, std::chars_format::general,
                            std::max(precision, 1));
    if (res.ec != std::errc())
        return 0;

    std::size_t len = static_cast<std::size_t>(res.ptr - digits);
    // to_chars writes lower case, so the exponent letter and any inf or nan are raised here for F,
    // E and G. The ASCII test keeps this step independent of the locale too.
    if (upper)
        std::transform(digits, digits + len, digits, [](char c) { return c >= 'a' && c <= 'z' ? char(c - 32) : c; });

    // to_chars writes '-' itself; printf's '+' and ' ' flags only add to non-negative numbers.
    char sign = 0;
    const char* body = digits;
    if (digits[0] == '-') {
        sign = '-';
        ++body;
        --len;
    } else if (spec.plus) {
        sign = '+';
    } else if (spec.space) {
        sign = ' ';
    }

    // The sign counts towards the width. For "%+06.1f" and 2.5 the body is "2.5", total is 4 and
    // pad is 2, which gives "+002.5".
    const std::size_t total = len + (sign ? 1u : 0u);
    const std::size_t pad = spec.width > 0 && static_cast<std::size_t>(spec.width) > total
                                ? static_cast<std::size_t>(spec.width) - total
                                : 0;
    std::size_t n = 0;
    // Characters beyond outSize are dropped, so the returned n is what was really written and fmt
    // can add it to its own position.
    auto put = [&](char c) {
        if (n < outSize)
            out[n++] = c;
    };
    // Left alignment overrides the zero flag, and inf or nan is padded with spaces. Zeros go after
    // the sign, spaces before it.
    const bool zeroPad = spec.zero && !spec.left && std::isfinite(value);
    if (!spec.left && !zeroPad)
        for (std::size_t i = 0; i < pad; ++i)
            put(' ');
    if (sign)
        put(sign);
    if (zeroPad)
        for (std::size_t i = 0; i < pad; ++i)
            put('0');
    for (std::size_t i = 0; i < len; ++i)
        put(body[i]);
    if (spec.left)
        for (std::size_t i = 0; i < pad; ++i)
            put(' ');
    return n;
}

// strchr also finds the terminating zero of its list, so the end of the format must be excluded
// first.
bool isConversion(char c) { return c != 0 && std::strchr("fFeEgG", c) != nullptr; }

} // namespace

std::string fmt(const char* format, double value)
{
    char out[kMaxFormatted];
    std::size_t n = 0;
    auto put = [&](char c) {
        if (n < kMaxFormatted)
            out[n++] = c;
    };

    for (const char* p = format; p != nullptr && *p != 0; ++p) {
        if (*p != '%') {
            put(*p);
            continue;
        }
        const char* start = p++;
        if (*p == '%') {
            put('%');
            continue;
        }
        Spec spec;
        // Flags may come in any order and repeat. A leading 0 is taken here, so the width loop
        // starts at the first nonzero digit.
        for (;; ++p) {
            if (*p == '+') spec.plus = true;
            else if (*p == ' ') spec.space = true;
            else if (*p == '-') spec.left = true;
            else if (*p == '0') spec.zero = true;
            else break;
        }
        // Clamping at every digit keeps a long run of digits from overflowing the int.
        for (; *p >= '0' && *p <= '9'; ++p)
            spec.width = std::min(spec.width * 10 + (*p - '0'), 1000);
        if (*p == '.') {
            // A point with no digits after it means precision 0, not the default of 6.
            spec.precision = 0;
            for (++p; *p >= '0' && *p <= '9'; ++p)
                spec.precision = std::min(spec.precision * 10 + (*p - '0'), 1000);
        }
        if (!isConversion(*p)) {
            // Not a conversion this formatter knows: keep the text as written.
            for (const char* q = start; q <= p && *q != 0; ++q)
                put(*q);
            // p already stands on the terminator; continuing would let the loop's increment step
            // past it.
            if (*p == 0)
                break;
            continue;
        }
        n += convert(*p, spec, value, out + n, kMaxFormatted - n);
    }
    return std::string(out, n);
}

std::string fmtDisplay(const char* format, double value)
{
    // A negative value whose magnitude prints as zero is shown as zero itself.
    if (std::signbit(value)) {
        std::string zero = fmt(format, 0.0);
        if (fmt(format, -value) == zero)
            return zero;
    }
    return fmt(format, value);
}

ParamDef Data(std::string id, float min, float max, float defaultValue)
{
    ParamDef d;
    // Copied before the move on the next line, which may leave id empty.
    d.name = id;
    d.id = std::move(id);
    d.kind = ParamKind::Data;
    d.min = min;
    d.max = max;
    d.defaultValue = defaultValue;
    return d;
}

float roundParamValue(float value) noexcept { return std::round(value); }

float ParamDef::toNormalised(float plain) const noexcept
{
    const float range = max - min;
    // Written as a negation so that a NaN range also returns 0.
    if (!(range > 0.0f))
        return 0.0f;
    float n = (plain - min) / range;
    if (std::isnan(n))
        n = (defaultValue - min) / range;  // a NaN must not travel on as a "position"
    if (n < 0.0f)
        n = 0.0f;
    else if (n > 1.0f)
        n = 1.0f;
    // With range 0..100 and skew 0.5, plain 25 gives n = 0.25 and position 0.5; fromNormalised
    // squares 0.5 back to 0.25 and returns 25.
    if (n > 0.0f && skew != 1.0f)
        n = std::pow(n, skew);
    return n;
}

float ParamDef::fromNormalised(float normalised) const noexcept
{
    float n = normalised;
    // A NaN fails both comparisons and the test before pow, then reaches v, where the isfinite
    // check swaps in the default.
    if (n < 0.0f)
        n = 0.0f;
    else if (n > 1.0f)
        n = 1.0f;
    if (n > 0.0f && skew != 1.0f)
        n = std::pow(n, 1.0f / skew);
    float v = min + (max - min) * n;
    if (!std::isfinite(v))
        v = defaultValue;
    if (v < min)
        v = min;
    else if (v > max)
        v = max;
    // Rounding follows the clamp, so the result stays in range when min and max are whole numbers.
    if (!ParamKind::keepsFractions(kind))
        v = roundParamValue(v);
    return v;
}

namespace {

// A whole number as text: "%.0f" of the rounded value prints every finite value exactly, and
// adding +0 turns a rounded -0.4 (which is -0) into "0".
std::string wholeNumber(double rounded) { return fmt("%.0f", rounded + 0.0); }

bool isChoiceLike(std::uint8_t kind)
{
    return kind == ParamKind::Choice || kind == ParamKind::FilterType || kind == ParamKind::FxType
        || kind == ParamKind::ModSource || kind == ParamKind::ModTarget;
}

} // namespace

std::string ParamDef::format(float plain) const
{
    const double v = plain;
    const double rounded = std::round(v);

    if (isChoiceLike(kind)) {
        // The bounds are checked on the rounded value before the cast. A NaN fails them and a
        // missing or short list does too, so the number is shown instead; -0.4 rounds to -0,
        // passes, and picks entry 0.
        if (choices != nullptr && rounded >= 0.0 && rounded < static_cast<double>(choices->size()))
            return (*choices)[static_cast<std::size_t>(rounded)];
        return wholeNumber(rounded);
    }
    if (kind == ParamKind::Int || kind == ParamKind::Wave) {
        // Whole semitones show a plus only above zero: 7 gives "+7 st", 0 gives "0 st", and -5
        // brings its own sign.
        if (unit == "st")
            return rows::concat(v > 0.0 ? "+" : "", wholeNumber(rounded), " st");
        return unit.empty() ? wholeNumber(rounded) : rows::concat(wholeNumber(rounded), " ", unit);
    }
    if (kind == ParamKind::Toggle)
        return v >= 0.5 ? "On" : "Off";

    // Only kinds that keep fractions get this far, so the unit alone decides from here on. Seconds
    // below 1 switch to milliseconds: 0.25 gives "250 ms".
    if (unit == "s")
        return v < 1.0 ? fmtDisplay("%.0f ms", v * 1000.0) : fmtDisplay("%.2f s", v);
    if (unit == "Hz") {
        // The magnitude picks the number of decimals, so negative frequencies use the same steps:
        // 440 gives "440 Hz", 12.5 gives "12.5 Hz" and -1500 gives "-1.50 kHz".
        const double a = std::fabs(v);
        if (a >= 1000.0)
            return fmtDisplay("%.2f kHz", v / 1000.0);
        if (a >= 100.0)
            return fmtDisplay("%.0f Hz", v);
        if (a >= 10.0)
            return fmtDisplay("%.1f Hz", v);
        return fmtDisplay("%.2f Hz", v);
    }
    if (unit == "ms")
        return fmtDisplay("%.0f ms", v);
    if (unit == "dB") {
        // The bottom of a range reaching -60 dB or lower reads as silence, with 0.001 of tolerance
        // for float error. A range that starts at -24 prints "-24.0 dB" there.
        if (min <= -60.0f && v <= static_cast<double>(min) + 0.001)
            return "-inf dB";
        return fmtDisplay("%.1f dB", v);
    }
    // Percent parameters hold fractions, so 0.5 gives "50 %".
    if (unit == "%")
        return fmtDisplay("%.0f %%", v * 100.0);
    if (unit == "ct")
        return fmtDisplay("%+.0f ct", v);
    if (unit == "st")
        return fmtDisplay("%+.2f st", v);
    if (unit == "x")
        return fmtDisplay("%.3fx", v);
    if (bipolar)
        return fmtDisplay("%+.2f", v);
    return unit.empty() ? fmtDisplay("%.2f", v) : rows::concat(fmtDisplay("%.2f", v), " ", unit);
}

} // namespace orrery
