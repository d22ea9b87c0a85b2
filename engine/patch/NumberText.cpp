#include "engine/patch/NumberText.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace orrery {

double readDouble(const juce::String& text) noexcept
{
    // The decimal exponent of the number as the framework works it out: integer digits past its
    // 18 significant ones raise it, the written exponent adds to it. Past the range of a double
    // the framework's own bounds decide, before its int arithmetic can go wrong.
    constexpr int kSignificantDigits = 18;
    constexpr std::int64_t kFar = 1'000'000'000;
    auto p = text.getCharPointer().findEndOfWhitespace();
    bool negative = false;
    if (*p == '-' || *p == '+')
        negative = p.getAndAdvance() == '-';
    std::int64_t integerDigits = 0;
    bool anyDigit = false;
    while (p.isDigit()) {
        if (integerDigits > 0 || *p != '0')
            integerDigits = std::min(integerDigits + 1, kFar);
        anyDigit = true;
        ++p;
    }
    if (*p == '.') {
        ++p;
        anyDigit = anyDigit || p.isDigit();
        while (p.isDigit())
            ++p;
    }
    // Without a digit the framework reads 0 and never looks at an exponent.
    std::int64_t exponent = 0;
    if (anyDigit && (*p == 'e' || *p == 'E')) {
        ++p;
        bool negativeExponent = false;
        if (*p == '-' || *p == '+')
            negativeExponent = p.getAndAdvance() == '-';
        while (p.isDigit())
            exponent = std::min(exponent * 10 + (p.getAndAdvance() - '0'), kFar);
        if (negativeExponent)
            exponent = -exponent;
    }
    const std::int64_t decimalExponent = std::max<std::int64_t>(0, integerDigits - kSignificantDigits) + exponent;
    if (decimalExponent > std::numeric_limits<double>::max_exponent10 + 1)
        return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    if (decimalExponent < std::numeric_limits<double>::min_exponent10 - 1)
        return negative ? -0.0 : 0.0;
    return text.getDoubleValue();
}

float toFloatOrNaN(double value) noexcept
{
    if (!std::isfinite(value) || std::abs(value) > static_cast<double>(std::numeric_limits<float>::max()))
        return std::numeric_limits<float>::quiet_NaN();
    return static_cast<float>(value);
}

double doubleAttribute(const juce::XmlElement& element, juce::StringRef name, double fallback)
{
    return element.hasAttribute(name) ? readDouble(element.getStringAttribute(name)) : fallback;
}

} // namespace orrery
