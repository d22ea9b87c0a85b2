#pragma once
// The eleven wave families in list order. Each family function appends its waves to the recipe
// list with Builder::add, in the order of its wave list; makeWaveDefs() walks this table.
#include "dsp/wavetable/WaveDefs.h"

namespace orrery::dsp::detail {

void addAnalogWaves(Builder& b);
void addPwmWaves(Builder& b);
void addDigitalWaves(Builder& b);
void addFmWaves(Builder& b);
void addVocalWaves(Builder& b);
void addOrganWaves(Builder& b);
void addBellWaves(Builder& b);
void addEdmWaves(Builder& b);
void addAdditiveWaves(Builder& b);
void addNoiseWaves(Builder& b);
void addHybridWaves(Builder& b);

struct WaveFamily {
    const char* category; // display name, shared by every wave of the family
    const char* idPrefix;
    int numWaves;
    void (*add)(Builder&);
};

inline constexpr WaveFamily kWaveFamilies[] = {
    { .category = "Analog", .idPrefix = "analog/", .numWaves = 22, .add = &addAnalogWaves },
    { .category = "PWM", .idPrefix = "pwm/", .numWaves = 8, .add = &addPwmWaves },
    { .category = "Digital", .idPrefix = "digital/", .numWaves = 20, .add = &addDigitalWaves },
    { .category = "FM", .idPrefix = "fm/", .numWaves = 15, .add = &addFmWaves },
    { .category = "Vocal", .idPrefix = "vocal/", .numWaves = 16, .add = &addVocalWaves },
    { .category = "Organ", .idPrefix = "organ/", .numWaves = 12, .add = &addOrganWaves },
    { .category = "Bell", .idPrefix = "bell/", .numWaves = 12, .add = &addBellWaves },
    { .category = "EDM", .idPrefix = "edm/", .numWaves = 16, .add = &addEdmWaves },
    { .category = "Additive", .idPrefix = "additive/", .numWaves = 14, .add = &addAdditiveWaves },
    { .category = "Noise", .idPrefix = "noise/", .numWaves = 10, .add = &addNoiseWaves },
    { .category = "Hybrid", .idPrefix = "hybrid/", .numWaves = 16, .add = &addHybridWaves },
};

inline constexpr int kNumFactoryWaves = 161;

constexpr int countFamilyWaves()
{
    int n = 0;
    for (const WaveFamily& f : kWaveFamilies)
        n += f.numWaves;
    return n;
}
static_assert(countFamilyWaves() == kNumFactoryWaves);

} // namespace orrery::dsp::detail
