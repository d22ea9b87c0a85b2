// The contract every effect unit keeps, checked once for all of them: every registry type that
// has a unit runs through the same suite, the list of subjects taken from the registry itself, so
// every factory in a category table is covered.
//
// Each contract is a check function returning an AssertionResult; the parametrised tests call
// them, and the harness's own tests feed them deliberately faulty units to prove they catch
// what they claim to catch.
#include "fx/FxBase.h"
#include "fx/FxChoices.h"
#include "fx/kit/FxLfo.h"
#include "fx/FxRegistry.h"
#include "fx/FxSync.h"
#include "fx/kit/StereoDelayCore.h"
#include "fx/kit/Smoother.h"

#include "dsp/XorShift32.h"
#include "tests/support/AllocCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace orrery::fx {
namespace {

// Loud enough to allow every legitimate gain (+18 dB bands, +24 dB outputs, drive) on
// full-scale noise; an unstable loop passes it within a few hundred samples.
constexpr float kBound = 1.0e4f;
// The same two constants serve as bad audio samples, bad parameter values and, widened to double,
// bad host tempo and position.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// One unit type under test. `info` and `make` are borrowed pointers, so whatever they point to
// must outlive every test. The label becomes part of the test's name.
struct Subject {
    std::string label;
    const FxTypeInfo* info = nullptr;
    FxFactory make = nullptr;

    // Each call builds a new unit, so checks share no unit state. Both pointers must be set,
    // because neither is tested here. Only checkNothingBeforePrepare looks for a null result; the
    // other checks use the unit at once.
    std::unique_ptr<FxUnit> create() const { return make(*info); }
};

struct Stereo {
    std::vector<float> left, right;

    // Round brackets select the vector's size constructor, so a new buffer holds n zeros.
    explicit Stereo(int n = 0) : left(static_cast<std::size_t>(n)), right(static_cast<std::size_t>(n)) {}
    int size() const { return static_cast<int>(left.size()); }
    // Exact comparison with no tolerance. A NaN is unequal even to itself, so a render that
    // contains one never matches its copy.
    bool operator==(const Stereo& o) const { return left == o.left && right == o.right; }
};

// Left and right take turns drawing from one generator, so the channels differ, while the same
// seed gives the same signal in every run. That lets a check build its input anew and still
// compare renders.
Stereo noise(int n, std::uint32_t seed, float level = 1.0f)
{
    Stereo s(n);
    dsp::XorShift32 rng(seed);
    for (int i = 0; i < n; ++i) {
        s.left[i] = level * rng.nextBipolar();
        s.right[i] = level * rng.nextBipolar();
    }
    return s;
}

// Allocations made inside the unit's own calls only, so the harness may build its messages.
struct AllocTally {
    // Runs on over all calls made through this tally; a check starts a new tally to start from
    // zero.
    std::size_t count = 0;

    template <class Call>
    void operator()(Call&& call)
    {
        // The scope must open just before the call and be read before it closes. Strings and
        // vectors the harness builds between calls then stay out of the count.
        test::AllocScope scope;
        call();
        count += scope.count();
    }
};

// Processes `io` in place in consecutive blocks whose sizes cycle through `blocks`.
void render(FxUnit& unit, Stereo& io, const std::vector<int>& blocks, const FxContext& ctx, AllocTally& tally,
            int from = 0, int to = -1)
{
    // A negative end, the default, means the whole buffer.
    if (to < 0)
        to = io.size();
    for (int pos = from, b = 0; pos < to; ++b) {
        // The last block is cut to what is left. With 12000 samples and sizes 4096, 1, 4095, 100,
        // one round covers 8292, and the next 4096 shrinks to 3708. The list must not be empty,
        // since its size is the divisor, and its sizes must be positive or the position would not
        // advance.
        const int n = std::min(blocks[static_cast<std::size_t>(b) % blocks.size()], to - pos);
        // The context goes to every block unchanged, so the song position stands still during a
        // render. A check that needs it to move runs its own loop.
        tally([&] { unit.process(io.left.data() + pos, io.right.data() + pos, n, ctx); });
        pos += n;
    }
}

// Overload for checks that don't judge allocations; the count is made and dropped.
void render(FxUnit& unit, Stereo& io, const std::vector<int>& blocks, const FxContext& ctx, int from = 0,
            int to = -1)
{
    AllocTally ignored;
    render(unit, io, blocks, ctx, ignored, from, to);
}

testing::AssertionResult finiteAndBounded(const Stereo& s, const std::string& what, int from = 0)
{
    for (int i = from; i < s.size(); ++i) {
        for (const float y : { s.left[i], s.right[i] }) {
            // This test has to come before the bound: a NaN compares false with everything, so
            // `fabs(y) > kBound` alone would let it through.
            if (!std::isfinite(y))
                return testing::AssertionFailure() << what << ": non-finite output at sample " << i;
            if (std::fabs(y) > kBound)
                return testing::AssertionFailure() << what << ": output " << y << " beyond " << kBound
                                                   << " at sample " << i;
        }
    }
    return testing::AssertionSuccess();
}

// Sum of squares over both channels for samples `from` up to but not including `to`. It adds up in
// double so that long ranges don't lose small terms.
double energy(const Stereo& s, int from, int to)
{
    double e = 0.0;
    for (int i = from; i < to; ++i)
        e += double(s.left[i]) * s.left[i] + double(s.right[i]) * s.right[i];
    return e;
}

void setDefaults(FxUnit& unit, const FxTypeInfo& info)
{
    for (int j = 0; j < info.numParams; ++j)
        unit.setParam(j, info.params[j].def);
}

// Spreads values evenly over the raw range and ignores skew and choice steps. A choice parameter
// therefore gets fractions too: for a range of 0 to 16, a draw of 0.4 gives 6.4, and the unit has
// to cope with that.
float randomValue(const FxParamInfo& p, dsp::XorShift32& rng)
{
    return p.min + (p.max - p.min) * rng.nextUnit();
}

// ---- The contracts ----------------------------------------------------------------------------

testing::AssertionResult checkNothingBeforePrepare(const Subject& s)
{
    auto unit = s.create();
    if (!unit)
        return testing::AssertionFailure() << "factory returned null";
    Stereo io = noise(300, 11);
    const Stereo before = io;
    // Parameters are sent before prepare on purpose: a unit must accept them in that state and
    // still leave the audio alone.
    setDefaults(*unit, *s.info);
    unit->process(io.left.data(), io.right.data(), io.size(), FxContext {});
    if (!(io == before))
        return testing::AssertionFailure() << "process changed the audio before prepare";
    return testing::AssertionSuccess();
}

testing::AssertionResult checkEmptyAndNullBlocks(const Subject& s)
{
    auto unit = s.create();
    unit->prepare(48000.0, 512);
    Stereo io = noise(64, 12);
    const Stereo before = io;
    // Zero samples with good buffers, then each channel missing in turn. The buffers are compared
    // once after all three calls, so the valid channel of a half-null pair must stay untouched as
    // well.
    unit->process(io.left.data(), io.right.data(), 0, FxContext {});
    unit->process(io.left.data(), nullptr, 64, FxContext {});
    unit->process(nullptr, io.right.data(), 64, FxContext {});
    if (!(io == before))
        return testing::AssertionFailure() << "an empty block or a null buffer changed the audio";
    return testing::AssertionSuccess();
}

// Each parameter alone at its minimum and maximum, then random settings of all parameters,
// then random automation changing every block; nothing allocates on the way.
testing::AssertionResult checkParameterExtremesAndRandom(const Subject& s)
{
    const FxTypeInfo& info = *s.info;
    auto unit = s.create();
    unit->prepare(48000.0, 512);
    const std::vector<int> blocks { 256 };
    Stereo io(2048);
    const Stereo input = noise(io.size(), 21);
    // One fixed seed feeds both the random settings and the automation, so a failure comes back
    // with the same values on the next run.
    dsp::XorShift32 rng(0x5eed);
    AllocTally tally;

    // Restores the same noise before each render, so settings are judged on equal input and never
    // on the previous output.
    auto run = [&](const std::string& what) {
        io = input;
        render(*unit, io, blocks, FxContext {}, tally);
        return finiteAndBounded(io, what);
    };
    for (int j = 0; j < info.numParams; ++j) {
        for (const bool atMax : { false, true }) {
            // The reset drops what the previous setting left in the unit, and the defaults undo
            // the last extreme, so only parameter j is away from its default. With five parameters
            // this makes ten renders.
            tally([&] {
                unit->reset();
                setDefaults(*unit, info);
                unit->setParam(j, atMax ? info.params[j].max : info.params[j].min);
            });
            if (auto r = run(std::string(info.params[j].name) + (atMax ? " at maximum" : " at minimum")); !r)
                return r;
        }
    }
    for (int k = 0; k < 10; ++k) {
        tally([&] {
            unit->reset();
            for (int j = 0; j < info.numParams; ++j)
                unit->setParam(j, randomValue(info.params[j], rng));
        });
        if (auto r = run("random setting " + std::to_string(k)); !r)
            return r;
    }
    // There is no reset before the automation: it carries on from the tenth random setting, with
    // live state in the unit.
    io = input;
    // 2048 divides into 32 blocks of 64 exactly, so the fixed length passed below never runs past
    // the end.
    for (int pos = 0; pos < io.size(); pos += 64) {
        tally([&] {
            for (int j = 0; j < info.numParams; ++j)
                unit->setParam(j, randomValue(info.params[j], rng));
            unit->process(io.left.data() + pos, io.right.data() + pos, 64, FxContext {});
        });
    }
    if (auto r = finiteAndBounded(io, "random automation every 64 samples"); !r)
        return r;
    // Judged last, over all three stages together, so a fault in the audio is reported before a
    // count.
    if (tally.count != 0)
        return testing::AssertionFailure() << tally.count << " allocations in setParam/process/reset";
    return testing::AssertionSuccess();
}

testing::AssertionResult checkBlockSizes(const Subject& s)
{
    struct Case { int maxBlock; std::vector<int> blocks; };
    // Some blocks are longer than the maximum given to prepare, such as 700 and 1300 against 512,
    // or 5 and 33 against 1, and the unit must take them. In the first case one round is 3110
    // samples; three rounds leave 2670, so the fourth ends with 1300 cut to 860. The output must
    // be bounded, but it is not compared between cases.
    const Case kCases[] = { { 512, { 1, 2, 3, 17, 64, 511, 512, 700, 1300 } },
                            { 1, { 1, 5, 1, 33 } },
                            { 4096, { 4096, 1, 4095, 100 } } };
    const Stereo input = noise(12000, 31);
    for (const Case& c : kCases) {
        auto unit = s.create();
        unit->prepare(48000.0, c.maxBlock);
        setDefaults(*unit, *s.info);
        Stereo io = input;
        AllocTally tally;
        render(*unit, io, c.blocks, FxContext {}, tally);
        if (auto r = finiteAndBounded(io, "maxBlock " + std::to_string(c.maxBlock)); !r)
            return r;
        if (tally.count != 0)
            return testing::AssertionFailure() << tally.count << " allocations in process";
    }
    return testing::AssertionSuccess();
}

testing::AssertionResult checkSampleRates(const Subject& s)
{
    // A single unit is prepared again for each rate, going upwards, so its buffers and
    // coefficients must follow a new rate rather than keep those of the first prepare.
    auto unit = s.create();
    for (const double rate : { 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0 }) {
        unit->prepare(rate, 512);
        setDefaults(*unit, *s.info);
        Stereo io = noise(4096, 41);
        render(*unit, io, { 512 }, FxContext {});
        if (auto r = finiteAndBounded(io, std::to_string(static_cast<int>(rate)) + " Hz"); !r)
            return r;
    }
    return testing::AssertionSuccess();
}

// Full-scale noise, then half a second of silence: the tail must never turn denormal.
testing::AssertionResult checkSilenceStaysClean(const Subject& s)
{
    auto unit = s.create();
    unit->prepare(48000.0, 512);
    setDefaults(*unit, *s.info);
    Stereo io = noise(2048, 51);
    // Right is sized from left after left has grown, so both channels end at 26048 samples. The
    // noise fills four blocks of 512 exactly, so silence starts on a block boundary.
    io.left.resize(2048 + 24000, 0.0f);
    io.right.resize(io.left.size(), 0.0f);
    render(*unit, io, { 512 }, FxContext {});
    if (auto r = finiteAndBounded(io, "noise then silence"); !r)
        return r;
    // A subnormal float is non-zero but below about 1.2e-38, and many processors handle it far
    // more slowly. Exact zero passes, so a tail may stop dead but may not linger in that range.
    for (int i = 2048; i < io.size(); ++i)
        if (std::fpclassify(io.left[i]) == FP_SUBNORMAL || std::fpclassify(io.right[i]) == FP_SUBNORMAL)
            return testing::AssertionFailure() << "denormal output in the silent tail at sample " << i;
    return testing::AssertionSuccess();
}

// NaN and infinities at the input: the output stays finite during the burst, and afterwards the
// unit still passes sound (it recovered instead of sticking at zero).
testing::AssertionResult checkNonFiniteInput(const Subject& s)
{
    const int n = 8192, burst = 1024;
    const Stereo clean = noise(n, 61, 0.5f);
    Stereo poisoned = clean;
    // Left is bad for all 64 samples, right only at even indices, so good and bad values also meet
    // across the channels. Sample 1024 is +inf on both sides, 1025 is -inf on the left only, and
    // 1026 is NaN on both.
    for (int i = burst; i < burst + 64; ++i) {
        const float bad = (i % 3 == 0) ? kNaN : ((i % 3 == 1) ? kInf : -kInf);
        poisoned.left[i] = bad;
        if (i % 2 == 0)
            poisoned.right[i] = bad;
    }
    // Two units with equal settings, one fed clean noise and one the damaged copy, so the input is
    // the only difference between them.
    auto reference = s.create();
    auto unit = s.create();
    for (FxUnit* u : { reference.get(), unit.get() }) {
        u->prepare(48000.0, 512);
        setDefaults(*u, *s.info);
    }
    Stereo ref = clean;
    render(*reference, ref, { 128 }, FxContext {});
    render(*unit, poisoned, { 128 }, FxContext {});
    if (auto r = finiteAndBounded(poisoned, "NaN/inf input"); !r)
        return r;
    // The last 2048 samples begin at 6144, which is 5056 samples, or about 105 ms, after the burst
    // ends. The unit has that long to recover.
    const double refTail = energy(ref, n - 2048, n);
    const double tail = energy(poisoned, n - 2048, n);
    // The tail must keep at least 1% of the reference energy, which is 20 dB down: against a
    // reference of 200, anything under 2 fails. The 1e-6 floor excuses a unit that is silent here
    // even with clean input.
    if (refTail > 1e-6 && tail < 0.01 * refTail)
        return testing::AssertionFailure() << "no sound after the NaN burst (tail energy " << tail << " against "
                                           << refTail << " without it)";
    return testing::AssertionSuccess();
}

// The host moves: tempo, position and transport change every block, sync choices too.
testing::AssertionResult checkTempoAndTransport(const Subject& s)
{
    const FxTypeInfo& info = *s.info;
    auto unit = s.create();
    unit->prepare(48000.0, 512);
    setDefaults(*unit, info);
    Stereo io = noise(24000, 71);
    dsp::XorShift32 rng(0x7e70);
    FxContext ctx { .bpm = 120.0, .ppqPosition = 0.0, .isPlaying = true };
    AllocTally tally;
    // 100 blocks of 5 ms each at 48 kHz.
    for (int pos = 0, b = 0; pos < io.size(); pos += 240, ++b) {
        if (b % 10 == 0) {
            // Both the name and the number of choices must match, so another parameter called Sync
            // with its own list is left alone. Over the run `b / 10` goes from 0 to 9, one new
            // choice every 50 ms. These calls lie outside the tally, which here counts process
            // only.
            for (int j = 0; j < info.numParams; ++j)
                if (info.params[j].numChoices == detail::kNumSyncChoices && std::strcmp(info.params[j].name, "Sync") == 0)
                    unit->setParam(j, static_cast<float>(b / 10 % detail::kNumSyncChoices));
        }
        // Each case changes one field and the others persist, so combinations build up: the jump
        // ahead in case 5 still runs at the 5000 bpm of case 4. Transport flips once every seven
        // blocks. Since 7 and 10 share no factor, sync changes coincide with a different case each
        // time until all seven have had one.
        switch (b % 7) {
        case 0: ctx.bpm = 20.0 + 979.0 * rng.nextUnit(); break;
        case 1: ctx.ppqPosition -= 3.7; break;                // loop back
        case 2: ctx.isPlaying = !ctx.isPlaying; break;
        case 3: ctx.bpm = 1.0; break;                         // below the clamp
        case 4: ctx.bpm = 5000.0; break;                      // above the clamp
        case 5: ctx.ppqPosition += 1000.25; break;            // jump ahead
        default: ctx.ppqPosition = -2.5; break;               // pre-roll
        }
        tally([&] { unit->process(io.left.data() + pos, io.right.data() + pos, 240, ctx); });
        // Moves the position as a host would, in quarter notes and only while playing. A 5 ms
        // block advances it by 0.01 at 120 bpm and by about 0.417 at 5000. The raw tempo is used
        // here, whatever range the unit clamps it to.
        if (ctx.isPlaying)
            ctx.ppqPosition += 240.0 / 48000.0 * ctx.bpm / 60.0;
    }
    if (auto r = finiteAndBounded(io, "tempo and transport changes"); !r)
        return r;
    if (tally.count != 0)
        return testing::AssertionFailure() << tally.count << " allocations in process";
    return testing::AssertionSuccess();
}

// A host may hand over nonsense; it must not reach the audio as NaN.
testing::AssertionResult checkHostTempoGarbage(const Subject& s)
{
    const FxTypeInfo& info = *s.info;
    // The last two positions are finite but huge. At 1e12 neighbouring floats lie 65536 apart, and
    // even doubles about 0.0001, so a phase derived from such a position has little precision left
    // and must still come out finite.
    const FxContext kContexts[] = {
        { .bpm = 0.0, .ppqPosition = 0.0, .isPlaying = true },
        { .bpm = -120.0, .ppqPosition = 1.0, .isPlaying = true },
        { .bpm = static_cast<double>(kNaN), .ppqPosition = 2.0, .isPlaying = true },
        { .bpm = static_cast<double>(kInf), .ppqPosition = 3.0, .isPlaying = true },
        { .bpm = 120.0, .ppqPosition = static_cast<double>(kNaN), .isPlaying = true },
        { .bpm = 120.0, .ppqPosition = static_cast<double>(kInf), .isPlaying = true },
        { .bpm = 120.0, .ppqPosition = -1e12, .isPlaying = true },
        { .bpm = 120.0, .ppqPosition = 1e12, .isPlaying = true },
    };
    // Choice 0 leaves the tempo out of the test units' timing, while 11 makes them derive it from
    // the host. A new unit is made for each.
    for (const int syncChoice : { 0, 11 }) {
        auto unit = s.create();
        unit->prepare(48000.0, 512);
        setDefaults(*unit, info);
        for (int j = 0; j < info.numParams; ++j)
            if (std::strcmp(info.params[j].name, "Sync") == 0 && info.params[j].numChoices == detail::kNumSyncChoices)
                unit->setParam(j, static_cast<float>(syncChoice));
        Stereo io = noise(static_cast<int>(std::size(kContexts)) * 1024, 81);
        // Each context holds for four blocks of 256 and the next follows with no reset, so a state
        // spoiled by one bad value also shows up in later sections.
        for (int c = 0; c < static_cast<int>(std::size(kContexts)); ++c)
            render(*unit, io, { 256 }, kContexts[c], c * 1024, (c + 1) * 1024);
        if (auto r = finiteAndBounded(io, "sync " + std::to_string(syncChoice) + " with a nonsense tempo or position"); !r)
            return r;
    }
    return testing::AssertionSuccess();
}

// Fixed seeds set in prepare: two units render alike, and a unit renders the same again after
// a new prepare. Out-of-range indices and non-finite values change nothing.
testing::AssertionResult checkRepeatable(const Subject& s)
{
    const FxTypeInfo& info = *s.info;
    const Stereo input = noise(6000, 91);
    const FxContext ctx { .bpm = 128.0, .ppqPosition = 0.0, .isPlaying = true };
    auto first = s.create();
    auto second = s.create();
    first->prepare(48000.0, 512);
    second->prepare(48000.0, 512);
    setDefaults(*first, info);
    setDefaults(*second, info);
    // The indices run one step past both ends. Those two get all four values, including the
    // harmless 0.5, because there the index alone is wrong. Valid indices get only the three
    // non-finite values, since 0.5 would be a real change. With five parameters that makes 23
    // calls, and none may alter the sound.
    for (int j = -1; j <= info.numParams; ++j)
        for (const float bad : { kNaN, kInf, -kInf, 0.5f })
            if (j < 0 || j == info.numParams || !std::isfinite(bad))
                second->setParam(j, bad);
    Stereo a = input, b = input;
    render(*first, a, { 512 }, ctx);
    render(*second, b, { 512 }, ctx);
    if (!(a == b))
        return testing::AssertionFailure() << "two units (one given out-of-range or non-finite values) render differently";
    // The defaults are not sent again, so prepare must keep the parameter values while it clears
    // everything that sounds: delay lines, phases, smoothers and random generators.
    first->prepare(48000.0, 512);
    Stereo c = input;
    render(*first, c, { 512 }, ctx);
    if (!(a == c))
        return testing::AssertionFailure() << "the render after a second prepare differs from the first";
    return testing::AssertionSuccess();
}

testing::AssertionResult checkLatency(const Subject& s)
{
    auto unit = s.create();
    unit->prepare(48000.0, 512);
    // Asked after prepare, when the rate is known. The upper limit of 48000 samples is one second
    // at this rate.
    const int latency = unit->getLatencySamples();
    if (latency < 0 || latency > 48000)
        return testing::AssertionFailure() << "latency " << latency << " samples";
    return testing::AssertionSuccess();
}

// ---- Subjects -------------------------------------------------------------------------------

std::vector<Subject> registrySubjects()
{
    std::vector<Subject> subjects;
    const detail::Registry& r = detail::registry();
    // Starts at 1, so entry 0 is never a subject. An entry joins only if it has a maker and
    // createFx really returns a unit for its index; that trial unit is destroyed at once, and the
    // checks build their own through the maker.
    for (int i = 1; i < r.count; ++i)
        if (r.makers[i] != nullptr && createFx(i) != nullptr)
            subjects.push_back({ r.infos[i]->id, r.infos[i], r.makers[i] });
    return subjects;
}

// TestTremolo passes the place in this list straight to `lfo.shape`, so the order matters, and
// Shape's maximum of 6 must stay the index of the last name.
constexpr const char* kTestShapes[] = { "Sine", "Triangle", "Saw Up", "Saw Down", "Square", "S&H", "Smooth" };

// The position in `params` is the index that setParam and the unit's code use: 0 Rate, 1 Sync, 2
// Depth, 3 Shape, 4 Mix. Moving a row means changing TestTremolo too. Sync needs exactly this name
// and the shared choice list, or the tempo checks pass it by.
const FxTypeInfo kTestTremoloInfo = {
    .id = "test_tremolo",
    .name = "Test Tremolo",
    .category = "Modulation",
    .numParams = 5,
    .params = {
        { .name = "Rate", .min = 0.05f, .max = 20.0f, .def = 4.0f, .skewCentre = 2.0f, .unit = "Hz" },
        { .name = "Sync", .min = 0.0f, .max = 16.0f, .def = 0.0f, .numChoices = detail::choiceCount(detail::kSyncChoices),
          .choices = detail::kSyncChoices },
        { .name = "Depth", .min = 0.0f, .max = 100.0f, .def = 50.0f, .unit = "%" },
        { .name = "Shape", .min = 0.0f, .max = 6.0f, .def = 0.0f, .numChoices = detail::choiceCount(kTestShapes),
          .choices = kTestShapes },
        { .name = "Mix", .min = 0.0f, .max = 100.0f, .def = 100.0f, .unit = "%" },
    },
};

// A tiny well-behaved unit built the way the real ones are: smoothed targets that snap while
// fresh, a tempo-locked LFO, non-finite input turned into silence, a scratch buffer sized in
// onPrepare. It proves the suite passes a unit that keeps the contract.
class TestTremolo final : public detail::FxBase {
public:
    using FxBase::FxBase;

    void reset() override
    {
        // Phase, held values and generator all return to fixed values, so the random shapes also
        // start from the same sequence after each reset.
        lfo.phase = 0.0f;
        lfo.current = lfo.previous = 0.0f;
        lfo.rng = 2654435769u;
    }

protected:
    void onPrepare() override
    {
        depth.setTimeConstant(0.02f, sampleRateF);
        mix.setTimeConstant(0.02f, sampleRateF);
        // processBlock indexes this buffer up to `numSamples - 1` without a check, so a block that
        // reaches it must not exceed `maxBlock`. Sizing it here keeps the allocation off the audio
        // path.
        gains.assign(static_cast<std::size_t>(maxBlock), 0.0f);
    }

    void onParamsChanged() noexcept override
    {
        depth.setTarget(params[2] / 100.0f, fresh);
        mix.setTarget(params[4] / 100.0f, fresh);
        lfo.shape = static_cast<int>(params[3]);
    }

    void processBlock(float* left, float* right, int numSamples, const FxContext& ctx) noexcept override
    {
        // Rounds to the nearest choice, because automation may send fractions: 6.4 selects 6 and
        // 6.5 selects 7.
        const int sync = static_cast<int>(params[1] + 0.5f);
        const double beats = detail::syncBeats(sync);
        if (sync > 0) {
            // The increment is in cycles per sample. A synced cycle of 0.5 s at 48 kHz gives
            // 1/24000; in the free branch below, 4 Hz gives 1/12000.
            lfo.increment = static_cast<float>(1.0 / (detail::syncSeconds(sync, ctx.bpm) * sampleRate));
            // During playback the phase is taken from the song position at the start of each
            // block, so a loop or jump puts the LFO back on the beat. While stopped it runs on
            // from where it was, at the same speed.
            if (ctx.isPlaying)
                lfo.phase = static_cast<float>(detail::syncPhase(ctx.ppqPosition, beats));
        } else {
            lfo.increment = params[0] / sampleRateF;
        }
        // An LFO value of -1 leaves the gain at 1, and +1 lowers it to 1 - depth. At the default
        // depth of 50% the gain moves between 1 and 0.5 and never boosts. One gain per sample
        // serves both channels, so they stay in step.
        for (int i = 0; i < numSamples; ++i)
            gains[static_cast<std::size_t>(i)] = 1.0f - depth.next() * 0.5f * (1.0f + lfo.next());
        for (int i = 0; i < numSamples; ++i) {
            const float m = mix.next();
            // Blends unity with the tremolo gain: a mix of 0 gives 1, a mix of 1 gives the full
            // effect.
            const float g = 1.0f - m + m * gains[static_cast<std::size_t>(i)];
            left[i] = std::isfinite(left[i]) ? left[i] * g : 0.0f;
            right[i] = std::isfinite(right[i]) ? right[i] * g : 0.0f;
        }
    }

private:
    detail::Lfo lfo;
    detail::Smoother depth, mix;
    std::vector<float> gains;
};

Subject testTremoloSubject()
{
    return { "test_tremolo", &kTestTremoloInfo, &detail::makeFx<TestTremolo> };
}

// Parameter order again fixes the indices TestDelay uses: 0 Time, 1 Sync, 2 Feedback, 3 Mode, 4
// Mix.
const FxTypeInfo kTestDelayInfo = {
    .id = "test_delay",
    .name = "Test Delay",
    .category = "Delay",
    .numParams = 5,
    .params = {
        { .name = "Time", .min = 1.0f, .max = 2000.0f, .def = 375.0f, .skewCentre = 300.0f, .unit = "ms" },
        { .name = "Sync", .min = 0.0f, .max = 16.0f, .def = 0.0f, .numChoices = detail::choiceCount(detail::kSyncChoices),
          .choices = detail::kSyncChoices },
        { .name = "Feedback", .min = 0.0f, .max = 100.0f, .def = 60.0f, .unit = "%" },
        { .name = "Mode", .min = 0.0f, .max = 1.0f, .def = 0.0f, .numChoices = detail::choiceCount(detail::kOffOn),
          .choices = detail::kOffOn },
        { .name = "Mix", .min = 0.0f, .max = 100.0f, .def = 50.0f, .unit = "%" },
    },
};

// A minimal delay unit over the shared delay engine, so the engine meets the same contract
// (5.5 s lines at every rate, tempo-synced time, NaN input, determinism) as the real units.
class TestDelay final : public detail::FxBase {
public:
    using FxBase::FxBase;

    void reset() override { core.reset(); }

protected:
    void onPrepare() override
    {
        // Each line lasts 5.5 s, or 264000 samples at 48 kHz, well beyond the longest free time of
        // 2000 ms. The length depends on the rate, so it is set again at every prepare.
        core.prepare(sampleRateF, 5.5f);
        mix.setTimeConstant(0.03f, sampleRateF);
    }

    void onParamsChanged() noexcept override
    {
        // Scaled so that 100% gives a loop gain of 0.97 and the default 60% gives 0.582. Staying
        // below 1 keeps the repeats dying away, which the bound in the checks depends on.
        core.feedback.setTarget(params[2] / 100.0f * 0.97f, fresh);
        // 2 ms expressed in samples, 96 at 48 kHz. The line below runs both modulation LFOs at 0.5
        // Hz.
        core.modDepth.setTarget(0.002f * sampleRateF, fresh);
        core.modLfo[0].increment = core.modLfo[1].increment = 0.5f / sampleRateF;
        // Mode has two jobs: it picks the tap mode and, when on, sets wow to 0.5.
        core.wow.setTarget(params[3] * 0.5f, fresh);
        for (auto& tap : core.taps)
            tap.mode = static_cast<int>(params[3]);
        mix.setTarget(params[4] / 100.0f, fresh);
    }

    void processBlock(float* left, float* right, int numSamples, const FxContext& ctx) noexcept override
    {
        const double seconds = detail::delayTimeSeconds(params[0], params[1], ctx.bpm);
        // Keeps the target between 3 samples and the engine's longest delay, which also limits
        // long synced times at slow tempos. The default 375 ms becomes 18000 samples at 48 kHz.
        const float target = std::clamp(static_cast<float>(seconds) * sampleRateF, 3.0f, core.maxDelay);
        for (auto& tap : core.taps) {
            tap.target = target;
            // On a fresh start the tap jumps to its time and any crossfade is cancelled, so a
            // render doesn't begin with a glide from an old delay. Later blocks set only the
            // target and leave the move to the engine.
            if (fresh) {
                tap.current = target;
                tap.fading = false;
            }
        }
        for (int i = 0; i < numSamples; ++i) {
            // Bad samples are replaced before they enter the engine: one NaN in the feedback path
            // would go round and round. The copies also keep the dry signal at hand while
            // delayOutput writes over left[i] and right[i].
            const float inL = std::isfinite(left[i]) ? left[i] : 0.0f;
            const float inR = std::isfinite(right[i]) ? right[i] : 0.0f;
            float wetL, wetR;
            core.tick(inL, inR, wetL, wetR);
            // The mix smoother advances once per sample and the value is used for both channels; a
            // second call would double its speed.
            detail::delayOutput(inL, inR, wetL, wetR, mix.next(), 1.0f, left[i], right[i]);
        }
    }

private:
    detail::StereoDelayCore core;
    detail::Smoother mix;
};

Subject testDelaySubject()
{
    return { "test_delay", &kTestDelayInfo, &detail::makeFx<TestDelay> };
}

// ---- The suite over every unit ----------------------------------------------------------------

class FxConformance : public testing::TestWithParam<Subject> {};

TEST_P(FxConformance, DoesNothingBeforePrepare) { EXPECT_TRUE(checkNothingBeforePrepare(GetParam())); }
TEST_P(FxConformance, LeavesEmptyAndNullBlocksAlone) { EXPECT_TRUE(checkEmptyAndNullBlocks(GetParam())); }
TEST_P(FxConformance, StaysFiniteAtParameterExtremesWithoutAllocating)
{
    EXPECT_TRUE(checkParameterExtremesAndRandom(GetParam()));
    // Placed after the check so that its result still counts: gtest reports a test as failed if an
    // expectation failed before the skip.
    ORRERY_SKIP_UNLESS_COUNTING_ALLOCATIONS();
}
TEST_P(FxConformance, HandlesBlockSizesFromOneToTheMaximum)
{
    EXPECT_TRUE(checkBlockSizes(GetParam()));
    ORRERY_SKIP_UNLESS_COUNTING_ALLOCATIONS();
}
TEST_P(FxConformance, RunsAtEverySampleRate) { EXPECT_TRUE(checkSampleRates(GetParam())); }
TEST_P(FxConformance, SilenceLeavesNoDenormals) { EXPECT_TRUE(checkSilenceStaysClean(GetParam())); }
TEST_P(FxConformance, SurvivesNonFiniteInput) { EXPECT_TRUE(checkNonFiniteInput(GetParam())); }
TEST_P(FxConformance, FollowsTempoAndTransportChanges)
{
    EXPECT_TRUE(checkTempoAndTransport(GetParam()));
    ORRERY_SKIP_UNLESS_COUNTING_ALLOCATIONS();
}
TEST_P(FxConformance, IgnoresNonsenseTempoAndPosition) { EXPECT_TRUE(checkHostTempoGarbage(GetParam())); }
TEST_P(FxConformance, RendersRepeatablyAndIgnoresBadParameters) { EXPECT_TRUE(checkRepeatable(GetParam())); }
TEST_P(FxConformance, ReportsASaneLatency) { EXPECT_TRUE(checkLatency(GetParam())); }

// gtest finds this overload through Subject's namespace and prints the label in its messages;
// without it, it would dump the object's raw bytes.
void PrintTo(const Subject& s, std::ostream* os)
{
    *os << s.label;
}

// gtest accepts only letters, digits and underscores here and wants no duplicates within an
// instantiation, so registry ids have to keep to that.
std::string subjectName(const testing::TestParamInfo<Subject>& info)
{
    return info.param.label;
}

// gtest normally reports a parametrised suite that has no instantiation as a failure; this turns
// that report off for FxConformance.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(FxConformance);
INSTANTIATE_TEST_SUITE_P(AllFxTypes, FxConformance, testing::ValuesIn(registrySubjects()), subjectName);
// The two well-behaved test units run through the same suite under their own prefix, which shows
// that the checks don't reject a unit that keeps the contract.
INSTANTIATE_TEST_SUITE_P(HarnessProof, FxConformance, testing::Values(testTremoloSubject(), testDelaySubject()), subjectName);

// ---- The harness catches what it claims to catch ---------------------------------------------

const FxTypeInfo kFaultInfo = {
    .id = "fault",
    .name = "Fault",
    .category = "Utility",
    .numParams = 1,
    .params = { { .name = "Gain", .min = 0.0f, .max = 2.0f, .def = 0.5f } },
};

// Passes NaN straight through.
class NanPassUnit final : public detail::FxBase {
public:
    using FxBase::FxBase;
    void reset() override {}

protected:
    void processBlock(float* left, float* right, int numSamples, const FxContext&) noexcept override
    {
        for (int i = 0; i < numSamples; ++i) {
            left[i] *= params[0];
            right[i] *= params[0];
        }
    }
};

// Feedback loop whose gain reaches 2 at the parameter's maximum.
class UnstableUnit final : public detail::FxBase {
public:
    using FxBase::FxBase;
    void reset() override { state = 0.0f; }

protected:
    void processBlock(float* left, float* right, int numSamples, const FxContext&) noexcept override
    {
        for (int i = 0; i < numSamples; ++i) {
            // The input is cleaned first, so the loop gain alone is at fault. At a gain of 2 the
            // state doubles with every sample, and a value of 1 passes the bound of 10000 after 14
            // doublings. At the default of 0.5 the loop is stable.
            state = (std::isfinite(left[i]) ? left[i] : 0.0f) + params[0] * state;
            left[i] = right[i] = state;
        }
    }

private:
    float state = 0.0f;
};

// Allocates on the audio path.
class AllocatingUnit final : public detail::FxBase {
public:
    using FxBase::FxBase;
    void reset() override {}

protected:
    void processBlock(float* left, float*, int numSamples, const FxContext&) noexcept override
    {
        // One heap allocation per block. The value is written back where it came from, so the
        // audio is unchanged and only the allocation count can give the unit away.
        std::vector<float> scratch(left, left + numSamples);
        left[0] = scratch[0];
    }
};

// Divides by the host tempo unguarded.
class TempoTrustingUnit final : public detail::FxBase {
public:
    using FxBase::FxBase;
    void reset() override {}

protected:
    void processBlock(float* left, float* right, int numSamples, const FxContext& ctx) noexcept override
    {
        // A tempo of 0 makes the gain infinite, so the first nonsense context already yields
        // non-finite output. The samples are guarded below to leave the tempo as the only cause.
        const float g = static_cast<float>(120.0 / ctx.bpm);
        for (int i = 0; i < numSamples; ++i) {
            left[i] = std::isfinite(left[i]) ? left[i] * g : 0.0f;
            right[i] = std::isfinite(right[i]) ? right[i] * g : 0.0f;
        }
    }
};

// Reseeds from a process-wide counter, so no two instances (or prepares) render alike.
class UnseededUnit final : public detail::FxBase {
public:
    using FxBase::FxBase;
    void reset() override {}

protected:
    void onPrepare() override
    {
        // Being static, the counter is shared by all instances and never goes back: the first
        // prepare seeds with 2, the next with 3.
        static std::uint32_t counter = 1;
        rng.setSeed(++counter);
    }
    void processBlock(float* left, float* right, int numSamples, const FxContext&) noexcept override
    {
        for (int i = 0; i < numSamples; ++i) {
            left[i] = (std::isfinite(left[i]) ? left[i] : 0.0f) + 0.01f * rng.nextBipolar();
            right[i] = (std::isfinite(right[i]) ? right[i] : 0.0f) + 0.01f * rng.nextBipolar();
        }
    }

private:
    dsp::XorShift32 rng;
};

// Not built on FxBase: processes whether prepared or not.
class EagerUnit final : public FxUnit {
public:
    // Takes the type info only because makeRaw passes it to the constructor.
    explicit EagerUnit(const FxTypeInfo&) {}
    void prepare(double, int) override {}
    void reset() override {}
    void setParam(int, float) override {}
    void process(float* left, float*, int numSamples, const FxContext&) override
    {
        // Guards against empty and null blocks so that it breaks just one rule, the one about
        // staying idle before prepare.
        if (numSamples > 0 && left != nullptr)
            left[0] = 0.0f;
    }
};

// Builds a unit directly from its info with the signature FxFactory asks for, so a class outside
// FxBase can be a subject too.
template <class Unit>
std::unique_ptr<FxUnit> makeRaw(const FxTypeInfo& info)
{
    return std::make_unique<Unit>(info);
}

// All faulty units share one info with a single Gain parameter, ranging from 0 to 2 with a default
// of 0.5.
Subject faulty(const char* label, FxFactory make)
{
    return { label, &kFaultInfo, make };
}

TEST(FxConformanceHarness, CatchesNonFiniteOutput)
{
    // The +inf at sample 1024 is halved by the default gain and is still infinite, so the check
    // fails right there.
    EXPECT_FALSE(checkNonFiniteInput(faulty("nan_pass", &detail::makeFx<NanPassUnit>)));
}

TEST(FxConformanceHarness, CatchesAnUnstableLoop)
{
    // The minimum, a loop gain of 0, passes; the next render, at the maximum of 2, is the one that
    // fails.
    EXPECT_FALSE(checkParameterExtremesAndRandom(faulty("unstable", &detail::makeFx<UnstableUnit>)));
}

TEST(FxConformanceHarness, CatchesAllocationOnTheAudioPath)
{
    // The skip comes first here: with no counting, the tally would stay at zero, both checks would
    // pass, and EXPECT_FALSE would fail for no fault of the harness.
    ORRERY_SKIP_UNLESS_COUNTING_ALLOCATIONS();
    EXPECT_FALSE(checkBlockSizes(faulty("allocating", &detail::makeFx<AllocatingUnit>)));
    EXPECT_FALSE(checkParameterExtremesAndRandom(faulty("allocating", &detail::makeFx<AllocatingUnit>)));
}

TEST(FxConformanceHarness, CatchesTrustInTheHostTempo)
{
    EXPECT_FALSE(checkHostTempoGarbage(faulty("tempo_trusting", &detail::makeFx<TempoTrustingUnit>)));
}

TEST(FxConformanceHarness, CatchesUnrepeatableRenders)
{
    // The two units get different seeds at prepare, so their renders already differ in the first
    // comparison.
    EXPECT_FALSE(checkRepeatable(faulty("unseeded", &detail::makeFx<UnseededUnit>)));
}

TEST(FxConformanceHarness, CatchesWorkBeforePrepare)
{
    EXPECT_FALSE(checkNothingBeforePrepare(faulty("eager", &makeRaw<EagerUnit>)));
}

} // namespace
} // namespace orrery::fx
