// The rack on a mono bus, with real effect units: every unit runs in stereo on a copy of the
// one channel and the result is folded to the mean of both sides. A mono track must sound as
// the mean of the same rack on a dual-mono stereo track: no unit processes the signal twice,
// and echoes that a delay places on one side are not lost.
#include "rack/FxRackProcessor.h"

#include "fx/FxRegistry.h"
#include "tests/rack/ProbeUnit.h"
#include "tests/support/AllocCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <vector>

namespace orrery {
namespace {

constexpr double kRate = 48000.0;
constexpr int kPrepared = 512;

std::unique_ptr<FxRackProcessor> makeRack(bool mono)
{
    auto rack = std::make_unique<FxRackProcessor>();
    if (mono) {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add(juce::AudioChannelSet::mono());
        layout.outputBuses.add(juce::AudioChannelSet::mono());
        EXPECT_TRUE(rack->setBusesLayout(layout));
    }
    rack->prepareToPlay(kRate, kPrepared);
    return rack;
}

// Puts a unit into slot 1 with every value at its default except those given (by parameter
// name, plain values), as the editor stores them.
void loadUnit(FxRackProcessor& rack, const char* typeId, const std::map<std::string, float>& plain = {})
{
    const int type = fx::findFxTypeIndex(typeId);
    ASSERT_GT(type, 0) << typeId;
    const fx::FxTypeInfo& info = fx::getFxTypeInfo(type);
    test::setPlain(rack, FxRackProcessor::typeId(0), static_cast<float>(type));
    for (int j = 0; j < info.numParams; ++j) {
        const fx::FxParamInfo& p = info.params[j];
        const auto it = plain.find(p.name);
        const float v = it != plain.end() ? it->second : p.def;
        test::setPlain(rack, FxRackProcessor::valueId(0, j), FxRackProcessor::slotValueFromPlain(p, v));
    }
    for (const auto& [name, value] : plain) {
        const bool known = std::any_of(info.params, info.params + info.numParams,
                                       [&](const fx::FxParamInfo& p) { return name == p.name; });
        EXPECT_TRUE(known) << typeId << " has no parameter " << name;
    }
    rack.syncSlots();
    ASSERT_EQ(rack.publishedTypeIndex(0), type);
}

// Runs `input` through the rack on `channels` channels (the same signal on each), in blocks
// that cycle through odd sizes and one longer than the prepared size.
std::vector<std::vector<float>> render(FxRackProcessor& rack, int channels, const std::vector<float>& input)
{
    static constexpr int kBlocks[] = { 512, 37, 2000, 1, 256, 999 };
    std::vector<std::vector<float>> out(static_cast<std::size_t>(channels), std::vector<float>(input.size()));
    juce::MidiBuffer midi;
    std::size_t done = 0;
    for (int b = 0; done < input.size(); ++b) {
        const int n = static_cast<int>(std::min<std::size_t>(kBlocks[b % std::size(kBlocks)], input.size() - done));
        juce::AudioBuffer<float> buffer(channels, n);
        for (int c = 0; c < channels; ++c)
            std::memcpy(buffer.getWritePointer(c), input.data() + done, sizeof(float) * static_cast<std::size_t>(n));
        rack.processBlock(buffer, midi);
        for (int c = 0; c < channels; ++c)
            std::memcpy(out[static_cast<std::size_t>(c)].data() + done, buffer.getReadPointer(c),
                        sizeof(float) * static_cast<std::size_t>(n));
        done += static_cast<std::size_t>(n);
    }
    return out;
}

std::vector<float> impulse(std::size_t length)
{
    std::vector<float> x(length, 0.0f);
    x[0] = 1.0f;
    return x;
}

std::vector<float> sine(std::size_t length, double hz, float amplitude)
{
    std::vector<float> x(length);
    for (std::size_t i = 0; i < length; ++i)
        x[i] = amplitude * static_cast<float>(std::sin(2.0 * 3.141592653589793 * hz * static_cast<double>(i) / kRate));
    return x;
}

double rms(const std::vector<float>& x, std::size_t from, std::size_t to)
{
    double sum = 0.0;
    for (std::size_t i = from; i < to; ++i)
        sum += static_cast<double>(x[i]) * x[i];
    return std::sqrt(sum / static_cast<double>(to - from));
}

float peakIn(const std::vector<float>& x, std::size_t from, std::size_t to)
{
    float peak = 0.0f;
    for (std::size_t i = from; i < to && i < x.size(); ++i)
        peak = std::max(peak, std::abs(x[i]));
    return peak;
}

struct UnitCase {
    const char* typeId;
    std::map<std::string, float> values;
};

TEST(FxRackMono, EveryUnitOnAMonoBusSoundsAsTheMeanOfItsDualMonoStereoOutput)
{
    const UnitCase cases[] = {
        { "stereo_delay", { { "Time", 300.0f }, { "Feedback", 40.0f } } },
        { "ping_pong_delay", { { "Time", 120.0f }, { "Feedback", 0.0f } } },
        { "multi_tap_delay", { { "Time", 200.0f } } },
        { "guitar_amp", {} },
        { "noise_bed", {} },
        { "grand_verb", {} },
    };
    // Noise, then silence for the tails.
    std::vector<float> input(36000, 0.0f);
    std::uint32_t seed = 12345;
    for (std::size_t i = 0; i < 6000; ++i) {
        seed = seed * 1664525u + 1013904223u;
        input[i] = 0.5f * (static_cast<float>(seed >> 8) / 8388608.0f - 1.0f);
    }
    for (const UnitCase& c : cases) {
        auto stereo = makeRack(false);
        auto mono = makeRack(true);
        loadUnit(*stereo, c.typeId, c.values);
        loadUnit(*mono, c.typeId, c.values);
        const auto both = render(*stereo, 2, input);
        const auto one = render(*mono, 1, input);
        double worst = 0.0, loudest = 0.0;
        for (std::size_t i = 0; i < input.size(); ++i) {
            const double mean = 0.5 * (static_cast<double>(both[0][i]) + both[1][i]);
            worst = std::max(worst, std::abs(one[0][i] - mean));
            loudest = std::max(loudest, std::abs(mean));
            ASSERT_TRUE(std::isfinite(one[0][i])) << c.typeId << " at " << i;
        }
        EXPECT_GT(loudest, 1.0e-3) << c.typeId;
        EXPECT_LT(worst, 1.0e-5 * std::max(1.0, loudest)) << c.typeId;
    }
}

TEST(FxRackMono, StereoDelayEchoesAtBothOfItsTimes)
{
    // 300 ms is 14400 samples at 48 kHz on the left; an Offset of 15 % puts the right side's
    // echo at 16560. The mono bus hears both, each at half the level, and nothing else without
    // feedback.
    auto rack = makeRack(true);
    loadUnit(*rack, "stereo_delay", { { "Time", 300.0f }, { "Offset", 15.0f }, { "Feedback", 0.0f }, { "Mix", 100.0f },
                                      { "Low Cut", 20.0f }, { "High Cut", 20000.0f } });
    const auto out = render(*rack, 1, impulse(48000))[0];
    const float left = peakIn(out, 14397, 14404);
    const float right = peakIn(out, 16557, 16564);
    EXPECT_GT(left, 0.2f);
    EXPECT_NEAR(right, left, 0.1f * left);
    EXPECT_LT(peakIn(out, 0, 14000), 1.0e-3f) << "nothing before the first echo";
    EXPECT_LT(peakIn(out, 14500, 16400), 0.05f * left) << "nothing between the echoes";
    EXPECT_LT(peakIn(out, 16700, out.size()), 0.05f * left) << "no further echo without feedback";
}

TEST(FxRackMono, PingPongEchoesReachTheMonoBus)
{
    // Without feedback the one echo lands on the left only; the mono bus must still hear it.
    // With feedback the echoes repeat every Time.
    for (const float feedback : { 0.0f, 50.0f }) {
        auto rack = makeRack(true);
        loadUnit(*rack, "ping_pong_delay", { { "Time", 250.0f }, { "Feedback", feedback }, { "Mix", 100.0f },
                                             { "Low Cut", 20.0f }, { "High Cut", 20000.0f } });
        const auto out = render(*rack, 1, impulse(48000))[0];
        const float first = peakIn(out, 11990, 12010);  // 250 ms
        EXPECT_GT(first, 0.2f) << "feedback " << feedback;
        const float second = peakIn(out, 23990, 24010);
        if (feedback > 0.0f)
            EXPECT_GT(second, 0.2f * first) << "the bounced echo";
        else
            EXPECT_LT(peakIn(out, 12100, out.size()), 0.02f * first) << "one echo only";
    }
}

TEST(FxRackMono, GuitarAmpLevelOnAMonoBusEqualsItsStereoLevel)
{
    const auto input = sine(24000, 220.0, 0.3f);
    for (const float gain : { 20.0f, 50.0f, 90.0f }) {
        auto stereo = makeRack(false);
        auto mono = makeRack(true);
        loadUnit(*stereo, "guitar_amp", { { "Gain", gain } });
        loadUnit(*mono, "guitar_amp", { { "Gain", gain } });
        const double levelStereo = rms(render(*stereo, 2, input)[0], 4800, 24000);
        const double levelMono = rms(render(*mono, 1, input)[0], 4800, 24000);
        ASSERT_GT(levelStereo, 1.0e-4);
        EXPECT_NEAR(20.0 * std::log10(levelMono / levelStereo), 0.0, 0.01) << "gain " << gain;
    }
}

TEST(FxRackMono, MonoBlocksAllocateNothingAndAnIdleRackPassesThrough)
{
    auto rack = makeRack(true);
    const auto input = sine(4000, 440.0, 0.5f);
    EXPECT_EQ(render(*rack, 1, input)[0], input) << "no unit: the signal passes unchanged";

    loadUnit(*rack, "stereo_delay");
    juce::AudioBuffer<float> buffer(1, 3000);
    buffer.clear();
    juce::MidiBuffer midi;
    rack->processBlock(buffer, midi);
    test::AllocScope scope;
    rack->processBlock(buffer, midi);
    EXPECT_EQ(scope.count(), 0u);
    ORRERY_SKIP_UNLESS_COUNTING_ALLOCATIONS();
}

} // namespace
} // namespace orrery
