#pragma once
// Offsets of the layer parameters the voice reads at start, retarget and release, within a
// layer's 333 values (the envelope and LFO blocks have their own offset names in
// LayerEnvelope.h and Lfo.h).
namespace orrery::layeroffset {

inline constexpr int mode = 3;  // "Synth" / "Sample"
inline constexpr int phaseRand = 10;
inline constexpr int uniOn = 31, uniVoices = 32, uniScatter = 35;
inline constexpr int harmOn = 38, harmLvl1 = 42, harmLvl2 = 43, harmLvl3 = 44;
inline constexpr int smpStart = 47, smpStartRand = 48, smpReverse = 49, smpLoop = 50, smpXfade = 51,
                     smpTimbre = 52;
inline constexpr int qzOn = 54;
inline constexpr int glideOn = 69;
inline constexpr int granOn = 71;
inline constexpr int octave = 88, coarse = 89;
inline constexpr int glide = 94;
inline constexpr int autoBend = 97;
inline constexpr int f1Type = 103, f2Type = 111;
inline constexpr int lfo1 = 313, lfo2 = 323;  // the LFOs' ten-value blocks

} // namespace orrery::layeroffset
