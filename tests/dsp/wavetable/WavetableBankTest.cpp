/*
 * Tests the bank that lists 161 base waves and three variants of each, builds their tables on a
 * background thread and publishes them one by one. Names and ids can be read at once, while
 * getTable returns null until the wave in question is published, so tests that read samples wait
 * first. The costly full build is shared through builtBank(); tests about publishing, destruction
 * or a second build make banks of their own. Frame content is checked by rendering each frame
 * again with renderWaveFrame and comparing it with what the published table plays.
 */
#include "dsp/wavetable/WavetableBank.h"

#include "dsp/Fft.h"
#include "dsp/Fnv1a.h"
#include "dsp/wavetable/LegacyWaveIds.h"
#include "dsp/Mip.h"
#include "dsp/wavetable/WaveDefs.h"
#include "tests/support/AllocCounter.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <complex>
#include <cstring>
#include <thread>
#include <vector>

using namespace orrery::dsp;

namespace {

// The last index is the last to be published, as the third variant of the last base wave (161 + 3
// * 160 + 2 = 643), so one pointer stands for the whole bank. The deadline turns a stuck build
// into a failed test instead of a hang.
bool waitUntilBuilt(const WavetableBank& bank)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(5);
    while (bank.getTable(bank.getNumWaves() - 1) == nullptr) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

const WavetableBank& builtBank()
{
    // Both statics are initialised once and in this order, so only the first caller waits. A
    // failed wait is remembered and reported again by every later caller.
    static WavetableBank bank;
    static const bool built = waitUntilBuilt(bank);
    EXPECT_TRUE(built) << "bank did not finish building";
    return bank;
}

// A fingerprint of everything a voice can read from the bank: every table at a grid of phases,
// positions and increments (levels 0 to 9, crossfades included).
std::uint64_t bankFingerprint(const WavetableBank& bank)
{
    // The start value and the factor are those of 64-bit FNV-1a, applied here to whole 32-bit
    // words instead of bytes. The result depends on the order of the reads, so changing the grid
    // or the loops changes it.
    std::uint64_t h = 14695981039346656037ull;
    const float kIncrements[] = { 0.0001f, 0.0009f, 0.004f, 0.03f, 0.11f, 0.3f };
    for (int w = 0; w < bank.getNumWaves(); ++w) {
        const Wavetable* t = bank.getTable(w);
        for (int i = 0; i < 97; ++i)
            for (float inc : kIncrements) {
                // The table is used without a null check, so the bank must be fully built.
                // Position steps through 0, 0.1 and so on to 1 as i runs, which covers places
                // between frames as well as both ends.
                const float v = t->process(i / 97.0 + 0.003, static_cast<float>(i % 11) / 10.0f, inc);
                std::uint32_t bits;
                // Copying the bits makes the comparison stricter than ==: even 0.0 and -0.0 count
                // as different.
                std::memcpy(&bits, &v, sizeof bits);
                h = (h ^ bits) * 1099511628211ull;
            }
    }
    return h;
}

// The strongest harmonic amplitude that any mip level of a frame holds above its own limit
// (harmonics H_i + 1 to n_i / 2 of level i).
double strongestAboveBand(const float* frame)
{
    thread_local std::vector<std::complex<double>> bins;
    double worst = 0.0;
    for (int level = 0; level < 10; ++level) {
        // Each level halves its harmonics, but the cycle length stops shrinking at 256 samples.
        // Level 0 has 2048 samples and 512 harmonics, level 3 has 256 and 64, and level 9 still
        // has 256 for a single harmonic.
        const int n = std::max(2048 >> level, 256);
        const int top = std::min(512 >> level, n / 2 - 1);
        bins.assign(static_cast<std::size_t>(n), {});
        // The + 1 steps over the extra sample stored in front of each level's cycle; without it
        // the cycle would be read one sample early.
        for (int m = 0; m < n; ++m)
            bins[static_cast<std::size_t>(m)] = frame[detail::kMipOffsets[level] + 1 + m];
        detail::FFT::get(n)->transform(bins.data(), false);
        // 2 |X| / n turns a bin of a real signal into the amplitude of its harmonic. The half-rate
        // bin n / 2 has no mirror image, so this counts it double and is stricter there.
        for (int k = top + 1; k <= n / 2; ++k)
            worst = std::max(worst, 2.0 * std::abs(bins[static_cast<std::size_t>(k)]) / n);
    }
    return worst;
}

} // namespace

TEST(WavetableBank, ListsBaseWavesThenTheirThreeVariants)
{
    const WavetableBank bank; // destroyed while still building
    ASSERT_EQ(bank.getNumWaves(), 644);
    const auto defs = detail::makeWaveDefs();
    const char* kIdSuffix[] = { "_hollow", "_octaves", "_twelfths" };
    const char* kNameSuffix[] = { " Hollow", " Octaves", " Twelfths" };
    for (int i = 0; i < 161; ++i) {
        const WaveInfo& base = bank.getInfo(i);
        EXPECT_EQ(base.id, defs[static_cast<std::size_t>(i)].id);
        EXPECT_EQ(base.name, defs[static_cast<std::size_t>(i)].name);
        EXPECT_EQ(base.category, defs[static_cast<std::size_t>(i)].category);
        for (int v = 0; v < 3; ++v) {
            // Variants are grouped by base wave and not by kind: wave 0 has 161 to 163, wave 1 has
            // 164 to 166, and wave 160 ends at 643.
            const WaveInfo& d = bank.getInfo(161 + 3 * i + v);
            EXPECT_EQ(d.id, base.id + kIdSuffix[v]);
            EXPECT_EQ(d.name, base.name + kNameSuffix[v]);
            EXPECT_EQ(d.category, base.category);
        }
    }
    const WaveInfo& hollowSine = bank.getInfo(161);
    EXPECT_EQ(hollowSine.id, "analog/sine_hollow");
    EXPECT_EQ(hollowSine.name, "Sine Hollow");
    EXPECT_EQ(hollowSine.category, "Analog");
    EXPECT_EQ(bank.getInfo(643).id, "hybrid/kalimba_tine_twelfths");
    // Any index is allowed: outside the list the info is empty and the table null, so callers need
    // no range check of their own.
    for (int outside : { -1, 644, 1 << 30 }) {
        EXPECT_TRUE(bank.getInfo(outside).id.empty());
        EXPECT_TRUE(bank.getInfo(outside).name.empty());
        EXPECT_TRUE(bank.getInfo(outside).category.empty());
        EXPECT_EQ(bank.getTable(outside), nullptr);
    }
}

TEST(WavetableBank, FindByIdResolvesEveryIdAndRefusesUnknownOnes)
{
    const WavetableBank bank;
    for (int i = 0; i < bank.getNumWaves(); ++i)
        ASSERT_EQ(bank.findById(bank.getInfo(i).id), i) << bank.getInfo(i).id;
    struct Case { const char* id; int index; };
    // The lookup is exact. Case matters, a trailing blank is not trimmed, and a variant suffix is
    // not applied to a variant again.
    const Case kCases[] = { { "analog/saw", 2 }, { "hybrid/kalimba_tine_twelfths", 643 }, { "", -1 },
                            { "no/such", -1 }, { "analog/saw ", -1 }, { "Analog/Saw", -1 }, { "analog/saw_hollow_hollow", -1 } };
    for (const Case& c : kCases)
        EXPECT_EQ(bank.findById(c.id), c.index) << '"' << c.id << '"';
}

TEST(WavetableBank, RetiredIdsResolveToTheirSuccessors)
{
    const WavetableBank bank;
    // The former texts behind the stored hashes; the product keeps only the hashes.
    struct Retired { const char* former; int index; };
    // A retired base id brings its three variants with it, at 161 + 3 * index + v. For index 113
    // the twelfths are 161 + 339 + 2 = 502.
    const Retired kRetired[] = {
        { "fm/dx_bell", 64 },           { "fm/dx_bell_hollow", 161 + 3 * 64 },
        { "fm/dx_bell_octaves", 161 + 3 * 64 + 1 },  { "fm/dx_bell_twelfths", 161 + 3 * 64 + 2 },
        { "edm/reese_motion", 106 },    { "edm/reese_motion_hollow", 161 + 3 * 106 },
        { "edm/reese_motion_octaves", 161 + 3 * 106 + 1 }, { "edm/reese_motion_twelfths", 161 + 3 * 106 + 2 },
        { "edm/hoover", 113 },          { "edm/hoover_hollow", 161 + 3 * 113 },
        { "edm/hoover_octaves", 161 + 3 * 113 + 1 },  { "edm/hoover_twelfths", 502 },
    };
    // Equal sizes, together with the search below, make sure that no stored entry goes without a
    // former id in this list.
    ASSERT_EQ(std::size(kRetired), std::size(orrery::legacy::kWaveIds));
    for (const Retired& r : kRetired) {
        EXPECT_EQ(bank.findById(r.former), r.index) << r.former;
        bool stored = false;
        // An entry counts only if its hash belongs to the former id and its current id leads to
        // the same index, so a hash paired with the wrong successor is caught.
        for (const auto& entry : orrery::legacy::kWaveIds)
            stored = stored || (entry.hash == fnv1a64(r.former) && bank.findById(entry.currentId) == r.index);
        EXPECT_TRUE(stored) << r.former;
    }
    EXPECT_EQ(bank.getInfo(113).id, "edm/rave_stack");
    EXPECT_EQ(bank.getInfo(502).id, "edm/rave_stack_twelfths");
}

TEST(WavetableBank, PublishesInOrderAndNeverReplacesATable)
{
    const WavetableBank bank;
    std::vector<const Wavetable*> seen(static_cast<std::size_t>(bank.getNumWaves()), nullptr);
    bool complete = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(5);
    while (!complete && std::chrono::steady_clock::now() < deadline) {
        // Read the last base wave first: everything before it must already be visible.
        int lastBase = -1;
        // Searching downwards before the full pass matters: tables keep appearing meanwhile, and a
        // low wave read as null first could be published before a higher one is looked at, which
        // would look like a break in the order.
        for (int i = 160; i >= 0 && lastBase < 0; --i)
            if (bank.getTable(i) != nullptr)
                lastBase = i;
        for (int i = 0; i < bank.getNumWaves(); ++i) {
            const Wavetable* t = bank.getTable(i);
            // Maps a variant back to its base wave: 164 gives (164 - 161) / 3 = 1.
            const int base = i < 161 ? i : (i - 161) / 3;
            // Strictly less, because the variants of the newest base wave are published after it
            // and may still be missing.
            if (base < lastBase) {
                ASSERT_NE(t, nullptr) << "wave " << i << " missing while " << lastBase << " is published";
            }
            // Once a pointer has been seen it must stay the same, which also rules out a return to
            // null. Voices can therefore keep using a table while the build goes on.
            if (seen[static_cast<std::size_t>(i)] != nullptr) {
                ASSERT_EQ(t, seen[static_cast<std::size_t>(i)]) << "wave " << i << " replaced";
            }
            seen[static_cast<std::size_t>(i)] = t;
        }
        complete = bank.getTable(643) != nullptr;
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    ASSERT_TRUE(complete);
    // A variant must have as many frames as its base wave, so a position means the same place in
    // both.
    for (int i = 0; i < bank.getNumWaves(); ++i)
        EXPECT_EQ(bank.getTable(i)->getNumFrames(), bank.getTable(i < 161 ? i : (i - 161) / 3)->getNumFrames());
}

// Every frame of all 161 waves: finite, band-limited in each mip level, normalised to the
// bank's peak and RMS limits, and published as rendered.
TEST(WavetableBank, EveryFrameIsFiniteBandLimitedNormalisedAndPublishedAsRendered)
{
    const WavetableBank& bank = builtBank();
    const auto defs = detail::makeWaveDefs();
    std::vector<float> frame(detail::kMipFrameSize);
    int frames = 0;
    for (int w = 0; w < 161; ++w) {
        const detail::WaveDef& def = defs[static_cast<std::size_t>(w)];
        const Wavetable* table = bank.getTable(w);
        ASSERT_EQ(table->getNumFrames(), def.frames);
        for (int j = 0; j < def.frames; ++j, ++frames) {
            detail::renderWaveFrame(def, j, frame.data());
            double peak = 0.0, sum = 0.0;
            // The peak runs over the whole buffer, all mip levels included, while the RMS below
            // takes only the 2048 samples of the level-0 cycle.
            for (float v : frame) {
                ASSERT_TRUE(std::isfinite(v)) << def.id << " frame " << j;
                peak = std::max(peak, static_cast<double>(std::fabs(v)));
            }
            ASSERT_LT(strongestAboveBand(frame.data()), 1e-5) << def.id << " frame " << j;
            for (int m = 0; m < 2048; ++m)
                sum += static_cast<double>(frame[static_cast<std::size_t>(1 + m)]) * frame[static_cast<std::size_t>(1 + m)];
            const double rms = std::sqrt(sum / 2048.0);
            ASSERT_GT(peak, 1e-3) << def.id << " frame " << j << " is silent";
            EXPECT_LE(peak, 0.99 + 1e-6) << def.id << " frame " << j;
            EXPECT_LE(rms, 0.42 + 1e-6) << def.id << " frame " << j;
            // At least one limit must be reached exactly, so a frame is neither too loud nor
            // needlessly quiet. A sine meets the RMS limit first: at 0.42 RMS its peak is about
            // 0.594, and the larger ratio is the RMS one, 1.0.
            EXPECT_NEAR(std::max(peak / 0.99, rms / 0.42), 1.0, 1e-5) << def.id << " frame " << j;

            // The published table reads back the same level-0 samples (u = 0 reads a sample exactly).
            const float position = def.frames < 2 ? 0.0f : static_cast<float>(j) / static_cast<float>(def.frames - 1);
            // Every third sample is enough to catch a wrong frame or offset and keeps the run over
            // all frames short.
            for (int m = 0; m < 2048; m += 3)
                ASSERT_NEAR(table->process(m / 2048.0, position, 0.0f), frame[static_cast<std::size_t>(1 + m)], 2e-6f)
                    << def.id << " frame " << j << " sample " << m;
        }
    }
    // Guards against loops that pass because they skipped frames; the number is the sum of all
    // frame counts in the list.
    EXPECT_EQ(frames, 2476);
}

TEST(WavetableBank, SawAt5kHzHasNoAliasWithin80dB)
{
    const Wavetable* saw = builtBank().getTable(builtBank().findById("analog/saw"));
    ASSERT_NE(saw, nullptr);
    // Every frequency here is a multiple of 1 kHz, so at 48 kHz the output repeats every 48 samples
    // and every component, aliases included, falls on a multiple of 1 kHz: a 48-point DFT sees
    // them all exactly.
    for (int hz : { 3000, 5000, 7000, 11000, 15000 }) {
        const int cyclesPer48 = hz / 1000;
        const float increment = static_cast<float>(hz / 48000.0);
        std::vector<double> x(48);
        // The phase is computed afresh from whole numbers for each sample, so no rounding error
        // builds up that would smear energy into other bins and pass for an alias.
        for (int n = 0; n < 48; ++n)
            x[static_cast<std::size_t>(n)] = saw->process(static_cast<double>((n * cyclesPer48) % 48) / 48.0, 0.0f, increment);
        double fundamental = 0.0, worstAlias = 0.0;
        int worstBin = -1;
        for (int bin = 0; bin <= 24; ++bin) {
            std::complex<double> acc;
            for (int n = 0; n < 48; ++n)
                acc += x[static_cast<std::size_t>(n)] * std::polar(1.0, -2.0 * M_PI * bin * n / 48.0);
            const double mag = std::abs(acc);
            // Multiples of the fundamental are the saw's own harmonics and are left out. At 5 kHz
            // those are bins 5, 10, 15 and 20, while harmonic 5 at 25 kHz would fold back to bin
            // 23 and be caught. Bin 0 is named separately because 0 % n is 0 and an offset would
            // otherwise slip through.
            if (bin == cyclesPer48)
                fundamental = mag;
            else if ((bin == 0 || bin % cyclesPer48 != 0) && mag > worstAlias) {
                worstAlias = mag;
                worstBin = bin;
            }
        }
        // The floor keeps the logarithm finite when no alias is found at all.
        const double db = 20.0 * std::log10(std::max(worstAlias, 1e-30) / fundamental);
        std::printf("[ MEASURE  ] saw at %d Hz: strongest alias %.1f dB (at %d kHz)\n", hz, db, worstBin);
        EXPECT_LT(db, -80.0) << hz << " Hz, alias at " << worstBin << " kHz";
    }
}

TEST(WavetableBank, TwoBuildsAreBitIdentical)
{
    const std::uint64_t first = bankFingerprint(builtBank());
    WavetableBank second;
    // The fingerprint reads every table without a null check, so the second bank has to be
    // complete first.
    ASSERT_TRUE(waitUntilBuilt(second));
    EXPECT_EQ(bankFingerprint(second), first);
}

TEST(WavetableBank, DestroyingWhileBuildingIsClean)
{
    { const WavetableBank immediately; }
    {
        const WavetableBank afterFirst;
        // Waits for wave 1 so that the destructor meets a build that is well under way, unlike the
        // bank above, which goes at once.
        while (afterFirst.getTable(1) == nullptr)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        for (int i : { 0, 161, 162, 163 }) // wave 0's variants come before wave 1
            EXPECT_NE(afterFirst.getTable(i), nullptr) << i;
    }
    // Holders share one bank; the last one to go destroys it, mid-build.
    std::thread other;
    {
        juce::SharedResourcePointer<WavetableBank> a;
        juce::SharedResourcePointer<WavetableBank> b;
        EXPECT_EQ(&a.get(), &b.get());
        // The lambda holds a copy of the pointer and thus a share of its own, used on another
        // thread. After join() that share is gone and a and b are the last holders, released at
        // the end of the block.
        other = std::thread([b]() mutable { (void) b->getTable(0); });
        other.join();
    }
    // With no holder left the earlier bank is destroyed, so this makes a new one, which must come
    // up complete with its list.
    juce::SharedResourcePointer<WavetableBank> fresh;
    EXPECT_EQ(fresh->getNumWaves(), 644);
}

TEST(WavetableBank, AudioThreadCallsAllocateNothing)
{
    ORRERY_SKIP_UNLESS_COUNTING_ALLOCATIONS();
    // Fetched before the scope opens, since building the bank allocates.
    const WavetableBank& bank = builtBank();
    orrery::test::AllocScope scope;
    float sum = 0.0f;
    // Runs past both ends of the list so that the refusal of an outside index is counted too. The
    // samples are summed and the sum checked, which keeps the calls from being dropped as unused.
    for (int w = -2; w < 650; ++w)
        if (const Wavetable* t = bank.getTable(w))
            sum += t->process(w * 0.01, 0.4f, 0.002f);
    EXPECT_EQ(scope.count(), 0u);
    EXPECT_TRUE(std::isfinite(sum));
}

namespace orrery::dsp {
namespace {

// A bank held in a static may still be building when the process exits; the build thread's
// FFT plans must outlive it, or the exit crashes.
TEST(WavetableBankDeathTest, ProcessExitWhileAStaticBankBuildsIsClean)
{
    // In this style the child process starts the test program afresh instead of forking in the
    // middle of it, so threads left from other tests cannot disturb it.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // std::exit runs the destructors of statics in the reverse order of their construction.
    // Statics that the build thread first creates after the bank's constructor has finished would
    // go before the bank, while that thread may still be using them. Waiting for wave 1 makes sure
    // that the thread is at work when the exit begins.
    EXPECT_EXIT(
        {
            static const WavetableBank bank;
            while (bank.getTable(1) == nullptr)
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
} // namespace orrery::dsp
