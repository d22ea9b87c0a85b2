#include "dsp/filter/Vowels.h"
#include "dsp/waves/Formants.h"
#include "dsp/waves/WaveBlocks.h"
#include "dsp/waves/WaveFamilies.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

// Sung and spoken timbres by source-filter synthesis in the spectrum: a harmonic series at a
// fixed fundamental in Hz is weighted by the envelope of five formant resonances from the vowel
// table, and the table position moves the formants from vowel to vowel. Nothing is sampled: each
// frame adds at most 120 partials directly.
namespace orrery::dsp::detail {
namespace {

// The voice's tilt: 1 at 0 Hz down to 0.5 at `topHz`.
double tilt(double f, double topHz) { return 1.0 - 0.5 * f / topHz; }

constexpr int kAeiou[] = { 0, 1, 2, 3, 4 };

// One voice singing a, e, i, o, u across the table, with as many harmonics as fit below 9 kHz.
struct FormantVoice {
    int voice;
    double f0;

    void operator()(int, double pos, Spectrum& s) const
    {
        const int n = static_cast<int>(9000.0 / f0);
        if (n < 1)
            return;
        const int count = std::min(n, Spectrum::kMaxHarmonic);
        const FormantEnvelope env(vowelMorph(voice, kAeiou, pos));
        for (int k = 1; k <= count; ++k) {
            const double f = k * f0;
            partial(s, k, env(f) * (1.0 / k) * tilt(f, 9000.0), dispersedPhase(k, count));
        }
    }
};

// Narrowed soprano formants with a faint hashed shimmer that drifts across the table.
void glassVowels(int, double pos, Spectrum& s)
{
    constexpr int kSeq[] = { 2, 1, 0, 3 };
    const FormantEnvelope env(vowelMorph(3, kSeq, pos), 0.35);
    for (int k = 1; k <= 46; ++k) {
        const double f = 260.0 * k;
        partial(s, k, env(f) * std::pow(k, -0.8) * tilt(f, 12000.0), dispersedPhase(k, 46));
    }
    for (int k = 12; k <= 40; ++k)
        partial(s, k, 0.04 * hashValue(0, static_cast<std::uint32_t>(k), 5) * (0.5 + 0.5 * std::sin(k + 6.0 * pos)), 1.3 * k);
}

void choirAahOoh(int, double pos, Spectrum& s)
{
    constexpr int kSeq[] = { 0, 3, 4 };
    const FormantEnvelope env(vowelMorph(2, kSeq, pos));
    for (int k = 1; k <= 45; ++k) {
        const double f = 200.0 * k;
        partial(s, k, env(f) * std::pow(k, -1.2) * tilt(f, 9000.0), dispersedPhase(k, 45));
    }
}

// A fixed bass "o" with one overtone peak, about a harmonic wide, walking from harmonic 6 to 14.
void throatSinger(int, double pos, Spectrum& s)
{
    const FormantEnvelope env(kVowels[0][3]);
    for (int k = 1; k <= 100; ++k) {
        const double f = 90.0 * k;
        partial(s, k, 0.6 * env(f) / k * tilt(f, 9000.0), dispersedPhase(k, 100));
    }
    const double peak = 6.0 + 8.0 * pos;
    for (int k = 4; k <= 20; ++k) {
        const double d = k - peak;
        partial(s, k, 0.9 * std::exp(-4.0 * (d * d)), dispersedPhase(k, 90));
    }
}

// Hashed levels that change every frame over hashed phases that never change; the lowest seven
// harmonics are thinned out, as a whisper has no voiced fundamental.
void whisper(int, double pos, Spectrum& s)
{
    constexpr int kSeq[] = { 0, 1, 3 };
    const FormantEnvelope env(vowelMorph(1, kSeq, pos));
    const std::uint32_t seed = static_cast<std::uint32_t>(static_cast<int>(15.0 * pos)) * 0x9E3779B1u;
    for (int k = 1; k <= 120; ++k) {
        const auto n = static_cast<std::uint32_t>(k);
        const double f = 80.0 * k;
        const double w = k <= 7 ? f / 600.0 : 1.0;
        const double a = env(f) * (0.4 + 0.6 * hashValue(seed, n, 31)) * w / std::sqrt(static_cast<double>(k));
        partial(s, k, a, kTwoPi * hashValue(0, n, 32));
    }
}

// A saw whose harmonics pass through the formants of u, o, a: the wah of a talk box.
void talkbox(int, double pos, Spectrum& s)
{
    constexpr int kSeq[] = { 4, 3, 0 };
    const FormantEnvelope env(vowelMorph(1, kSeq, pos));
    for (int k = 1; k <= 76; ++k)
        partial(s, k, -2.0 * (0.05 + 3.0 * env(130.0 * k)) / (kPi * k), 0.0);
}

void yoiDiphthong(int, double pos, Spectrum& s)
{
    constexpr int kSeq[] = { 2, 4, 3, 0, 1 };
    const FormantEnvelope env(vowelMorph(1, kSeq, pos));
    for (int k = 1; k <= 60; ++k) {
        const double f = 150.0 * k;
        partial(s, k, env(f) / k * tilt(f, 9000.0), dispersedPhase(k, 60));
    }
}

// "o" closing to "u" by two thirds of the table, then the voice fades under a low hum.
void omChant(int, double pos, Spectrum& s)
{
    constexpr int kSeq[] = { 3, 4 };
    const FormantEnvelope env(vowelMorph(0, kSeq, 1.5 * pos));
    const double level = 1.0 - 0.6 * std::max(pos - 0.6, 0.0);
    for (int k = 1; k <= 94; ++k) {
        const double f = 95.0 * k;
        partial(s, k, level * env(f) * std::pow(k, -1.2) * tilt(f, 9000.0), dispersedPhase(k, 94));
    }
    if (pos > 0.6) {
        const double m = 1.5 * (pos - 0.6);
        for (int k = 1; k <= 4; ++k)
            partial(s, k, m / (k * k), dispersedPhase(k, 60));
    }
}

// Widened soprano formants over a fixed hashed breath bed.
void breathyFemale(int, double pos, Spectrum& s)
{
    constexpr int kSeq[] = { 0, 1, 3 };
    const FormantEnvelope env(vowelMorph(3, kSeq, pos), 1.4);
    for (int k = 1; k <= 30; ++k) {
        const double f = 300.0 * k;
        partial(s, k, env(f) * std::pow(k, -1.6) * tilt(f, 9000.0), dispersedPhase(k, 30));
    }
    for (int k = 6; k <= 30; ++k) {
        const auto n = static_cast<std::uint32_t>(k);
        partial(s, k, 0.012 * hashValue(0, n, 41), kTwoPi * hashValue(0, n, 42));
    }
}

void vocoderSaw(int, double pos, Spectrum& s)
{
    const FormantEnvelope env(vowelMorph(1, kAeiou, pos));
    for (int k = 1; k <= 70; ++k)
        partial(s, k, (0.1 + 2.5 * env(150.0 * k)) / std::sqrt(static_cast<double>(k)), 0.0);
}

// One resonance instead of the vowel table, sweeping evenly in log frequency.
void formantSweep(int, double pos, Spectrum& s)
{
    const double centre = 300.0 * std::pow(32.0 / 3.0, pos);
    const double width = 0.12 * centre;
    for (int k = 1; k <= 80; ++k) {
        const double y = (130.0 * k - centre) / width;
        partial(s, k, (0.08 + 1.0 / std::sqrt(1.0 + y * y)) / std::sqrt(static_cast<double>(k)), dispersedPhase(k, 80));
    }
}

// Tenor "e" to "i", blended linearly in pos, with the notch near 1 kHz and the low boost of a
// nasal cavity.
void nasalDrone(int, double pos, Spectrum& s)
{
    const FormantEnvelope env(blendVowels(kVowels[1][1], kVowels[1][2], pos));
    for (int k = 1; k <= 80; ++k) {
        const double f = 120.0 * k;
        const double notch = (f - 1000.0) / 200.0;
        const double boost = (f - 260.0) / 80.0;
        const double a = env(f) * (1.0 - 0.9 * std::exp(-(notch * notch))) * (1.0 + 1.5 * std::exp(-(boost * boost))) / k;
        partial(s, k, a, dispersedPhase(k, 80));
    }
}

// Odd harmonics only: the hollow buzz of a square-wave carrier.
void robotVoice(int, double pos, Spectrum& s)
{
    constexpr int kSeq[] = { 0, 2, 3, 1 };
    const FormantEnvelope env(vowelMorph(0, kSeq, pos));
    for (int k = 1; k <= 97; k += 2)
        partial(s, k, (0.05 + 3.0 * env(110.0 * k)) / k, 0.0);
}

} // namespace

void addVocalWaves(Builder& b)
{
    constexpr const char* kCategory = "Vocal";
    b.add("vocal/bass_aeiou",     "Bass AEIOU",       kCategory, 24, FormantVoice { 0, 100.0 });
    b.add("vocal/tenor_aeiou",    "Tenor AEIOU",      kCategory, 24, FormantVoice { 1, 140.0 });
    b.add("vocal/alto_aeiou",     "Alto AEIOU",       kCategory, 24, FormantVoice { 2, 210.0 });
    b.add("vocal/soprano_aeiou",  "Soprano AEIOU",    kCategory, 24, FormantVoice { 3, 280.0 });
    b.add("vocal/glass_vowels",   "Glass Vowels",     kCategory, 24, glassVowels);
    b.add("vocal/choir_aah_ooh",  "Choir Aah to Ooh", kCategory, 16, choirAahOoh);
    b.add("vocal/throat_singer",  "Throat Singer",    kCategory, 24, throatSinger);
    b.add("vocal/whisper",        "Whisper Formants", kCategory, 16, whisper);
    b.add("vocal/talkbox",        "Talkbox Wah",      kCategory, 24, talkbox);
    b.add("vocal/yoi_diphthong",  "Yoi Diphthong",    kCategory, 16, yoiDiphthong);
    b.add("vocal/om_chant",       "Om Chant",         kCategory, 16, omChant);
    b.add("vocal/breathy_female", "Breathy Female",   kCategory, 16, breathyFemale);
    b.add("vocal/vocoder_saw",    "Vocoder Saw",      kCategory, 24, vocoderSaw);
    b.add("vocal/formant_sweep",  "Formant Sweep",    kCategory, 24, formantSweep);
    b.add("vocal/nasal_drone",    "Nasal Drone",      kCategory, 16, nasalDrone);
    b.add("vocal/robot_voice",    "Robot Voice",      kCategory, 16, robotVoice);
}

} // namespace orrery::dsp::detail
