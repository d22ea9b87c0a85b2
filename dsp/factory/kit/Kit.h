#pragma once
// The factory-source kit: everything a category renderer builds its zones from, in one include.
//
//   zones      buildZones / buildSingle / rootsEvery, Rng (ZoneBuilder.h, Rng.h)
//              finishOneShot / finishLoop, periodicProcess(Stereo) with LoopPlan (Finishing.h)
//   numbers    smoothstep, clamp01, nearest, catmullRom, softClip, decayFactor, sectionAngle,
//              timeConstantFactor, noteHz, snapToLoop, centsAbove (KitMath.h)
//              fastSinCycles, sinTable (dsp/SinTable.h)
//   sections   tuneSection, distinctLoopCycles (detuned players on a seamless loop) (SectionTuning.h)
//   filters    Biquad (lowPass, highPass, bandPass, peaking, resonator), Svf, DcBlocker,
//              BodyResonator, FormantFilter with Vowel / kVowels, blendVowels
//   sources    BasicShapes via shapes(), FastOsc, chooseMipLevel / readMip, PeriodicRandom,
//              addModal with Mode and Strike, renderModalNote with ModalNote,
//              WaveguideString with StringParams, pluckExcitation
//   space      Reverb
//   events     addWrapped (events mixed into a loop cycle, wrapping at its end) (LoopBuffer.h)
//   rate       decimate2 (96 kHz renders to 48 kHz zones)
//
// Everything runs at 48 kHz (kFactoryRate) in double precision unless a name says otherwise,
// keeps its state in the object or buffers it is given, and takes its randomness only from the
// Rng it is handed, so zones render the same on any number of threads.
#include "dsp/SinTable.h"
#include "dsp/factory/Finishing.h"
#include "dsp/factory/Rng.h"
#include "dsp/factory/ZoneBuilder.h"
#include "dsp/factory/kit/BakeLoop.h"
#include "dsp/factory/kit/BasicShapes.h"
#include "dsp/factory/kit/Biquad.h"
#include "dsp/factory/kit/DcBlocker.h"
#include "dsp/factory/kit/Decimate.h"
#include "dsp/factory/kit/FastOsc.h"
#include "dsp/factory/kit/KitMath.h"
#include "dsp/factory/kit/LoopBuffer.h"
#include "dsp/factory/kit/Modal.h"
#include "dsp/factory/kit/ModalNote.h"
#include "dsp/factory/kit/PeriodicRandom.h"
#include "dsp/factory/kit/ResonatorBanks.h"
#include "dsp/factory/kit/Reverb.h"
#include "dsp/factory/kit/SectionTuning.h"
#include "dsp/factory/kit/Svf.h"
#include "dsp/factory/kit/VowelBlend.h"
#include "dsp/factory/kit/WaveguideString.h"
#include "dsp/filter/Vowels.h"
