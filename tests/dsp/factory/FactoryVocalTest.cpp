// The Vocal sources: the source contract over all nine, what the choir renderer is asked to
// sound like (vowels, vibrato depth, the hum, the whistled melody, where the voices stand), the
// whisper's vowel walk, the renderer's layout and draw order, and one choir played in the
// instrument.
#include "dsp/Fft.h"
#include "dsp/factory/kit/KitMath.h"
#include "dsp/factory/vocal/Choir.h"
#include "tests/dsp/factory/harness/ProcessorPlayback.h"
#include "tests/dsp/factory/harness/SourceContract.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <string>

namespace orrery::test::factory {
namespace {

using dsp::SampleZone;
using dsp::SoundSource;
using namespace dsp::detail;

const SourceCase kVocalSources[] = {
    { .id = "factory:vocal/choir_aah", .hash = 0x5c7cd8ebfeb41fa1ull },
    { .id = "factory:vocal/choir_ooh", .hash = 0xcd2335c8d9c7b357ull },
    { .id = "factory:vocal/choir_mmm", .hash = 0x8ac854e14b9cfca0ull },
    { .id = "factory:vocal/breathy_female", .hash = 0xcf131aeb218acce2ull },
    { .id = "factory:vocal/male_chant", .hash = 0xc009beeb9bff71b7ull },
    { .id = "factory:vocal/whisper", .pitch = PitchCheck::skip, .why = "unvoiced: formant-shaped noise, no partial",
      .hash = 0x71814bef80df2bd3ull },
    { .id = "factory:vocal/boys_choir", .hash = 0x3fa7a4803af55c0dull },
    { .id = "factory:vocal/throat_singer", .hash = 0x42a3be0a4c417e79ull },
    { .id = "factory:vocal/solo_ahh", .toleranceCents = 10.0,
      .why = "one voice with a 30-cent vibrato: a formant slope near the note tilts its sidebands, which moves the centre the check reads",
      .hash = 0x5561ca3b30e97070ull },
};

INSTANTIATE_TEST_SUITE_P(Vocal, FactorySource, testing::ValuesIn(kVocalSources), sourceCaseName);

TEST(VocalInTheInstrument, ChoirAahPlaysThroughAProcessor)
{
    expectPlaysInProcessor("factory:vocal/choir_aah");
}

// ---- measurements -------------------------------------------------------------------------------

constexpr double kRate = 48000.0;
constexpr int kFftSize = 65536;

// The mean power spectrum (Hann windows, half overlapping) of one channel, or of the mono mix
// when `channel` is -1, over samples [from, to); bins are kRate / kFftSize apart.
std::vector<double> powerSpectrum(const SampleZone& z, std::int64_t from, std::int64_t to, int channel = -1,
                                  int size = kFftSize)
{
    const FFT* fft = FFT::get(size);
    std::vector<double> power(static_cast<std::size_t>(size / 2), 0.0);
    std::vector<std::complex<double>> buf(static_cast<std::size_t>(size));
    int windows = 0;
    for (std::int64_t start = from; start + size <= to; start += size / 2, ++windows) {
        for (int i = 0; i < size; ++i) {
            const auto n = static_cast<std::size_t>(start + i);
            const double x = channel == 0 ? z.left[n] : channel == 1 ? z.right[n] : 0.5 * (double(z.left[n]) + z.right[n]);
            const double w = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * i / size);
            buf[static_cast<std::size_t>(i)] = x * w;
        }
        fft->transform(buf.data(), false);
        for (std::size_t k = 0; k < power.size(); ++k)
            power[k] += std::norm(buf[k]);
    }
    for (double& p : power)
        p /= std::max(windows, 1);
    return power;
}

double binHz(std::size_t bins) { return kRate / (2.0 * static_cast<double>(bins)); }

double bandPower(const std::vector<double>& power, double fromHz, double toHz)
{
    double sum = 0.0;
    const double hz = binHz(power.size());
    for (auto k = static_cast<std::size_t>(std::ceil(fromHz / hz)); k < power.size() && k * hz < toHz; ++k)
        sum += power[k];
    return sum;
}

double db(double ratio) { return 10.0 * std::log10(ratio); }

const SampleZone& zoneAt(const SoundSource& s, int root)
{
    for (const SampleZone& z : s.zones)
        if (z.rootNote == root)
            return z;
    ADD_FAILURE() << "no zone at root " << root;
    return s.zones.front();
}

std::vector<double> loopSpectrum(const SampleZone& z, int channel = -1)
{
    return powerSpectrum(z, z.loopStart, z.loopEnd, channel);
}

SampleZone sung(const ChoirDef& def, int root, std::uint32_t seed = 5u)
{
    SampleZone z;
    z.rootNote = root;
    Rng rng(seed);
    renderChoir(z, root, rng, def);
    return z;
}

// A plain voice for the renderer's own checks: one vowel, no breath, no reverb.
const ChoirDef kPlain { .lowRoot = 36, .highRoot = 84, .rootStep = 12, .lowVoice = 0, .midVoice = 0, .highVoice = 0,
                        .voices = 2, .detuneCents = 2, .vibratoRate = 4.0, .vibratoCents = 3, .breath = 0.0,
                        .brightness = 10.0, .vowelFrom = 3, .vowelTo = 3 };

// ---- what the sources sound like ----------------------------------------------------------------

TEST(VocalSources, AahAndOohSingTheirVowels)
{
    // A tenor "a" has its first formant at 650 Hz; "o" and "u" have theirs at 400 and 350 Hz.
    const double aah = [] {
        const std::vector<double> p = loopSpectrum(zoneAt(renderFactorySource("factory:vocal/choir_aah", 5), 48));
        return db(bandPower(p, 550, 750) / bandPower(p, 300, 450));
    }();
    const double ooh = [] {
        const std::vector<double> p = loopSpectrum(zoneAt(renderFactorySource("factory:vocal/choir_ooh", 5), 48));
        return db(bandPower(p, 550, 750) / bandPower(p, 300, 450));
    }();
    EXPECT_GT(aah, 0.0);
    EXPECT_GT(aah - ooh, 15.0);
}

TEST(ChoirRenderer, WhistleWalksTheEighthToTwelfthHarmonics)
{
    // The whistle's narrow band walks the harmonics 8, 9, 10, 12, 10, 9, 8, 6 once per loop:
    // those harmonics come out well above what the same voice gives without it, harmonic 7
    // (only crossed in a glide) hardly.
    ChoirDef with = kPlain;
    with.whistle = 0.7;
    with.loopSeconds = 6.0;
    ChoirDef without = with;
    without.whistle = 0.0;
    const int root = 42;
    const SampleZone a = sung(with, root), b = sung(without, root);
    const std::vector<double> pa = loopSpectrum(a), pb = loopSpectrum(b);
    const double f = noteHz(root + a.fineCents / 100.0);
    auto harmonicGainDb = [&](int k) {
        return db(bandPower(pa, (k - 0.3) * f, (k + 0.3) * f) / bandPower(pb, (k - 0.3) * f, (k + 0.3) * f));
    };
    for (int k : { 8, 9, 10, 12 }) {
        SCOPED_TRACE(k);
        EXPECT_GT(harmonicGainDb(k), 5.0);
    }
    EXPECT_LT(harmonicGainDb(7), 3.0);
    EXPECT_LT(harmonicGainDb(3), 1.5);
}

TEST(ChoirRenderer, HummingClosesTheMouth)
{
    // The hum's low-pass (at 2.5 times the note, at least 700 Hz) takes the highs away and its
    // nasal resonance lifts the band around 260 Hz.
    ChoirDef open = kPlain;
    open.vowelFrom = open.vowelTo = 4;
    ChoirDef closed = open;
    closed.hum = true;
    const int root = 48;
    const std::vector<double> po = loopSpectrum(sung(open, root)), pc = loopSpectrum(sung(closed, root));
    EXPECT_LT(db(bandPower(pc, 2000, 8000) / bandPower(po, 2000, 8000)), -15.0);
    EXPECT_GT(db(bandPower(pc, 230, 290) / bandPower(po, 230, 290)), 5.0);
}

TEST(VocalSources, WhisperWalksFromAToEAndOAndBackToA)
{
    // The alto "a" has its first formant at 800 Hz, "e" at 400 Hz; "o" at 450 and 800 Hz. The
    // walk is a at the loop's phase 0 (sample 192000), e a third in (64000), o two thirds in.
    const SoundSource s = renderFactorySource("factory:vocal/whisper", 5);
    ASSERT_EQ(s.zones.size(), 1u);
    const SampleZone& z = s.zones.front();
    auto firstFormantTilt = [&z](std::int64_t centre) {
        const std::vector<double> p = powerSpectrum(z, centre - 8192, centre + 8192, -1, 4096);
        return db(bandPower(p, 700, 900) / bandPower(p, 350, 450));
    };
    const double a = firstFormantTilt(192000), e = firstFormantTilt(64000);
    EXPECT_GT(a - e, 15.0);

    // Left and right whisper apart: separate noise, formants 4 % apart.
    double lr = 0.0, ll = 0.0, rr = 0.0;
    for (std::int64_t i = z.loopStart; i < z.loopEnd; ++i) {
        const auto k = static_cast<std::size_t>(i);
        lr += double(z.left[k]) * z.right[k];
        ll += double(z.left[k]) * z.left[k];
        rr += double(z.right[k]) * z.right[k];
    }
    EXPECT_LT(std::abs(lr) / std::sqrt(ll * rr), 0.2);
    EXPECT_NEAR(db(ll / rr), 0.0, 3.0);
}

// ---- the renderer -------------------------------------------------------------------------------

Rng advanced(Rng rng, std::int64_t draws)
{
    for (std::int64_t i = 0; i < draws; ++i)
        rng.next();
    return rng;
}

TEST(ChoirRenderer, LoopLayoutPitchAndDrawOrder)
{
    // A 2.5 s loop from 0.6 s: 28800 + 120000 samples and 0.2 s of tail. 53 draws per voice,
    // then one loop of noise per channel for the breath, then the reverb's seed.
    struct Case {
        double loopSeconds, loopStartSeconds;
        bool breath, reverb;
        std::int64_t start, length;
    };
    const Case kCases[] = {
        { 2.5, 0.6, false, false, 28800, 120000 },
        { 2.5, 0.6, true, true, 28800, 120000 },
        { 6.0, 0.8, false, true, 38400, 288000 },
        { 1.0001, 0.3, true, false, 14400, 48000 },   // 48005 samples, cut to whole 64-sample blocks
    };
    const std::uint32_t seed = 0x5eedu;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.loopSeconds);
        ChoirDef def = kPlain;
        def.voices = 3;
        def.loopSeconds = c.loopSeconds;
        def.loopStartSeconds = c.loopStartSeconds;
        def.breath = c.breath ? 0.1 : 0.0;
        def.reverbMix = c.reverb ? 0.2 : 0.0;
        SampleZone z;
        Rng rng(seed);
        renderChoir(z, 57, rng, def);
        EXPECT_EQ(rng.state, advanced(Rng(seed), 3 * 53 + (c.breath ? 2 * c.length : 0) + (c.reverb ? 1 : 0)).state);
        EXPECT_TRUE(z.loop);
        EXPECT_EQ(z.loopStart, c.start);
        EXPECT_EQ(z.loopEnd, c.start + c.length);
        EXPECT_EQ(z.left.size(), static_cast<std::size_t>(c.start + c.length + 9600));
        EXPECT_EQ(z.right.size(), z.left.size());
        // The voices sit on whole cycles per loop: the zone says how far that moved the note.
        const double cycles = noteHz(57 + z.fineCents / 100.0) * static_cast<double>(c.length) / 48000.0;
        EXPECT_NEAR(cycles, std::round(cycles), 1e-6);
    }
}

TEST(ChoirRenderer, VibratoSwingsByItsDrawnDepth)
{
    // The solo voice's vibrato: 30 cents, each voice's depth drawn within 20 % of it (its third
    // draw). Its pitch, followed by the phase advance of the 4th harmonic from one short window
    // to the next, swings sinusoidally: the RMS of the swing is depth / sqrt 2.
    ChoirDef solo = kPlain;
    solo.voices = 1;
    solo.vibratoRate = 5.6;
    solo.vibratoCents = 30.0;
    solo.lowVoice = solo.midVoice = solo.highVoice = 1;
    solo.vowelFrom = solo.vowelTo = 0;
    for (std::uint32_t seed : { 3u, 4u }) {
        SCOPED_TRACE(seed);
        Rng draws(seed);
        draws.uniform();
        draws.uniform();
        const double depthCents = 30.0 * (1.0 + 0.2 * (2.0 * draws.uniform() - 1.0));

        const SampleZone z = sung(solo, 57, seed);
        const double h = 4.0 * noteHz(57 + z.fineCents / 100.0);
        constexpr int kWindow = 1024, kHop = 128;
        std::vector<std::complex<double>> bins;
        for (std::int64_t start = z.loopStart; start + kWindow <= z.loopEnd; start += kHop) {
            std::complex<double> bin;
            for (int i = 0; i < kWindow; ++i) {
                const double w = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * i / kWindow);
                const std::int64_t n = start + i;
                bin += w * double(z.left[static_cast<std::size_t>(n)])
                       * std::polar(1.0, -2.0 * std::numbers::pi * h * static_cast<double>(n) / kRate);
            }
            bins.push_back(bin);
        }
        double sum = 0.0, squares = 0.0;
        for (std::size_t i = 1; i < bins.size(); ++i) {
            const double hz = h + std::arg(bins[i] / bins[i - 1]) * kRate / (2.0 * std::numbers::pi * kHop);
            const double c = 1200.0 * std::log2(hz / h);
            sum += c;
            squares += c * c;
        }
        const double count = static_cast<double>(bins.size() - 1);
        const double rms = std::sqrt(squares / count - (sum / count) * (sum / count));
        EXPECT_NEAR(rms * std::sqrt(2.0), depthCents, 0.1 * depthCents);
    }
}

TEST(ChoirRenderer, VoicesStandEvenlyOnBothSides)
{
    // Neighbouring voices alternate sides; a voice and its mirror always stand opposite, so the
    // choir is centred and two voices stand left and right.
    EXPECT_DOUBLE_EQ(choirVoicePan(0, 1), 0.5);
    EXPECT_NEAR(choirVoicePan(0, 2), 0.08, 1e-12);
    EXPECT_NEAR(choirVoicePan(1, 2), 0.92, 1e-12);
    for (int voices : { 2, 3, 6, 7 }) {
        double sum = 0.0;
        for (int v = 0; v < voices; ++v) {
            EXPECT_NEAR(choirVoicePan(v, voices) + choirVoicePan(voices - 1 - v, voices), 1.0, 1e-12);
            sum += choirVoicePan(v, voices);
        }
        EXPECT_NEAR(sum / voices, 0.5, 1e-12);
    }
    EXPECT_NE(choirVoicePan(1, 6) < 0.5, choirVoicePan(2, 6) < 0.5);

    // Heard: two voices a semitone apart, the lower one (voice 0) on the left.
    ChoirDef two = kPlain;
    two.detuneCents = 50.0;
    const SampleZone z = sung(two, 60);
    const double f = noteHz(60 + z.fineCents / 100.0);
    const double low = f * std::exp2(-50.0 / 1200.0), high = f * std::exp2(50.0 / 1200.0);
    auto share = [&](int channel) {
        const std::vector<double> p = loopSpectrum(z, channel);
        return db(bandPower(p, low * 0.99, low * 1.01) / bandPower(p, high * 0.99, high * 1.01));
    };
    EXPECT_GT(share(0), 12.0);
    EXPECT_LT(share(1), -12.0);
}

} // namespace
} // namespace orrery::test::factory
