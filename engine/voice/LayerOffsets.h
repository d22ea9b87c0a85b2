#pragma once
// Names for the parameter offsets the voice reads: layer offsets (0..332 within a layer's block
// of the part snapshot) and patch-level offsets (indices into PartContext::patchValues).
//
// The numbers are the parameter model's row order (params/LayerParams.cpp, PatchParams.cpp),
// which is a file format and never changes; these names only keep the voice code readable.
// Envelope and LFO blocks have their own inner offsets (envparam in LayerEnvelope.h,
// lfoparam in Lfo.h).

namespace orrery {

namespace layerparam {
inline constexpr int on = 0, mute = 1, solo = 2, mode = 3, wave = 4, shape = 5, symmetry = 6, syncOn = 7,
                     sync = 8, drift = 9, phaseRand = 10, noise = 11, noiseColor = 12;
inline constexpr int fmOn = 13, fmDepth = 14, fmRatio = 15, fmFine = 16, fmWave = 17, fmFb = 18;
inline constexpr int ringOn = 19, ringDepth = 20, ringRatio = 21, ringWave = 22;
inline constexpr int wsOn = 23, wsType = 24, wsAmount = 25, wsMix = 26;
inline constexpr int crushOn = 27, crushBits = 28, crushRate = 29, crushMix = 30;
inline constexpr int uniOn = 31, uniVoices = 32, uniDetune = 33, uniSpread = 34, uniScatter = 35, uniMix = 36,
                     uniAnalog = 37;
// Harmony voices 2..4: interval i at harmInt1 + i, level i at harmLvl1 + i (i = 0..2).
inline constexpr int harmOn = 38, harmInt1 = 39, harmLvl1 = 42, harmDetune = 45, harmSpread = 46;
inline constexpr int smpStart = 47, smpStartRand = 48, smpReverse = 49, smpLoop = 50, smpXfade = 51,
                     smpTimbre = 52, smpKeyTrack = 53;
// Zone-mix corners: mode m (0 fader, 1 notes, 2 velocity) at qzCorners + 4 m: In, Full, End, Out.
inline constexpr int qzOn = 54, qzX = 55, qzY = 56, qzCorners = 57;
inline constexpr int glideOn = 69, link = 70;
inline constexpr int granOn = 71, granPos = 72, granSpeed = 73, granSize = 74, granDensity = 75,
                     granPosRand = 76, granPitchRand = 77, granQuant = 78, granSpread = 79, granIntensity = 80,
                     granWindow = 81, granReverse = 82;
inline constexpr int fsOn = 83, fs1 = 84, fs2 = 85, fsRouting = 86, fsMix = 87;
inline constexpr int octave = 88, coarse = 89, fine = 90, keyTrack = 91, bendUp = 92, bendDown = 93, glide = 94,
                     glideMode = 95, gliss = 96, autoBend = 97, autoBendTime = 98;
inline constexpr int level = 99, pan = 100, velSens = 101, auxSend = 102;
// Filter f (0, 1) starts at filterBase[f]; its eight values follow filterparam.
inline constexpr int filterBase[2] = { 103, 111 };
inline constexpr int filterRouting = 119, filterBalance = 120;
inline constexpr int envBase = 121, envStride = 64;  // envelope e (0 amp, 1 filter, 2 mod)
inline constexpr int lfo1 = 313, lfo2 = 323;
} // namespace layerparam

// The start code's names: every layerparam name, plus a few spelled its own way.
namespace layeroffset {
using namespace layerparam;
inline constexpr int harmLvl2 = 43, harmLvl3 = 44, f1Type = 103, f2Type = 111;
} // namespace layeroffset

namespace filterparam {
inline constexpr int type = 0, cutoff = 1, resonance = 2, drive = 3, variant = 4, keyTrack = 5, envAmount = 6,
                     envVelocity = 7;
}

// Patch-level values as the part hands them to its voices (PartContext::patchValues).
namespace patchparam {
inline constexpr int level = 0, pan = 1, voices = 2, voiceMode = 3, velCurve = 4, transpose = 5, tone = 6,
                     ambience = 7, filterMacro = 8, envMacro = 9, vibrato = 10, unison = 11, auxReturn = 12;
inline constexpr int mpeBend = 17, vibRate = 18, gFilterOn = 19, gFilterRes = 20, gFilterEnv = 21,
                     uniDetune = 22;
inline constexpr int ampA = 23, ampD = 24, ampS = 25, ampR = 26, ampVel = 27;
inline constexpr int filtA = 28, filtD = 29, filtS = 30, filtR = 31, filtVel = 32;
inline constexpr int scale = 42, qzOn = 44, qzMode = 45, qzFader = 46;
} // namespace patchparam

} // namespace orrery
