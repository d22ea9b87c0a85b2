/*
 * Checks the mapping between a parameter's plain value and its normalised 0 to 1 position, in both
 * directions. Hand-made parameters cover the skew exponent, the linear fallback, clamping, NaN and
 * an empty range. The registered parameters are then sent through both functions in turn, which
 * ties the mapping to the real table.
 */
#include "fx/FxSkew.h"

#include "fx/FxRegistry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace orrery::fx {
namespace {

constexpr FxParamInfo kTune { .name = "Low Tune", .min = 40.0f, .max = 250.0f, .def = 90.0f,
                              .skewCentre = 100.0f, .unit = "Hz" };

TEST(FxSkew, CentreSitsAtMidTravel)
{
    // The exponent is the power that turns the centre's share of the range into 0.5. Here (100 -
    // 40) / (250 - 40) = 0.2857, and 0.2857 to the power 0.5533 is 0.5.
    EXPECT_NEAR(skewExponent(kTune), std::log(0.5) / std::log(60.0 / 210.0), 1e-6);
    EXPECT_NEAR(skewExponent(kTune), 0.5533f, 1e-4f);
    EXPECT_NEAR(normalisedFromPlain(kTune, 100.0f), 0.5f, 1e-6f);
    EXPECT_NEAR(plainFromNormalised(kTune, 0.5f), 100.0f, 1e-4f);
}

TEST(FxSkew, CentreOutsideTheRangeIsLinear)
{
    struct Case { float min, max, centre; };
    // Covers a centre on the minimum, on the maximum, below the range and inside it. A centre
    // exactly halfway would also give exponent 1, so the inside case uses 6 and not 0.
    constexpr Case kCases[] = { { 0.0f, 100.0f, 0.0f }, { 0.0f, 100.0f, 100.0f }, { 0.0f, 100.0f, -5.0f },
                                { -24.0f, 24.0f, 6.0f /* inside: skewed */ } };
    for (const Case& c : kCases) {
        const FxParamInfo p { .name = "x", .min = c.min, .max = c.max, .skewCentre = c.centre };
        const bool inside = c.centre > c.min && c.centre < c.max;
        EXPECT_EQ(skewExponent(p) == 1.0f, !inside) << c.centre;
    }
    const FxParamInfo linear { .name = "Mix", .min = 0.0f, .max = 100.0f, .skewCentre = 0.0f };
    EXPECT_FLOAT_EQ(normalisedFromPlain(linear, 25.0f), 0.25f);
    EXPECT_FLOAT_EQ(plainFromNormalised(linear, 0.75f), 75.0f);
}

TEST(FxSkew, EndsClampAndNonFiniteReadsAsMinimum)
{
    EXPECT_EQ(normalisedFromPlain(kTune, 10.0f), 0.0f);
    EXPECT_EQ(normalisedFromPlain(kTune, 1000.0f), 1.0f);
    // NaN compares false with both limits, so a plain clamp would let it through; it needs its own
    // handling.
    EXPECT_EQ(normalisedFromPlain(kTune, std::numeric_limits<float>::quiet_NaN()), 0.0f);
    EXPECT_EQ(plainFromNormalised(kTune, -1.0f), 40.0f);
    EXPECT_EQ(plainFromNormalised(kTune, 2.0f), 250.0f);
    EXPECT_EQ(plainFromNormalised(kTune, std::numeric_limits<float>::quiet_NaN()), 40.0f);
}

TEST(FxSkew, EmptyRangeStaysFinite)
{
    // With min equal to max, dividing by the range would be 0 / 0, so the results must be fixed
    // values rather than NaN.
    const FxParamInfo empty { .name = "x", .min = 5.0f, .max = 5.0f, .skewCentre = 5.0f };
    EXPECT_EQ(skewExponent(empty), 1.0f);
    EXPECT_EQ(normalisedFromPlain(empty, 5.0f), 0.0f);
    EXPECT_EQ(plainFromNormalised(empty, 0.5f), 5.0f);
}

// Every registered parameter survives plain -> normalised -> plain, and choices stay whole.
TEST(FxSkew, RoundTripsEveryRegisteredParameter)
{
    for (int i = 1; i < fxTypeCount(); ++i) {
        const FxTypeInfo& info = getFxTypeInfo(i);
        for (int j = 0; j < info.numParams; ++j) {
            const FxParamInfo& p = info.params[j];
            // Scales with the range: about 0.0042 for a span of 210. The small constant keeps it
            // above zero for narrow ranges.
            const float tolerance = 2e-5f * (p.max - p.min) + 1e-6f;
            for (int k = 0; k <= 16; ++k) {
                // Seventeen evenly spaced values, both ends included. For choices they are rounded
                // first, since a value like 1.5 could not come back unchanged.
                float v = p.min + (p.max - p.min) * static_cast<float>(k) / 16.0f;
                if (p.numChoices > 0)
                    v = std::round(v);
                const float n = normalisedFromPlain(p, v);
                ASSERT_GE(n, 0.0f);
                ASSERT_LE(n, 1.0f);
                EXPECT_NEAR(plainFromNormalised(p, n), v, tolerance) << info.id << " " << p.name << " " << v;
            }
            // Bounds rather than equality: float error may not push an end outside the range.
            EXPECT_GE(plainFromNormalised(p, 0.0f), p.min);
            EXPECT_LE(plainFromNormalised(p, 1.0f), p.max);
        }
    }
}

TEST(FxSkew, ChoiceParametersLandOnWholeChoices)
{
    const FxParamInfo& cab = getFxTypeInfo(findFxTypeIndex("guitar_amp")).params[6];
    // Five choices span 0 to 4, so positions are scaled by 4. The two inputs below lie on either
    // side of 0.625, where 2.5 separates choices 2 and 3.
    ASSERT_EQ(cab.numChoices, 5);
    EXPECT_EQ(plainFromNormalised(cab, 0.6f), 2.0f); // 2.4 -> 2
    EXPECT_EQ(plainFromNormalised(cab, 0.65f), 3.0f); // 2.6 -> 3
}

} // namespace
} // namespace orrery::fx
