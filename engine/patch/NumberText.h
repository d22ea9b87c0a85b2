#pragma once
// Numbers written as text in files and host states.
//
// The framework's reader (String::getDoubleValue, XmlElement::getDoubleAttribute) gathers an
// exponent in a plain int: "1e3080001191" overflows it (undefined behaviour) and wraps to a finite
// value, and a long run of digits is given a garbled exponent. readDouble reads every text the
// way the framework does where the framework is right, and a number past any double as the
// infinity (or, too small, the zero) it is; callers refuse what is not finite, as they refuse
// "inf" and "nan" written out.
//
// Threads: any.
#include <juce_core/juce_core.h>

namespace orrery {

// The number the text begins with: leading white space, a sign, "nan" and "inf" as the
// framework reads them; 0 when the text begins with no number.
double readDouble(const juce::String& text) noexcept;

// A double as a float; NaN when it is not finite or past the largest float (the plain conversion
// is undefined there).
float toFloatOrNaN(double value) noexcept;

// readDouble of the attribute's text, or `fallback` when the element has no such attribute.
double doubleAttribute(const juce::XmlElement& element, juce::StringRef name, double fallback = 0.0);

} // namespace orrery
