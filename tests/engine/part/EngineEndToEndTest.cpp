// The whole engine from MIDI to the main output, measured: the init patch's A4 (pitch and
// level), the release freeing its voice, glide, vibrato, pitch bend and a tuning scale moving
// the pitch by their amounts, stealing with all 128 voices held, and a processed block that
// allocates nothing while voices sound.
#include "dsp/wavetable/Wavetable.h"
#include "engine/processor/OrreryProcessor.h"
#include "tests/engine/part/PartTestKit.h"
#include "tests/support/AllocCounter.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <complex>
#include <functional>
#include <numbers>
#include <thread>
#include <vector>

namespace orrery {
namespace {

using namespace test;

constexpr double kRate = 48000.0;
constexpr int kBlock = 256;

// The analogue character of a synth layer with unison off: a static random detune
// of up to 1.6 cents (randomDetune x 0.2 x 8) plus a drift of up to 12 x (0.1 + 0.05) = 1.8
// cents for the default "Drift" 0.1. Pitch checks that cannot subtract it allow for it.
constexpr double kAnalogCents = 1.6 + 1.8;

// The frequency of the component near `guess` in x[from, to): the phase advance of its
// Hann-windowed DFT bin from one window to the next (hop = window / 2).
double measureHz(const std::vector<float>& x, int from, int to, double guess, int window = 4800)
{
    const int hop = window / 2;
    std::complex<double> previous;
    double sum = 0.0;
    int count = 0;
    for (int start = from; start + window <= to; start += hop) {
        std::complex<double> bin;
        for (int i = 0; i < window; ++i) {
            const double w = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * i / window);
            const int n = start + i;
            bin += w * double(x[static_cast<std::size_t>(n)]) * std::polar(1.0, -2.0 * std::numbers::pi * guess * n / kRate);
        }
        if (start > from) {
            sum += std::arg(bin / previous);
            ++count;
        }
        previous = bin;
    }
    return count > 0 ? guess + sum / count * kRate / (2.0 * std::numbers::pi * hop) : 0.0;
}

double cents(double hz, double reference)
{
    return 1200.0 * std::log2(hz / reference);
}

double rms(const std::vector<float>& x, int from, int to)
{
    double s = 0.0;
    for (int i = from; i < to; ++i)
        s += double(x[static_cast<std::size_t>(i)]) * x[static_cast<std::size_t>(i)];
    return std::sqrt(s / std::max(1, to - from));
}

double hzOf(double note)
{
    return 440.0 * std::exp2((note - 69.0) / 12.0);
}

class EndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        multi = std::make_unique<Multi>();
        multi->prepare(kRate, kBlock);
        left.assign(kBlock, 0.0f);
        right.assign(kBlock, 0.0f);
        waitForWave(2);
    }

    // The bank builds in the background; the tests play a table once it is published.
    const dsp::Wavetable* waitForWave(int index)
    {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (multi->waveBank->getTable(index) == nullptr && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const dsp::Wavetable* table = multi->waveBank->getTable(index);
        EXPECT_NE(table, nullptr) << "wave " << index << " never built";
        return table;
    }

    // Renders whole blocks for `seconds`, appending the main left channel to `out`; `midi`
    // goes into the first block. After each block `each` runs (for state sampling).
    template <typename Each>
    void render(double seconds, std::vector<float>& out, const juce::MidiBuffer& midi, Each&& each)
    {
        const int blocks = static_cast<int>(std::ceil(seconds * kRate / kBlock));
        OutputBuses buses;
        buses.mainLeft = left.data();
        buses.mainRight = right.data();
        for (int b = 0; b < blocks; ++b) {
            multi->processBlock(b == 0 ? midi : juce::MidiBuffer {}, kBlock, HostInfo {}, buses);
            out.insert(out.end(), left.begin(), left.end());
            each();
        }
    }
    void render(double seconds, std::vector<float>& out, const juce::MidiBuffer& midi = {})
    {
        render(seconds, out, midi, [] {});
    }

    static juce::MidiBuffer notes(std::initializer_list<juce::MidiMessage> messages)
    {
        juce::MidiBuffer m;
        for (const juce::MidiMessage& msg : messages)
            m.addEvent(msg, 0);
        return m;
    }

    Voice* firstVoice()
    {
        for (Voice& v : multi->voicePool.voices)
            if (v.active)
                return &v;
        return nullptr;
    }

    std::unique_ptr<Multi> multi;
    std::vector<float> left, right;
};

TEST_F(EndToEnd, InitPatchPlaysA440AtTheLevelOfItsGainStages)
{
    std::vector<float> out;
    double driftSum = 0.0;
    int driftCount = 0;
    float randomDetune = 0.0f;
    render(2.0, out, notes({ juce::MidiMessage::noteOn(1, 69, 0.8f) }), [&] {
        if (const Voice* v = firstVoice()) {
            driftSum += v->layers[0].driftCents[0];
            ++driftCount;
            randomDetune = v->layers[0].randomDetune[0];
        }
    });
    const int from = static_cast<int>(0.5 * kRate);
    const int to = static_cast<int>(out.size());
    const double hz = measureHz(out, from, to, 440.0);

    // Within a cent once the analogue offset is taken out, and within that offset raw.
    const double analog = randomDetune * 0.2 * 8.0 + driftSum / std::max(driftCount, 1);
    EXPECT_NEAR(cents(hz, 440.0), analog, 1.0) << hz << " Hz";
    EXPECT_NEAR(cents(hz, 440.0), 0.0, kAnalogCents + 1.0) << hz << " Hz";

    // Level: wave 2 at A4 through layer level -6 dB and velocity 0.8 at sensitivity 0.5, the
    // amp envelope at its sustain of 1; the filter (classic LP12 near 15 kHz) and the part,
    // mixer and master stages at unity.
    const dsp::Wavetable* table = multi->waveBank->getTable(2);
    std::vector<float> reference(48000);
    for (int i = 0; i < 48000; ++i)
        reference[static_cast<std::size_t>(i)] = table->process(i * 440.0 / kRate, 0.0f, static_cast<float>(440.0 / kRate));
    const double expected = rms(reference, 0, 48000) * std::pow(10.0, -6.0 / 20.0) * (1.0 - 0.2 * 0.5);
    EXPECT_NEAR(20.0 * std::log10(rms(out, from, to) / expected), 0.0, 0.5);
}

TEST_F(EndToEnd, ReleaseEndsTheNoteAndFreesItsVoice)
{
    std::vector<float> out;
    render(0.5, out, notes({ juce::MidiMessage::noteOn(1, 60, 0.8f) }));
    EXPECT_EQ(multi->voiceCount.load(), 1);
    const double held = rms(out, static_cast<int>(out.size()) - 4800, static_cast<int>(out.size()));
    EXPECT_GT(held, 0.05);

    // Amp release 0.25 s: well within a second the voice has ended and gone back to the pool.
    out.clear();
    render(1.0, out, notes({ juce::MidiMessage::noteOff(1, 60) }));
    EXPECT_EQ(multi->voiceCount.load(), 0);
    EXPECT_EQ(firstVoice(), nullptr);
    EXPECT_LT(rms(out, 0, 2400), held);
    EXPECT_LT(rms(out, static_cast<int>(out.size()) - 4800, static_cast<int>(out.size())), 1e-6);
}

TEST_F(EndToEnd, GlideVibratoBendAndScaleMoveThePitchByTheirAmounts)
{
    struct Case {
        const char* what;
        std::function<void(Multi&)> setup;
        std::vector<juce::MidiMessage> before;  // played and released first
        juce::MidiMessage note;
        std::vector<juce::MidiMessage> then;    // sent after 0.3 s
        double atSeconds;                        // where the pitch is measured
        double expectNote;
        double tolCents;
    };
    auto patchSet = [](int member, float value) {
        return [=](Multi& m) { m.params.set(patchParamIndex(0, member), value); };
    };
    const Case cases[] = {
        { "bend +1 with BendUp 2", {}, {}, juce::MidiMessage::noteOn(1, 69, 0.8f),
          { juce::MidiMessage::pitchWheel(1, 16383) }, 0.8, 69.0 + 2.0 * 8191.0 / 8192.0, kAnalogCents + 1.0 },
        { "bend -1 with BendDown 2", {}, {}, juce::MidiMessage::noteOn(1, 69, 0.8f),
          { juce::MidiMessage::pitchWheel(1, 0) }, 0.8, 67.0, kAnalogCents + 1.0 },
        { "Arabic Rast lowers E by 50 cents", patchSet(patch::scale, 7.0f), {}, juce::MidiMessage::noteOn(1, 64, 0.8f),
          {}, 0.8, 63.5, kAnalogCents + 1.0 },
        { "Equal Temp leaves E alone", patchSet(patch::scale, 0.0f), {}, juce::MidiMessage::noteOn(1, 64, 0.8f), {}, 0.8,
          64.0, kAnalogCents + 1.0 },
        { "transpose +7", patchSet(patch::transpose, 7.0f), {}, juce::MidiMessage::noteOn(1, 60, 0.8f), {}, 0.8, 67.0,
          kAnalogCents + 1.0 },
        // A linear glide of 1 s from 57 to 69 is half-way after 0.5 s (measured over 40 ms).
        { "glide half-way",
          [](Multi& m) {
              m.params.set(layerParamIndex(0, 0, layer::glideOn), 1.0f);
              m.params.set(layerParamIndex(0, 0, layer::glideTime), 1.0f);
          },
          { juce::MidiMessage::noteOn(1, 57, 0.8f), juce::MidiMessage::noteOff(1, 57) }, juce::MidiMessage::noteOn(1, 69, 0.8f),
          {}, 0.5, 63.0, kAnalogCents + 8.0 },
        { "glide arrived",
          [](Multi& m) {
              m.params.set(layerParamIndex(0, 0, layer::glideOn), 1.0f);
              m.params.set(layerParamIndex(0, 0, layer::glideTime), 1.0f);
          },
          { juce::MidiMessage::noteOn(1, 57, 0.8f), juce::MidiMessage::noteOff(1, 57) }, juce::MidiMessage::noteOn(1, 69, 0.8f),
          {}, 1.2, 69.0, kAnalogCents + 1.0 },
    };
    for (const Case& c : cases) {
        SetUp();
        if (c.setup)
            c.setup(*multi);
        std::vector<float> out;
        if (!c.before.empty()) {
            juce::MidiBuffer m;
            m.addEvent(c.before[0], 0);
            m.addEvent(c.before[1], 10);
            render(1.0, out, m);  // the short note has ended; its pitch is the glide's start
            out.clear();
        }
        render(0.3, out, notes({ c.note }));
        juce::MidiBuffer then;
        for (const juce::MidiMessage& msg : c.then)
            then.addEvent(msg, 0);
        render(c.atSeconds + 0.2, out, then);
        const int centre = static_cast<int>(c.atSeconds * kRate);
        // A moving pitch is read over 40 ms, a steady one over 0.2 s.
        const int window = c.tolCents > kAnalogCents + 1.5 ? 1920 : 4800;
        const double hz = measureHz(out, centre - window, centre + window, hzOf(c.expectNote), window);
        EXPECT_NEAR(cents(hz, hzOf(c.expectNote)), 0.0, c.tolCents) << c.what << ": " << hz << " Hz";
    }
}

TEST_F(EndToEnd, VibratoSwingsSixTenthsOfASemitoneAtItsRate)
{
    multi->params.set(patchParamIndex(0, 10), 1.0f);   // "Vibrato" full
    multi->params.set(patchParamIndex(0, 18), 0.45f);  // "Vibrato Rate": 8 x 0.45 + 2 = 5.6 Hz
    std::vector<float> out;
    render(2.0, out, notes({ juce::MidiMessage::noteOn(1, 69, 0.8f) }));
    // Short windows along the second second (full depth after 0.6 s of the voice's age).
    double lowest = 1e9, highest = -1e9;
    std::vector<double> track;
    for (int start = static_cast<int>(1.0 * kRate); start + 960 <= static_cast<int>(2.0 * kRate); start += 240) {
        const double note = 69.0 + cents(measureHz(out, start, start + 960, 440.0, 480), 440.0) / 100.0;
        track.push_back(note);
        lowest = std::min(lowest, note);
        highest = std::max(highest, note);
    }
    EXPECT_NEAR(highest - 69.0, 0.6, 0.1);
    EXPECT_NEAR(69.0 - lowest, 0.6, 0.1);
    // Upward crossings of the centre line: 5.6 per second.
    int crossings = 0;
    for (std::size_t i = 1; i < track.size(); ++i)
        crossings += (track[i - 1] < 69.0 && track[i] >= 69.0) ? 1 : 0;
    EXPECT_NEAR(crossings, 5.6, 1.0);
}

TEST_F(EndToEnd, StealingWithAllVoicesHeldStepsNoMoreThanOneVoice)
{
    // Sine layers on low notes keep the signal's own sample-to-sample slope small, so a cut
    // stands out. Every part plays 16 voices (its default limit): the pool of 128 is full.
    const int sine = multi->waveBank->findById("analog/sine");
    ASSERT_GE(sine, 0);
    waitForWave(sine);
    for (int p = 0; p < kNumParts; ++p) {
        multi->params.set(layerParamIndex(p, 0, 4), static_cast<float>(sine));
        multi->params.set(layerParamIndex(p, 0, 9), 0.0f);  // no drift
    }
    multi->params.set(globalParamIndex(kGlobalMaxVoices), 128.0f);
    std::vector<float> out;
    juce::MidiBuffer all;
    for (int p = 0; p < kNumParts; ++p)
        for (int k = 0; k < 16; ++k)
            all.addEvent(juce::MidiMessage::noteOn(p + 1, 24 + k + 2 * p, 0.6f), k);
    render(0.5, out, all);
    ASSERT_EQ(multi->voicePool.countActive(), 128);

    auto maxStep = [](const std::vector<float>& x, std::size_t from) {
        float m = 0.0f;
        for (std::size_t i = from + 1; i < x.size(); ++i)
            m = std::max(m, std::abs(x[i] - x[i - 1]));
        return m;
    };
    const float ownSlope = maxStep(out, out.size() / 2);

    // New notes keep arriving: each one fades the part's oldest (its limit) and, the pool
    // being full, cuts the oldest voice of the pool.
    const std::size_t start = out.size();
    for (int i = 0; i < 64; ++i) {
        juce::MidiBuffer m;
        const int p = i % kNumParts;
        m.addEvent(juce::MidiMessage::noteOn(p + 1, 24 + (i / kNumParts) % 16 + 2 * p, 0.6f), (i * 37) % kBlock);
        render(0.02, out, m);
    }
    EXPECT_GE(multi->voicePool.countActive(), 120);
    // A cut voice of this patch peaks at 0.6 x its layer level (-6 dB) x velocity scaling 0.8.
    const float onePeak = 0.6f * 0.5012f * 0.8f;
    bool finite = true;
    for (float s : out)
        finite = finite && std::isfinite(s);
    EXPECT_TRUE(finite);
    EXPECT_LE(maxStep(out, start), ownSlope + onePeak) << "own slope " << ownSlope;
}

TEST_F(EndToEnd, ProcessingSoundingVoicesAllocatesNothing)
{
    ORRERY_SKIP_UNLESS_COUNTING_ALLOCATIONS();
    auto proc = std::make_unique<OrreryProcessor>();
    proc->prepareToPlay(kRate, 512);
    juce::AudioBuffer<float> buffer(proc->getTotalNumOutputChannels(), 512);
    juce::MidiBuffer midi;
    midi.ensureSize(8192);
    for (int n = 0; n < 64; ++n)
        midi.addEvent(juce::MidiMessage::noteOn(1 + n % 4, 36 + n, 0.7f), n * 7);
    // First block with the notes outside the scope (the MIDI buffer is the host's), then blocks
    // of every shape with controllers, bends and note-offs inside it.
    proc->processBlock(buffer, midi);
    const int sizes[] = { 512, 1, 17, 64, 333 };
    for (int size : sizes) {
        midi.clear();
        midi.addEvent(juce::MidiMessage::pitchWheel(1, 12000), 0);
        midi.addEvent(juce::MidiMessage::controllerEvent(1, 1, 90), 0);
        midi.addEvent(juce::MidiMessage::channelPressureChange(2, 70), 0);
        midi.addEvent(juce::MidiMessage::noteOff(1, 36), 0);
        midi.addEvent(juce::MidiMessage::noteOn(3, 90, 0.5f), 0);
        buffer.setSize(buffer.getNumChannels(), size, false, false, true);
        AllocScope scope;
        proc->processBlock(buffer, midi);
        EXPECT_EQ(scope.count(), 0u) << size;
    }
    EXPECT_GT(proc->multi.voiceCount.load(), 32);
}

} // namespace
} // namespace orrery
