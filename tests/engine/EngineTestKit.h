#pragma once
// Shared by the engine tests: a probe effect unit that records how a rack calls it (and can
// act in the middle of a block), and small helpers to build MIDI and set engine parameters.
#include "engine/multi/FxRackRuntime.h"
#include "engine/multi/Multi.h"
#include "params/ParamIndex.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

namespace orrery::test {

struct ProbeCall {
    int numSamples = 0;
    fx::FxContext context {};
};

// Records every process call, optionally adds a constant to the signal, and counts live
// instances so tests can see the effect manager free what it retires.
class ProbeUnit : public fx::FxUnit {
public:
    static inline std::atomic<int> liveCount { 0 };

    ProbeUnit() { liveCount.fetch_add(1); }
    ~ProbeUnit() override { liveCount.fetch_sub(1); }

    void prepare(double sampleRate, int maxBlock) override
    {
        ++prepares;
        preparedRate = sampleRate;
        preparedBlock = maxBlock;
    }
    void reset() override { ++resets; }
    void setParam(int index, float value) override
    {
        if (index >= 0 && index < fx::kMaxFxParams)
            params[static_cast<std::size_t>(index)] = value;
    }
    void process(float* left, float* right, int numSamples, const fx::FxContext& ctx) override
    {
        if (calls.size() < calls.capacity())
            calls.push_back({ numSamples, ctx });
        ++callCount;
        for (int i = 0; i < numSamples; ++i) {
            left[i] += addLeft;
            right[i] += addRight;
        }
        if (duringProcess)
            duringProcess();
    }

    std::vector<ProbeCall> calls = std::vector<ProbeCall>();  // capacity reserved below
    int callCount = 0;
    int prepares = 0;
    int resets = 0;
    double preparedRate = 0.0;
    int preparedBlock = 0;
    std::array<float, fx::kMaxFxParams> params {};
    float addLeft = 0.0f;
    float addRight = 0.0f;
    std::function<void()> duringProcess;

    // Room for the calls a test records, reserved so process() never allocates.
    void reserve(std::size_t n) { calls.reserve(n); }
};

// Puts a probe into a slot as if the manager had published `typeIndex`; the slot's owner frees
// it like any unit. The slot's type parameter must hold the same index for the rack to run it.
inline ProbeUnit* installProbe(FxSlotRuntime& slot, int typeIndex, std::size_t reservedCalls = 64)
{
    auto probe = std::make_unique<ProbeUnit>();
    probe->reserve(reservedCalls);
    ProbeUnit* raw = probe.get();
    delete slot.holder.exchange(new FxUnitHolder { std::move(probe), typeIndex });
    return raw;
}

inline std::unique_ptr<fx::FxUnit> makeProbe(int)
{
    return std::make_unique<ProbeUnit>();
}

inline void setMix(Multi& m, int part, int member, float value)
{
    m.params.set(mixParamIndex(part, member), value);
}
inline void setGlobal(Multi& m, int member, float value)
{
    m.params.set(globalParamIndex(member), value);
}

// Part-mix members and globals by name, as the engine reads them.
namespace mix {
inline constexpr int volume = 0, pan = 1, mute = 2, solo = 3, channel = 4, keyLo = 5, keyHi = 6, velLo = 7,
                     velHi = 8, transpose = 9, send1 = 10, output = 14, fadeLo = 15, fadeHi = 16;
}
namespace global {
inline constexpr int masterVol = 0, aux1Return = 1, focusMode = 5, focusPart = 6, splitMode = 7, tune = 8,
                     mpe = 9, velCurve = 11;
}

// Sends one raw message to the engine's routing.
inline void send(Multi& m, std::initializer_list<int> bytes, int offset = 0)
{
    std::uint8_t data[8] {};
    int n = 0;
    for (int b : bytes)
        data[n++] = static_cast<std::uint8_t>(b);
    m.handleMidi(data, n, offset);
}

// Bit p set when part p received at least one event in the current sub-block.
inline unsigned receivers(const Multi& m)
{
    unsigned mask = 0;
    for (int p = 0; p < kNumParts; ++p)
        if (m.partEventCount[p] > 0)
            mask |= 1u << p;
    return mask;
}

// Marks pool voice v as sounding in part p and holding its sustain, as the voice engine's
// note-on would leave it: a layer in its sustain stage keeps the voice alive while the part renders.
inline Voice& holdVoice(Multi& multi, int p, int v, int note = 60, int channel = 1)
{
    Part& part = *multi.parts[static_cast<std::size_t>(p)];
    Voice& voice = multi.voicePool.voices[static_cast<std::size_t>(v)];
    voice.active = true;
    voice.note = note;
    voice.channel = channel;
    voice.layers[0].active = true;
    voice.layers[0].env[0].stage = Sustain;
    voice.layers[0].env[0].level = 1.0f;
    voice.layers[0].env[0].gate = true;
    multi.voicePool.owners[static_cast<std::size_t>(v)] = &part;
    part.activeVoices[part.numActiveVoices++] = &voice;
    return voice;
}

} // namespace orrery::test
