#pragma once
// Shared by the part tests: a prepared multi with helpers to set part 0's parameters, feed it
// events, render it and look at its voices.
#include "engine/multi/Multi.h"
#include "params/ParamLayout.h"
#include "tests/engine/EngineTestKit.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <vector>

namespace orrery::test {

// Patch-level members of a part by name.
namespace patch {
inline constexpr int level = 0, pan = 1, voices = 2, voiceMode = 3, velCurve = 4, transpose = 5, tone = 6,
                     ambience = 7, envMacro = 9, auxReturn = 12, fxOn = 37, limiter = 38, scale = 42, clockSpeed = 43;
}
// Layer members by name.
namespace layer {
inline constexpr int on = 0, mute = 1, solo = 2, glideOn = 69, glideTime = 94, auxSend = 102, lfo1 = 313,
                     lfo2 = 323;
}
inline constexpr int kGlobalMaxVoices = 12;

class PartRig : public ::testing::Test {
protected:
    static constexpr double kRate = 48000.0;
    static constexpr int kBlock = 128;

    void SetUp() override
    {
        multi = std::make_unique<Multi>();
        multi->prepare(kRate, kBlock);
        left.assign(kBlock, 0.0f);
        right.assign(kBlock, 0.0f);
    }

    Part& part(int p = 0) { return *multi->parts[static_cast<std::size_t>(p)]; }

    void setPatch(int member, float value, int p = 0) { multi->params.set(patchParamIndex(p, member), value); }
    void setLayer(int l, int member, float value, int p = 0) { multi->params.set(layerParamIndex(p, l, member), value); }
    void setPartParam(int offset, float value, int p = 0) { multi->params.set(p * kParamsPerPart + offset, value); }

    // Renders n samples (at most kBlock) of part p with the events, MPE and velocity curve given.
    void render(std::initializer_list<PartEvent> events = {}, int n = kBlock, int p = 0, bool mpe = false,
                float velocityCurve = 0.0f, HostInfo host = {})
    {
        const std::vector<PartEvent> list(events);
        part(p).process(list.data(), static_cast<int>(list.size()), n, host, 440.0f, velocityCurve, mpe, left.data(),
                        right.data());
    }

    void noteOn(int note, float velocity = 0.8f, int channel = 1, int p = 0)
    {
        part(p).handleEvent({ PartEvent::noteOn, 0, channel, note, velocity });
    }
    void noteOff(int note, int channel = 1, int p = 0)
    {
        part(p).handleEvent({ PartEvent::noteOff, 0, channel, note, 0.0f });
    }
    void controller(int number, float value, int channel = 1, int p = 0)
    {
        part(p).handleEvent({ PartEvent::controller, 0, channel, number, value });
    }

    // The active voices the part owns, in pool order.
    std::vector<Voice*> voicesOf(int p = 0)
    {
        std::vector<Voice*> out;
        for (Voice& v : multi->voicePool.voices)
            if (part(p).owns(&v))
                out.push_back(&v);
        return out;
    }
    Voice* voicePlaying(int note, int p = 0)
    {
        for (Voice* v : voicesOf(p))
            if (v->note == note && !v->released && !v->fading)
                return v;
        return nullptr;
    }

    // Marks pool voice v as sounding in part p and holding its sustain, as if a note were playing.
    Voice& holdVoice(int v, int note = 60, int p = 0) { return test::holdVoice(*multi, p, v, note); }

    std::unique_ptr<Multi> multi;
    std::vector<float> left, right;
};

} // namespace orrery::test
