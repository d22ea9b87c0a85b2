/*
 * Appends eighteen ready-made patches to the caller's list, in the order of the blocks. In each
 * block make() starts a builder, layer handles write oscillators, filters and envelopes into it,
 * patch-level calls add modulation, voicing, arpeggiator or effects as needed, and build() yields
 * the value that is pushed. A setting that a block leaves out stays as make() prepared it, so
 * several layers depend on those preset values. The ids of the modulation sources are looked up
 * once, before the first block, and shared by the rest. build() has to come last, because a
 * setting written after it would not be in the pushed patch.
 */
#include "factory/FactoryCategories.h"

#include "factory/VortexSlot.h"
#include "factory/PatchBuilder.h"
#include "factory/RecipeNames.h"

namespace orrery::factory {

namespace {

// Every make() call below takes this constant, so the eighteen patches share one spelling and a
// typo in one block cannot split them into two groups.
constexpr const char* kClassics = "Synth Classics";

} // namespace

// The Synth Classics patches: analog poly brass, strings and pads, mono leads and basses,
// stepped and phase-distortion wavetables, a vector pad mixed by the Vortex, a sequenced bass
// and two tape-replay sample patches. Each writes its layers A to D in order, then its
// modulation, voicing (with the glide of each gliding layer), Vortex, arpeggiator and effects.
void addClassics(std::vector<PatchData>& out, Multi& multi)
{
    using namespace recipe;
    // These sources belong to layer A. A patch that routes one must set that LFO or envelope on
    // layer A, even when the target covers all layers, as in the vibrato of Triple Osc Lead.
    const int lfo1A = modSource("LFO 1 (A)"), lfo2A = modSource("LFO 2 (A)"), modEnvA = modSource("A Mod Env");
    // The player's controllers work in two ways: as the source of a slot, or as the fourth
    // argument of mod(), where they control how much of an LFO gets through.
    const int wheel = modSource("Mod Wheel"), aftertouch = modSource("Aftertouch");

    {  // 1
        // The four texts after multi are name, group, sub-group and library. All are plain
        // strings, so two of them swapped by mistake would still compile.
        PatchBuilder p = make(multi, "Poly Brass Pad", kClassics, "Poly", "Analog Legends",
                              { "Warm", "Analog", "Vintage", "Lush", "Epic" },
                              "Saw and pulse through the OTA 24 dB filter, slow envelope sweep and chorus.");
        // The handle writes into p. Nothing reads the handle itself later: p.build() alone
        // delivers the patch.
        PatchBuilder::Layer a = p.layer(kLayerA);
        a.synth("analog/saw", 0);
        a.filter(0, "ota_lp24", 900, 0.2, 0, 0.5);
        // The filter envelope adds 0.3 to the cutoff at its peak and 0.3 x 0.5 = 0.15 while a key
        // is held. With f1EnvVelocity at 0 the sweep is equally deep for soft and hard notes.
        a.set(f1EnvAmount, 0.3).set(f1EnvVelocity, 0);
        a.set(filtAttack, 0.3).set(filtDecay, 1.5).set(filtSustain, 0.5).set(filtRelease, 1);
        a.set(ampAttack, 0.15).set(ampDecay, 1).set(ampSustain, 1).set(ampRelease, 1);
        PatchBuilder::Layer b = p.layer(kLayerB);
        b.synth("analog/pulse_pwm", 0.4);
        // Seven cents is a factor of about 1.00405: at 440 Hz this layer runs at 441.8 Hz and
        // beats against layer A almost twice a second.
        b.set(fine, 7);
        b.set(level, -8);
        // The filter and both envelopes repeat layer A's values. Change them in both places, or
        // the two waves will open and fade at different times and stop sounding like one voice.
        b.filter(0, "ota_lp24", 900, 0.2, 0, 0.5);
        b.set(f1EnvAmount, 0.3).set(f1EnvVelocity, 0);
        b.set(filtAttack, 0.3).set(filtDecay, 1.5).set(filtSustain, 0.5).set(filtRelease, 1);
        b.set(ampAttack, 0.15).set(ampDecay, 1).set(ampSustain, 1).set(ampRelease, 1);
        p.fx(0, "chorus", { { "Mix", 40 }, { "Rate", 0.5 }, { "Depth", 55 } });
        p.fx(1, "hall_reverb", { { "Mix", 25 }, { "Decay", 3 }, { "Pre-Delay", 25 } });
        out.push_back(p.build());
    }
    {  // 2
        PatchBuilder p = make(multi, "Analog Strings Sweep", kClassics, "Poly", "Analog Legends",
                              { "Warm", "Analog", "Vintage", "Evolving", "Lush" },
                              "2-pole multimode filter morphing from low-pass to band-pass under a slow LFO.");
        PatchBuilder::Layer a = p.layer(kLayerA);
        a.synth("analog/saw", 0);
        a.set(uniOn, 1).set(uniVoices, 2).set(uniDetune, 10).set(uniSpread, 0.7).set(uniMix, 1);
        a.filter(0, "pole2_multi", 1800, 0.25, 0, 0);
        a.set(ampAttack, 0.4).set(ampDecay, 1).set(ampSustain, 1).set(ampRelease, 1.2);
        // Sync 0 leaves the LFO on its own rate instead of the tempo. Trigger 1 restarts it with
        // the note, in contrast to LFO 1 of Matrix Swirl Pad, which has trigger 0 and runs free.
        a.set(lfo2Wave, 1).set(lfo2Rate, 0.12).set(lfo2Sync, 0).set(lfo2Delay, 0).set(lfo2Fade, 0).set(lfo2Trigger, 1);
        // One LFO moves both the filter's variant and, at a fifth of the depth (0.08 against 0.4),
        // its cutoff, so the morph and the brightness change in step.
        p.mod(lfo2A, layerTarget(kLayerA, f1Variant), 0.4);
        p.mod(lfo2A, layerTarget(kLayerA, f1Cutoff), 0.08);
        p.fx(0, "chorus", { { "Mix", 30 }, { "Rate", 0.4 }, { "Depth", 45 } });
        p.fx(1, "plate_reverb", { { "Mix", 22 }, { "Decay", 2.8 } });
        out.push_back(p.build());
    }
    {  // 3
        // The vibrato LFO of layer A is written after layer C, just before the slot it drives.
        PatchBuilder p = make(multi, "Triple Osc Lead", kClassics, "Mono", "Lead Theory",
                              { "Warm", "Analog", "Vintage", "Aggressive", "Static" },
                              "Three oscillators (saw, saw +5 cents, square -1 oct) into a driven ladder "
                              "- the original mono-synth lead.");
        PatchBuilder::Layer a = p.layer(kLayerA);
        a.synth("analog/saw", 0);
        a.filter(0, "ladder_lp24", 2000, 0.3, 0.3, 0.5);
        a.set(f1EnvAmount, 0.2).set(f1EnvVelocity, 0);
        a.set(filtAttack, 0.01).set(filtDecay, 0.5).set(filtSustain, 0.5).set(filtRelease, 0.2);
        a.set(ampAttack, 0.003).set(ampDecay, 1).set(ampSustain, 1).set(ampRelease, 0.15);
        PatchBuilder::Layer b = p.layer(kLayerB);
        b.synth("analog/saw", 0);
        b.set(fine, 5);
        b.set(level, -6);
        b.filter(0, "ladder_lp24", 2000, 0.3, 0.3, 0.5);
        b.set(f1EnvAmount, 0.2).set(f1EnvVelocity, 0);
        b.set(filtAttack, 0.01).set(filtDecay, 0.5).set(filtSustain, 0.5).set(filtRelease, 0.2);
        b.set(ampAttack, 0.003).set(ampDecay, 1).set(ampSustain, 1).set(ampRelease, 0.15);
        PatchBuilder::Layer c = p.layer(kLayerC);
        c.synth("analog/square", 0);
        c.set(octave, -1);
        c.set(level, -9);
        // The sub-octave is not a copy of A and B: it passes 0 where they pass 0.3, and it writes
        // no f1EnvAmount or filter envelope, so those keep the values from make().
        c.filter(0, "ladder_lp24", 2000, 0.3, 0, 0.5);
        c.set(ampAttack, 0.003).set(ampDecay, 1).set(ampSustain, 1).set(ampRelease, 0.15);
        a.set(lfo1Wave, 0).set(lfo1Rate, 5.5).set(lfo1Sync, 0).set(lfo1Delay, 0).set(lfo1Fade, 0.3).set(lfo1Trigger, 1);
        // The LFO sits on layer A but bends all layers, so the three oscillators keep their tuning
        // to each other. The wheel controls the depth, and lfo1Fade lets the vibrato come in
        // gradually.
        p.mod(lfo1A, allLayersTarget(kPitchTarget), 0.006, wheel);
        p.set(voiceMode, 2);  // Legato
        p.set(patchVoices, 1);
        // Glide is set per layer, unlike voiceMode, so it is written three times. A layer with
        // another time or mode would reach the new pitch at a different moment, and the stack
        // would drift out of tune during each slide.
        a.set(glide, 0.05).set(glideMode, 2).set(gliss, 0);  // constant rate
        b.set(glide, 0.05).set(glideMode, 2).set(gliss, 0);
        c.set(glide, 0.05).set(glideMode, 2).set(gliss, 0);
        out.push_back(p.build());
    }
    {  // 4
        PatchBuilder p = make(multi, "Stepped Wave Glass", kClassics, "Digital", "Digital Frontiers",
                              { "Bright", "Digital", "Vintage", "Cold", "Evolving" },
                              "Wavetable sweep from a fast envelope over stepped digital tables, analog filter after.");
        PatchBuilder::Layer a = p.layer(kLayerA);
        a.synth("digital/ppg_scan", 0);
        a.filter(0, "classic_lp24", 5000, 0.15, 0, 0.5);
        a.set(ampAttack, 0.002).set(ampDecay, 1.5).set(ampSustain, 0.5).set(ampRelease, 0.8);
        a.set(modAttack, 0.001).set(modDecay, 1.2).set(modSustain, 0.2).set(modRelease, 0.5);
        // At its peak the envelope adds 0.7 to the shape, then falls to 0.2 x 0.7 = 0.14 while the
        // key is held. Its decay of 1.2 is shorter than the amp's 1.5, so the sweep is over before
        // the loudness settles.
        p.mod(modEnvA, layerTarget(kLayerA, shape), 0.7);
        p.fx(0, "chorus", { { "Mix", 25 }, { "Rate", 0.6 }, { "Depth", 40 } });
        p.fx(1, "plate_reverb", { { "Mix", 22 }, { "Decay", 2.5 } });
        out.push_back(p.build());
    }
    {  // 5
        PatchBuilder p = make(multi, "Neon Rain Pad", kClassics, "Poly", "Cinematic Horizons",
                              { "Dark", "Lush", "Vintage", "Sad", "Epic" },
                              "Polyphonic brass-pad with aftertouch filter and vibrato, drowned in a huge reverb "
                              "- neon rain.");
        PatchBuilder::Layer a = p.layer(kLayerA);
        a.synth("analog/saw", 0);
        a.set(uniOn, 1).set(uniVoices, 2).set(uniDetune, 9).set(uniSpread, 0.7).set(uniMix, 1);
        a.filter(0, "ota_lp24", 1100, 0.25, 0, 0.5);
        a.set(f1EnvAmount, 0.2).set(f1EnvVelocity, 0);
        a.set(filtAttack, 0.6).set(filtDecay, 2).set(filtSustain, 0.6).set(filtRelease, 2);
        a.set(ampAttack, 0.35).set(ampDecay, 1).set(ampSustain, 1).set(ampRelease, 2.5);
        a.set(lfo1Wave, 0).set(lfo1Rate, 5.2).set(lfo1Sync, 0).set(lfo1Delay, 0).set(lfo1Fade, 0.3).set(lfo1Trigger, 1);
        // Aftertouch has two jobs: as a source it opens the cutoff here, and in the next slot it
        // brings in the vibrato, so pressing harder makes the chord brighter and less steady at
        // once.
        p.mod(aftertouch, allLayersTarget(f1Cutoff), 0.25);
        p.mod(lfo1A, allLayersTarget(kPitchTarget), 0.006, aftertouch);
        // A second slot with the same LFO and target gives the wheel its own, shallower vibrato,
        // 0.004 against 0.006. A keyboard that sends no aftertouch can still reach the effect this
        // way.
        p.mod(lfo1A, allLayersTarget(kPitchTarget), 0.004, wheel);
        p.fx(0, "grand_verb", { { "Mix", 40 }, { "Decay", 9 }, { "Size", 90 }, { "Pre-Delay", 30 } });
        out.push_back(p.build());
    }
    {  // 6
        PatchBuilder p = make(multi, "Fat Poly Stack", kClassics, "Poly", "Analog Legends",
                              { "Warm", "Analog", "Aggressive", "Vintage", "Wide" },
                              "Saw and square stacked and detuned through the 2-pole low-pass for big eighties brass.");
        PatchBuilder::Layer a = p.layer(kLayerA);
        a.synth("analog/saw", 0);
        a.set(uniOn, 1).set(uniVoices, 2).set(uniDetune, 14).set(uniSpread, 0.7).set(uniMix, 1);
        a.filter(0, "pole2_lp", 1500, 0.15, 0, 0.5);
        a.set(f1EnvAmount, 0.35).set(f1EnvVelocity, 0);
        a.set(filtAttack, 0.005).set(filtDecay, 0.4).set(filtSustain, 0.5).set(filtRelease, 0.3);
        a.set(ampAttack, 0.005).set(ampDecay, 1).set(ampSustain, 1).set(ampRelease, 0.3);
        PatchBuilder::Layer b = p.layer(kLayerB);
        b.synth("analog/square", 0);
        // Eight cents down is a factor of about 0.9954, so at 440 Hz the square sounds at 438 Hz,
        // two beats a second away from an undetuned saw. The filter and envelopes that follow must
        // be kept equal to layer A's by hand.
        b.set(fine, -8);
        b.set(level, -9);
        b.filter(0, "pole2_lp", 1500, 0.15, 0, 0.5);
        b.set(f1EnvAmount, 0.35).set(f1EnvVelocity, 0);
        b.set(filtAttack, 0.005).set(filtDecay, 0.4).set(filtSustain, 0.5).set(filtRelease, 0.3);
        b.set(ampAttack, 0.005).set(ampDecay, 1).set(ampSustain, 1).set(ampRelease, 0.3);
        p.fx(0, "room_reverb", { { "Mix", 18 }, { "Decay", 1 } });
        out.push_back(p.build());
    }
    {  // 7
        // High-pass into low-pass (balance fully on filter 2), the envelope on filter 2.
        PatchBuilder p = make(multi, "Dual Filter Growl", kClassics, "Mono", "Analog Legends",
                              { "Aggressive", "Gritty", "Analog", "Vintage", "Rhythmic" },
                              "Screaming high-pass into low-pass with edge clipping, both resonant "
                              "- the classic dual-filter snarl.");
        PatchBuilder::Layer a = p.layer(kLayerA);
        a.synth("analog/saw", 0);
        a.filter(0, "edge_hp", 300, 0.6, 0.4, 0.5);
        a.filter(1, "edge_lp", 1400, 0.65, 0.4, 0.5);
        a.set(filterBalance, 1);
        // The filt times act on the low-pass because the amount goes to f2EnvAmount, where the
        // single-filter patches use f1EnvAmount. The cutoff gets 0.3 at the peak and 0.3 x 0.2 =
        // 0.06 while held.
        a.set(f2EnvAmount, 0.3).set(f2EnvVelocity, 0);
        a.set(filtAttack, 0.001).set(filtDecay, 0.4).set(filtSustain, 0.2).set(filtRelease, 0.2);
        a.set(ampAttack, 0.002).set(ampDecay, 1).set(ampSustain, 1).set(ampRelease, 0.15);
        // The wheel is routed to f2Cutoff to match the balance: filter 2 is the one whose output
        // is heard.
        p.mod(wheel, layerTarget(kLayerA, f2Cutoff), 0.25);
        p.set(voiceMode, 2);  // Legato
        p.set(patchVoices, 1);
        a.set(glide, 0.03).set(glideMode, 0).set(gliss, 0);  // linear
        out.push_back(p.build());
    }
    {  // 8
        PatchBuilder p = make(multi, "Pedal Bass Thunder", kClassics, "Mono", "Bass Foundry",
                              { "Dark", "Warm", "Analog", "Vintage", "Epic" },
                              "Huge pedal-synth bass with long decay - the prog-rock floor shaker.");
        PatchBuilder::Layer a = p.layer(kLayerA);
        a.synth("analog/saw", 0);
        a.set(octave, -1);
        a.filter(0, "ladder_lp24", 300, 0.2, 0, 0.5);
        a.set(f1EnvAmount, 0.25).set(f1EnvVelocity, 0);
        a.set(filtAttack, 0.005).set(filtDecay, 1).set(filtSustain, 0.2).set(filtRelease, 0.5);
        a.set(ampAttack, 0.005).set(ampDecay, 2).set(ampSustain, 0.6).set(ampRelease, 0.6);
        PatchBuilder::Layer b = p.layer(kLayerB);
        b.synth("analog/triangle", 0);
        b.set(octave, -1);
        b.set(level, -6);
        // These are layer A's four amp times, so the triangle stays at the same strength relative
        // to the saw through the long decay. No filter is chosen for this layer, which leaves it
        // with the preset one.
        b.set(ampAttack, 0.005).set(ampDecay, 2).set(ampSustain, 0.6).set(ampRelease, 0.6);
        // Mono, where the lead and the growl use Legato. In the usual sense of the two terms, each
        // new note starts the filter and amp decays afresh instead of carrying on from the last
        // one.
        p.set(voiceMode, 1);  // Mono
        p.set(patchVoices, 1);
        p.fx(0, "mono_bass", { { "Frequency", 110 } });
        out.push_back(p.build());
    }
    {  // 9
        // Four layers at one level; the Vortex X axis trades A against B, Y trades C against D.
        PatchBuilder p = make(multi, "Vector Synthesis Pad", kClassics, "Digital", "Digital Frontiers",
                              { "Evolving", "Digital", "Vintage", "Lush", "Wide" },
                              "Four wavetables mixed with the Vortex as a vector joystick (X: A/B, Y: C/D).");
        PatchBuilder::Layer a = p.layer(kLayerA);
        a.synth("digital/vector_scan", 0);
        // The amp times have to agree in all four layers. Otherwise the blend chosen with the
        // Vortex would shift by itself while notes swell and fade.
        a.set(ampAttack, 0.5).set(ampDecay, 1).set(ampSustain, 1).set(ampRelease, 1.5);
        a.set(level, -10);
        a.filter(0, "smooth_lp", 5000, 0, 0, 0.5);
        PatchBuilder::Layer b = p.layer(kLayerB);
        b.synth("hybrid/analog_strings", 0);
        b.set(ampAttack, 0.5).set(ampDecay, 1).set(ampSustain, 1).set(ampRelease, 1.5);
        b.set(level, -10);
        b.filter(0, "smooth_lp", 5000, 0, 0, 0.5);
        PatchBuilder::Layer c = p.layer(kLayerC);
        c.synth("vocal/choir_aah_ooh", 0);
        c.set(ampAttack, 0.5).set(ampDecay, 1).set(ampSustain, 1).set(ampRelease, 1.5);
        c.set(level, -10);
        c.filter(0, "smooth_lp", 5000, 0, 0, 0.5);
        PatchBuilder::Layer d = p.layer(kLayerD);
        d.synth("bell/celestial", 0);
        d.set(ampAttack, 0.5).set(ampDecay, 1).set(ampSustain, 1).set(ampRelease, 1.5);
        d.set(level, -10);
        d.filter(0, "smooth_lp", 5000, 0, 0, 0.5);
        // The second argument numbers the slot and the third picks the axis. The depths in a pair
        // are equal and opposite: for a given X, layer A's level moves by -0.25 times X and layer
        // B's by +0.25 times X, while C and D are left alone.
        vortexSlot(p, 1, 0, layerTarget(kLayerA, level), -0.25);  // X
        vortexSlot(p, 2, 0, layerTarget(kLayerB, level), 0.25);   // X
        vortexSlot(p, 3, 1, layerTarget(kLayerC, level), -0.25);  // Y
        vortexSlot(p, 4, 1, layerTarget(kLayerD, level), 0.25);   // Y
        p.fx(0, "chorus", { { "Mix", 30 }, { "Rate", 0.4 }, { "Depth", 45 } });
        p.fx(1, "hall_reverb", { { "Mix", 28 }, { "Decay", 3.5 }, { "Pre-Delay", 25 } });
        out.push_back(p.build());
    }
    {  // 10
        PatchBuilder p = make(multi, "Phase Pulse Pad", kClassics, "Digital", "FM Revival",
                              { "Digital", "Vintage", "Bright", "Evolving", "Clean" },
                              "Resonant pulse pad with slowly swept phase distortion.");
        PatchBuilder::Layer a = p.layer(kLayerA);
        a.synth("digital/cz_reso_pulse", 0);
        a.set(uniOn, 1).set(uniVoices, 2).set(uniDetune, 8).set(uniSpread, 0.7).set(uniMix, 1);
        a.set(ampAttack, 0.3).set(ampDecay, 1).set(ampSustain, 1).set(ampRelease, 1.2);
        a.set(lfo2Wave, 1).set(lfo2Rate, 0.2).set(lfo2Sync, 0).set(lfo2Delay, 0).set(lfo2Fade, 0).set(lfo2Trigger, 1);
        // The filter has to be switched off explicitly. Leaving out the filter() call, as other
        // layers do, would keep the preset filter in the path.
        a.set(f1Type, 0);  // filter 1 off
        p.mod(lfo2A, layerTarget(kLayerA, shape), 0.3);
        p.fx(0, "chorus", { { "Mix", 35 }, { "Rate", 0.5 }, { "Depth", 45 } });
        p.fx(1, "plate_reverb", { { "Mix", 22 }, { "Decay", 2.5 } });
        out.push_back(p.build());
    }
    {  // 11
        // An eight-step sixteenth sequence with octave jumps, a rest and one slide; the
        // arpeggiator is written before the voicing.
        PatchBuilder p = make(multi, "Mono Sequence Bass", kClassics, "Mono", "Pulse & Motion",
                              { "Rhythmic", "Analog", "Vintage", "Clean", "Happy" },
                              "Square plus sub-octave mono bass with a 16th sequence from the arpeggiator.");
        PatchBuilder::Layer a = p.layer(kLayerA);
        a.synth("analog/square", 0);
        a.filter(0, "classic_lp24", 600, 0.35, 0, 0.5);
        // Unlike the other patches that set it, this one has a nonzero f1EnvVelocity, so how hard
        // a note is struck changes how far the filter opens. With filtSustain at 0 the cutoff then
        // falls all the way back to 600.
        a.set(f1EnvAmount, 0.35).set(f1EnvVelocity, 0.5);
        a.set(filtAttack, 0.001).set(filtDecay, 0.15).set(filtSustain, 0).set(filtRelease, 0.08);
        a.set(ampAttack, 0.001).set(ampDecay, 0.2).set(ampSustain, 0.4).set(ampRelease, 0.05);
        PatchBuilder::Layer b = p.layer(kLayerB);
        b.synth("analog/square", 0);
        b.set(octave, -1);
        b.set(level, -8);
        b.set(ampAttack, 0.001).set(ampDecay, 0.2).set(ampSustain, 0.4).set(ampRelease, 0.05);
        b.filter(0, "classic_lp24", 600, 0, 0, 0.5);
        // The 8 goes with the eight steps below, which are numbered from 1. Change the two
        // together when the sequence gets longer or shorter.
        arpeggiator(p, 0, 10, 2, 0.6, 8, 0);  // Up, 1/16
        // Names for the step kinds keep that column apart from the bare 0 and 1 values in the
        // columns after it.
        constexpr int note = 0, rest = 1, octUp = 4;
        arpStepValues(p, 1, note, 1, 1, 0, 0);
        arpStepValues(p, 2, note, 0.6, 1, 0, 0);
        arpStepValues(p, 3, octUp, 0.8, 1, 0, 0);
        arpStepValues(p, 4, note, 0.6, 1, 0, 0);
        // A rest still takes up its sixteenth, so the steps after it keep their place. Eight
        // sixteenths fill half a 4/4 bar, and the pattern comes round twice per bar.
        arpStepValues(p, 5, rest, 0.8, 1, 0, 0);
        // The sixth argument is 1 on this step alone, which marks it as the slide.
        arpStepValues(p, 6, note, 0.9, 1, 1, 0);
        arpStepValues(p, 7, octUp, 0.7, 1, 0, 0);
        arpStepValues(p, 8, note, 0.6, 1, 0, 0);
        p.set(voiceMode, 2);  // Legato
        p.set(patchVoices, 1);
        out.push_back(p.build());
    }
    {  // 12
        // The marimba layer keeps the preset filter and envelopes: a plain attack transient.
        PatchBuilder p = make(multi, "Fantasia Bells", kClassics, "Digital", "Hybrid Instruments",
                              { "Bright", "Dreamy", "Vintage", "Lush", "Hybrid" },
                              "LA-synthesis classic: glass-marimba attack transient over a breathy digital pad, "
                              "chorus and reverb.");
        PatchBuilder::Layer a = p.layer(kLayerA);
        // Sample ids carry the "factory:" prefix, while the wavetable names given to synth() have
        // none.
        a.sample("factory:mallet/glass_marimba");
        a.set(level, -8);
        PatchBuilder::Layer b = p.layer(kLayerB);
        b.synth("hybrid/celestial_pad", 0);
        b.set(uniOn, 1).set(uniVoices, 3).set(uniDetune, 9).set(uniSpread, 0.7).set(uniMix, 1);
        b.filter(0, "smooth_lp", 6000, 0, 0, 0.5);
        // The attack of 0.4 lets the pad rise behind the marimba strike; a much shorter one would
        // cover the transient.
        b.set(ampAttack, 0.4).set(ampDecay, 1).set(ampSustain, 0.9).set(ampRelease, 2);
        b.set(level, -10);
        PatchBuilder::Layer c = p.layer(kLayerC);
        c.synth("additive/brilliance", 0);
        c.set(octave, 1);
        c.set(level, -18);
        // With sustain at 0 this layer dies away during its decay however long the key is held, so
        // it brightens the start of the note and leaves the pad to carry the rest.
        c.set(ampAttack, 0.001).set(ampDecay, 1.5).set(ampSustain, 0).set(ampRelease, 1);
        p.fx(0, "chorus", { { "Mix", 40 }, { "Rate", 0.6 }, { "Depth", 50 } });
        p.fx(1, "hall_reverb", { { "Mix", 30 }, { "Decay", 4 }, { "Pre-Delay", 25 } });
        out.push_back(p.build());
    }
    {  // 13
        PatchBuilder p = make(multi, "Tape Flutes", kClassics, "Tape", "Organic Spaces",
                              { "Vintage", "Sad", "Soft", "Organic", "Dreamy" },
                              "Tape-replay flutes: wobbly, slightly detuned and limited, with the classic 8-second feel.");
        PatchBuilder::Layer a = p.layer(kLayerA);
        a.sample("factory:winds/flute");
        a.set(ampAttack, 0.05).set(ampDecay, 1).set(ampSustain, 1).set(ampRelease, 0.25);
        a.filter(0, "smooth_lp", 5000, 0, 0, 0.5);
        // Effect settings are matched by name, so their order is free and a call may leave one
        // out, as Tape Choir does with Saturation. A Mix of 90 keeps a little of the steady flute
        // under the wobbling copy.
        p.fx(0, "cassette", { { "Wow", 35 }, { "Flutter", 25 }, { "Saturation", 30 }, { "Age", 40 }, { "Mix", 90 } });
        p.fx(1, "room_reverb", { { "Mix", 20 }, { "Decay", 1.2 } });
        out.push_back(p.build());
    }
    {  // 14
        PatchBuilder p = make(multi, "Tape Choir", kClassics, "Tape", "Voices & Choirs",
                              { "Vintage", "Sad", "Eerie", "Organic", "Lush" },
                              "Tape-replay choir with wow, age and a big plate.");
        PatchBuilder::Layer a = p.layer(kLayerA);
        a.sample("factory:vocal/choir_aah");
        a.set(ampAttack, 0.1).set(ampDecay, 1).set(ampSustain, 1).set(ampRelease, 0.4);
        a.filter(0, "smooth_lp", 4500, 0, 0, 0.5);
        // The wobble comes from this effect alone. The patch has no mod() call, so without it a
        // plain filtered choir sample with reverb would remain.
        p.fx(0, "cassette", { { "Wow", 40 }, { "Flutter", 25 }, { "Age", 50 }, { "Mix", 90 } });
        p.fx(1, "plate_reverb", { { "Mix", 28 }, { "Decay", 3 } });
        out.push_back(p.build());
    }
    {  // 15
        PatchBuilder p = make(multi, "Chorus Poly Strings", kClassics, "Poly", "Analog Legends",
                              { "Warm", "Analog", "Vintage", "Lush", "Soft" },
                              "Single saw with a high-pass, slow attack and deep stereo chorus - 80s string pad.");
        PatchBuilder::Layer a = p.layer(kLayerA);
        a.synth("analog/saw", 0);
        a.filter(0, "ota_hp", 250, 0, 0, 0.5);
        a.filter(1, "ota_lp24", 3500, 0.1, 0, 0.5);
        // As in Dual Filter Growl, the sound is taken after the second filter. Together the two
        // leave a band from about 250 to 3500.
        a.set(filterBalance, 1);
        a.set(ampAttack, 0.6).set(ampDecay, 1).set(ampSustain, 1).set(ampRelease, 1.5);
        // Voices is a selector, not a count: 2 gives the three voices noted at the end of the
        // line, so writing 3 would pick another setting.
        p.fx(0, "chorus", { { "Rate", 0.8 }, { "Depth", 80 }, { "Voices", 2 }, { "Mix", 60 } });  // 3 voices
        p.fx(1, "plate_reverb", { { "Mix", 20 }, { "Decay", 2.5 } });
        out.push_back(p.build());
    }
    {  // 16
        // LFO 1 runs free and LFO 2 modulates its rate as well as pan and cutoff.
        PatchBuilder p = make(multi, "Matrix Swirl Pad", kClassics, "Poly", "Analog Legends",
                              { "Evolving", "Analog", "Vintage", "Wide", "Lush" },
                              "Matrix-modulated pad: two LFOs cross-modulate pulse width, pan and filter "
                              "for constant swirl.");
        PatchBuilder::Layer a = p.layer(kLayerA);
        a.synth("pwm/stacked", 0.3);
        a.filter(0, "pole2_lp", 1800, 0.2, 0, 0.5);
        a.set(ampAttack, 0.5).set(ampDecay, 1).set(ampSustain, 1).set(ampRelease, 1.5);
        a.set(lfo1Wave, 1).set(lfo1Rate, 0.35).set(lfo1Sync, 0).set(lfo1Delay, 0).set(lfo1Fade, 0).set(lfo1Trigger, 0);
        a.set(lfo2Wave, 0).set(lfo2Rate, 0.13).set(lfo2Sync, 0).set(lfo2Delay, 0).set(lfo2Fade, 0).set(lfo2Trigger, 1);
        p.mod(lfo1A, layerTarget(kLayerA, symmetry), 0.3);
        p.mod(lfo2A, layerTarget(kLayerA, pan), 0.3);
        p.mod(lfo2A, layerTarget(kLayerA, f1Cutoff), 0.1);
        // LFO 2 speeds up and slows down LFO 1, which in turn moves the symmetry, so the swirl
        // does not settle into a short loop. Even without this slot the rates 0.35 and 0.13 stand
        // 35 to 13, a ratio with no common factor.
        p.mod(lfo2A, layerTarget(kLayerA, lfo1Rate), 0.2);
        p.fx(0, "chorus", { { "Mix", 30 }, { "Rate", 0.4 }, { "Depth", 40 } });
        p.fx(1, "hall_reverb", { { "Mix", 25 }, { "Decay", 3 }, { "Pre-Delay", 25 } });
        out.push_back(p.build());
    }
    {  // 17
        PatchBuilder p = make(multi, "Poly Sync Sweep", kClassics, "Poly", "Analog Legends",
                              { "Bright", "Analog", "Vintage", "Evolving", "Aggressive" },
                              "Polyphonic hard-sync sweep on every chord via the filter envelope "
                              "- a classic five-voice trick.");
        PatchBuilder::Layer a = p.layer(kLayerA);
        a.synth("analog/sync_sweep", 0);
        a.set(syncOn, 1);
        // This is the resting point of the sweep, to which the modulation below is added.
        a.set(sync, 10);
        a.filter(0, "ota_lp24", 3000, 0.15, 0, 0.5);
        a.set(ampAttack, 0.005).set(ampDecay, 1).set(ampSustain, 1).set(ampRelease, 0.6);
        a.set(modAttack, 0.001).set(modDecay, 1.5).set(modSustain, 0).set(modRelease, 0.5);
        // The mod envelope, not the filter envelope, drives the sweep. It adds up to 0.4 and falls
        // back to nothing over its decay of 1.5, so a held chord ends at the base sync value.
        p.mod(modEnvA, layerTarget(kLayerA, sync), 0.4);
        p.fx(0, "chorus", { { "Mix", 25 }, { "Rate", 0.5 }, { "Depth", 40 } });
        p.fx(1, "plate_reverb", { { "Mix", 20 }, { "Decay", 2.2 } });
        out.push_back(p.build());
    }
    {  // 18
        PatchBuilder p = make(multi, "Analog Brass Hits", kClassics, "Poly", "Analog Legends",
                              { "Bright", "Analog", "Rhythmic", "Vintage", "Happy" },
                              "Short punchy synth-brass hits with filter snap - the 80s pop stab.");
        PatchBuilder::Layer a = p.layer(kLayerA);
        a.synth("analog/saw", 0);
        a.set(uniOn, 1).set(uniVoices, 2).set(uniDetune, 10).set(uniSpread, 0.7).set(uniMix, 1);
        a.filter(0, "pole2_lp", 800, 0.2, 0, 0.5);
        a.set(f1EnvAmount, 0.45).set(f1EnvVelocity, 0);
        // The snap comes from the filter closing in 0.25, half the amp decay of 0.5. Its
        // contribution drops from 0.45 at the peak to 0.45 x 0.2 = 0.09, so the brightness is gone
        // before the loudness settles.
        a.set(filtAttack, 0.01).set(filtDecay, 0.25).set(filtSustain, 0.2).set(filtRelease, 0.2);
        a.set(ampAttack, 0.005).set(ampDecay, 0.5).set(ampSustain, 0.4).set(ampRelease, 0.2);
        p.fx(0, "room_reverb", { { "Mix", 20 }, { "Decay", 1 } });
        out.push_back(p.build());
    }
}

} // namespace orrery::factory
