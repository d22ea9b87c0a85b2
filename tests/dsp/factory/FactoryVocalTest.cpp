// The Vocal sources: the source contract over all nine, what the choir renderer is asked to
// sound like (vowels, vibrato depth, the hum, the whistled melody, where the voices stand, each
// voice of a choir on a pitch of its own within the designed spread), the whisper's vowel walk,
// the renderer's layout and draw order, and one choir played in the instrument.
#include "dsp/Fft.h"
#include "dsp/factory/kit/KitMath.h"
#include "dsp/factory/vocal/Choir.h"
#include "tests/dsp/factory/SectionMeasures.h"
#include "tests/dsp/factory/SourceMeasures.h"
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
    { .id = "factory:vocal/choir_aah", .hash = 0x2b83d5fdd94f7d15ull },
    { .id = "factory:vocal/choir_ooh", .hash = 0xde3eb48c3701ce73ull },
    { .id = "factory:vocal/choir_mmm", .hash = 0x3213d19238ef7481ull },
    { .id = "factory:vocal/breathy_female", .hash = 0xbae2c04d032285e5ull },
    { .id = "factory:vocal/male_chant", .hash = 0x846a453cc19bfda0ull },
    { .id = "factory:vocal/whisper", .pitch = PitchCheck::skip, .why = "unvoiced: formant-shaped noise, no partial",
      .hash = 0x71814bef80df2bd3ull },
    { .id = "factory:vocal/boys_choir", .hash = 0x9e2104806f9b1fb1ull },
    { .id = "factory:vocal/throat_singer", .hash = 0xe86497dc8757ba6aull },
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
    // The whistle's narrow band walks the harmonics 8, 9, 10, 12, 10, 9, 8, 6 once per designed
    // loop (6 s; the two voices' loop at this low note holds two of them): over one walk those
    // harmonics come out well above what the same voice gives without it, harmonic 7 (only
    // crossed in a glide) hardly.
    ChoirDef with = kPlain;
    with.whistle = 0.7;
    with.loopSeconds = 6.0;
    ChoirDef without = with;
    without.whistle = 0.0;
    const int root = 42;
    const SampleZone a = sung(with, root), b = sung(without, root);
    const std::vector<double> pa = powerSpectrum(a, a.loopStart, a.loopStart + 288000);
    const std::vector<double> pb = powerSpectrum(b, b.loopStart, b.loopStart + 288000);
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

// The choirs' voices as the factory renders them, in the zones where each voice's line reads
// clearly (further up, the vibrato and the pitch jitter, both growing with the pitch, spill
// sidebands onto the grid lines between the voices): every voice on a line of its own (the voices
// within 8 dB of each other and 3 dB clear of anything else near the note), the section spread no
// more than 3 cents beyond its design, and the zone's fine tune where the voices centre. Each
// zone's spread is pinned.
TEST(VocalSources, ChoirVoicesStayDistinctWithinTheirDesign)
{
    const PinnedSection kSections[] = {
        { "factory:vocal/choir_aah", 6, 9.0, { { 40, 19.63 }, { 48, 15.88 }, { 56, 16.68 }, { 64, 16.81 } } },
        { "factory:vocal/choir_ooh", 6, 9.0, { { 40, 16.81 }, { 48, 18.52 }, { 56, 16.66 } } },
        { "factory:vocal/choir_mmm", 6, 9.0, { { 40, 16.81 }, { 48, 15.88 }, { 56, 20.01 }, { 64, 16.81 } } },
        { "factory:vocal/breathy_female", 2, 4.0, { { 55, 7.07 }, { 63, 6.68 } } },
        { "factory:vocal/male_chant", 6, 7.0, { { 36, 15.45 }, { 42, 14.04 }, { 48, 13.23 }, { 54, 16.37 }, { 60, 13.23 } } },
        { "factory:vocal/boys_choir", 6, 6.0, { { 55, 12.37 } } },
        { "factory:vocal/throat_singer", 2, 2.0, { { 36, 4.41 }, { 42, 3.12 }, { 48, 4.41 }, { 54, 3.12 } } },
    };
    for (const PinnedSection& section : kSections) {
        const std::vector<SectionReading> readings = expectSectionWithinDesign(section, 3.0);
        for (std::size_t k = 0; k < readings.size(); ++k) {
            SCOPED_TRACE(std::string(section.id) + ", root " + std::to_string(section.zones[k].root));
            const SectionReading& r = readings[k];
            const auto [quietest, loudest] = std::minmax_element(r.players.begin(), r.players.end(),
                                                                 [](const auto& a, const auto& b) { return a.level < b.level; });
            if (quietest != r.players.end()) {
                EXPECT_LT(20.0 * std::log10(loudest->level / quietest->level), 8.0) << "voices sharing a line";
            }
        }
    }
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
    // then one designed loop of noise per channel for the breath, then the reverb's seed. A
    // section at A3 (three voices over +-2 cents) loops as many designed loops as give its grid
    // 3 cents or less at 220 Hz (at least 578 cycles); a lone voice its designed loop.
    struct Case {
        int voices;
        double loopSeconds, loopStartSeconds;
        bool breath, reverb;
        std::int64_t start, length, repeats;
    };
    const Case kCases[] = {
        { 3, 2.5, 0.6, false, false, 28800, 120000, 2 },
        { 3, 2.5, 0.6, true, true, 28800, 120000, 2 },
        { 1, 2.5, 0.6, true, true, 28800, 120000, 1 },
        { 3, 6.0, 0.8, false, true, 38400, 288000, 1 },
        { 3, 1.0001, 0.3, true, false, 14400, 48000, 3 },   // 48005 samples, cut to whole 64-sample blocks
    };
    const std::uint32_t seed = 0x5eedu;
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::to_string(c.voices) + " voices, " + std::to_string(c.loopSeconds) + " s");
        ChoirDef def = kPlain;
        def.voices = c.voices;
        def.loopSeconds = c.loopSeconds;
        def.loopStartSeconds = c.loopStartSeconds;
        def.breath = c.breath ? 0.1 : 0.0;
        def.reverbMix = c.reverb ? 0.2 : 0.0;
        SampleZone z;
        Rng rng(seed);
        renderChoir(z, 57, rng, def);
        EXPECT_EQ(rng.state, advanced(Rng(seed), c.voices * 53 + (c.breath ? 2 * c.length : 0) + (c.reverb ? 1 : 0)).state);
        EXPECT_TRUE(z.loop);
        EXPECT_EQ(z.loopStart, c.start);
        EXPECT_EQ(z.loopEnd, c.start + c.repeats * c.length);
        EXPECT_EQ(z.left.size(), static_cast<std::size_t>(c.start + c.repeats * c.length + 9600));
        EXPECT_EQ(z.right.size(), z.left.size());
        if (c.voices == 1) {
            // A lone voice sits on whole cycles per loop: the zone says how far that moved the note.
            const double cycles = noteHz(57 + z.fineCents / 100.0) * static_cast<double>(c.length) / 48000.0;
            EXPECT_NEAR(cycles, std::round(cycles), 1e-6);
        }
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

// Six voices over +-9 cents, without vibrato, breath or room so each voice shows as one clean
// line of the loop's spectrum, on every fourth note from E1 to C6: each on a line of its own,
// spread no more than 3 cents beyond the design, the zone's fine tune where they centre; the loop
// a whole number of designed loops.
TEST(ChoirRenderer, SectionVoicesKeepTheirOwnPitches)
{
    ChoirDef six = kPlain;
    six.voices = 6;
    six.detuneCents = 9.0;
    six.vibratoCents = 0.0;
    for (int root = 28; root <= 84; root += 4) {
        SCOPED_TRACE(root);
        const SampleZone z = sung(six, root);
        EXPECT_EQ((z.loopEnd - z.loopStart) % 120000, 0);
        const SectionReading r = readSection(z, 6, 14.0);
        ASSERT_EQ(r.players.size(), 6u);
        EXPECT_GT(r.clearDb, 6.0) << "voices sharing a line";
        EXPECT_LE(r.spreadCents, 21.0);
        EXPECT_NEAR(r.centreCents, z.fineCents, 0.01);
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
