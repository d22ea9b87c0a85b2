/*
 * Renders factory sources and measures them against their registered plan and their row in a test
 * table. The checks share one cached render per source, while the repeatability check makes a
 * second one on a single thread and compares hashes. Tuning is read from a power spectrum: a loop
 * is transformed at its own length where that is fast enough, and other material is windowed
 * first. The measuring functions assume usable input, such as a zone with samples and loop points
 * inside the buffer, so the tests assert what they index before they go on.
 */
#include "tests/dsp/factory/harness/SourceContract.h"

#include "dsp/factory/ZoneBuilder.h"
#include "dsp/factory/kit/KitMath.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <numbers>
#include <vector>

namespace orrery::test::factory {

using dsp::SampleZone;
using dsp::SoundSource;
namespace kit = dsp::detail;

namespace {

constexpr double kRate = 48000.0;
// A tone one semitone away is 100 cents off, so it counts towards the flank and not towards the
// partial.
constexpr double kBandCents = 50.0;     // a partial counts within this of its expected frequency
constexpr double kFlankCents = 150.0;   // the neighbourhood it must stand out of
constexpr double kMinContrastDb = 10.0;

// Whatever non-empty value the variable has turns printing on, even 0.
bool printingHashes()
{
    const char* v = std::getenv("ORRERY_FACTORY_HASHES");
    return v != nullptr && *v != '\0';
}

// A mixed-radix DFT of any length (radix = each prime factor in turn), so a loop of any length
// is analysed whole: every partial that repeats with the loop falls exactly on a bin.
class Dft {
public:
    // Tabulates the n-th roots of unity once for every stage of the recursion. n must be at least
    // 1, since run stops only at length 1.
    explicit Dft(std::size_t n) : size(n), twiddle(n)
    {
        for (std::size_t j = 0; j < n; ++j)
            twiddle[j] = std::polar(1.0, -2.0 * std::numbers::pi * static_cast<double>(j) / static_cast<double>(n));
    }

    std::vector<std::complex<double>> operator()(const std::vector<double>& x) const
    {
        std::vector<std::complex<double>> in(x.begin(), x.end()), out(size), scratch(size);
        run(in.data(), 1, size, out.data(), scratch.data());
        return out;
    }

private:
    // Transforms n samples of in, taken stride apart, into out. The sub-transforms write to
    // scratch and borrow out as their own work space, so the two buffers swap roles at each level
    // and nothing is allocated. For n = 6, p is 2 and m is 3: samples 0, 2, 4 land in
    // scratch[0..2] and samples 1, 3, 5 in scratch[3..5], and then out is filled from both.
    void run(const std::complex<double>* in, std::size_t stride, std::size_t n, std::complex<double>* out,
             std::complex<double>* scratch) const
    {
        if (n == 1) {
            out[0] = in[0];
            return;
        }
        // Finds the smallest prime factor: 15 stops at 3. If none is found up to the square root,
        // as for 7, n is itself prime and becomes the radix.
        std::size_t p = 2;
        while (p * p <= n && n % p != 0)
            ++p;
        if (n % p != 0)
            p = n;
        const std::size_t m = n / p;
        for (std::size_t r = 0; r < p; ++r)   // sub-transforms of every p-th sample into scratch
            run(in + r * stride, stride * p, m, scratch + r * m, out + r * m);
        // The table covers the full size, so a stage of length n reads every (size / n)-th entry.
        // n always divides size.
        const std::size_t step = size / n;
        for (std::size_t k = 0; k < n; ++k) {
            // Each sub-spectrum repeats after m bins, hence k % m. This sum takes p steps for
            // every output bin, which is why a large prime factor is slow.
            std::complex<double> sum;
            for (std::size_t r = 0; r < p; ++r)
                sum += twiddle[(r * k * step) % size] * scratch[r * m + (k % m)];
            out[k] = sum;
        }
    }

    std::size_t size;
    std::vector<std::complex<double>> twiddle;
};

// An empty right channel marks a mono zone. The range from to from + count must lie inside the
// zone.
std::vector<double> monoOf(const SampleZone& z, std::int64_t from, std::int64_t count)
{
    std::vector<double> x(static_cast<std::size_t>(count));
    for (std::int64_t i = 0; i < count; ++i) {
        const auto k = static_cast<std::size_t>(from + i);
        x[static_cast<std::size_t>(i)] = z.right.empty() ? z.left[k] : 0.5 * (double(z.left[k]) + z.right[k]);
    }
    return x;
}

constexpr std::int64_t kMaxRadix = 250;    // larger prime factors make the DFT too slow

// Divides out factors in rising order, so what remains above 1 is the largest prime. 84 loses 2, 2
// and 3 and leaves 7; 8 is divided down to 1 and returns 2.
std::int64_t largestPrimeFactor(std::int64_t n)
{
    std::int64_t largest = 1;
    for (std::int64_t p = 2; p * p <= n; ++p)
        while (n % p == 0) {
            largest = p;
            n /= p;
        }
    return n > 1 ? n : largest;
}

void hann(std::vector<double>& x)
{
    // Divides by the size, not by size - 1: the periodic form of the window, which suits a DFT.
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] *= 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(x.size()));
}

// The power spectrum of the part of a zone that is analysed, with its bin spacing.
struct Spectrum {
    // Bins from DC to just below half the sample rate; for real input the upper half only mirrors
    // them.
    std::vector<double> power;
    double binHz = 1.0;
    bool lines = false;   // a loop: partials sit on (or, windowed, around) bins; read their centre
};

// Chooses the stretch to analyse, then transforms it. A loop shorter than 64 samples is handled
// like a one-shot. Bin spacing comes from kRate, not from the zone's own rate, which
// RendersItsPlannedZones checks separately.
Spectrum spectrumOf(const SampleZone& z)
{
    Spectrum s;
    std::vector<double> x;
    const auto size = static_cast<std::int64_t>(z.left.size());
    if (z.loop && z.loopEnd - z.loopStart >= 64) {
        const std::int64_t loop = z.loopEnd - z.loopStart;
        if (largestPrimeFactor(loop) <= kMaxRadix) {
            x = monoOf(z, z.loopStart, loop);
        } else {
            // A loop that was found by matching the waveform (not built to a length) can have a
            // large prime factor, which this DFT cannot take fast: analyse the longest stretch of
            // it with small factors, windowed, and read the partial's centre all the same.
            std::int64_t n = loop;
            // A loop of 1009 samples, a prime, is cut to 1008 = 16 * 9 * 7. The cut stretch no
            // longer repeats exactly, so it needs the window that a whole loop does without.
            while (largestPrimeFactor(n) > 7)
                --n;
            x = monoOf(z, z.loopStart, n);
            hann(x);
        }
        s.lines = true;
    } else {
        // After the loudest point (past the attack), the longest power-of-two stretch up to 2^17.
        std::int64_t loudest = 0;
        // Starting below zero lets the first sample win even in silence, and the strict comparison
        // keeps the earliest of equal peaks.
        float peak = -1.0f;
        for (std::int64_t i = 0; i < size; ++i) {
            const float a = std::abs(z.left[static_cast<std::size_t>(i)]);
            if (a > peak) {
                peak = a;
                loudest = i;
            }
        }
        // Starts 10 ms after the peak, but early enough to leave 4096 samples; a zone shorter than
        // that is read from its beginning.
        const std::int64_t from = std::min(loudest + 480, std::max<std::int64_t>(size - 4096, 0));
        std::int64_t n = 1 << 17;
        // With 96000 samples and the peak at 1000, from is 1480: 131072 does not fit, 65536 does.
        // The halving stops at 4096, and the line after it cuts n to what a shorter zone has left.
        while (n > 4096 && from + n > size)
            n /= 2;
        n = std::min(n, size - from);
        x = monoOf(z, from, n);
        hann(x);
    }
    const std::vector<std::complex<double>> bins = Dft(x.size())(x);
    s.binHz = kRate / static_cast<double>(x.size());
    s.power.resize(x.size() / 2);
    for (std::size_t k = 0; k < s.power.size(); ++k)
        s.power[k] = std::norm(bins[k]);
    return s;
}

double binOf(const Spectrum& s, double hz) { return hz / s.binHz; }

double hzAtCents(double hz, double cents) { return hz * std::exp2(cents / 1200.0); }

// The sum of power over the bins of [fromHz, toHz).
double bandPower(const Spectrum& s, double fromHz, double toHz)
{
    double sum = 0.0;
    // Rounding both edges up gives adjoining bands no common bin, so the partial's power is never
    // counted again in its flanks.
    const auto lo = static_cast<std::size_t>(std::max(0.0, std::ceil(binOf(s, fromHz))));
    const auto hi = std::min(s.power.size(), static_cast<std::size_t>(std::max(0.0, std::ceil(binOf(s, toHz)))));
    for (std::size_t k = lo; k < hi; ++k)
        sum += s.power[k];
    return sum;
}

// The refined position (in bins) of the largest bin in [lo, hi): a parabola through the log
// powers of the peak and its neighbours.
double peakBin(const Spectrum& s, std::size_t lo, std::size_t hi)
{
    std::size_t best = lo;
    for (std::size_t k = lo; k < hi; ++k)
        if (s.power[k] > s.power[best])
            best = k;
    // At either end of the spectrum a neighbour is missing, so the bin is returned unrefined.
    if (best == 0 || best + 1 >= s.power.size())
        return static_cast<double>(best);
    const double a = std::log(s.power[best - 1] + 1e-300), b = std::log(s.power[best] + 1e-300),
                 c = std::log(s.power[best + 1] + 1e-300);
    const double den = a - 2.0 * b + c;
    // Log powers 1, 3, 2 give den = -3 and a shift of +0.17 bins towards the louder neighbour. The
    // clamp matters when the peak lies at the edge of the range and a bin outside it is louder
    // still; a flat top shifts by nothing.
    const double delta = std::abs(den) > 1e-12 ? std::clamp(0.5 * (a - c) / den, -0.5, 0.5) : 0.0;
    return static_cast<double>(best) + delta;
}

} // namespace

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// SourceCase.
void PrintTo(const SourceCase& c, std::ostream* os)
{
    *os << c.id;
}

// GoogleTest accepts only letters, digits and underscores here and needs unique names, so two ids
// of one table must not differ merely in punctuation.
std::string sourceCaseName(const testing::TestParamInfo<SourceCase>& info)
{
    std::string name = info.param.id;
    const std::string prefix = "factory:";
    if (name.rfind(prefix, 0) == 0)
        name.erase(0, prefix.size());
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

// The table is built on the first call and kept until the process ends, so the returned pointers
// stay valid.
const kit::FactoryDef* findFactoryDef(std::string_view id)
{
    static const std::vector<kit::FactoryDef> defs = kit::makeFactoryDefs();
    for (const kit::FactoryDef& d : defs)
        if (d.id == id)
            return &d;
    return nullptr;
}

// An unknown id or an entry without a build function gives a source with no zones; callers must
// check for that.
SoundSource renderFactorySource(std::string_view id, unsigned hardwareThreads)
{
    SoundSource s;
    const kit::FactoryDef* def = findFactoryDef(id);
    if (def == nullptr || !def->build)
        return s;
    s.id = def->id;
    s.name = def->name;
    s.category = def->category;
    s.pitched = def->pitched;
    // The thread setting has to be a named object that lives until build returns.
    const kit::ScopedZoneThreads threads(hardwareThreads);
    def->build(s);
    return s;
}

// The order, width and choice of these fields are part of the pinned values: changing one changes
// the hashes in the tables. Sample bits are hashed, so 0.0 and -0.0 differ.
std::uint64_t sourceHash(const SoundSource& source)
{
    std::uint64_t h = 14695981039346656037ull;
    auto bytes = [&h](const void* data, std::size_t n) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < n; ++i) {
            h ^= p[i];
            h *= 1099511628211ull;
        }
    };
    auto value = [&bytes](auto v) { bytes(&v, sizeof v); };
    value(static_cast<std::uint64_t>(source.zones.size()));
    for (const SampleZone& z : source.zones) {
        value(z.rootNote);
        value(z.fineCents);
        value(z.loKey);
        value(z.hiKey);
        value(z.loVel);
        value(z.hiVel);
        value(static_cast<int>(z.loop));
        value(z.loopStart);
        value(z.loopEnd);
        // The length goes in before the samples, so that moving samples from one channel to the
        // other cannot leave the byte stream the same.
        value(static_cast<std::uint64_t>(z.left.size()));
        bytes(z.left.data(), z.left.size() * sizeof(float));
        value(static_cast<std::uint64_t>(z.right.size()));
        bytes(z.right.data(), z.right.size() * sizeof(float));
    }
    return h;
}

PartialMeasure measurePartialNear(const SampleZone& zone, double expectedHz)
{
    const Spectrum s = spectrumOf(zone);
    const double lo = hzAtCents(expectedHz, -kBandCents), hi = hzAtCents(expectedHz, kBandCents);
    const double inBand = bandPower(s, lo, hi);
    // Each flank is 100 cents wide, like the band itself, and the louder one sets the contrast, so
    // a strong neighbour on one side is enough to lower it.
    const double below = bandPower(s, hzAtCents(expectedHz, -kFlankCents), lo);
    const double above = bandPower(s, hi, hzAtCents(expectedHz, kFlankCents));
    PartialMeasure m;
    m.contrastDb = 10.0 * std::log10((inBand + 1e-300) / (std::max(below, above) + 1e-300));

    double hz = expectedHz;
    if (s.lines) {
        double weighted = 0.0;
        const auto from = static_cast<std::size_t>(std::ceil(binOf(s, lo)));
        const auto to = std::min(s.power.size(), static_cast<std::size_t>(std::ceil(binOf(s, hi))));
        for (std::size_t k = from; k < to; ++k)
            weighted += static_cast<double>(k) * s.binHz * s.power[k];
        // With no power in the band, hz stays at the expected value and reads 0 cents; callers
        // need the contrast to tell this from a true match.
        if (inBand > 0.0)
            hz = weighted / inBand;
    } else {
        const auto from = static_cast<std::size_t>(std::ceil(binOf(s, lo)));
        const auto to = std::min(s.power.size(), static_cast<std::size_t>(std::ceil(binOf(s, hi))));
        // For a low note or a short stretch the band can fall between two bins and hold none.
        if (from < to)
            hz = peakBin(s, from, to) * s.binHz;
    }
    m.cents = 1200.0 * std::log2(hz / expectedHz);
    return m;
}

// Searches the whole audible range, so a wrong partial shows as a large error: one an octave too
// high reads 1200 cents.
double strongestPartialCents(const SampleZone& zone, double expectedHz)
{
    const Spectrum s = spectrumOf(zone);
    const auto from = static_cast<std::size_t>(std::ceil(binOf(s, 20.0)));
    const auto to = std::min(s.power.size(), static_cast<std::size_t>(binOf(s, 20000.0)));
    const double hz = peakBin(s, from, to) * s.binHz;
    return 1200.0 * std::log2(hz / expectedHz);
}

SeamSteps loopSeamSteps(const std::vector<float>& x, std::int64_t loopStart, std::int64_t loopEnd)
{
    SeamSteps s;
    // loopEnd is exclusive: playback goes from loopEnd - 1 back to loopStart. Both must already be
    // known to lie inside x.
    s.seam = std::abs(double(x[static_cast<std::size_t>(loopStart)]) - x[static_cast<std::size_t>(loopEnd - 1)]);
    const auto size = static_cast<std::int64_t>(x.size());
    auto scan = [&](std::int64_t from, std::int64_t to) {
        for (std::int64_t i = std::max<std::int64_t>(from, 0); i + 1 < std::min(to, size); ++i)
            s.nearby = std::max(s.nearby, std::abs(double(x[static_cast<std::size_t>(i + 1)]) - x[static_cast<std::size_t>(i)]));
    };
    scan(loopStart - 1024, loopStart + 1024);
    scan(loopEnd - 1024, loopEnd);   // up to the last loop sample, not across the seam
    return s;
}

// The reference lasts until another id is asked for, because the cache is emptied before the next
// render.
const SoundSource& FactorySource::rendered()
{
    // One source at a time: a whole category would not fit, and each test process checks one.
    static std::map<std::string, SoundSource> cache;
    const std::string id = GetParam().id;
    auto it = cache.find(id);
    if (it == cache.end()) {
        cache.clear();
        it = cache.emplace(id, renderFactorySource(id, 5)).first;
    }
    return it->second;
}

// ---- the contract ------------------------------------------------------------------------------

// A binary may link the harness before any category instantiates it.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(FactorySource);

TEST_P(FactorySource, RendersItsPlannedZones)
{
    const kit::FactoryDef* def = findFactoryDef(GetParam().id);
    ASSERT_NE(def, nullptr) << "no such source";
    ASSERT_TRUE(def->build) << "registered without a renderer";
    const kit::ZonePlan plan = def->plan;
    EXPECT_EQ(def->pitched, !plan.single);

    const SoundSource& s = rendered();
    const std::vector<int> roots = plan.single ? std::vector<int> { 60 } : kit::rootsEvery(plan.rootLo, plan.rootHi, plan.rootStep);
    const int layers = plan.single ? 1 : std::max(plan.layers, 1);
    const std::size_t n = roots.size();
    ASSERT_EQ(s.zones.size(), n * static_cast<std::size_t>(layers));
    for (std::size_t k = 0; k < s.zones.size(); ++k) {
        SCOPED_TRACE("zone " + std::to_string(k));
        const SampleZone& z = s.zones[k];
        // Zones run through all roots of one layer before the next layer starts, so k = l * n + i.
        const std::size_t i = k % n, l = k / n;
        EXPECT_EQ(z.sampleRate, 48000.0);
        EXPECT_EQ(z.rootNote, roots[i]);
        // Neighbouring zones meet halfway without gap or overlap: with roots 36, 48 and 60, the
        // middle zone covers keys 43 to 54.
        EXPECT_EQ(z.loKey, i == 0 ? 0 : (roots[i - 1] + roots[i]) / 2 + 1);
        EXPECT_EQ(z.hiKey, i + 1 == n ? 127 : (roots[i] + roots[i + 1]) / 2);
        EXPECT_EQ(z.loVel, layers == 2 && l == 1 ? 90 : 0);
        EXPECT_EQ(z.hiVel, layers == 2 && l == 0 ? 89 : 127);

        ASSERT_FALSE(z.left.empty());
        if (!z.right.empty()) {
            ASSERT_EQ(z.right.size(), z.left.size());
        }
        float peak = 0.0f;
        std::size_t nonFinite = 0;
        for (const std::vector<float>* ch : { &z.left, &z.right })
            for (float x : *ch) {
                nonFinite += std::isfinite(x) ? 0 : 1;
                peak = std::max(peak, std::abs(x));
            }
        EXPECT_EQ(nonFinite, 0u);
        if (plan.matchedLoudness || layers == 2) {   // a zone may sit below the target to match its neighbours or layers
            EXPECT_LE(peak, kit::kPeakTarget + 1e-6) << "above the normalisation target";
            EXPECT_GT(peak, 0.1) << "silent";
        } else {
            EXPECT_NEAR(peak, kit::kPeakTarget, 1e-6) << "silent or not normalised";
        }
        EXPECT_TRUE(std::isfinite(z.fineCents));
    }
}

TEST_P(FactorySource, RepeatsBitForBit)
{
    const SoundSource one = renderFactorySource(GetParam().id, 1);
    const std::uint64_t oneThread = sourceHash(one);
    const std::uint64_t fourThreads = sourceHash(rendered());
    // Two failed renders would both be empty and hash alike, so equal hashes count only if there
    // are zones.
    ASSERT_FALSE(one.zones.empty());
    EXPECT_EQ(oneThread, fourThreads) << "one and four zone threads differ";

    char field[64];
    std::snprintf(field, sizeof field, ".hash = 0x%016llxull", static_cast<unsigned long long>(fourThreads));
    // Printing replaces only the comparison with the pinned value; the thread comparison above has
    // already run.
    if (printingHashes()) {
        std::printf("[ hash     ] %s  %s\n", GetParam().id, field);
        return;
    }
    EXPECT_EQ(GetParam().hash, fourThreads) << "pinned render changed; the new value is " << field
                                            << " (ORRERY_FACTORY_HASHES=print lists them all)";
}

TEST_P(FactorySource, SoundsAtItsRoot)
{
    const SourceCase& c = GetParam();
    // Skips before anything is rendered, and puts the row's reason into the test output.
    if (c.pitch == PitchCheck::skip)
        GTEST_SKIP() << c.why;
    const SoundSource& s = rendered();
    ASSERT_FALSE(s.zones.empty());
    for (const SampleZone& z : s.zones) {
        SCOPED_TRACE("root " + std::to_string(z.rootNote) + ", velocities " + std::to_string(z.loVel) + "-"
                     + std::to_string(z.hiVel));
        // The zone declares that it sounds fineCents above its root; the player relies on it.
        const double rootHz = kit::noteHz(z.rootNote + z.fineCents / 100.0);
        if (c.pitch == PitchCheck::harmonic) {
            const PartialMeasure m = measurePartialNear(z, rootHz * c.partialRatio);
            EXPECT_GE(m.contrastDb, kMinContrastDb) << "no partial stands out at the root";
            EXPECT_NEAR(m.cents, 0.0, c.toleranceCents);
        } else {
            // No contrast is needed here: the partial has to be the strongest in the range, not
            // merely present near the root.
            EXPECT_NEAR(strongestPartialCents(z, rootHz * c.partialRatio), 0.0, c.toleranceCents);
        }
    }
}

TEST_P(FactorySource, HasCleanEdges)
{
    const SoundSource& s = rendered();
    ASSERT_FALSE(s.zones.empty());
    for (std::size_t k = 0; k < s.zones.size(); ++k) {
        SCOPED_TRACE("zone " + std::to_string(k));
        const SampleZone& z = s.zones[k];
        for (const std::vector<float>* ch : { &z.left, &z.right }) {
            if (ch->empty())
                continue;
            EXPECT_EQ(ch->front(), 0.0f);
            if (!z.loop) {
                EXPECT_EQ(ch->back(), 0.0f) << "a one-shot ends at zero";
                continue;
            }
            // These three assertions must come before the seam and tail checks, which index with
            // the loop points and divide by the loop length.
            ASSERT_GE(z.loopStart, 1);
            ASSERT_LE(z.loopEnd, static_cast<std::int64_t>(ch->size()));
            ASSERT_GE(z.loopEnd - z.loopStart, 64);
            const SeamSteps steps = loopSeamSteps(*ch, z.loopStart, z.loopEnd);
            EXPECT_LE(steps.seam, steps.nearby) << "the loop seam jumps";
            const std::int64_t len = z.loopEnd - z.loopStart;
            std::int64_t tailMismatch = 0;
            // The modulo lets a tail run longer than the loop. With a loop from 1000 to 5000,
            // sample 9500 must equal sample 1000 + 4500 % 4000 = 1500. A zone that ends at loopEnd
            // has no tail and passes.
            for (std::int64_t i = z.loopEnd; i < static_cast<std::int64_t>(ch->size()); ++i)
                tailMismatch += (*ch)[static_cast<std::size_t>(i)]
                                != (*ch)[static_cast<std::size_t>(z.loopStart + (i - z.loopEnd) % len)];
            EXPECT_EQ(tailMismatch, 0) << "the tail does not repeat the loop";
        }
    }
}

} // namespace orrery::test::factory
