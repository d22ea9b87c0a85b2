#pragma once
// The process-wide bank of the 644 selectable wavetables: the 161 factory waves and, for each, a
// hollow, an octaves and a twelfths variant.
//
//   in:   the wave recipes (makeWaveDefs), rendered by one background build thread
//   out:  getTable(index) for the voices (audio thread), the listing for menus and patch files
//
// Wave index space: 0..160 the base waves in recipe order; 161 + 3i + v the variants of base
// wave i (v = 0 hollow, 1 octaves, 2 twelfths). Each table is published by a release store the
// moment it is finished, so a patch can play while the rest is still building; getTable() is an
// acquire load and returns null until then. Published tables never change and live as long as
// the bank. Obtain the bank through juce::SharedResourcePointer<WavetableBank>: one bank per
// process, destroyed with its last holder (destruction finishes the wave in progress, joins the
// build thread and frees every table).
#include "dsp/wavetable/Wavetable.h"

#include <memory>
#include <string>
#include <string_view>

namespace orrery::dsp {

struct WaveInfo {
    std::string id;       // "analog/saw", "analog/saw_hollow"
    std::string name;     // "Saw", "Saw Hollow"
    std::string category; // family display name, "Analog"
};

class WavetableBank {
public:
    static constexpr int kNumBaseWaves = 161;
    static constexpr int kNumWaves = kNumBaseWaves * 4;
    // The name of the build thread (within the 15 bytes the system keeps of one), which ends once
    // every table is published: a debugger, a profiler or a test tells it from the others by it.
    static constexpr const char* kBuildThreadName = "Tessella waves";

    WavetableBank();
    ~WavetableBank();
    WavetableBank(const WavetableBank&) = delete;
    WavetableBank& operator=(const WavetableBank&) = delete;

    // Wave index of an id, or -1. Retired ids are recognised by their FNV-1a hash.
    int findById(std::string_view id) const;
    // The listing record; an empty record for an index outside 0..643.
    const WaveInfo& getInfo(int index) const noexcept;
    int getNumWaves() const noexcept;
    // The published table, or null when the index is out of range or the table is not built yet.
    const Wavetable* getTable(int index) const noexcept;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

namespace detail {

struct WaveDef;

// Renders frame j of a wave into kMipFrameSize floats and scales it so that its peak over all
// levels is at most 0.99 and its RMS over level 0 at most 0.42, with one of them reached (a
// silent frame is left unscaled). This is exactly what the build thread publishes.
void renderWaveFrame(const WaveDef& def, int frame, float* out);

} // namespace detail
} // namespace orrery::dsp
