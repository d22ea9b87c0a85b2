/*
 * Checks how one spectrum is rendered into a frame that holds a series of ever more band-limited
 * copies of the same cycle. A helper synthesises the frame, another steps past a level's leading
 * guard, and an FFT of the level's samples then tells which harmonics it carries.
 */
#include "dsp/Mip.h"

#include "dsp/Fft.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

using namespace orrery::dsp::detail;

namespace {

std::vector<float> synth(const Spectrum& s, float* peak = nullptr)
{
    // The frame starts at -99 so that a sample the synthesis fails to write stands out in the
    // checks.
    std::vector<float> frame(kMipFrameSize, -99.0f);
    const float p = Mip::synthesize(s, frame.data());
    if (peak != nullptr)
        *peak = p;
    return frame;
}

// Each level has one guard sample before its cycle and two after it, so its first real sample is
// one past its offset.
const float* level(const std::vector<float>& frame, int i) { return frame.data() + kMipOffsets[i] + 1; }

// Amplitude of each harmonic of one level, measured by FFT of its samples.
std::vector<double> levelMagnitudes(const std::vector<float>& frame, int i)
{
    const int n = mipLevelSize(i);
    std::vector<std::complex<double>> x(static_cast<std::size_t>(n));
    for (int m = 0; m < n; ++m)
        x[static_cast<std::size_t>(m)] = level(frame, i)[m];
    FFT::get(n)->transform(x.data(), false);
    std::vector<double> mag(static_cast<std::size_t>(n / 2));
    // A real sine of amplitude 1 puts n / 2 into its bin, hence the factor 2 / n. Bin 0 then reads
    // twice the mean, which is harmless as it is expected to be 0.
    for (int k = 0; k < n / 2; ++k)
        mag[static_cast<std::size_t>(k)] = 2.0 * std::abs(x[static_cast<std::size_t>(k)]) / n;
    return mag;
}

} // namespace

TEST(Mip, LayoutTableMatchesTheLevelSizes)
{
    for (int i = 0; i < kMipLevels; ++i)
        EXPECT_EQ(kMipOffsets[i + 1] - kMipOffsets[i], mipLevelSize(i) + 3) << i;
    EXPECT_EQ(mipLevelHarmonics(0), 512);
    EXPECT_EQ(mipLevelHarmonics(3), 64);
    EXPECT_EQ(mipLevelHarmonics(9), 1);
}

TEST(Mip, SineSynthesisesIdenticallyInEveryLevelWithGuards)
{
    Spectrum s;
    s.im[1] = 1.0;
    float peak = 0.0f;
    const auto frame = synth(s, &peak);
    EXPECT_NEAR(peak, 1.0f, 1e-6f);
    // Sample 512 is the crest, a quarter of the way through level 0's 2048 samples.
    EXPECT_NEAR(level(frame, 0)[512], 1.0f, 1e-6f);
    for (int i = 0; i < kMipLevels; ++i) {
        const int n = mipLevelSize(i);
        for (int m = 0; m < n; m += 7)
            EXPECT_NEAR(level(frame, i)[m], std::sin(2.0 * M_PI * m / n), 1e-6) << "level " << i;
        const float* raw = frame.data() + kMipOffsets[i];
        // The guards wrap the cycle: the last sample is repeated in front and the first two
        // behind, so a reader can take neighbours across the seam without wrapping its index.
        EXPECT_EQ(raw[0], raw[n]);
        EXPECT_EQ(raw[n + 1], raw[1]);
        EXPECT_EQ(raw[n + 2], raw[2]);
    }
}

TEST(Mip, EachLevelCarriesExactlyItsHarmonics)
{
    // A saw-like spectrum with every harmonic present: level i must hold 1..H_i and nothing above.
    Spectrum s;
    for (int k = 1; k <= Spectrum::kMaxHarmonic; ++k)
        s.im[static_cast<std::size_t>(k)] = 1.0 / k;
    const auto frame = synth(s);
    for (int i = 0; i < kMipLevels; ++i) {
        const auto mag = levelMagnitudes(frame, i);
        const int top = mipLevelHarmonics(i);
        for (int k = 1; k < static_cast<int>(mag.size()); ++k) {
            // Level 3, for example, keeps harmonic 64 at 1/64 = 0.0156 and must show nothing at
            // 65.
            const double expected = k <= top ? 1.0 / k : 0.0;
            EXPECT_NEAR(mag[static_cast<std::size_t>(k)], expected, 1e-5) << "level " << i << " harmonic " << k;
        }
        EXPECT_NEAR(mag[0], 0.0, 1e-6);
    }
}

TEST(Mip, HighHarmonicLeavesCoarseLevelsSilentAndMeanIsIgnored)
{
    Spectrum s;
    s.re[300] = 0.5;
    float peak = 0.0f;
    const auto frame = synth(s, &peak);
    EXPECT_NEAR(levelMagnitudes(frame, 0)[300], 0.5, 1e-6);
    EXPECT_NEAR(peak, 0.5f, 1e-6f);
    // Harmonic 300 fits only under level 0's limit of 512, so the other levels must be exactly 0,
    // guards included.
    for (int i = 1; i < kMipLevels; ++i)
        for (int m = 0; m < mipLevelSize(i) + 3; ++m)
            ASSERT_EQ(frame[static_cast<std::size_t>(kMipOffsets[i] + m)], 0.0f) << "level " << i;

    Spectrum meanOnly;
    meanOnly.re[0] = 3.0;
    const auto silent = synth(meanOnly, &peak);
    EXPECT_EQ(peak, 0.0f);
    for (float v : silent)
        ASSERT_EQ(v, 0.0f);
}
