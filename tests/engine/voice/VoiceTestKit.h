#pragma once
// Shared by the voice stage tests: a voice with a part snapshot at the parameter defaults (the
// init patch), a PartContext filled as the part fills it, layers started by hand (a sustaining amp
// envelope and a chosen oscillator layout, without random detune or drift), and measurements of
// rendered signals (tone frequency and amplitude).
#include "dsp/Fft.h"
#include "dsp/wavetable/WavetableBank.h"
#include "engine/voice/LayerOffsets.h"
#include "tests/engine/voice/VoiceRigBase.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <complex>
#include <memory>
#include <numbers>
#include <thread>
#include <vector>

namespace orrery::test::stages {

inline dsp::WavetableBank& testBank()
{
    // Destroyed at exit, which stops and joins its build thread. The build thread's FFT plans are
    // process statics created on first use: create them first so they outlive the bank.
    static const bool plansFirst = dsp::detail::FFT::get(8) != nullptr;
    static dsp::WavetableBank bank;
    (void) plansFirst;
    return bank;
}

// The bank's table at a wave index, waited for until it is published.
inline const dsp::Wavetable* waveTable(int index)
{
    const dsp::WavetableBank& bank = testBank();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (bank.getTable(index) == nullptr && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_NE(bank.getTable(index), nullptr) << "wave " << index << " was not built";
    return bank.getTable(index);
}

inline const dsp::Wavetable* waveTable(const char* id)
{
    const int index = testBank().findById(id);
    EXPECT_GE(index, 0) << id;
    return index >= 0 ? waveTable(index) : nullptr;
}

struct StageRig : VoiceRigBase {
    explicit StageRig(double rate = 48000.0) : VoiceRigBase(rate) {}

    Voice::Layer& layer(int l) { return voice->layers[l]; }

    // Starts layer l as a note of the given pitch with a sustaining amp envelope (level 1) and
    // harmonyVoices x unison oscillator voices laid out as the start code lays them out, but
    // centred exactly: no random detune, start phase 0, drift at rest.
    void start(int l, int note, float velocity = 1.0f, int harmonyVoices = 1, int unison = 1)
    {
        setNote(note, velocity);
        voice->age = 0.0;
        voice->vibratoPhase = 0.0;
        ctx.layerActive[l] = true;
        Voice::Layer& y = layer(l);
        y.active = true;
        y.pitch = y.glideTarget = y.glideStart = static_cast<float>(note);
        y.glideTime = 0.0;
        y.glideElapsed = 0.0;
        y.autoBend = 0.0f;
        y.previousGain = 1.0f;  // no fade-in ramp in measurements
        for (int e = 0; e < 3; ++e) {
            y.env[e].stage = e == 0 ? Sustain : Idle;
            y.env[e].level = e == 0 ? 1.0f : 0.0f;
            y.env[e].velScale = 1.0f;
            y.env[e].gate = true;
            y.envOut[e] = e == 0 ? 1.0f : 0.0f;
        }
        layOut(y, harmonyVoices, unison);
    }

    // A new note as the part starts it: note fields, per-layer seed and pitch, then the start
    // code for every layer (real envelopes from their attack, the random layout and drift).
    void startNote(int note, float velocity, std::uint32_t seed = 1234u)
    {
        setNote(note, velocity);
        Voice& v = *voice;
        v.age = 0.0;
        v.vibratoPhase = 0.0;
        for (int l = 0; l < kNumLayers; ++l) {
            v.layers[l].rng = layerSeed(seed, l);
            v.layers[l].pitch = v.layers[l].glideTarget = static_cast<float>(note);
            v.layers[l].glideTime = 0.0;
            v.startLayer(l, ctx, false);
        }
        v.computeSources(ctx);
    }

    static void layOut(Voice::Layer& y, int harmonyVoices, int unison)
    {
        const int perHarmony = std::min(std::max(kMaxOscVoices / harmonyVoices, 1), unison);
        int count = 0;
        for (int h = 0; h < harmonyVoices; ++h)
            for (int j = 0; j < perHarmony && count < kMaxOscVoices; ++j, ++count) {
                y.harmonyIndex[count] = h;
                const float pos = perHarmony < 2 ? 0.0f : 2.0f * j / (perHarmony - 1) - 1.0f;
                y.unisonPos[count] = y.panPos[count] = pos;
                y.centre[count] = (perHarmony == 1 || (perHarmony % 2 == 1 && j == perHarmony / 2)) ? 1.0f : 0.0f;
                y.randomDetune[count] = 0.0f;
                y.startPhase[count] = 0.0f;
            }
        y.numOscVoices = count;
        for (int i = 0; i < kMaxOscVoices; ++i) {
            y.phase[i] = y.syncPhase[i] = y.fmPhase[i] = y.ringPhase[i] = 0.0;
            y.fmFeedback[i] = y.driftPos[i] = y.driftVel[i] = y.driftCents[i] = 0.0f;
        }
    }

    // One chunk of every active layer, summed, then the voice clock advances as the part does.
    void renderChunk(float* left, float* right, int n)
    {
        for (int l = 0; l < kNumLayers; ++l)
            if (voice->layers[l].active)
                voice->renderLayer(l, ctx, left, right, n);
        voice->age += n / voice->sampleRate;
    }

    // Renders seconds of the voice in chunks of 32 into left/right.
    void render(double seconds, std::vector<float>& left, std::vector<float>& right, int chunk = kVoiceChunk)
    {
        const auto total = static_cast<std::size_t>(std::lround(seconds * voice->sampleRate));
        left.assign(total, 0.0f);
        right.assign(total, 0.0f);
        for (std::size_t pos = 0; pos < total; pos += static_cast<std::size_t>(chunk)) {
            const int n = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(chunk), total - pos));
            renderChunk(left.data() + pos, right.data() + pos, n);
        }
    }

    // The pitch stage alone for one chunk of n samples, with the clock advanced afterwards.
    LayerFrame frame(int l, int n = kVoiceChunk)
    {
        LayerFrame f;
        voice->computeFrame(l, ctx, n, f);
        voice->age += n / voice->sampleRate;
        return f;
    }
};

// Hann-windowed spectrum of x at frequency hz, scaled so that a sine of amplitude a reads a.
inline double toneAmplitude(const std::vector<float>& x, double rate, double hz, std::size_t first = 0)
{
    const std::size_t n = x.size() - first;
    const double w = 2.0 * std::numbers::pi * hz / rate;
    std::complex<double> acc { 0.0, 0.0 };
    std::complex<double> rot { std::cos(w), -std::sin(w) };
    std::complex<double> ph { 1.0, 0.0 };
    double windowSum = 0.0;
    for (std::size_t k = 0; k < n; ++k) {
        const double win = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(k) / static_cast<double>(n));
        acc += win * static_cast<double>(x[first + k]) * ph;
        windowSum += win;
        ph *= rot;
        if ((k & 1023u) == 0)
            ph /= std::abs(ph);
    }
    return 2.0 * std::abs(acc) / windowSum;
}

// The frequency of the strongest component between lo and hi Hz, refined to a few mHz.
inline double peakFrequency(const std::vector<float>& x, double rate, double lo, double hi, std::size_t first = 0)
{
    double best = lo, bestAmp = -1.0;
    for (double f = lo; f <= hi; f += 0.25) {
        const double a = toneAmplitude(x, rate, f, first);
        if (a > bestAmp) {
            bestAmp = a;
            best = f;
        }
    }
    double a = best - 0.25, b = best + 0.25;
    for (int i = 0; i < 40; ++i) {  // golden-section search on the main lobe
        const double c = b - (b - a) * 0.618034, d = a + (b - a) * 0.618034;
        if (toneAmplitude(x, rate, c, first) > toneAmplitude(x, rate, d, first))
            b = d;
        else
            a = c;
    }
    return 0.5 * (a + b);
}

inline double cents(double hz, double reference) { return 1200.0 * std::log2(hz / reference); }

} // namespace orrery::test::stages
