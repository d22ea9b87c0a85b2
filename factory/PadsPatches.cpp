/*
 * Appends thirty-two pad patches to the caller's list, one block each, with the running number
 * beside the opening brace. In a block the builder p owns the patch, while the handles a, b and c
 * write to its layers and stay usable after p has received modulation routes. Routes connect a
 * source, looked up by name, to a target on one layer or on all layers, and an optional last
 * argument scales the route by a second source. One patch routes the Vortex through vortexSlot()
 * instead. The slow movement comes mostly from LFO 2 or from a long mod envelope, while LFO 1
 * often serves as vibrato under the wheel.
 */
#include "factory/FactoryCategories.h"

#include "factory/PatchBuilder.h"
#include "factory/RecipeNames.h"
#include "factory/VortexSlot.h"

namespace orrery::factory {

namespace {

// One constant for the category keeps its spelling the same in all the make() calls below.
constexpr const char* kPads = "Pads";

} // namespace

// The Pads patches, in library order: warm, evolving, bright, dark and vocal pads. The first,
// "Velvet Horizon", is the library's first entry and so the sound part 1 plays at start-up.
// Each patch writes its layer calls and layer writes, then its modulations, effects and
// patch-level values, in that order: the order of the writes decides what a later write replaces.
void addPads(std::vector<PatchData>& out, Multi& multi)
{
    using namespace recipe;
    {  // 1
        PatchBuilder p = make(multi, "Velvet Horizon", kPads, "Warm", "Tessella Core",
                              { "Warm", "Lush", "Soft", "Analog", "Wide" },
                              "Detuned soft saws over an analog string bed, slow filter swell and ensemble shimmer.");
        PatchBuilder::Layer a = p.layer(kLayerA);
        a.synth("analog/soft_saw", 0);
        a.set(uniOn, 1).set(uniVoices, 4).set(uniDetune, 12).set(uniSpread, 0.8).set(uniMix, 1);
        a.filter(0, "ota_lp24", 1400, 0.15, 0, 0.5);
        // With f1EnvVelocity at 0 the filter swell has the same depth for soft and hard playing.
        a.set(f1EnvAmount, 0.25).set(f1EnvVelocity, 0);
        // The filter envelope needs 1.8 s to peak and the amplitude 1.2 s, so the tone goes on
        // brightening after full volume is reached, then settles to 0.4 of the sweep.
        a.set(filtAttack, 1.8).set(filtDecay, 3).set(filtSustain, 0.4).set(filtRelease, 2.5);
        a.set(ampAttack, 1.2).set(ampDecay, 2).set(ampSustain, 0.9).set(ampRelease, 2.8);
        a.set(lfo2Wave, 1).set(lfo2Rate, 0.12).set(lfo2Sync, 0).set(lfo2Delay, 0).set(lfo2Fade, 0).set(lfo2Trigger, 1);
        PatchBuilder::Layer b = p.layer(kLayerB);
        b.synth("hybrid/analog_strings", 0);
        // Layer B sits 10 below the level layer A is left at, and comes in and fades out more
        // slowly (1.6 s and 3 s against 1.2 s and 2.8 s), so the strings are felt most at the
        // edges of a note.
        b.set(level, -10);
        b.filter(0, "warm_lp", 2600, 0, 0, 0.5);
        b.set(ampAttack, 1.6).set(ampDecay, 2).set(ampSustain, 1).set(ampRelease, 3);
        b.set(pan, 0.1);
        // The LFO moves the cutoff of layer A alone, while the wheel route below reaches both
        // layers. The strings keep a steady tone until the player moves the wheel.
        p.mod(modSource("LFO 2 (A)"), layerTarget(kLayerA, f1Cutoff), 0.06);
        p.mod(modSource("Mod Wheel"), allLayersTarget(f1Cutoff), 0.2);
        p.fx(0, "ensemble", { { "Mix", 45 } });
        p.fx(1, "hall_reverb", { { "Mix", 32 }, { "Decay", 4.5 }, { "Pre-Delay", 25 } });
        // The one pad that writes its own voice count.
        p.set(patchVoices, 16);
        out.push_back(p.build());
    }
    {  // 2
        PatchBuilder p = make(multi, "Analog Blanket", kPads, "Warm", "Analog Legends",
                              { "Warm", "Analog", "Vintage", "Soft", "Static" },
                              "Classic PWM pad with slow pulse-width motion, 2-pole filter and tape warmth.");
        PatchBuilder::Layer a = p.layer(kLayerA);
        a.synth("pwm/classic", 0.4);
        a.set(uniOn, 1).set(uniVoices, 3).set(uniDetune, 9).set(uniSpread, 0.7).set(uniMix, 1);
        a.filter(0, "pole2_lp", 1800, 0.2, 0, 0.5);
        // The envelope lifts the cutoff by a modest 0.15 and holds half of that, so the filter
        // moves gently under the pulse-width motion and does not compete with it.
        a.set(f1EnvAmount, 0.15).set(f1EnvVelocity, 0);
        a.set(filtAttack, 0.8).set(filtDecay, 2).set(filtSustain, 0.5).set(filtRelease, 2);
        a.set(ampAttack, 0.7).set(ampDecay, 1.5).set(ampSustain, 0.9).set(ampRelease, 2.2);
        a.set(lfo2Wave, 1).set(lfo2Rate, 0.35).set(lfo2Sync, 0).set(lfo2Delay, 0).set(lfo2Fade, 0).set(lfo2Trigger, 1);
        a.set(drift, 0.35);
        // One LFO drives both symmetry and shape. The two move in lockstep and are heard as one
        // motion, with symmetry taking the larger share (0.35 against 0.2).
        p.mod(modSource("LFO 2 (A)"), layerTarget(kLayerA, symmetry), 0.35);
        p.mod(modSource("LFO 2 (A)"), layerTarget(kLayerA, shape), 0.2);
        // This LFO is set up after the routes above, which works because the handle a still writes
        // into p's layer A. The fade of 0.3 lets the vibrato ease in on each note.
        a.set(lfo1Wave, 0).set(lfo1Rate, 5.5).set(lfo1Sync, 0).set(lfo1Delay, 0).set(lfo1Fade, 0.3).set(lfo1Trigger, 1);
        // The last argument makes the wheel scale the route: at rest there is no vibrato, and at
        // full travel the depth reaches 0.004. The target is the pitch of all layers, so a layer
        // added later would follow as well.
        p.mod(modSource("LFO 1 (A)"), allLayersTarget(kPitchTarget), 0.004, modSource("Mod Wheel"));
        // The three slots run in order: the chorus widens the pad, the tape stage colours the
        // widened signal, and the plate comes last so that its tail is not driven by the tape.
        p.fx(0, "chorus", { { "Mix", 45 }, { "Rate", 0.4 }, { "Depth", 60 } });
        p.fx(1, "tape_machine", { { "Drive", 25 } });
        p.fx(2, "plate_reverb", { { "Mix", 25 }, { "Decay", 3 } });
        out.push_back(p.build());
    }
    {  // 3
        PatchBuilder p = make(multi, "Honey Haze", kPads, "Warm", "Hybrid Instruments",
                              { "Warm", "Lush", "Hybrid", "Dreamy", "Soft" },
                              "Warm analog pad sample blended with a tri-saw "
                              "synth layer and a gently breathing low-pass.");
        PatchBuilder::Layer a = p.layer(kLayerA);
        a.sample("factory:atmos/warm_analog");
        // A high cutoff of 3000 leaves the sample mostly open. The breathing comes from layer B,
        // whose filter sits much lower at 1200.
        a.filter(0, "smooth_lp", 3000, 0, 0, 0.5);
        a.set(ampAttack, 0.9).set(ampDecay, 2).set(ampSustain, 1).set(ampRelease, 2.5);
        a.set(level, -7);
        PatchBuilder::Layer b = p.layer(kLayerB);
        b.synth("analog/tri_saw", 0);
        b.set(uniOn, 1).set(uniVoices, 3).set(uniDetune, 14).set(uniSpread, 0.7).set(uniMix, 1);
        b.filter(0, "warm_lp", 1200, 0.1, 0, 0.5);
        b.set(ampAttack, 1.4).set(ampDecay, 2).set(ampSustain, 0.85).set(ampRelease, 2.5);
        b.set(level, -11);
        // Sources are numbered across the layers: layer A has LFO 1 and LFO 2, so the lfo1 fields
        // of layer B are heard through the source called "LFO 3 (B)". Asking for "LFO 1 (A)" in
        // the route below would pick up layer A's LFO and leave these settings unused.
        b.set(lfo1Wave, 0).set(lfo1Rate, 0.18).set(lfo1Sync, 0).set(lfo1Delay, 0).set(lfo1Fade, 0).set(lfo1Trigger, 1);
        p.mod(modSource("LFO 3 (B)"), layerTarget(kLayerB, f1Cutoff), 0.08);
        p.mod(modSource("Mod Wheel"), allLayersTarget(f1Cutoff), 0.15);
        p.fx(0, "ensemble", { { "Mix", 35 } });
        p.fx(1, "hall_reverb", { { "Mix", 30 }, { "Decay", 4 }, { "Pre-Delay", 25 } });
        out.push_back(p.build());
    }
    {  // 4
        PatchBuilder p = make(multi, "Chorus Dawn", kPads, "Warm", "Analog Legends",
                              { "Warm", "Analog", "Vintage", "Wide", "Happy" },
                              "Soft PWM with the classic stereo chorus, a touch of sub-octave and a gentle attack.");
        PatchBuilder::Layer a = p.layer(kLayerA);
        a.synth("pwm/soft_pwm", 0.3);
        a.filter(0, "ota_lp24", 2200, 0.1, 0, 0.5);
        // Partial key tracking opens the filter somewhat for higher notes, so they do not turn
        // dull, without making the top as bright as full tracking would.
        a.set(f1KeyTrack, 0.4);
        a.set(ampAttack, 0.35).set(ampDecay, 1.5).set(ampSustain, 0.85).set(ampRelease, 1.6);
        a.set(lfo2Wave, 1).set(lfo2Rate, 0.6).set(lfo2Sync, 0).set(lfo2Delay, 0).set(lfo2Fade, 0).set(lfo2Trigger, 1);
        a.set(drift, 0.25);
        PatchBuilder::Layer b = p.layer(kLayerB);
        b.synth("analog/square", 0);
        b.set(octave, -1);
        b.set(level, -16);
        b.filter(0, "classic_lp12", 900, 0, 0, 0.5);
        // The same four envelope times as layer A. The sub-octave then starts and stops with the
        // main tone and is heard as part of it; change one set and the other should follow.
        b.set(ampAttack, 0.35).set(ampDecay, 1.5).set(ampSustain, 0.85).set(ampRelease, 1.6);
        // The LFO works on layer A's shape; the square an octave below keeps a constant width and
        // so a steady bass.
        p.mod(modSource("LFO 2 (A)"), layerTarget(kLayerA, shape), 0.25);
        p.fx(0, "chorus", { { "Rate", 0.5 }, { "Depth", 70 }, { "Voices", 1 }, { "Mix", 55 } });
        p.fx(1, "plate_reverb", { { "Mix", 22 }, { "Decay", 2.2 } });
        out.push_back(p.build());
    }
    {  // 5
        PatchBuilder p = make(multi, "Felt Cloud", kPads, "Warm", "Granular Worlds",
                              { "Warm", "Granular", "Intimate", "Soft", "Organic" },
                              "Felt piano smeared into a slow grain cloud with a sine pad underneath.");
        PatchBuilder::Layer a = p.layer(kLayerA);
        a.sample("factory:keys/felt_piano");
        // The grains replace normal playback of the piano sample, so the hammer strike is spread
        // out. The 1 s attack hides what is left of it.
        a.granular(0.15, 0.05, 180, 0.7, 0.2, 0, 0.7);
        a.filter(0, "smooth_lp", 4000, 0, 0, 0.5);
        a.set(ampAttack, 1).set(ampDecay, 2).set(ampSustain, 1).set(ampRelease, 3);
        a.set(level, -5);
        PatchBuilder::Layer b = p.layer(kLayerB);
        b.synth("analog/sine_tri", 0);
        // The sine-triangle layer is well under the grains (level -14 against -5) and has a longer
        // attack of 1.5 s. It fills in the pitch centre that a cloud of grains tends to blur.
        b.set(level, -14);
        b.filter(0, "classic_lp12", 1500, 0, 0, 0.5);
        b.set(ampAttack, 1.5).set(ampDecay, 2).set(ampSustain, 0.9).set(ampRelease, 3);
        // The negative amount makes the grains shorter as the wheel goes up, which turns the
        // smooth cloud rougher and more granular.
        p.mod(modSource("Mod Wheel"), layerTarget(kLayerA, granSize), -0.2);
        p.fx(0, "dense_verb", { { "Mix", 35 }, { "Decay", 4 } });
        out.push_back(p.build());
    }
    {  // 6
        PatchBuilder p = make(multi, "Amber Waves", kPads, "Warm", "Ambient Dreams",
                              { "Warm", "Evolving", "Lush", "Dreamy", "Analog" },
                              "Drifting saws through a parallel low-pass/band-pass pair, crossfaded by a slow LFO.");
        PatchBuilder::Layer a = p.layer(kLayerA);
        a.synth("analog/drift_saw", 0);
        a.set(uniOn, 1).set(uniVoices, 4).set(uniDetune, 16).set(uniSpread, 0.7).set(uniMix, 1);
        a.set(drift, 0.5);
        a.filter(0, "diode_lp24", 1500, 0.2, 0, 0.5);
        a.filter(1, "fat_bp", 900, 0.35, 0, 0.5);
        // Routing 1 runs the two filters side by side, and filterBalance decides how much of each
        // is heard. The crossfade below relies on this: the balance has to mix two separate
        // outputs, the low-pass and the band-pass.
        a.set(filterRouting, 1).set(filterBalance, 0.3);
        a.set(ampAttack, 1.5).set(ampDecay, 2.5).set(ampSustain, 0.9).set(ampRelease, 3.5);
        // Wave 8 is the smooth random shape, so the crossfade wanders and does not repeat in a
        // regular cycle.
        a.set(lfo2Wave, 8).set(lfo2Rate, 0.15).set(lfo2Sync, 0).set(lfo2Delay, 0).set(lfo2Fade, 0).set(lfo2Trigger, 1);
        // The same random movement goes to the balance and to the band-pass cutoff. As the mix
        // leans one way the band also shifts, so a given balance comes back with the same band
        // position.
        p.mod(modSource("LFO 2 (A)"), layerTarget(kLayerA, filterBalance), 0.35);
        p.mod(modSource("LFO 2 (A)"), layerTarget(kLayerA, f2Cutoff), 0.12);
        p.fx(0, "ensemble", { { "Mix", 30 } });
        p.fx(1, "grand_verb", { { "Mix", 30 }, { "Decay", 5.5 }, { "Size", 80 }, { "Pre-Delay", 30 } });
        out.push_back(p.build());
    }
    {  // 7
        PatchBuilder p = make(multi, "Glass Cathedral", kPads, "Evolving", "Tessella Core",
                              { "Bright", "Evolving", "Lush", "Airy", "Hybrid" },
                              "Vowel wavetable scanned by a slow LFO, glass "
                              "marimba sparkle and a cathedral-sized shimmer.");
        PatchBuilder::Layer a = p.layer(kLayerA);
        a.synth("vocal/glass_vowels", 0.2);
        a.set(uniOn, 1).set(uniVoices, 4).set(uniDetune, 14).set(uniSpread, 0.7).set(uniMix, 1);
        a.filter(0, "ota_lp24", 2600, 0.2, 0, 0.5);
        a.set(ampAttack, 1.4).set(ampDecay, 1).set(ampSustain, 0.85).set(ampRelease, 3.2);
        // The very low rate of 0.07 makes the vowel scan slower than most notes last. Since it
        // restarts per note, a short note hears just the first part of the scan.
        a.set(lfo2Wave, 1).set(lfo2Rate, 0.07).set(lfo2Sync, 0).set(lfo2Delay, 0).set(lfo2Fade, 0).set(lfo2Trigger, 1);
        PatchBuilder::Layer b = p.layer(kLayerB);
        b.sample("factory:mallet/glass_marimba");
        b.set(level, -12);
        b.set(octave, 1);
        b.filter(0, "classic_hp12", 400, 0, 0, 0.5);
        // Layer B is a strike over a slow pad. It is there after 2 ms and, with sustain 0, has
        // died away after about 1.5 s, which is roughly when layer A reaches full level at 1.4 s.
        // The two hand over to each other and do not stack.
        b.set(ampAttack, 0.002).set(ampDecay, 1.5).set(ampSustain, 0).set(ampRelease, 1.5);
        p.mod(modSource("LFO 2 (A)"), layerTarget(kLayerA, shape), 0.35);
        p.mod(modSource("Mod Wheel"), layerTarget(kLayerA, f1Cutoff), 0.2);
        p.fx(0, "shimmer_verb", { { "Mix", 30 }, { "Decay", 9 }, { "Shimmer", 35 } });
        out.push_back(p.build());
    }
    {  // 8
        PatchBuilder p = make(multi, "Spectral Tides", kPads, "Evolving", "Digital Frontiers",
                              { "Evolving", "Digital", "Cold", "Wide", "Modern" },
                              "Stepped wavetable sweep with Harmony fifths and a tidal LFO on shape and pan.");
        PatchBuilder::Layer a = p.layer(kLayerA);
        a.synth("digital/ppg_scan", 0.1);
        // The pairs are interval and level: a fifth (7 semitones) at 0.45 and an octave (12) at
        // 0.25. A played C also sounds the G and the C above it, so a full chord becomes dense
        // quickly.
        a.harmonia(7, 0.45, 12, 0.25);
        a.filter(0, "svf_lp", 3200, 0.25, 0, 0.5);
        a.set(ampAttack, 1).set(ampDecay, 2).set(ampSustain, 0.9).set(ampRelease, 2.5);
        a.set(lfo2Wave, 0).set(lfo2Rate, 0.05).set(lfo2Sync, 0).set(lfo2Delay, 0).set(lfo2Fade, 0).set(lfo2Trigger, 1);
        // Trigger 0 sets this LFO apart from the others: it does not restart with each note. The
        // pan therefore keeps its place as new notes come in, while LFO 2 starts the shape sweep
        // afresh for each one. The unequal rates, 0.21 and 0.05, keep the two from lining up in an
        // obvious pattern.
        a.set(lfo1Wave, 1).set(lfo1Rate, 0.21).set(lfo1Sync, 0).set(lfo1Delay, 0).set(lfo1Fade, 0).set(lfo1Trigger, 0);
        p.mod(modSource("LFO 2 (A)"), layerTarget(kLayerA, shape), 0.45);
        p.mod(modSource("LFO 1 (A)"), layerTarget(kLayerA, pan), 0.25);
        // The delay stands before the hall, so its repeats are softened by the reverb, and the
        // high cut of 6000 darkens them on the way in.
        p.fx(0, "stereo_delay", { { "Sync", 12 }, { "Feedback", 35 }, { "Mix", 22 }, { "High Cut", 6000 } });
        p.fx(1, "hall_reverb", { { "Mix", 30 }, { "Decay", 5 }, { "Pre-Delay", 25 } });
        p.set(patchLevel, -6.5);
        out.push_back(p.build());
    }
    {  // 9
        PatchBuilder p = make(multi, "Morphing Silk", kPads, "Evolving", "Hybrid Instruments",
                              { "Evolving", "Soft", "Lush", "Hybrid", "Dreamy" },
                              "Liquid morph wavetable driven by a long mod envelope over a silk pad sample.");
        PatchBuilder::Layer a = p.layer(kLayerA);
        a.synth("hybrid/liquid_morph", 0);
        a.set(uniOn, 1).set(uniVoices, 3).set(uniDetune, 10).set(uniSpread, 0.7).set(uniMix, 1);
        a.filter(0, "smooth_lp", 2400, 0.1, 0, 0.5);
        a.set(ampAttack, 1).set(ampDecay, 2).set(ampSustain, 0.9).set(ampRelease, 3);
        // This envelope is the morph itself. It climbs for 6 s, falls for 4 s and holds 0.6.
        // Through the route of 0.8 below, the shape offset reaches 0.8 at 6 s and settles at 0.6 x
        // 0.8 = 0.48 from 10 s on. The release of 3 s equals the amplitude release, so the morph
        // runs back while the note fades.
        a.set(modAttack, 6).set(modDecay, 4).set(modSustain, 0.6).set(modRelease, 3);
        PatchBuilder::Layer b = p.layer(kLayerB);
        b.sample("factory:atmos/silk_pad");
        b.set(level, -9);
        // The high-pass at 300 clears the low end of the sample, which leaves the bass to the
        // wavetable on layer A.
        b.filter(0, "smooth_hp", 300, 0, 0, 0.5);
        b.set(ampAttack, 2).set(ampDecay, 2).set(ampSustain, 1).set(ampRelease, 3);
        p.mod(modSource("A Mod Env"), layerTarget(kLayerA, shape), 0.8);
        a.set(lfo1Wave, 0).set(lfo1Rate, 5.5).set(lfo1Sync, 0).set(lfo1Delay, 0).set(lfo1Fade, 0.3).set(lfo1Trigger, 1);
        // Layer A's LFO bends the pitch of both layers. If the sample on layer B were left out, it
        // would stay still while the wavetable moved and the two would sound out of tune.
        p.mod(modSource("LFO 1 (A)"), allLayersTarget(kPitchTarget), 0.004, modSource("Mod Wheel"));
        p.fx(0, "chorus", { { "Mix", 30 }, { "Rate", 0.3 }, { "Depth", 50 } });
        p.fx(1, "dense_verb", { { "Mix", 35 }, { "Decay", 4.5 } });
        out.push_back(p.build());
    }
    {  // 10
        PatchBuilder p = make(multi, "Aurora Veil", kPads, "Evolving", "Granular Worlds",
                              { "Evolving", "Granular", "Airy", "Dreamy", "Wide" },
                              "Aurora wavetable layered with a granular scan through evolving spectra.");
        PatchBuilder::Layer a = p.layer(kLayerA);
        a.synth("hybrid/aurora", 0.3);
        a.set(uniOn, 1).set(uniVoices, 3).set(uniDetune, 12).set(uniSpread, 0.7).set(uniMix, 1);
        a.filter(0, "ota_lp24", 3000, 0.15, 0, 0.5);
        a.set(ampAttack, 1.5).set(ampDecay, 2).set(ampSustain, 0.9).set(ampRelease, 3.5);
        // A random LFO on the aurora table's shape means that a held note takes an irregular path
        // through the table.
        a.set(lfo2Wave, 8).set(lfo2Rate, 0.1).set(lfo2Sync, 0).set(lfo2Delay, 0).set(lfo2Fade, 0).set(lfo2Trigger, 1);
        PatchBuilder::Layer b = p.layer(kLayerB);
        b.sample("factory:atmos/evolving_spectra");
        b.granular(0.2, 0.15, 220, 0.6, 0.3, 0, 0.9);
        b.set(level, -7);
        b.set(ampAttack, 2).set(ampDecay, 2).set(ampSustain, 1).set(ampRelease, 3.5);
        // The grains are cut below 250, so their scatter is heard as air and texture and does not
        // cloud the low notes of layer A.
        b.filter(0, "classic_hp12", 250, 0, 0, 0.5);
        p.mod(modSource("LFO 2 (A)"), layerTarget(kLayerA, shape), 0.3);
        // With the wheel up, the grains of layer B spread further in pitch. Layer A is not routed
        // and goes on holding the true pitch of the chord.
        p.mod(modSource("Mod Wheel"), layerTarget(kLayerB, granPitchRand), 0.15);
        p.fx(0, "grand_verb", { { "Mix", 35 }, { "Decay", 7 }, { "Size", 80 }, { "Pre-Delay", 30 } });
        out.push_back(p.build());
    }
    {  // 11
        PatchBuilder p = make(multi, "Tidal Bloom", kPads, "Evolving", "Ambient Dreams",
                              { "Evolving", "Bright", "Lush", "Airy", "Digital" },
                              "Additive spectral bloom that opens over eight "
                              "seconds; aftertouch adds harmonic brilliance.");
        PatchBuilder::Layer a = p.layer(kLayerA);
        a.synth("additive/spectral_bloom", 0);
        a.set(uniOn, 1).set(uniVoices, 4).set(uniDetune, 9).set(uniSpread, 0.7).set(uniMix, 1);
        a.filter(0, "subtle_lp", 5000, 0, 0, 0.5);
        a.set(ampAttack, 2.5).set(ampDecay, 3).set(ampSustain, 0.9).set(ampRelease, 4);
        // The bloom takes 8 s to open and then stays open, because sustain is 1; the decay of 2 s
        // has nothing to fall to. The volume is full after 2.5 s, so most of the brightening
        // happens on a note that is already at full level.
        a.set(modAttack, 8).set(modDecay, 2).set(modSustain, 1).set(modRelease, 4);
        a.set(lfo2Wave, 0).set(lfo2Rate, 0.09).set(lfo2Sync, 0).set(lfo2Delay, 0).set(lfo2Fade, 0).set(lfo2Trigger, 1);
        p.mod(modSource("A Mod Env"), layerTarget(kLayerA, shape), 0.75);
        // The LFO moves the unison detune around its setting of 9, so the width of the beating
        // changes slowly and does not settle into one steady rate.
        p.mod(modSource("LFO 2 (A)"), layerTarget(kLayerA, uniDetune), 0.15);
        // Pressure adds to the envelope on the same target. At full bloom the two offsets make
        // 0.75 + 0.2 = 0.95; pressing early in the note gives brightness that the envelope has not
        // yet reached.
        p.mod(modSource("Aftertouch"), layerTarget(kLayerA, shape), 0.2);
        p.fx(0, "shimmer_verb", { { "Mix", 28 }, { "Decay", 12 }, { "Shimmer", 45 } });
        out.push_back(p.build());
    }
    {  // 12
        PatchBuilder p = make(multi, "Orbital Bloom", kPads, "Evolving", "Tessella Core",
                              { "Evolving", "Wide", "Lush", "Modern", "Hybrid" },
                              "Two contrasting wavetables crossfaded with the Vortex: "
                              "X morphs timbre, Y opens filters, radius adds detune.");
        PatchBuilder::Layer a = p.layer(kLayerA);
        a.synth("hybrid/celestial_pad", 0);
        a.set(uniOn, 1).set(uniVoices, 3).set(uniDetune, 10).set(uniSpread, 0.7).set(uniMix, 1);
        a.filter(0, "ota_lp24", 2200, 0.2, 0, 0.5);
        a.set(ampAttack, 1.2).set(ampDecay, 2).set(ampSustain, 0.9).set(ampRelease, 3);
        PatchBuilder::Layer b = p.layer(kLayerB);
        b.synth("hybrid/ember_glow", 0);
        b.set(uniOn, 1).set(uniVoices, 3).set(uniDetune, 14).set(uniSpread, 0.7).set(uniMix, 1);
        b.filter(0, "pole2_lp", 1500, 0.2, 0, 0.5);
        // Both layers share the same amplitude envelope. Any difference between them during a note
        // then comes from the Vortex and not from one layer arriving late.
        b.set(ampAttack, 1.2).set(ampDecay, 2).set(ampSustain, 0.9).set(ampRelease, 3);
        b.set(level, -9);
        // The second argument numbers the slots 1 to 4 and the third picks the motion: 0 is X, 1
        // is Y and 2 is the radius. X has two slots with opposite signs, so moving it one way
        // morphs layer A and lowers layer B, and moving it the other way does the reverse. Keep
        // the signs opposite, or the crossfade becomes a plain volume change.
        vortexSlot(p, 1, 0, layerTarget(kLayerA, shape), 0.5);
        vortexSlot(p, 2, 0, layerTarget(kLayerB, level), -0.25);
        // Y and the radius address all layers at once, so the filters open together and the detune
        // grows on both wavetables, whichever of them is louder at that moment.
        vortexSlot(p, 3, 1, allLayersTarget(f1Cutoff), 0.25);
        vortexSlot(p, 4, 2, allLayersTarget(uniDetune), 0.3);
        p.fx(0, "ensemble", { { "Mix", 30 } });
        p.fx(1, "hall_reverb", { { "Mix", 32 }, { "Decay", 5 }, { "Pre-Delay", 25 } });
        out.push_back(p.build());
    }
    {  // 13
        PatchBuilder p = make(multi, "Particle Accretion", kPads, "Evolving", "Strange Machines",
                              { "Evolving", "Digital", "Eerie", "Granular", "Cold" },
                              "Particle-fold wavetable with crushed grains of spectral dust swirling around it.");
        PatchBuilder::Layer a = p.layer(kLayerA);
        a.synth("hybrid/particle_fold", 0.2);
        a.filter(0, "colorful_lp", 2500, 0.3, 0, 0.5);
        a.set(ampAttack, 1).set(ampDecay, 2).set(ampSustain, 0.9).set(ampRelease, 3);
        a.set(lfo2Wave, 1).set(lfo2Rate, 0.13).set(lfo2Sync, 0).set(lfo2Delay, 0).set(lfo2Fade, 0).set(lfo2Trigger, 1);
        PatchBuilder::Layer b = p.layer(kLayerB);
        b.sample("factory:textures/crystal_dust");
        b.granular(0.5, 0.3, 60, 0.45, 0.6, 7, 1);
        b.set(level, -10);
        // The grain pitches snap to a grid. The value 2 is also used in "Granite Halo", whose text
        // calls it fifths, while "Breath of Angels" uses 1 for octaves. Scattered grains then land
        // on related notes and not on arbitrary ones.
        b.set(granQuant, 2);
        b.set(ampAttack, 1.5).set(ampDecay, 2).set(ampSustain, 1).set(ampRelease, 3);
        // One LFO moves the shape and the filter resonance of layer A, so the tone gets sharper as
        // the table folds further. The smaller amount on resonance, 0.15, starts from 0.3.
        p.mod(modSource("LFO 2 (A)"), layerTarget(kLayerA, shape), 0.4);
        p.mod(modSource("LFO 2 (A)"), layerTarget(kLayerA, f1Resonance), 0.15);
        p.fx(0, "diffused_delay", { { "Sync", 9 }, { "Feedback", 45 }, { "Mix", 25 } });
        p.fx(1, "grand_verb", { { "Mix", 30 }, { "Decay", 6 }, { "Size", 80 }, { "Pre-Delay", 30 } });
        p.set(patchLevel, -6.6);
        out.push_back(p.build());
    }
    {  // 14
        PatchBuilder p = make(multi, "Crystal Canopy", kPads, "Bright", "Tessella Core",
                              { "Bright", "Airy", "Cold", "Wide", "Clean" },
                              "Ice-crystal wavetable with high-passed air, "
                              "wide unison and a shimmering octave tail.");
        PatchBuilder::Layer a = p.layer(kLayerA);
        a.synth("hybrid/ice_crystals", 0.4);
        a.set(uniOn, 1).set(uniVoices, 5).set(uniDetune, 11).set(uniSpread, 0.9).set(uniMix, 1);
        // The layer's filter is a high-pass, so nothing here tames the top end. The brightness is
        // set by the table's shape and by the noise below.
        a.filter(0, "smooth_hp", 180, 0, 0, 0.5);
        a.set(ampAttack, 0.8).set(ampDecay, 2).set(ampSustain, 0.9).set(ampRelease, 2.8);
        // A trace of noise, 0.04, supplies the air. It lies inside layer A, so it shares the
        // amplitude envelope and the high-pass and fades with the note.
        a.set(noise, 0.04).set(noiseColor, 0.6);
        a.set(lfo2Wave, 0).set(lfo2Rate, 0.11).set(lfo2Sync, 0).set(lfo2Delay, 0).set(lfo2Fade, 0).set(lfo2Trigger, 1);
        // LFO 2 moves the shape without any help from the player; LFO 1, set up below, waits for
        // the wheel. The two LFOs are kept apart so that the vibrato rate of 5.5 does not reach
        // the timbre.
        p.mod(modSource("LFO 2 (A)"), layerTarget(kLayerA, shape), 0.2);
        a.set(lfo1Wave, 0).set(lfo1Rate, 5.5).set(lfo1Sync, 0).set(lfo1Delay, 0).set(lfo1Fade, 0.3).set(lfo1Trigger, 1);
        p.mod(modSource("LFO 1 (A)"), allLayersTarget(kPitchTarget), 0.006, modSource("Mod Wheel"));
        p.fx(0, "shimmer_verb", { { "Mix", 32 }, { "Decay", 8 }, { "Shimmer", 50 } });
        out.push_back(p.build());
    }
    {  // 15
        PatchBuilder p = make(multi, "Supernova Pad", kPads, "Bright", "EDM Toolkit",
                              { "Bright", "Wide", "Epic", "Modern", "Lush" },
                              "Seven-voice supersaw wall with sidechain-style pumping and a ping-pong halo.");
        PatchBuilder::Layer a = p.layer(kLayerA);
        a.synth("analog/supersaw", 0);
        // Seven voices with a detune of 24 and full spread are the widest unison among the pads.
        // The large detune makes the wall; with a small one, seven voices would mostly thicken a
        // single tone.
        a.set(uniOn, 1).set(uniVoices, 7).set(uniDetune, 24).set(uniSpread, 1).set(uniMix, 1);
        a.filter(0, "ota_lp24", 6000, 0.1, 0, 0.5);
        a.set(ampAttack, 0.3).set(ampDecay, 1).set(ampSustain, 0.9).set(ampRelease, 1.5);
        // The pump comes first, so it ducks the dry pad while the echoes and the hall tail sound
        // on through the gaps. Placed after them, it would duck the whole mix.
        p.fx(0, "sidechain_pump", { { "Sync", 11 }, { "Depth", 45 } });
        p.fx(1, "ping_pong_delay", { { "Sync", 9 }, { "Feedback", 30 }, { "Mix", 18 } });
        p.fx(2, "hall_reverb", { { "Mix", 25 }, { "Decay", 3 }, { "Pre-Delay", 25 } });
        // The filter starts nearly open at 6000, so the wheel is given a negative amount and
        // closes it. Raising the wheel darkens the pad, the opposite of the other wheel-to-cutoff
        // routes here.
        p.mod(modSource("Mod Wheel"), allLayersTarget(f1Cutoff), -0.25);
        p.set(patchLevel, -3.4);
        out.push_back(p.build());
    }
    {  // 16
        PatchBuilder p = make(multi, "Halo Rise", kPads, "Bright", "Ambient Dreams",
                              { "Bright", "Airy", "Dreamy", "Lush", "Hybrid" },
                              "Shimmer-halo source plus additive brilliance that rises slowly under the mod wheel.");
        PatchBuilder::Layer a = p.layer(kLayerA);
        a.sample("factory:atmos/shimmer_halo");
        a.set(ampAttack, 1).set(ampDecay, 2).set(ampSustain, 1).set(ampRelease, 3);
        a.filter(0, "smooth_lp", 9000, 0, 0, 0.5);
        a.set(level, -6);
        PatchBuilder::Layer b = p.layer(kLayerB);
        b.synth("additive/brilliance", 0.3);
        b.set(uniOn, 1).set(uniVoices, 3).set(uniDetune, 8).set(uniSpread, 0.7).set(uniMix, 1);
        // The additive layer is cut below 600, so it adds brilliance over the sample without
        // doubling its body.
        b.filter(0, "smooth_hp", 600, 0, 0, 0.5);
        b.set(ampAttack, 2.5).set(ampDecay, 2).set(ampSustain, 0.8).set(ampRelease, 3);
        b.set(level, -14);
        // The wheel raises the level and the shape of layer B together, so the layer gets louder
        // and richer at once. With the wheel down it is still present, quietly at -14, and its 2.5
        // s attack keeps it behind the sample.
        p.mod(modSource("Mod Wheel"), layerTarget(kLayerB, level), 0.15);
        p.mod(modSource("Mod Wheel"), layerTarget(kLayerB, shape), 0.5);
        p.fx(0, "shimmer_verb", { { "Mix", 30 }, { "Decay", 10 }, { "Shimmer", 40 } });
        p.set(patchLevel, -3.3);
        out.push_back(p.build());
    }
    {  // 17
        PatchBuilder p = make(multi, "Silver Lining", kPads, "Bright", "FM Revival",
                              { "Bright", "Clean", "Digital", "Happy", "Static" },
                              "Gentle two-operator FM pad, with velocity "
                              "adding modulator depth for a brighter edge.");
        PatchBuilder::Layer a = p.layer(kLayerA);
        a.synth("analog/sine", 0);
        // The sine is the carrier and its brightness comes from fmDepth. A whole-number ratio of 2
        // puts the sidebands on harmonics of the note, which keeps the pad clean; a ratio such as
        // 1.41 would make it clangorous.
        a.set(fmOn, 1).set(fmDepth, 0.25).set(fmRatio, 2).set(fmFb, 0.05).set(fmWave, 0);
        a.set(uniOn, 1).set(uniVoices, 3).set(uniDetune, 7).set(uniSpread, 0.7).set(uniMix, 1);
        a.filter(0, "classic_lp12", 9000, 0, 0, 0.5);
        a.set(ampAttack, 0.4).set(ampDecay, 2).set(ampSustain, 0.85).set(ampRelease, 2);
        PatchBuilder::Layer b = p.layer(kLayerB);
        b.synth("fm/ratio_1_2", 0);
        b.set(level, -12);
        b.set(octave, 1);
        b.set(ampAttack, 0.6).set(ampDecay, 2).set(ampSustain, 0.7).set(ampRelease, 2);
        b.filter(0, "classic_lp12", 6000, 0, 0, 0.5);
        // Velocity and wheel add to the same depth. From the resting 0.25, a hard strike brings an
        // amount of 0.25 and a raised wheel another 0.2, so the brightest tone needs both. Layer B
        // is not routed and keeps its timbre at any velocity.
        p.mod(modSource("Velocity"), layerTarget(kLayerA, fmDepth), 0.25);
        p.mod(modSource("Mod Wheel"), layerTarget(kLayerA, fmDepth), 0.2);
        p.fx(0, "chorus", { { "Mix", 30 }, { "Rate", 0.4 }, { "Depth", 40 } });
        p.fx(1, "plate_reverb", { { "Mix", 26 }, { "Decay", 3 } });
        p.set(patchLevel, -4.9);
        out.push_back(p.build());
    }
    {  // 18
        PatchBuilder p = make(multi, "Bright Fifths", kPads, "Bright", "Analog Legends",
                              { "Bright", "Epic", "Wide", "Analog", "Static" },
                              "Harmony-stacked fifths and octaves for instant open-chord grandeur.");
        PatchBuilder::Layer a = p.layer(kLayerA);
        a.synth("analog/saw", 0);
        // Each key brings its own fifth and octave at 0.55 and 0.35. A single C sounds as an open
        // C and G, but a C major triad also gains G, B and D and so turns into a major ninth. The
        // patch suits single notes and open intervals best.
        a.harmonia(7, 0.55, 12, 0.35);
        a.set(uniOn, 1).set(uniVoices, 2).set(uniDetune, 10).set(uniSpread, 0.7).set(uniMix, 1);
        a.filter(0, "ota_lp24", 3500, 0.15, 0, 0.5);
        // No modulation route is written in this block. The movement within a note comes from this
        // filter envelope, which is equal at all velocities, and from the two detuned unison
        // voices.
        a.set(f1EnvAmount, 0.15).set(f1EnvVelocity, 0);
        a.set(filtAttack, 0.5).set(filtDecay, 2).set(filtSustain, 0.4).set(filtRelease, 1.5);
        a.set(ampAttack, 0.5).set(ampDecay, 2).set(ampSustain, 0.9).set(ampRelease, 2);
        p.fx(0, "ensemble", { { "Mix", 30 } });
        p.fx(1, "hall_reverb", { { "Mix", 28 }, { "Decay", 3.5 }, { "Pre-Delay", 25 } });
        out.push_back(p.build());
    }
    {  // 19
        PatchBuilder p = make(multi, "Morning Light", kPads, "Bright", "Organic Spaces",
                              { "Bright", "Happy", "Organic", "Airy", "Soft" },
                              "Breathy flute and harp spectrum pad with bird-like vibrato on the mod wheel.");
        PatchBuilder::Layer a = p.layer(kLayerA);
        a.synth("hybrid/harp_spectrum", 0.5);
        a.set(uniOn, 1).set(uniVoices, 3).set(uniDetune, 9).set(uniSpread, 0.7).set(uniMix, 1);
        a.filter(0, "smooth_lp", 5000, 0, 0, 0.5);
        a.set(ampAttack, 0.8).set(ampDecay, 2).set(ampSustain, 0.9).set(ampRelease, 2.5);
        PatchBuilder::Layer b = p.layer(kLayerB);
        b.sample("factory:winds/flute");
        b.set(level, -11);
        b.filter(0, "smooth_lp", 6000, 0, 0, 0.5);
        b.set(ampAttack, 1).set(ampDecay, 2).set(ampSustain, 1).set(ampRelease, 2);
        // The vibrato belongs to layer A's LFO 1 but is aimed at all layers, so flute and harp
        // table bend together. The calls stand after layer B's because the order between different
        // layers does not matter to these fields.
        a.set(lfo1Wave, 0).set(lfo1Rate, 5.8).set(lfo1Sync, 0).set(lfo1Delay, 0).set(lfo1Fade, 0.3).set(lfo1Trigger, 1);
        p.mod(modSource("LFO 1 (A)"), allLayersTarget(kPitchTarget), 0.006, modSource("Mod Wheel"));
        p.fx(0, "dense_verb", { { "Mix", 30 }, { "Decay", 3 } });
        p.set(patchLevel, -4.7);
        out.push_back(p.build());
    }
    {  // 20
        PatchBuilder p = make(multi, "Obsidian Field", kPads, "Dark", "Cinematic Horizons",
                              { "Dark", "Eerie", "Evolving", "Wide", "Hybrid" },
                              "Dark-matter wavetable over a sub-ocean drone; slow random filter wandering.");
        PatchBuilder::Layer a = p.layer(kLayerA);
        a.synth("hybrid/dark_matter", 0.2);
        a.set(uniOn, 1).set(uniVoices, 3).set(uniDetune, 12).set(uniSpread, 0.7).set(uniMix, 1);
        // The cutoff of 900 is the centre from which LFO 2 wanders by 0.12. With a low start and a
        // small amount the filter shifts the shade of the sound without opening it.
        a.filter(0, "diode_lp24", 900, 0.25, 0, 0.5);
        a.set(ampAttack, 1.8).set(ampDecay, 2).set(ampSustain, 0.9).set(ampRelease, 3.5);
        // Wave 8 is smooth random, and at a rate of 0.08 the changes are slow enough to pass
        // unnoticed as single events.
        a.set(lfo2Wave, 8).set(lfo2Rate, 0.08).set(lfo2Sync, 0).set(lfo2Delay, 0).set(lfo2Fade, 0).set(lfo2Trigger, 1);
        PatchBuilder::Layer b = p.layer(kLayerB);
        b.sample("factory:atmos/sub_ocean");
        b.set(level, -8);
        b.set(ampAttack, 2).set(ampDecay, 2).set(ampSustain, 1).set(ampRelease, 4);
        // The drone has a filter setting of its own and no route, so it stays level while layer A
        // moves above it.
        b.filter(0, "classic_lp24", 1200, 0, 0, 0.5);
        p.mod(modSource("LFO 2 (A)"), layerTarget(kLayerA, f1Cutoff), 0.12);
        // Shape follows the same random source as the cutoff, so both change at the same moments
        // and the result is one drifting colour.
        p.mod(modSource("LFO 2 (A)"), layerTarget(kLayerA, shape), 0.3);
        p.fx(0, "grand_verb", { { "Mix", 30 }, { "Decay", 8 }, { "Size", 80 }, { "Pre-Delay", 30 } });
        p.set(patchLevel, -3.2);
        out.push_back(p.build());
    }
    {  // 21
        PatchBuilder p = make(multi, "Low Cathedral", kPads, "Dark", "Organic Spaces",
                              { "Dark", "Epic", "Sad", "Organic", "Static" },
                              "Cathedral mixture organ tone, filtered low and placed in a vast stone hall.");
        PatchBuilder::Layer a = p.layer(kLayerA);
        a.synth("organ/cathedral_mixture", 0.4);
        // A low cutoff of 1100 takes away the upper ranks of the mixture. The block writes no
        // modulation, so this tone holds for the length of the note.
        a.filter(0, "warm_lp", 1100, 0.1, 0, 0.5);
        a.set(ampAttack, 1.2).set(ampDecay, 2).set(ampSustain, 1).set(ampRelease, 4);
        PatchBuilder::Layer b = p.layer(kLayerB);
        b.synth("organ/flute8", 0);
        // An octave below layer A, the flute supplies the foundation and, with a 1.5 s attack
        // against 1.2 s, arrives just after it.
        b.set(octave, -1);
        b.set(level, -10);
        b.set(ampAttack, 1.5).set(ampDecay, 2).set(ampSustain, 1).set(ampRelease, 4);
        p.fx(0, "hall_reverb", { { "Mix", 40 }, { "Decay", 7 }, { "Pre-Delay", 60 } });
        p.set(patchLevel, -4.6);
        out.push_back(p.build());
    }
    {  // 22
        PatchBuilder p = make(multi, "Midnight Oil", kPads, "Dark", "Analog Legends",
                              { "Dark", "Warm", "Analog", "Intimate", "Vintage" },
                              "Drifting saws behind a closed diode ladder filter; aftertouch lets light in.");
        PatchBuilder::Layer a = p.layer(kLayerA);
        a.synth("analog/drift_saw", 0);
        a.set(uniOn, 1).set(uniVoices, 3).set(uniDetune, 8).set(uniSpread, 0.7).set(uniMix, 1);
        a.set(drift, 0.45);
        a.filter(0, "diode_lp24", 650, 0.3, 0, 0.5);
        a.set(f1EnvAmount, 0.12).set(f1EnvVelocity, 0);
        // The filter swells for 1.5 s and then closes over 3 s to 0.2 of its small amount: 0.2 x
        // 0.12 = 0.024. A held note thus ends up almost at the plain cutoff of 650, which leaves
        // room for aftertouch to open it.
        a.set(filtAttack, 1.5).set(filtDecay, 3).set(filtSustain, 0.2).set(filtRelease, 2);
        a.set(ampAttack, 1).set(ampDecay, 2).set(ampSustain, 0.9).set(ampRelease, 2.5);
        p.mod(modSource("Aftertouch"), allLayersTarget(f1Cutoff), 0.25);
        a.set(lfo1Wave, 0).set(lfo1Rate, 5.5).set(lfo1Sync, 0).set(lfo1Delay, 0).set(lfo1Fade, 0.3).set(lfo1Trigger, 1);
        p.mod(modSource("LFO 1 (A)"), allLayersTarget(kPitchTarget), 0.004, modSource("Mod Wheel"));
        // The tape stage stands before the room, so its saturation acts on the dry saws and the
        // reverb tail stays smooth.
        p.fx(0, "tape_machine", { { "Drive", 35 } });
        p.fx(1, "room_reverb", { { "Mix", 25 }, { "Decay", 1.5 } });
        out.push_back(p.build());
    }
    {  // 23
        PatchBuilder p = make(multi, "Shadow Engine", kPads, "Dark", "Strange Machines",
                              { "Dark", "Eerie", "Metallic", "Evolving", "Gritty" },
                              "Ring-modulated hollow squares with a frequency-shifted undertow.");
        PatchBuilder::Layer a = p.layer(kLayerA);
        a.synth("edm/hollow_square", 0);
        // The ratio of 1.41 is not a whole number, and that makes the tone metallic. A 200 Hz tone
        // multiplied by one at 282 Hz gives 82 Hz and 482 Hz, neither of them a harmonic of 200.
        // Rounding the ratio to 1 or 2 would bring the sum and difference back to harmonics.
        a.set(ringOn, 1).set(ringDepth, 0.5).set(ringRatio, 1.41).set(ringWave, 0);
        a.filter(0, "pole2_lp", 1400, 0.3, 0, 0.5);
        a.set(ampAttack, 1.2).set(ampDecay, 2).set(ampSustain, 0.9).set(ampRelease, 3);
        // A frequency shift moves each partial by the same number of hertz, not by the same
        // interval, so even a small shift upsets the harmonic spacing. At a mix of 0.4 the shifted
        // copy beats slowly against the unshifted tone.
        a.set(fsOn, 1).set(fs1, -3.5).set(fs2, 0).set(fsMix, 0.4).set(fsRouting, 0);
        a.set(lfo2Wave, 1).set(lfo2Rate, 0.17).set(lfo2Sync, 0).set(lfo2Delay, 0).set(lfo2Fade, 0).set(lfo2Trigger, 1);
        // The LFO varies the ring depth around 0.5, so the metallic part comes and goes while the
        // hollow square remains underneath.
        p.mod(modSource("LFO 2 (A)"), layerTarget(kLayerA, ringDepth), 0.3);
        // The wheel raises the share of the shifted signal from 0.4 towards 0.8, which makes the
        // undertow take over from the plain tone.
        p.mod(modSource("Mod Wheel"), layerTarget(kLayerA, fsMix), 0.4);
        p.fx(0, "phaser", { { "Mix", 35 }, { "Rate", 0.08 } });
        p.fx(1, "grand_verb", { { "Mix", 32 }, { "Decay", 6 }, { "Size", 80 }, { "Pre-Delay", 30 } });
        out.push_back(p.build());
    }
    {  // 24
        PatchBuilder p = make(multi, "Black Velvet", kPads, "Dark", "Tessella Core",
                              { "Dark", "Soft", "Lush", "Sad", "Warm" },
                              "Muted cello sul tasto layered with a dark noise wash, low-passed and intimate.");
        PatchBuilder::Layer a = p.layer(kLayerA);
        a.sample("factory:bowed/cello_sul_tasto");
        a.filter(0, "smooth_lp", 1800, 0, 0, 0.5);
        a.set(ampAttack, 1).set(ampDecay, 2).set(ampSustain, 1).set(ampRelease, 2.8);
        a.set(level, -6);
        PatchBuilder::Layer b = p.layer(kLayerB);
        // The noise wash is the quietest of the three layers at -18 and is narrowed by a band-pass
        // at 600, so it reads as breath around the cello and not as hiss.
        b.synth("noise/dark_noise", 0);
        b.set(level, -18);
        b.filter(0, "subtle_bp", 600, 0.3, 0, 0.5);
        b.set(ampAttack, 2).set(ampDecay, 2).set(ampSustain, 1).set(ampRelease, 3);
        PatchBuilder::Layer c = p.layer(kLayerC);
        c.synth("analog/triangle", 0);
        // The triangle an octave down gives the cello sample a floor. It comes in over 1.5 s,
        // between the cello at 1 s and the noise at 2 s, so the three layers enter one after
        // another.
        c.set(octave, -1);
        c.set(level, -14);
        c.set(ampAttack, 1.5).set(ampDecay, 2).set(ampSustain, 0.9).set(ampRelease, 3);
        a.set(lfo1Wave, 0).set(lfo1Rate, 5).set(lfo1Sync, 0).set(lfo1Delay, 0).set(lfo1Fade, 0.3).set(lfo1Trigger, 1);
        // The depth of 0.003 is half of what "Crystal Canopy" and "Morning Light" use, and it
        // takes the wheel to be heard at all. The route covers all three layers, so cello and
        // triangle stay in tune with each other.
        p.mod(modSource("LFO 1 (A)"), allLayersTarget(kPitchTarget), 0.003, modSource("Mod Wheel"));
        p.fx(0, "dense_verb", { { "Mix", 32 }, { "Decay", 3.5 } });
        p.set(patchLevel, -7.5);
        out.push_back(p.build());
    }
    {  // 25
        PatchBuilder p = make(multi, "Ethereal Voices Pad", kPads, "Vocal", "Voices & Choirs",
                              { "Airy", "Lush", "Dreamy", "Organic", "Soft" },
                              "Choir ooh sample doubled by an aah-ooh vowel "
                              "wavetable that morphs with the mod wheel.");
        PatchBuilder::Layer a = p.layer(kLayerA);
        a.sample("factory:vocal/choir_ooh");
        a.set(ampAttack, 0.9).set(ampDecay, 2).set(ampSustain, 1).set(ampRelease, 2.8);
        a.filter(0, "smooth_lp", 6000, 0, 0, 0.5);
        a.set(level, -6);
        PatchBuilder::Layer b = p.layer(kLayerB);
        b.synth("vocal/choir_aah_ooh", 0);
        b.set(uniOn, 1).set(uniVoices, 3).set(uniDetune, 10).set(uniSpread, 0.7).set(uniMix, 1);
        b.set(level, -11);
        // The formant filter on layer B gives the table a vocal resonance of its own; the choir
        // sample on layer A passes through a plain low-pass instead.
        b.filter(0, "formant", 1200, 0.3, 0, 0.5);
        b.set(ampAttack, 1.2).set(ampDecay, 2).set(ampSustain, 0.9).set(ampRelease, 2.8);
        // The wheel morphs the wavetable of layer B alone. The sampled choir keeps singing its one
        // vowel, so the change is heard as a second group of voices opening up.
        p.mod(modSource("Mod Wheel"), layerTarget(kLayerB, shape), 0.8);
        p.fx(0, "hall_reverb", { { "Mix", 35 }, { "Decay", 4.5 }, { "Pre-Delay", 25 } });
        out.push_back(p.build());
    }
    {  // 26
        PatchBuilder p = make(multi, "Breath of Angels", kPads, "Vocal", "Granular Worlds",
                              { "Airy", "Granular", "Dreamy", "Soft", "Intimate" },
                              "Breathy female vocal frozen into long overlapping "
                              "grains, octave-quantised sparkle on the wheel.");
        PatchBuilder::Layer a = p.layer(kLayerA);
        a.sample("factory:vocal/breathy_female");
        a.granular(0.35, 0.02, 260, 0.7, 0.15, 0, 0.8);
        a.set(ampAttack, 1.5).set(ampDecay, 2).set(ampSustain, 1).set(ampRelease, 3.5);
        a.filter(0, "smooth_lp", 7000, 0, 0, 0.5);
        a.set(level, -4);
        // The wheel widens the random pitch of the grains. Because of the quantise setting on the
        // next line, a wider spread means more grains in other octaves and not a choir going out
        // of tune.
        p.mod(modSource("Mod Wheel"), layerTarget(kLayerA, granPitchRand), 0.4);
        // Value 1 is the octave grid. The wheel route above depends on it: without a grid the same
        // amount would smear the pitch.
        a.set(granQuant, 1);
        p.fx(0, "shimmer_verb", { { "Mix", 30 }, { "Decay", 10 }, { "Shimmer", 30 } });
        out.push_back(p.build());
    }
    {  // 27
        PatchBuilder p = make(multi, "Vowel Motion Pad", kPads, "Vocal", "Voices & Choirs",
                              { "Evolving", "Warm", "Organic", "Lush", "Analog" },
                              "Tenor AEIOU wavetable cycling through vowels "
                              "with a formant filter tracking the motion.");
        PatchBuilder::Layer a = p.layer(kLayerA);
        a.synth("vocal/tenor_aeiou", 0);
        a.set(uniOn, 1).set(uniVoices, 4).set(uniDetune, 12).set(uniSpread, 0.7).set(uniMix, 1);
        // This filter has a variant parameter in addition to cutoff and resonance, and the variant
        // is what the second route below moves.
        a.filter(0, "vowel", 1000, 0.4, 0, 0.5);
        a.set(ampAttack, 0.8).set(ampDecay, 2).set(ampSustain, 0.9).set(ampRelease, 2.5);
        a.set(lfo2Wave, 1).set(lfo2Rate, 0.15).set(lfo2Sync, 0).set(lfo2Delay, 0).set(lfo2Fade, 0).set(lfo2Trigger, 1);
        // One LFO drives the table's shape and the filter's variant, so the filter changes its
        // vowel while the source changes its own. Two separate LFOs would drift and set one vowel
        // against another.
        p.mod(modSource("LFO 2 (A)"), layerTarget(kLayerA, shape), 0.5);
        p.mod(modSource("LFO 2 (A)"), layerTarget(kLayerA, f1Variant), 0.4);
        p.fx(0, "ensemble", { { "Mix", 30 } });
        p.fx(1, "hall_reverb", { { "Mix", 30 }, { "Decay", 4 }, { "Pre-Delay", 25 } });
        // The one patch level above 0 among the pads; the others either go below 0 or leave the
        // value alone. Anything that makes this layer louder, such as a wider filter, adds to this
        // boost.
        p.set(patchLevel, 5.6);
        out.push_back(p.build());
    }
    {  // 28
        PatchBuilder p = make(multi, "Whisper Choir Pad", kPads, "Vocal", "Voices & Choirs",
                              { "Eerie", "Airy", "Dark", "Intimate", "Organic" },
                              "Whispered vocal texture behind a soft mmm choir; haunting and close.");
        PatchBuilder::Layer a = p.layer(kLayerA);
        a.sample("factory:vocal/choir_mmm");
        a.set(ampAttack, 1.2).set(ampDecay, 2).set(ampSustain, 1).set(ampRelease, 3);
        // The choir is held below 4000 and the whisper is cut below 1500. The two share the range
        // between, while the bottom belongs to the choir and the top to the breath.
        a.filter(0, "smooth_lp", 4000, 0, 0, 0.5);
        a.set(level, -6);
        PatchBuilder::Layer b = p.layer(kLayerB);
        b.sample("factory:vocal/whisper");
        // Whisper and choir have no modulation route in this block. The 1.5 s attack lets the
        // whisper slip in behind the choir, which needs 1.2 s.
        b.set(level, -10);
        b.filter(0, "smooth_hp", 1500, 0, 0, 0.5);
        b.set(ampAttack, 1.5).set(ampDecay, 2).set(ampSustain, 1).set(ampRelease, 3);
        p.fx(0, "dense_verb", { { "Mix", 38 }, { "Decay", 5 } });
        p.set(patchLevel, -3.5);
        out.push_back(p.build());
    }
    {  // 29
        PatchBuilder p = make(multi, "Slow Motion Sky", kPads, "Evolving", "Ambient Dreams",
                              { "Dreamy", "Evolving", "Airy", "Soft", "Wide" },
                              "Celestial pad with 4-second attack, slow pan drift and a ten-second shimmer tail.");
        PatchBuilder::Layer a = p.layer(kLayerA);
        a.synth("hybrid/celestial_pad", 0.5);
        a.set(uniOn, 1).set(uniVoices, 4).set(uniDetune, 14).set(uniSpread, 1).set(uniMix, 1);
        a.filter(0, "smooth_lp", 3500, 0, 0, 0.5);
        // With 4 s to full level, a short note is released before it has fully risen. The patch is
        // meant for long chords, and the 5 s release lets them overlap.
        a.set(ampAttack, 4).set(ampDecay, 3).set(ampSustain, 0.9).set(ampRelease, 5);
        a.set(lfo2Wave, 0).set(lfo2Rate, 0.06).set(lfo2Sync, 0).set(lfo2Delay, 0).set(lfo2Fade, 0).set(lfo2Trigger, 1);
        // Shape and pan share the LFO, so each place in the stereo field comes with its own timbre
        // and a note changes colour as it travels.
        p.mod(modSource("LFO 2 (A)"), layerTarget(kLayerA, shape), 0.3);
        p.mod(modSource("LFO 2 (A)"), layerTarget(kLayerA, pan), 0.2);
        p.fx(0, "shimmer_verb", { { "Mix", 38 }, { "Decay", 12 }, { "Shimmer", 35 } });
        out.push_back(p.build());
    }
    {  // 30
        PatchBuilder p = make(multi, "Weightless", kPads, "Warm", "Ambient Dreams",
                              { "Soft", "Dreamy", "Warm", "Intimate", "Static" },
                              "Sine-triangle pad with a breath of noise, almost "
                              "no attack transient, floating in velvet reverb.");
        PatchBuilder::Layer a = p.layer(kLayerA);
        a.synth("analog/sine_tri", 0);
        a.set(uniOn, 1).set(uniVoices, 3).set(uniDetune, 6).set(uniSpread, 0.7).set(uniMix, 1);
        a.filter(0, "classic_lp12", 2500, 0, 0, 0.5);
        a.set(ampAttack, 1.8).set(ampDecay, 2).set(ampSustain, 1).set(ampRelease, 3.5);
        // The noise is kept at 0.03 and its colour is negative, where "Crystal Canopy" uses a
        // positive 0.6 for its bright air. Inside layer A it also passes the low-pass at 2500.
        a.set(noise, 0.03).set(noiseColor, -0.5);
        PatchBuilder::Layer b = p.layer(kLayerB);
        b.synth("analog/sine", 0);
        // The sine an octave up comes in late, after 2.5 s against 1.8 s, and at level -16. It
        // opens the sound slightly once the main tone is established.
        b.set(octave, 1);
        b.set(level, -16);
        b.set(ampAttack, 2.5).set(ampDecay, 2).set(ampSustain, 1).set(ampRelease, 3.5);
        // The LFO is configured on layer A after layer B has been written. The route below takes
        // it to the pitch of both, so the octave between the layers stays true under vibrato.
        a.set(lfo1Wave, 0).set(lfo1Rate, 5.5).set(lfo1Sync, 0).set(lfo1Delay, 0).set(lfo1Fade, 0.3).set(lfo1Trigger, 1);
        p.mod(modSource("LFO 1 (A)"), allLayersTarget(kPitchTarget), 0.003, modSource("Mod Wheel"));
        p.fx(0, "dense_verb", { { "Mix", 45 }, { "Decay", 6 } });
        p.set(patchLevel, -3.4);
        out.push_back(p.build());
    }
    {  // 31
        PatchBuilder p = make(multi, "Granite Halo", kPads, "Evolving", "Granular Worlds",
                              { "Granular", "Metallic", "Cold", "Evolving", "Eerie" },
                              "Bowed glass reduced to drifting grains with fifth-quantised pitch scatter.");
        PatchBuilder::Layer a = p.layer(kLayerA);
        a.sample("factory:bowed/bowed_glass");
        a.granular(0.4, 0.1, 150, 0.65, 0.35, 7, 0.9);
        // Value 2 is the fifths grid, so scattered grains fall on notes a fifth apart and the
        // cloud keeps a clear tonal centre.
        a.set(granQuant, 2);
        a.set(ampAttack, 1.5).set(ampDecay, 2).set(ampSustain, 1).set(ampRelease, 3.5);
        a.filter(0, "smooth_lp", 6000, 0, 0, 0.5);
        a.set(level, -4);
        a.set(lfo2Wave, 8).set(lfo2Rate, 0.2).set(lfo2Sync, 0).set(lfo2Delay, 0).set(lfo2Fade, 0).set(lfo2Trigger, 1);
        // The smooth random LFO moves the point in the sample from which grains are taken. This
        // keeps a held note changing, since grains from one fixed spot would soon sound like a
        // loop.
        p.mod(modSource("LFO 2 (A)"), layerTarget(kLayerA, granPos), 0.15);
        p.fx(0, "grand_verb", { { "Mix", 35 }, { "Decay", 7 }, { "Size", 80 }, { "Pre-Delay", 30 } });
        p.set(patchLevel, -5.6);
        out.push_back(p.build());
    }
    {  // 32
        PatchBuilder p = make(multi, "Paper Lanterns", kPads, "Bright", "Granular Worlds",
                              { "Granular", "Dreamy", "Happy", "Soft", "Bright" },
                              "Music-box grains stretched into a glowing pad, with a soft sine body for warmth.");
        PatchBuilder::Layer a = p.layer(kLayerA);
        a.sample("factory:mallet/music_box");
        // Grains taken from a struck sample keep some of its bell tone but lose the decay, which
        // lets a music box sustain as a pad for as long as the key is held.
        a.granular(0.1, 0.08, 110, 0.6, 0.25, 0, 0.8);
        a.set(ampAttack, 0.8).set(ampDecay, 2).set(ampSustain, 1).set(ampRelease, 3);
        a.set(level, -5);
        a.filter(0, "smooth_lp", 8000, 0, 0, 0.5);
        PatchBuilder::Layer b = p.layer(kLayerB);
        b.synth("analog/sine", 0);
        // The plain sine at -14 sits under the grains at -5 and gives them a steady fundamental.
        b.set(level, -14);
        b.set(ampAttack, 1).set(ampDecay, 2).set(ampSustain, 0.9).set(ampRelease, 3);
        // Delay first and reverb second, so each repeat dissolves in the tail. In the other order
        // the delay would repeat the reverb itself and thicken it.
        p.fx(0, "stereo_delay", { { "Sync", 12 }, { "Feedback", 40 }, { "Mix", 22 }, { "High Cut", 6000 } });
        p.fx(1, "dense_verb", { { "Mix", 35 }, { "Decay", 4.5 } });
        out.push_back(p.build());
    }

}

} // namespace orrery::factory
