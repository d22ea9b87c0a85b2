/*
 * Plays one note of a factory source through a whole processor and judges the rendered audio. The
 * source is selected by parameter and id, and the calling thread waits until the library hands it
 * out; then the zones are read to choose a note, and the blocks are folded to mono. Level and
 * finiteness are checked on that mono signal, and for a harmonic source a windowed FFT of it gives
 * the tuning.
 */
#include "tests/dsp/factory/harness/ProcessorPlayback.h"

#include "dsp/Fft.h"
#include "dsp/factory/kit/KitMath.h"
#include "engine/processor/OrreryProcessor.h"
#include "params/ParamLayout.h"
#include "tests/engine/library/LibraryTestKit.h"

#include <chrono>
#include <cmath>
#include <complex>
#include <numbers>
#include <thread>
#include <vector>

namespace orrery::test::factory {

namespace {

constexpr double kRate = 48000.0;
constexpr int kBlock = 512;
// About 1.37 s at 48 kHz, in bins of 0.73 Hz. The render must hold this many samples after the
// point where listening starts, because partialNear does not check the length.
constexpr int kFft = 65536;

// The power-weighted centre of the spectrum within 50 cents of hz (a unison ensemble reads its
// centre), in cents off hz, and how far that band stands above its neighbourhood in dB.
std::pair<double, double> partialNear(const std::vector<float>& x, std::size_t from, double hz)
{
    std::vector<std::complex<double>> bins(kFft);
    for (int i = 0; i < kFft; ++i) {
        const double w = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * i / kFft);
        bins[static_cast<std::size_t>(i)] = w * double(x[from + static_cast<std::size_t>(i)]);
    }
    dsp::detail::FFT::get(kFft)->transform(bins.data(), false);
    const double binHz = kRate / kFft;
    // Both edges round up, so a band is half-open and neighbouring bands share no bin. For 261.63
    // Hz the inner band runs from 347.04 to 367.67 bins, which sums bins 348 to 367.
    auto band = [&](double loCents, double hiCents, double* weighted) {
        double sum = 0.0;
        const auto lo = static_cast<std::size_t>(std::ceil(hz * std::exp2(loCents / 1200.0) / binHz));
        const auto hi = static_cast<std::size_t>(std::ceil(hz * std::exp2(hiCents / 1200.0) / binHz));
        for (std::size_t k = lo; k < hi && k < bins.size() / 2; ++k) {
            const double p = std::norm(bins[k]);
            sum += p;
            if (weighted != nullptr)
                *weighted += p * static_cast<double>(k) * binHz;
        }
        return sum;
    };
    double weighted = 0.0;
    const double inBand = band(-50.0, 50.0, &weighted);
    const double flank = std::max(band(-150.0, -50.0, nullptr), band(50.0, 150.0, nullptr));
    // An empty band reads as 0 cents off, so the tuning alone proves nothing; the contrast, then 0
    // dB or less, is what fails.
    const double centre = inBand > 0.0 ? weighted / inBand : hz;
    return { 1200.0 * std::log2(centre / hz), 10.0 * std::log10((inBand + 1e-300) / (flank + 1e-300)) };
}

} // namespace

void expectPlaysInProcessor(const std::string& sourceId, PitchCheck pitch)
{
    // Declared before the processor, so it is also destroyed after it.
    TempUserFolders folders;   // no user patch of this machine enters the library
    auto proc = std::make_unique<OrreryProcessor>();
    proc->prepareToPlay(kRate, kBlock);
    Multi& multi = proc->multi;

    const int mode = ParamLayout::get().findByFullId("p1.LA.Mode");
    ASSERT_GE(mode, 0);
    proc->uiSetParam(mode, 1.0f);   // "Sample"
    multi.setLayerSourceById(0, 0, sourceId);

    const int index = multi.sourceLibrary->findIndexById(sourceId);
    ASSERT_GE(index, 0) << "unknown source";
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(180);
    // The source is rendered on another thread, so a null here means not ready yet. The deadline
    // turns a render that never arrives into a failed assertion instead of a hang.
    while (multi.sourceLibrary->getSource(index) == nullptr && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const dsp::SoundSource* source = multi.sourceLibrary->getSource(index);
    ASSERT_NE(source, nullptr) << "the library never published the source";
    ASSERT_FALSE(source->zones.empty()) << "the source has no zones";
    multi.syncResources();

    // The middle root of the soft (first) velocity layer.
    std::size_t firstLayer = 0;
    // Zones lie layer after layer. With five roots in two layers, zones 0 to 4 share the first
    // loVel, firstLayer becomes 5 and zone 2 is the middle one.
    while (firstLayer < source->zones.size() && source->zones[firstLayer].loVel == source->zones[0].loVel)
        ++firstLayer;
    const int note = source->pitched ? source->zones[firstLayer / 2].rootNote : 60;

    juce::AudioBuffer<float> buffer(proc->getTotalNumOutputChannels(), kBlock);
    std::vector<float> mono;
    // 234 whole blocks, or 119808 samples: enough for a looped source, whose FFT ends at 48000 +
    // 65536 = 113536.
    const int blocks = static_cast<int>(2.5 * kRate / kBlock);
    for (int b = 0; b < blocks; ++b) {
        juce::MidiBuffer midi;
        if (b == 0)
            midi.addEvent(juce::MidiMessage::noteOn(1, note, static_cast<juce::uint8>(64)), 0);
        buffer.clear();
        proc->processBlock(buffer, midi);
        for (int i = 0; i < kBlock; ++i)
            mono.push_back(0.5f * (buffer.getSample(0, i) + buffer.getSample(1, i)));
    }

    std::size_t nonFinite = 0;
    double sum = 0.0;
    // A sustained (looped) source is heard from 1 s on, past its attack; a one-shot from 50 ms,
    // while it still rings.
    const bool oneShot = !source->zones[firstLayer / 2].loop;
    const auto from = static_cast<std::size_t>((oneShot ? 0.05 : 1.0) * kRate);
    for (std::size_t i = 0; i < mono.size(); ++i) {
        nonFinite += std::isfinite(mono[i]) ? 0 : 1;
        if (i >= from)
            sum += double(mono[i]) * mono[i];
    }
    ASSERT_EQ(nonFinite, 0u);
    // The mean square in dB; the small term makes silence read -300 dB rather than minus infinity.
    const double rmsDb = 10.0 * std::log10(sum / static_cast<double>(mono.size() - from) + 1e-30);
    EXPECT_GT(rmsDb, -40.0) << "the note is not audible";

    if (pitch == PitchCheck::harmonic) {
        const auto [cents, contrastDb] = partialNear(mono, from, dsp::detail::noteHz(note));
        EXPECT_GE(contrastDb, 10.0) << "no partial stands out at the played note";
        EXPECT_NEAR(cents, 0.0, 10.0) << "note " << note;
    }
}

} // namespace orrery::test::factory
