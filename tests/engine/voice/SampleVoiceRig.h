#pragma once
// Shared by the sample, grain and colour stage tests: one prepared voice with a part snapshot at
// the layer defaults, a context and a hand-made pitch frame, plus in-memory sine zones and the
// small measurements the tests read (frequency, tone amplitude, level).
#include "params/ParamLayout.h"
#include "tests/engine/voice/VoiceRigBase.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory>
#include <numbers>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace orrery::test {

inline constexpr double kRigRate = 48000.0;

// The layer offset of a text id ("GranOn"), looked up in the parameter table so the tests
// name what they set; -1 when absent.
inline int offsetOf(std::string_view id)
{
    const auto& defs = ParamLayout::get().layerDefs;
    for (std::size_t o = 0; o < defs.size(); ++o)
        if (defs[o].id == id)
            return static_cast<int>(o);
    return -1;
}

inline double noteHz(double note) { return 440.0 * std::exp2((note - 69.0) / 12.0); }

struct SampleVoiceRig : VoiceRigBase {
    static constexpr int kLayer = 0;

    LayerFrame frame;

    SampleVoiceRig() : VoiceRigBase(kRigRate)
    {
        voice->active = true;
        layer().active = true;
        layer().numOscVoices = 1;
        setPitch(60.0);
        for (int i = 0; i < kMaxOscVoices; ++i) {
            frame.gainLeft[i] = 1.0f;
            frame.gainRight[i] = 1.0f;
        }
    }

    Voice::Layer& layer() { return voice->layers[kLayer]; }

    // A new note on layer 0 as the part starts one (note fields, glide at rest, layer seed), then
    // the layer's own start: envelopes, oscillator-voice layout, players or grain pools.
    void startNote(int noteNumber, float noteVelocity = 1.0f)
    {
        setNote(noteNumber, noteVelocity);
        Voice& v = *voice;
        v.age = 0.0;
        v.vibratoPhase = 0.0;
        ctx.layerActive[kLayer] = true;
        Voice::Layer& y = layer();
        y.rng = 0x2545f491u;
        y.pitch = y.glideTarget = y.glideStart = static_cast<float>(noteNumber);
        y.glideTime = 0.0;
        v.startLayer(kLayer, ctx, false);
    }

    // Renders `total` samples of layer 0 through renderLayer in voice chunks, as the part does
    // (cleared chunk buffers, the voice clock advanced after each); stops early once the layer
    // has ended.
    void renderLayer(std::vector<float>& left, std::vector<float>& right, int total)
    {
        left.assign(static_cast<std::size_t>(total), 0.0f);
        right.assign(static_cast<std::size_t>(total), 0.0f);
        for (int at = 0; at < total && layer().active; at += kVoiceChunk) {
            const int n = std::min(kVoiceChunk, total - at);
            voice->renderLayer(kLayer, ctx, left.data() + at, right.data() + at, n);
            voice->age += n / voice->sampleRate;
        }
    }
    void set(std::string_view id, float value)
    {
        const int offset = offsetOf(id);
        if (offset < 0)
            throw std::invalid_argument("unknown layer parameter");
        param(kLayer, offset) = value;
    }
    void setPitch(double pitch)
    {
        frame.pitch = static_cast<float>(pitch);
        frame.frequency = static_cast<float>(noteHz(pitch));
    }
};

// A pitched one-zone (or multi-zone) source; the zone holds a sine that sounds exactly at its
// root note plus fine cents, unless toneHz says otherwise.
inline dsp::SampleZone sineZone(int rootNote, float fineCents, double seconds, double zoneRate = kRigRate,
                                double toneHz = 0.0, float amplitude = 0.5f)
{
    dsp::SampleZone z;
    z.rootNote = rootNote;
    z.fineCents = fineCents;
    z.sampleRate = zoneRate;
    const double hz = toneHz > 0.0 ? toneHz : noteHz(rootNote + 0.01 * fineCents);
    const auto n = static_cast<std::size_t>(seconds * zoneRate);
    z.left.resize(n);
    for (std::size_t i = 0; i < n; ++i)
        z.left[i]
            = amplitude * static_cast<float>(std::sin(2.0 * std::numbers::pi * hz * static_cast<double>(i) / zoneRate));
    return z;
}

inline std::shared_ptr<dsp::SoundSource> sourceOf(dsp::SampleZone zone, bool pitched = true)
{
    auto s = std::make_shared<dsp::SoundSource>();
    s->pitched = pitched;
    s->zones.push_back(std::move(zone));
    return s;
}

// Frequency from the positive-going zero crossings (linear interpolation between samples).
inline double measureHz(const std::vector<float>& x, double rate = kRigRate)
{
    double first = -1.0, last = -1.0;
    int crossings = 0;
    for (std::size_t i = 1; i < x.size(); ++i)
        if (x[i - 1] < 0.0f && x[i] >= 0.0f) {
            const double t = static_cast<double>(i - 1) + x[i - 1] / (x[i - 1] - x[i]);
            if (first < 0.0)
                first = t;
            last = t;
            ++crossings;
        }
    return crossings < 2 ? 0.0 : (crossings - 1) * rate / (last - first);
}

// Amplitude of the sine at hz in x (projection onto sine and cosine; exact for whole cycles).
inline double toneAmplitude(const std::vector<float>& x, double hz, double rate = kRigRate)
{
    double s = 0.0, c = 0.0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        const double w = 2.0 * std::numbers::pi * hz * static_cast<double>(i) / rate;
        s += x[i] * std::sin(w);
        c += x[i] * std::cos(w);
    }
    return 2.0 * std::sqrt(s * s + c * c) / static_cast<double>(x.size());
}

inline double rms(const std::vector<float>& x, std::size_t from = 0)
{
    double e = 0.0;
    for (std::size_t i = from; i < x.size(); ++i)
        e += static_cast<double>(x[i]) * x[i];
    return x.size() > from ? std::sqrt(e / static_cast<double>(x.size() - from)) : 0.0;
}

inline bool allFinite(const std::vector<float>& x)
{
    for (float v : x)
        if (!std::isfinite(v))
            return false;
    return true;
}

} // namespace orrery::test
