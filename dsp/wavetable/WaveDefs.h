#pragma once
// The recipes of the 161 factory wavetables. A wave is not stored anywhere: its WaveDef names it
// and holds a generator that writes the harmonic spectrum of any frame. The position of a recipe
// in makeWaveDefs() is the wave's persistent index (bank, layer wave parameter, editor menus), so
// the order is part of the design and only ever grows at the end.
//
// Generator contract: called once per frame j = 0..F-1 (F = max(frames, 1)) in rising j on the
// bank's build thread, with pos = j / (F - 1) (0 when F = 1) and a zero-filled spectrum. It adds
// partials or replaces the spectrum; the caller then clears the mean and normalises the frame,
// so generators never scale their output. A generator is a pure function of (j, pos) and its
// captured parameters: every build gives the same tables.
#include "dsp/Spectrum.h"

#include <functional>
#include <string>
#include <vector>

namespace orrery::dsp::detail {

using WaveGenerator = std::function<void(int frame, double pos, Spectrum& spectrum)>;

struct WaveDef {
    std::string id;       // "analog/saw": family prefix + short lower-case name
    std::string name;     // display name, "Saw"
    std::string category; // family display name, "Analog"
    int frames = 16;
    WaveGenerator generator;
};

// Appends recipes to the list being built; the family functions call add() once per wave in the
// order of their wave list.
class Builder {
public:
    explicit Builder(std::vector<WaveDef>& target) : list(&target) {}

    void add(const char* id, const char* name, const char* category, int frames, WaveGenerator generator)
    {
        list->push_back(WaveDef { id, name, category, frames, std::move(generator) });
    }

private:
    std::vector<WaveDef>* list;
};

// All 161 recipes in their fixed order: Analog, PWM, Digital, FM, Vocal, Organ, Bell, EDM,
// Additive, Noise, Hybrid.
std::vector<WaveDef> makeWaveDefs();

} // namespace orrery::dsp::detail
