/*
 * Checks the list that makeWaveDefs returns: its order, ids and frame counts, and that its
 * generators repeat exactly, write finite values and allocate nothing once warm. Tests read one
 * shared list through defs() and run a single frame through spectrumOf(), which derives the
 * position from the frame index. The last test goes through renderWaveFrame instead, with a probe
 * generator that records what it is called with.
 */
#include "dsp/wavetable/WaveDefs.h"

#include "dsp/Mip.h"
#include "dsp/wavetable/WavetableBank.h"
#include "dsp/waves/WaveFamilies.h"
#include "tests/support/AllocCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

using namespace orrery::dsp;
using namespace orrery::dsp::detail;

namespace {

// Built on first use and kept until the process ends, so references to its entries stay valid
// across tests.
const std::vector<WaveDef>& defs()
{
    static const std::vector<WaveDef> list = makeWaveDefs();
    return list;
}

Spectrum spectrumOf(const WaveDef& def, int j)
{
    const int frames = std::max(def.frames, 1);
    Spectrum s;
    // The last frame gets position 1 exactly. A single frame gets 0, since j / (frames - 1) would
    // divide zero by zero.
    def.generator(j, frames < 2 ? 0.0 : static_cast<double>(j) / (frames - 1), s);
    return s;
}

// A plain sine on harmonic 1 in sine phase: what a wave without a recipe of its own would play.
bool isInterimSine(const Spectrum& s)
{
    // Starts at harmonic 0, so a mere offset already tells a wave apart. The comparison is exact
    // for the same reason: the smallest deviation counts as a recipe.
    for (int k = 0; k <= Spectrum::kMaxHarmonic; ++k) {
        const double wantIm = k == 1 ? 1.0 : 0.0;
        if (s.re[static_cast<std::size_t>(k)] != 0.0 || s.im[static_cast<std::size_t>(k)] != wantIm)
            return false;
    }
    return true;
}

} // namespace

TEST(WaveDefs, FamiliesFallAtTheirIndicesWithTheirFrameCounts)
{
    // The map goes from a frame count to the number of waves that have it. Analog, for example,
    // has 3 waves of 8 frames, 15 of 16 and 4 of 24: 22 waves and 24 + 240 + 96 = 360 frames. Each
    // family starts where the one before it ends, so inserting a wave moves every later index.
    struct Family { const char* category; const char* prefix; int first; int count; std::map<int, int> frames; };
    const Family kFamilies[] = {
        { "Analog", "analog/", 0, 22, { { 8, 3 }, { 16, 15 }, { 24, 4 } } },
        { "PWM", "pwm/", 22, 8, { { 16, 7 }, { 24, 1 } } },
        { "Digital", "digital/", 30, 20, { { 16, 12 }, { 24, 8 } } },
        { "FM", "fm/", 50, 15, { { 12, 14 }, { 24, 1 } } },
        { "Vocal", "vocal/", 65, 16, { { 16, 7 }, { 24, 9 } } },
        { "Organ", "organ/", 81, 12, { { 8, 12 } } },
        { "Bell", "bell/", 93, 12, { { 12, 12 } } },
        { "EDM", "edm/", 105, 16, { { 16, 8 }, { 24, 8 } } },
        { "Additive", "additive/", 121, 14, { { 12, 12 }, { 24, 2 } } },
        { "Noise", "noise/", 135, 10, { { 12, 10 } } },
        { "Hybrid", "hybrid/", 145, 16, { { 12, 15 }, { 24, 1 } } },
    };
    ASSERT_EQ(defs().size(), 161u);
    int totalFrames = 0;
    for (const Family& f : kFamilies) {
        std::map<int, int> frames;
        for (int i = f.first; i < f.first + f.count; ++i) {
            const WaveDef& d = defs()[static_cast<std::size_t>(i)];
            EXPECT_EQ(d.category, f.category) << d.id;
            // rfind with position 0 can match only at the very start, which makes it a prefix
            // test.
            EXPECT_EQ(d.id.rfind(f.prefix, 0), 0u) << d.id;
            EXPECT_FALSE(d.name.empty()) << d.id;
            EXPECT_TRUE(static_cast<bool>(d.generator)) << d.id;
            ++frames[d.frames];
            totalFrames += d.frames;
        }
        EXPECT_EQ(frames, f.frames) << f.category;
    }
    EXPECT_EQ(totalFrames, 2476);
    EXPECT_EQ(defs().front().id, "analog/sine");
    EXPECT_EQ(defs().back().id, "hybrid/kalimba_tine");
    EXPECT_EQ(defs()[2].name, "Saw");
    EXPECT_EQ(defs()[113].id, "edm/rave_stack");
    EXPECT_EQ(defs()[64].name, "FM Bell");

    std::set<std::string> ids;
    // insert() reports false in second for an id that is already there. Ids must be unique because
    // a lookup by id has to lead to one index.
    for (const WaveDef& d : defs())
        EXPECT_TRUE(ids.insert(d.id).second) << "duplicate " << d.id;
}

TEST(WaveDefs, TwoListsAreEqualAndTheirGeneratorsRepeatExactly)
{
    const std::vector<WaveDef> again = makeWaveDefs();
    ASSERT_EQ(again.size(), defs().size());
    for (std::size_t i = 0; i < again.size(); ++i) {
        const WaveDef& a = defs()[i];
        const WaveDef& b = again[i];
        ASSERT_EQ(a.id, b.id);
        EXPECT_EQ(a.name, b.name);
        EXPECT_EQ(a.category, b.category);
        EXPECT_EQ(a.frames, b.frames);
        for (int j = 0; j < a.frames; ++j) {
            const Spectrum sa = spectrumOf(a, j);
            const Spectrum sb = spectrumOf(b, j);
            // The comparison is element by element without tolerance, and a NaN fails it too
            // because it never equals itself. Running the two lists alternately also exposes state
            // that a generator carries over from one call to the next.
            ASSERT_TRUE(sa.re == sb.re && sa.im == sb.im) << a.id << " frame " << j;
        }
    }
}

TEST(WaveDefs, EveryWaveHasARecipeOfItsOwn)
{
    for (const WaveDef& d : defs()) {
        bool allSine = true;
        // Stops at the first frame that is not the sine. "analog/sine" starts with exactly this
        // spectrum and passes thanks to its later frames.
        for (int j = 0; j < d.frames && allSine; ++j)
            allSine = isInterimSine(spectrumOf(d, j));
        EXPECT_FALSE(allSine) << d.id << " plays nothing but a sine";
    }
}

// Generators set up their per-thread buffers the first time they need them (a wave whose first
// frame is written directly samples from frame 1 on); once a wave has been rendered on a thread,
// rendering it again allocates nothing, and every value it writes is finite.
TEST(WaveDefs, GeneratorsAllocateNothingOnceSetUpAndWriteFiniteSpectra)
{
    for (const WaveDef& d : defs()) {
        // The warm-up has to cover every frame, not only the first, since a buffer may be needed
        // from a later frame on.
        for (int j = 0; j < d.frames; ++j)
            (void) spectrumOf(d, j);
        for (int j = 0; j < d.frames; ++j) {
            Spectrum s;
            const double pos = d.frames < 2 ? 0.0 : static_cast<double>(j) / (d.frames - 1);
            // Opened after the Spectrum exists and read right after the call, so only the
            // generator's own allocations are counted.
            orrery::test::AllocScope scope;
            d.generator(j, pos, s);
            ASSERT_EQ(scope.count(), 0u) << d.id << " frame " << j;
            for (int k = 0; k <= Spectrum::kMaxHarmonic; ++k)
                ASSERT_TRUE(std::isfinite(s.re[static_cast<std::size_t>(k)]) && std::isfinite(s.im[static_cast<std::size_t>(k)]))
                    << d.id << " frame " << j << " harmonic " << k;
        }
    }
    // Placed last so that the finiteness checks above have already run wherever this skips.
    ORRERY_SKIP_UNLESS_COUNTING_ALLOCATIONS();
}

TEST(WaveDefs, RenderingTakesFramesBelowOneAsOneFrameAtPositionZero)
{
    std::vector<double> seen;
    WaveDef def { "test/probe", "Probe", "Test", 0, [&seen](int j, double pos, Spectrum& s) {
                     // Index and position are folded into one number: 0 means j = 0 at position 0,
                     // and 5 can only be j = 4 at position 1. For one frame an unguarded division
                     // would give NaN and fail the comparison.
                     seen.push_back(j + pos);
                     // Gives the frame some content, so that it is not silent when it is rendered.
                     s.im[2] = 0.5;
                 } };
    std::vector<float> frame(kMipFrameSize);
    renderWaveFrame(def, 0, frame.data());
    def.frames = 1;
    renderWaveFrame(def, 0, frame.data());
    EXPECT_EQ(seen, (std::vector<double> { 0.0, 0.0 }));

    def.frames = 5;
    renderWaveFrame(def, 4, frame.data());
    EXPECT_EQ(seen.back(), 5.0); // j = 4, pos exactly 1
}
