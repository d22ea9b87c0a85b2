/*
 * Pins down how one ParamDef row prints a value and maps it between its plain range and the 0 to 1
 * travel, and how the fmt and fmtDisplay text helpers behave. Rows are built by hand, so a failure
 * here points at the row logic and not at the parameter tables. Expected texts are written out
 * literally, except in the printf comparison, which takes snprintf as its reference. The mapping
 * tests pair with the format tests: both cover out-of-range, infinite and NaN input.
 */
#include "params/ParamDef.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

namespace orrery {
namespace {

// NaN compares unequal even to itself, so the tests compare the text or the replacement value it
// leads to.
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

// Leaves kind, default value and skew at ParamDef's own initial values. Designated initialisers
// must follow the member order of ParamDef, so reordering its members breaks these rows.
ParamDef floatDef(float min, float max, std::string unit = {}, bool bipolar = false)
{
    return { .min = min, .max = max, .unit = std::move(unit), .bipolar = bipolar };
}

// Rows keep a pointer to this list, so it must outlive them; namespace scope sees to that.
const std::vector<std::string> kFour { "Zero", "One", "Two", "Three" };

// Holds the row by value, so the table can mix named rows with temporaries from floatDef.
struct FormatCase {
    ParamDef def;
    float value;
    const char* expected;
};

TEST(ParamDefFormat, FollowsKindAndUnitRules)
{
    const ParamDef toggle { .kind = ParamKind::Toggle };
    const ParamDef choice { .kind = ParamKind::Choice, .max = 3, .choices = &kFour };
    // A list kind whose list pointer stays null must print the rounded number.
    const ParamDef choiceNoList { .kind = ParamKind::ModTarget, .max = 3 };
    // Zero carries no plus on this int row ("0 st"), while a float row in st prints "+0.00 st".
    const ParamDef intSt { .kind = ParamKind::Int, .min = -24, .max = 24, .unit = "st", .bipolar = true };
    const ParamDef intPlain { .kind = ParamKind::Int, .max = 127 };
    const ParamDef intUnit { .kind = ParamKind::Int, .max = 127, .unit = "bit" };
    const ParamDef wave { .kind = ParamKind::Wave, .max = 1023 };
    // Prints two decimals with printf's rounding: -0.125 is an exact binary tie and goes to the
    // even digit, "-0.12", while choice indices round halves away from zero.
    const ParamDef dataPlain { .kind = ParamKind::Data, .min = -1 };
    const ParamDef fxValue { .kind = ParamKind::FxValue, .min = -1e6f, .max = 1e6f };
    // A kind number outside the named ones used here still formats by its unit, as a float row
    // would.
    const ParamDef unknownKind { .kind = 11, .unit = "Hz" };

    const FormatCase cases[] = {
        { toggle, 0.5f, "On" },
        { toggle, 0.4999f, "Off" },
        { floatDef(0, 10, "s"), 0.25f, "250 ms" },
        { floatDef(0, 10, "s"), 1.0f, "1.00 s" },
        { floatDef(0, 10, "s"), 0.9996f, "1000 ms" },
        { floatDef(-1000, 20000, "Hz"), 440.0f, "440 Hz" },
        { floatDef(-1000, 20000, "Hz"), 12.5f, "12.5 Hz" },
        { floatDef(-1000, 20000, "Hz"), 2.5f, "2.50 Hz" },
        { floatDef(-1000, 20000, "Hz"), 1000.0f, "1.00 kHz" },
        { floatDef(-1000, 20000, "Hz"), -500.0f, "-500 Hz" },
        { floatDef(-1000, 20000, "Hz"), -1500.0f, "-1.50 kHz" },
        { floatDef(0, 1000, "ms"), 80.4f, "80 ms" },
        { floatDef(-60, 6, "dB"), -60.0f, "-inf dB" },
        { floatDef(-60, 6, "dB"), -59.9995f, "-inf dB" },
        { floatDef(-60, 6, "dB"), -59.99f, "-60.0 dB" },
        { floatDef(-60, 6, "dB"), 0.0f, "0.0 dB" },
        { floatDef(-24, 24, "dB"), -24.0f, "-24.0 dB" },  // a floor above -60 dB is a real level
        { floatDef(0, 1, "%"), 0.5f, "50 %" },
        { floatDef(0, 100, "ct"), 12.0f, "+12 ct" },
        { floatDef(0, 48, "st"), 7.0f, "+7.00 st" },
        { floatDef(0.125f, 16, "x"), 2.0f, "2.000x" },
        { floatDef(-1, 1, "", true), 0.25f, "+0.25" },
        { floatDef(-1, 1, "", true), -0.5f, "-0.50" },
        // A value that shows as zero carries no minus sign (a centred bipolar knob, a level a
        // hair under 0 dB).
        { floatDef(-1, 1, "", true), -0.0f, "+0.00" },
        { floatDef(-1, 1, "", true), -0.004f, "+0.00" },
        { floatDef(-1, 1, "", true), -0.006f, "-0.01" },
        { floatDef(-60, 6, "dB"), -0.04f, "0.0 dB" },
        { floatDef(-100, 100, "ct"), -0.4f, "+0 ct" },
        { floatDef(-48, 48, "st"), -0.001f, "+0.00 st" },
        { floatDef(-1, 1, "%"), -0.004f, "0 %" },
        { floatDef(-100, 100, "ct", true), 5.0f, "+5 ct" },  // the unit rule wins over the sign rule
        { floatDef(-2, 2, "x", true), -1.0f, "-1.000x" },
        { floatDef(1, 16, "bit"), 8.0f, "8.00 bit" },
        { floatDef(0, 1), 0.25f, "0.25" },
        { intSt, 0.0f, "0 st" },
        { intSt, 7.0f, "+7 st" },
        { intSt, -12.0f, "-12 st" },
        { intPlain, 16.0f, "16" },
        { intPlain, -0.4f, "0" },
        { intUnit, 8.0f, "8 bit" },
        { wave, 2.0f, "2" },
        { choice, 2.4f, "Two" },
        { choice, 2.5f, "Three" },  // halves round away from zero
        { choice, -0.6f, "-1" },
        { choice, 4.0f, "4" },      // one past the list: the number
        { choiceNoList, 2.0f, "2" },
        { dataPlain, -0.125f, "-0.12" },
        { fxValue, 12345.678f, "12345.68" },
        { unknownKind, 440.0f, "440 Hz" },
    };
    for (const FormatCase& c : cases)
        EXPECT_EQ(c.def.format(c.value), c.expected) << "value " << c.value << " unit '" << c.def.unit << "'";
}

// Converting NaN or infinity to an int is undefined in C++, so the rounding kinds have to print
// such values without using them as a list index.
TEST(ParamDefFormat, NonFiniteValuesDoNotBreakFormatting)
{
    const ParamDef choice { .kind = ParamKind::Choice, .max = 3, .choices = &kFour };
    EXPECT_EQ(choice.format(kNaN), "nan");
    EXPECT_EQ(choice.format(kInf), "inf");
    EXPECT_EQ(floatDef(-60, 6, "dB").format(-kInf), "-inf dB");
    EXPECT_EQ(ParamDef { .kind = ParamKind::Int }.format(kNaN), "nan");
}

// The plain formula would divide by zero for 3..3, and for 5..1 would give (3 - 5) / (1 - 5) =
// 0.5. Both cases must yield 0 instead.
TEST(ParamDefMapping, EmptyOrInvertedRangeNormalisesToZero)
{
    EXPECT_EQ(floatDef(3, 3).toNormalised(3), 0.0f);
    EXPECT_EQ(floatDef(3, 3).toNormalised(100), 0.0f);
    EXPECT_EQ(floatDef(5, 1).toNormalised(3), 0.0f);
}

// NaN becomes the default, while infinity is clamped like any other value past the end. In range,
// 0.5 gives -2 + 0.5 * 8 = 2.
TEST(ParamDefMapping, FromNormalisedClampsAndReplacesNonFinite)
{
    const ParamDef f { .min = -2, .max = 6, .defaultValue = 1.25f };
    EXPECT_EQ(f.fromNormalised(kNaN), 1.25f);
    EXPECT_EQ(f.fromNormalised(-0.2f), -2.0f);
    EXPECT_EQ(f.fromNormalised(1.7f), 6.0f);
    EXPECT_EQ(f.fromNormalised(kInf), 6.0f);
    EXPECT_EQ(f.fromNormalised(0.5f), 2.0f);

    // A rounding kind rounds even the default it falls back to.
    const ParamDef i { .kind = ParamKind::Int, .min = 0, .max = 10, .defaultValue = 2.5f };
    // The default 2.5 becomes 3, which rounding halves to even would turn into 2.
    EXPECT_EQ(i.fromNormalised(kNaN), 3.0f);
    EXPECT_EQ(i.fromNormalised(0.26f), 3.0f);
    EXPECT_EQ(i.fromNormalised(0.24f), 2.0f);

    // FxValue and Data keep fractions like Float.
    EXPECT_EQ((ParamDef { .kind = ParamKind::FxValue, .max = 10 }).fromNormalised(0.26f), 2.6f);
    EXPECT_EQ((ParamDef { .kind = ParamKind::Data, .max = 10 }).fromNormalised(0.26f), 2.6f);
}

// The exponent is ln 0.5 / ln((1000 - 20) / (20000 - 20)), about 0.2299, so raising the centre's
// linear position 0.049 to it gives 0.5. The ends are compared exactly, because powers of 0 and 1
// leave them in place.
TEST(ParamDefMapping, SkewPutsTheCentreAtMidTravel)
{
    const ParamDef cutoff { .min = 20, .max = 20000, .defaultValue = 1000, .skewCentre = 1000, .skew = 0.22990455f };
    EXPECT_NEAR(cutoff.fromNormalised(0.5f), 1000.0f, 1000.0f * 1e-5f);
    EXPECT_NEAR(cutoff.toNormalised(1000.0f), 0.5f, 1e-6f);
    EXPECT_EQ(cutoff.fromNormalised(0.0f), 20.0f);
    EXPECT_EQ(cutoff.fromNormalised(1.0f), 20000.0f);
    EXPECT_EQ(cutoff.toNormalised(20.0f), 0.0f);
    EXPECT_EQ(cutoff.toNormalised(20000.0f), 1.0f);
    // Samples the interior from 0.05 in steps of 0.1; the tolerance absorbs the rounding of the
    // two inverse power curves.
    for (float n = 0.05f; n < 1.0f; n += 0.1f)
        EXPECT_NEAR(cutoff.toNormalised(cutoff.fromNormalised(n)), n, 1e-5f);
}

// The default 1 in a range of 0 to 4 gives 0.25; infinities clamp to the ends.
TEST(ParamDefMapping, NaNPlainValueNormalisesLikeTheDefault)
{
    const ParamDef f { .min = 0, .max = 4, .defaultValue = 1 };
    EXPECT_EQ(f.toNormalised(kNaN), 0.25f);
    EXPECT_EQ(f.toNormalised(kInf), 1.0f);
    EXPECT_EQ(f.toNormalised(-kInf), 0.0f);
}

// The single text argument serves as both id and name, and the numbers are min, max and default. A
// skew of 1 with centre 0 marks a linear row.
TEST(ParamDefData, MakesAHiddenLinearRow)
{
    const ParamDef d = Data("GrooveV3", 0, 2, 1);
    EXPECT_EQ(d.id, "GrooveV3");
    EXPECT_EQ(d.name, "GrooveV3");
    EXPECT_EQ(d.kind, ParamKind::Data);
    EXPECT_EQ(d.min, 0.0f);
    EXPECT_EQ(d.max, 2.0f);
    EXPECT_EQ(d.defaultValue, 1.0f);
    EXPECT_EQ(d.skewCentre, 0.0f);
    EXPECT_EQ(d.skew, 1.0f);
    EXPECT_TRUE(d.unit.empty());
    EXPECT_EQ(d.choices, nullptr);
    EXPECT_FALSE(d.bipolar);
}

// fmt promises printf's output in the "C" locale; the test process runs in it, so snprintf is
// the reference.
TEST(Fmt, MatchesPrintfInTheCLocale)
{
    // The trailing bars make padding visible, above all the spaces that left alignment puts after
    // the number.
    const char* formats[] = { "%.2f", "%.0f ms", "%.1f dB", "%+.0f ct", "%+.2f", "%.3fx", "%.0f %%",
                              "%8.3f|", "%-8.1f|", "%08.2f", "% .1f", "%e", "%.3E", "%g", "%.4G", "%f" };
    // Includes ties such as 0.125 at two decimals and 2.5 at none, a negative zero whose minus
    // must survive in fmt, and 1e21, which has more digits than a double holds exactly.
    const double values[] = { 0.0, -0.0, 0.25, -0.25, 0.125, 2.5, 1e-7, 123456.789, -59.99, 999.5, 1e21 };
    for (const char* f : formats)
        for (double v : values) {
            // The longest text, 1e21 with "%f", takes 29 characters, so neither this buffer nor
            // fmt's own 63-character limit cuts a case.
            char expected[64];
            std::snprintf(expected, sizeof(expected), f, v);
            EXPECT_EQ(fmt(f, v), expected) << f << " of " << v;
        }
}

// For texts a user reads: what prints as zero prints as a plain zero; everything else as fmt.
TEST(Fmt, DisplayTextsShowNoNegativeZero)
{
    struct Case {
        const char* format;
        double value;
        const char* expected;
    };
    // The decision rests on the printed digits: -0.004 shows as zero and loses its minus,
    // -0.005001 shows as 0.01 and keeps it. Field width holds as well, with a space filling the
    // place of the dropped sign in "%8.3f|".
    const Case cases[] = {
        { "%+.2f", -0.0, "+0.00" },   { "%+.2f", -0.004, "+0.00" }, { "%+.2f", -0.005001, "-0.01" },
        { "%.1f dB", -0.04, "0.0 dB" }, { "%.0f %%", -0.3, "0 %" },   { "%8.3f|", -0.0001, "   0.000|" },
        { "%.2f", 0.25, "0.25" },     { "%.2f", -0.25, "-0.25" },   { "%.2f", -1e-7, "0.00" },
        { "%e", -1e-7, "-1.000000e-07" }, { "%.2f", -std::numeric_limits<double>::infinity(), "-inf" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(fmtDisplay(c.format, c.value), c.expected) << c.format << " of " << c.value;
}

TEST(Fmt, KeepsPlainTextAndCutsAt63Characters)
{
    EXPECT_EQ(fmt("100%% wet", 1.0), "100% wet");
    EXPECT_EQ(fmt("%d items", 3.0), "%d items");  // not a conversion it knows: copied
    EXPECT_EQ(fmt("", 1.0), "");
    // The full text would be 301 digits, a point and two decimals, 304 characters in total.
    EXPECT_EQ(fmt("%.2f", 1e300).size(), 63u);
    EXPECT_EQ(fmt("%.2f", std::nan("")), "nan");
}

} // namespace
} // namespace orrery
