/*
 * Builds eighteen texture patches and appends them to the caller's list. Each block makes its own
 * PatchBuilder from the shared multi, loads a sample or a wavetable on layer A and sometimes a
 * second source on layer B, shapes them, routes modulators to targets and fills one or two effect
 * slots. build() runs at the end of the block, after all its writes, and its result goes straight
 * into out. Blocks pass nothing to each other except multi and out, so an edit stays within one
 * patch, but moving a block changes the order of the list.
 */
#include "factory/FactoryCategories.h"

#include "factory/PatchBuilder.h"
#include "factory/RecipeNames.h"

namespace orrery::factory {

namespace {

// Every make call below passes this one constant as the category, so all the patches land under
// the same spelling; the string after it is the finer group and varies from patch to patch.
constexpr const char* kTextures = "Textures";

} // namespace

// The Textures patches, in library order: granular, noise, lo-fi, metallic and digital
// textures, played on layer A with a second source on layer B in a few of them.
void addTextures(std::vector<PatchData>& out, Multi& multi)
{
    using namespace recipe;
    {  // 1
        PatchBuilder p = make(multi, "Singing Sand Sweep", kTextures, "Granular", "Granular Worlds",
                              { "Granular", "Organic", "Evolving", "Airy", "Soft" },
                              "Tonal sand texture with the grain head scanning "
                              "forward and a slow resonant filter tide.");
        PatchBuilder::Layer a = p.layer(kLayerA);
        a.sample("factory:textures/tonal_sand");
        a.granular(0, 0.3, 80, 0.6, 0.4, 0, 0.9);
        // With sustain at 1 the decay stage has nowhere to fall, so the 2 in ampDecay is not
        // heard; attack and release alone shape the volume. The same holds for the other envelopes
        // here that sustain at 1.
        a.set(ampAttack, 1).set(ampDecay, 2).set(ampSustain, 1).set(ampRelease, 3);
        a.set(level, -3);
        a.filter(0, "svf_bp", 1500, 0.3, 0, 0.5);
        // Sync 0 lets the LFO run free at lfo2Rate: 0.08 cycles a second is one sweep in 12.5
        // seconds. Every field is written, zeros included, so the shape does not hang on starting
        // values.
        a.set(lfo2Wave, 0).set(lfo2Rate, 0.08).set(lfo2Sync, 0).set(lfo2Delay, 0).set(lfo2Fade, 0).set(lfo2Trigger, 1);
        // The letter in the source name has to match the layer whose lfo2 fields were set, here A.
        // f1Cutoff belongs to filter slot 0, since the slots count from 0 and the field names from
        // 1, so this moves the 1500 given above.
        p.mod(modSource("LFO 2 (A)"), layerTarget(kLayerA, f1Cutoff), 0.15);
        p.fx(0, "dense_verb", { { "Mix", 35 }, { "Decay", 4 } });
        out.push_back(p.build());
    }
    {  // 2
        PatchBuilder p = make(multi, "Glass Shimmer Bed", kTextures, "Bright", "Tessella Core",
                              { "Bright", "Airy", "Metallic", "Evolving", "Clean" },
                              "Glass shimmer texture doubled an octave up "
                              "with Harmony and a sparkling shimmer reverb.");
        PatchBuilder::Layer a = p.layer(kLayerA);
        a.sample("factory:textures/glass_shimmer");
        // The first argument is an interval in semitones: 12 is the octave up that the description
        // promises, as 7 is the fifth in Fractal Bloom.
        a.harmonia(12, 0.35, 0, 0);
        a.set(ampAttack, 1).set(ampDecay, 2).set(ampSustain, 1).set(ampRelease, 3);
        a.set(level, -6);
        p.fx(0, "shimmer_verb", { { "Mix", 35 }, { "Decay", 8 }, { "Shimmer", 50 } });
        out.push_back(p.build());
    }
    {  // 3
        PatchBuilder p = make(multi, "Crystal Dust Storm", kTextures, "Granular", "Granular Worlds",
                              { "Granular", "Bright", "Digital", "Evolving", "Wide" },
                              "Crystal dust scattered as tiny grains with triad-quantised pitch randomisation.");
        PatchBuilder::Layer a = p.layer(kLayerA);
        a.sample("factory:textures/crystal_dust");
        a.granular(0.5, 0, 35, 0.7, 0.9, 12, 1);
        // Works together with the 12 in the granular call, which spreads the pitch of the grains
        // at random. Quantising pulls that spread onto chord notes; without it the grains would
        // land between them. The granular patches that pass 0 in that place leave this field
        // alone.
        a.set(granQuant, 3);
        a.set(ampAttack, 0.5).set(ampDecay, 2).set(ampSustain, 1).set(ampRelease, 3);
        a.set(level, -4);
        // The wheel only adds to the density already written by the granular call, so the patch is
        // complete with the wheel down and thickens as it is raised.
        p.mod(modSource("Mod Wheel"), layerTarget(kLayerA, granDensity), 0.3);
        p.fx(0, "ping_pong_delay", { { "Sync", 8 }, { "Feedback", 35 }, { "Mix", 22 } });
        p.fx(1, "hall_reverb", { { "Mix", 30 }, { "Decay", 4 }, { "Pre-Delay", 25 } });
        out.push_back(p.build());
    }
    {  // 4
        PatchBuilder p = make(multi, "Granular Breath Loop", kTextures, "Granular", "Granular Worlds",
                              { "Granular", "Intimate", "Airy", "Organic", "Evolving" },
                              "Granular breath with reversed grains and slow position drift.");
        PatchBuilder::Layer a = p.layer(kLayerA);
        a.sample("factory:textures/granular_breath");
        a.granular(0.3, -0.1, 160, 0.55, 0.3, 0, 0.8);
        a.set(granReverse, 1);
        a.set(ampAttack, 1).set(ampDecay, 2).set(ampSustain, 1).set(ampRelease, 3);
        a.set(level, -3);
        a.set(lfo2Wave, 8).set(lfo2Rate, 0.12).set(lfo2Sync, 0).set(lfo2Delay, 0).set(lfo2Fade, 0).set(lfo2Trigger, 1);
        // The drift in the sound comes from this route. At a rate of 0.12 one pass over the grain
        // position takes about 8.3 seconds, far longer than a single grain, so it is heard as
        // wandering and not as vibrato.
        p.mod(modSource("LFO 2 (A)"), layerTarget(kLayerA, granPos), 0.2);
        p.fx(0, "dense_verb", { { "Mix", 30 }, { "Decay", 3.5 } });
        out.push_back(p.build());
    }
    {  // 5
        PatchBuilder p = make(multi, "Static Bloom", kTextures, "Noise", "Digital Frontiers",
                              { "Digital", "Gritty", "Cold", "Static", "Modern" },
                              "Hiss frames wavetable through a decimator, opened by the mod wheel.");
        PatchBuilder::Layer a = p.layer(kLayerA);
        // The second argument is the starting point in the wavetable. It is not 0 here, so the LFO
        // route on shape moves around a frame inside the table instead of starting from its first
        // one.
        a.synth("noise/hiss_frames", 0.3);
        a.filter(0, "subtle_bp", 1800, 0.3, 0, 0.5);
        a.set(ampAttack, 0.5).set(ampDecay, 2).set(ampSustain, 1).set(ampRelease, 2);
        a.set(level, -6);
        a.set(lfo2Wave, 1).set(lfo2Rate, 0.3).set(lfo2Sync, 0).set(lfo2Delay, 0).set(lfo2Fade, 0).set(lfo2Trigger, 1);
        p.mod(modSource("LFO 2 (A)"), layerTarget(kLayerA, shape), 0.3);
        // Aimed at all layers, while the LFO route above names layer A. Only layer A has a source
        // in this patch, so the two forms reach the same filter; a layer B added later would
        // follow the wheel too.
        p.mod(modSource("Mod Wheel"), allLayersTarget(f1Cutoff), 0.25);
        // A sample rate of 12000 can carry content up to 6000 and folds anything higher back down,
        // and 10 bits give 1024 steps. Mix 60 keeps part of the clean signal beside it.
        p.fx(0, "decimator", { { "Rate", 12000 }, { "Bits", 10 }, { "Mix", 60 } });
        p.fx(1, "plate_reverb", { { "Mix", 25 }, { "Decay", 2 } });
        // Set on the builder and not on a layer, so it moves the whole patch. The value is
        // positive here and in Rain On Metal Drips; the other patches that write it turn the patch
        // down.
        p.set(patchLevel, 6);
        out.push_back(p.build());
    }
    {  // 6
        PatchBuilder p = make(multi, "Harmonic Clouds", kTextures, "Tonal", "Ambient Dreams",
                              { "Airy", "Soft", "Evolving", "Dreamy", "Digital" },
                              "Harmonic noise clouds wavetable with a gentle shape scan and diffuse delays.");
        PatchBuilder::Layer a = p.layer(kLayerA);
        a.synth("noise/harmonic_clouds", 0);
        // uniOn switches the stack on and the remaining fields describe it, so they belong
        // together: three voices, detuned and spread across the stereo field.
        a.set(uniOn, 1).set(uniVoices, 3).set(uniDetune, 15).set(uniSpread, 0.7).set(uniMix, 1);
        a.filter(0, "smooth_lp", 5000, 0, 0, 0.5);
        a.set(ampAttack, 1.5).set(ampDecay, 2).set(ampSustain, 1).set(ampRelease, 3.5);
        a.set(level, -6);
        a.set(lfo2Wave, 0).set(lfo2Rate, 0.1).set(lfo2Sync, 0).set(lfo2Delay, 0).set(lfo2Fade, 0).set(lfo2Trigger, 1);
        // The table starts at 0, so the scan sets out from the first frame. At a rate of 0.1 a
        // full cycle lasts ten seconds, long enough to outlast the 1.5 attack several times.
        p.mod(modSource("LFO 2 (A)"), layerTarget(kLayerA, shape), 0.4);
        p.fx(0, "diffused_delay", { { "Sync", 11 }, { "Feedback", 50 }, { "Mix", 30 } });
        p.fx(1, "hall_reverb", { { "Mix", 30 }, { "Decay", 5 }, { "Pre-Delay", 25 } });
        // Lowers the finished patch as one piece, which leaves the balance between the dry layer
        // and its effects as it was. Lowering the layer's own level instead would also change what
        // the unison stack feeds into them.
        p.set(patchLevel, -7);
        out.push_back(p.build());
    }
    {  // 7
        PatchBuilder p = make(multi, "Spectral Dust Motes", kTextures, "Noise", "Strange Machines",
                              { "Digital", "Eerie", "Cold", "Rhythmic", "Granular" },
                              "Sparse random spectral dust with sample-and-hold pan and tempo-synced gate.");
        PatchBuilder::Layer a = p.layer(kLayerA);
        a.synth("noise/spectral_dust", 0);
        // A high-pass, so the 600 is the lower edge: what lies beneath it is thinned out and only
        // the upper dust remains.
        a.filter(0, "classic_hp12", 600, 0, 0, 0.5);
        a.set(ampAttack, 0.2).set(ampDecay, 2).set(ampSustain, 1).set(ampRelease, 2);
        a.set(level, -4);
        // A nonzero lfo2Sync picks a tempo division, and the free rate is then left at 0. The free
        // LFOs in this list do the opposite, with sync at 0 and a real rate. To change the speed
        // here, change the sync value.
        a.set(lfo2Wave, 7).set(lfo2Rate, 0).set(lfo2Sync, 14).set(lfo2Delay, 0).set(lfo2Fade, 0).set(lfo2Trigger, 1);
        // The wave chosen above is sample-and-hold, so the pan jumps to a new random place and
        // stays there until the next step instead of gliding.
        p.mod(modSource("LFO 2 (A)"), layerTarget(kLayerA, pan), 0.4);
        // The gate has a Sync of its own, separate from the LFO's, so the rhythm of the gate and
        // that of the pan jumps can be changed independently. A Depth of 80 leaves some sound in
        // the closed steps.
        p.fx(0, "trance_gate", { { "Pattern", 6 }, { "Sync", 5 }, { "Depth", 80 } });
        p.fx(1, "diffused_delay", { { "Sync", 9 }, { "Feedback", 40 }, { "Mix", 25 } });
        out.push_back(p.build());
    }
    {  // 8
        PatchBuilder p = make(multi, "Vinyl Memories", kTextures, "Lo-Fi", "Organic Spaces",
                              { "Vintage", "Warm", "Intimate", "Sad", "Soft" },
                              "Vinyl crackle bed with a dusty mellow-EP grain cloud and cassette wear.");
        PatchBuilder::Layer a = p.layer(kLayerA);
        a.sample("factory:keys/mellow_ep");
        a.granular(0.15, 0.05, 200, 0.55, 0.15, 0, 0.6);
        a.set(ampAttack, 1).set(ampDecay, 2).set(ampSustain, 1).set(ampRelease, 3);
        a.set(level, -4);
        a.filter(0, "warm_lp", 2500, 0, 0, 0.5);
        PatchBuilder::Layer b = p.layer(kLayerB);
        b.sample("factory:noise/vinyl");
        // Twelve below layer A's -4, which keeps the crackle a background to the keys.
        b.set(level, -16);
        // Crackle must not follow the keyboard: with tracking on, a high key would play the sample
        // faster and turn the vinyl into a different noise.
        b.set(keyTrack, 0);
        // The crackle rises in half the time of the grain cloud, 0.5 against 1, so it is heard
        // first, and the equal releases of 3 let both fade together.
        b.set(ampAttack, 0.5).set(ampDecay, 2).set(ampSustain, 1).set(ampRelease, 3);
        // Effects are set on the patch and not on a layer, so the tape wear covers the keys and
        // the crackle alike and glues them into one recording.
        p.fx(0, "cassette", { { "Wow", 35 }, { "Age", 50 }, { "Mix", 80 } });
        p.fx(1, "dense_verb", { { "Mix", 25 }, { "Decay", 3 } });
        out.push_back(p.build());
    }
    {  // 9
        PatchBuilder p = make(multi, "Rusted Machinery", kTextures, "Metallic", "Strange Machines",
                              { "Metallic", "Gritty", "Dark", "Rhythmic", "Aggressive" },
                              "Bowed metal through a folding waveshaper and "
                              "comb, with a stepped LFO grinding the timbre.");
        PatchBuilder::Layer a = p.layer(kLayerA);
        a.sample("factory:bowed/bowed_metal");
        a.set(wsOn, 1).set(wsType, 2).set(wsAmount, 0.35).set(wsMix, 0.6);
        // For a comb the frequency sets where the teeth fall, not an edge beyond which sound is
        // cut, so even a small move of the 180 changes the whole colour.
        a.filter(0, "comb_neg", 180, 0.5, 0, 0.5);
        a.set(ampAttack, 0.4).set(ampDecay, 2).set(ampSustain, 1).set(ampRelease, 2.5);
        a.set(level, -6);
        a.set(lfo2Wave, 12).set(lfo2Rate, 0).set(lfo2Sync, 5).set(lfo2Delay, 0).set(lfo2Fade, 0).set(lfo2Trigger, 1);
        // This route and the next share one LFO, so comb and waveshaper step at the same moments.
        // Giving one of them another source would break that lockstep.
        p.mod(modSource("LFO 2 (A)"), layerTarget(kLayerA, f1Cutoff), 0.1);
        p.mod(modSource("LFO 2 (A)"), layerTarget(kLayerA, wsAmount), 0.2);
        p.fx(0, "ring_drive", { { "Frequency", 90 }, { "Mix", 30 } });
        p.fx(1, "room_reverb", { { "Mix", 25 }, { "Decay", 1.4 } });
        p.set(patchLevel, -4.4);
        out.push_back(p.build());
    }
    {  // 10
        PatchBuilder p = make(multi, "Ice Field Glitter", kTextures, "Bright", "Bells & Mallets",
                              { "Bright", "Cold", "Airy", "Metallic", "Granular" },
                              "Ice field texture sprinkled with high glockenspiel grains.");
        PatchBuilder::Layer a = p.layer(kLayerA);
        a.sample("factory:textures/ice_field");
        a.set(ampAttack, 1).set(ampDecay, 2).set(ampSustain, 1).set(ampRelease, 3);
        a.set(level, -6);
        PatchBuilder::Layer b = p.layer(kLayerB);
        b.sample("factory:mallet/glockenspiel");
        // Only layer B is granular; the ice field on layer A plays as a plain sample. At -12
        // against -6 the grains stay sparkles on top of the bed.
        b.granular(0.05, 0.1, 50, 0.35, 0.4, 12, 1);
        b.set(granQuant, 1);
        b.set(level, -12);
        b.set(ampAttack, 0.5).set(ampDecay, 2).set(ampSustain, 1).set(ampRelease, 3);
        p.fx(0, "shimmer_verb", { { "Mix", 30 }, { "Decay", 9 }, { "Shimmer", 40 } });
        out.push_back(p.build());
    }
    {  // 11
        PatchBuilder p = make(multi, "Bowed Glass Drift", kTextures, "Tonal", "Organic Spaces",
                              { "Cold", "Airy", "Soft", "Evolving", "Organic" },
                              "Bowed glass with frequency-shifted ghost and slow pan rotation.");
        PatchBuilder::Layer a = p.layer(kLayerA);
        a.sample("factory:bowed/bowed_glass");
        a.set(ampAttack, 1).set(ampDecay, 2).set(ampSustain, 1).set(ampRelease, 3);
        a.set(level, -5);
        // A frequency shift adds the same amount to every partial instead of scaling it, so 440
        // becomes 441.5 and 880 becomes 881.5. Mixed at 0.35 with the unshifted glass, the copy
        // beats slowly against it, which is the ghost in the description.
        a.set(fsOn, 1).set(fs1, 1.5).set(fs2, 0).set(fsMix, 0.35).set(fsRouting, 0);
        a.set(lfo2Wave, 0).set(lfo2Rate, 0.09).set(lfo2Sync, 0).set(lfo2Delay, 0).set(lfo2Fade, 0).set(lfo2Trigger, 1);
        p.mod(modSource("LFO 2 (A)"), layerTarget(kLayerA, pan), 0.3);
        p.fx(0, "hall_reverb", { { "Mix", 35 }, { "Decay", 5 }, { "Pre-Delay", 25 } });
        p.set(patchLevel, -4.4);
        out.push_back(p.build());
    }
    {  // 12
        PatchBuilder p = make(multi, "Pink Noise Ocean", kTextures, "Noise", "Ambient Dreams",
                              { "Soft", "Organic", "Evolving", "Airy", "Static" },
                              "Pink noise sculpted into rolling waves with a slow low-pass LFO and stereo auto-pan.");
        PatchBuilder::Layer a = p.layer(kLayerA);
        a.sample("factory:noise/pink");
        // Noise has no note to follow, and without tracking every key gives the same ocean instead
        // of a brighter or darker one.
        a.set(keyTrack, 0);
        a.filter(0, "smooth_lp", 1200, 0.1, 0, 0.5);
        a.set(ampAttack, 1).set(ampDecay, 2).set(ampSustain, 1).set(ampRelease, 3);
        a.set(level, -8);
        a.set(lfo2Wave, 0).set(lfo2Rate, 0.12).set(lfo2Sync, 0).set(lfo2Delay, 0).set(lfo2Fade, 0).set(lfo2Trigger, 1);
        p.mod(modSource("LFO 2 (A)"), layerTarget(kLayerA, f1Cutoff), 0.2);
        // The panner is slower than the filter wave. At 0.08 it turns once in 12.5 seconds while
        // the LFO at 0.12 takes about 8.3, so the pair lines up again only after 25 seconds and
        // the loop is hard to hear.
        p.fx(0, "auto_pan", { { "Rate", 0.08 }, { "Depth", 50 } });
        p.fx(1, "dense_verb", { { "Mix", 25 }, { "Decay", 3 } });
        out.push_back(p.build());
    }
    {  // 13
        PatchBuilder p = make(multi, "Circuit Bent Lullaby", kTextures, "Lo-Fi", "Strange Machines",
                              { "Digital", "Gritty", "Vintage", "Eerie", "Rhythmic" },
                              "Toy piano through bitwise shaping and sample-rate crush; random S&H on crush rate.");
        PatchBuilder::Layer a = p.layer(kLayerA);
        a.sample("factory:keys/toy_piano");
        a.set(wsOn, 1).set(wsType, 7).set(wsAmount, 0.3).set(wsMix, 0.5);
        // Eight bits leave 256 steps, and a rate of 9000 carries content up to 4500. This sits
        // beside the waveshaper above as a separate stage with its own mix.
        a.set(crushOn, 1).set(crushBits, 8).set(crushRate, 9000).set(crushMix, 0.7);
        // Here the decay does count: the note falls from its peak to 0.4 over 1.5, which keeps the
        // struck character of a toy piano while a held key still sounds.
        a.set(ampAttack, 0.002).set(ampDecay, 1.5).set(ampSustain, 0.4).set(ampRelease, 1);
        a.set(level, -6);
        a.set(lfo2Wave, 7).set(lfo2Rate, 0).set(lfo2Sync, 11).set(lfo2Delay, 0).set(lfo2Fade, 0).set(lfo2Trigger, 1);
        // Each random step moves the crush rate away from the 9000 written above, so the grit
        // changes in jumps. The target exists as sound only while crushOn is 1.
        p.mod(modSource("LFO 2 (A)"), layerTarget(kLayerA, crushRate), 0.25);
        p.fx(0, "stereo_delay", { { "Sync", 8 }, { "Feedback", 35 }, { "Mix", 25 }, { "High Cut", 6000 } });
        p.fx(1, "room_reverb", { { "Mix", 25 }, { "Decay", 1.2 } });
        p.set(patchLevel, -3.3);
        out.push_back(p.build());
    }
    {  // 14
        PatchBuilder p = make(multi, "Walsh Matrix", kTextures, "Digital", "Digital Frontiers",
                              { "Digital", "Cold", "Evolving", "Metallic", "Modern" },
                              "Walsh-function wavetable scanned at audio-ish speed with phaser comb filtering.");
        PatchBuilder::Layer a = p.layer(kLayerA);
        a.synth("digital/walsh", 0);
        a.filter(0, "phaser_8", 1200, 0.4, 0, 0.5);
        // The second filter has no route of its own. The f1Cutoff route below sweeps the phaser in
        // slot 0, while this low-pass stays at 5000 and caps the brightness of the scan.
        a.filter(1, "svf_lp", 5000, 0, 0, 0.5);
        a.set(ampAttack, 0.6).set(ampDecay, 2).set(ampSustain, 0.9).set(ampRelease, 2.5);
        a.set(level, -8);
        a.set(lfo2Wave, 1).set(lfo2Rate, 0.4).set(lfo2Sync, 0).set(lfo2Delay, 0).set(lfo2Fade, 0).set(lfo2Trigger, 1);
        // Trigger 0 differs from LFO 2's 1: this LFO is not restarted by a note, so each new note
        // meets the phaser at another point of its sweep of roughly 7.7 seconds, while the shape
        // scan begins afresh.
        a.set(lfo1Wave, 0).set(lfo1Rate, 0.13).set(lfo1Sync, 0).set(lfo1Delay, 0).set(lfo1Fade, 0).set(lfo1Trigger, 0);
        p.mod(modSource("LFO 2 (A)"), layerTarget(kLayerA, shape), 0.5);
        p.mod(modSource("LFO 1 (A)"), layerTarget(kLayerA, f1Cutoff), 0.15);
        p.fx(0, "plate_reverb", { { "Mix", 30 }, { "Decay", 3 } });
        out.push_back(p.build());
    }
    {  // 15
        PatchBuilder p = make(multi, "Fractal Bloom", kTextures, "Digital", "Digital Frontiers",
                              { "Digital", "Evolving", "Bright", "Wide", "Modern" },
                              "Fractal sine table with mod-envelope shape sweep, "
                              "a harmony voice a fifth up and stereo ping-pong.");
        PatchBuilder::Layer a = p.layer(kLayerA);
        a.synth("digital/fractal_sine", 0);
        a.harmonia(7, 0.4, 0, 0);
        a.filter(0, "colorful_lp", 4000, 0.2, 0, 0.5);
        a.set(ampAttack, 0.8).set(ampDecay, 2).set(ampSustain, 0.9).set(ampRelease, 3);
        a.set(level, -6);
        // The attack of 5 runs far past the amp attack of 0.8, so the timbre goes on opening after
        // the volume has settled.
        a.set(modAttack, 5).set(modDecay, 3).set(modSustain, 0.4).set(modRelease, 3);
        // At depth 0.7 the shape peaks 0.7 up, then settles at 0.7 x 0.4 = 0.28 while the key is
        // held. The mod envelope's source name puts the layer letter first, unlike the LFO names.
        p.mod(modSource("A Mod Env"), layerTarget(kLayerA, shape), 0.7);
        p.fx(0, "ping_pong_delay", { { "Sync", 12 }, { "Feedback", 40 }, { "Mix", 22 } });
        p.fx(1, "hall_reverb", { { "Mix", 30 }, { "Decay", 4.5 }, { "Pre-Delay", 25 } });
        p.set(patchLevel, -7.5);
        out.push_back(p.build());
    }
    {  // 16
        PatchBuilder p = make(multi, "Rain On Metal Drips", kTextures, "Metallic", "Organic Spaces",
                              { "Metallic", "Organic", "Rhythmic", "Cold", "Intimate" },
                              "Rain on metal through a closed-pipe resonator, plus pattering pink noise bursts.");
        PatchBuilder::Layer a = p.layer(kLayerA);
        a.sample("factory:textures/rain_on_metal");
        // Used as a resonator: 500 tunes the pipe that the drips excite, and the 0.35 sets how
        // strongly it rings.
        a.filter(0, "closed_pipe", 500, 0.35, 0, 0.5);
        a.set(ampAttack, 0.5).set(ampDecay, 2).set(ampSustain, 1).set(ampRelease, 3);
        a.set(level, -5);
        PatchBuilder::Layer b = p.layer(kLayerB);
        b.sample("factory:perc/percussive_snow");
        b.set(level, -14);
        b.set(keyTrack, 0);
        // Sustain 0 makes this layer a single burst: it has died away about 0.6 after the key goes
        // down, even if the key is held, while the rain on layer A carries on.
        b.set(ampAttack, 0.002).set(ampDecay, 0.6).set(ampSustain, 0).set(ampRelease, 0.5);
        p.fx(0, "room_reverb", { { "Mix", 30 }, { "Decay", 1.6 } });
        p.set(patchLevel, 6);
        out.push_back(p.build());
    }
    {  // 17
        PatchBuilder p = make(multi, "Spectral Pairs Mist", kTextures, "Tonal", "Digital Frontiers",
                              { "Airy", "Digital", "Soft", "Evolving", "Clean" },
                              "Spectral-pairs table with slow unison detune breathing and diffuse reverb.");
        PatchBuilder::Layer a = p.layer(kLayerA);
        a.synth("digital/spectral_pairs", 0);
        a.set(uniOn, 1).set(uniVoices, 5).set(uniDetune, 8).set(uniSpread, 1).set(uniMix, 1);
        a.filter(0, "smooth_lp", 4500, 0, 0, 0.5);
        a.set(ampAttack, 2).set(ampDecay, 2).set(ampSustain, 1).set(ampRelease, 3.5);
        a.set(level, -6);
        a.set(lfo2Wave, 0).set(lfo2Rate, 0.07).set(lfo2Sync, 0).set(lfo2Delay, 0).set(lfo2Fade, 0).set(lfo2Trigger, 1);
        // Moves the same uniDetune that was set to 8 above, so that value is the resting width.
        // The next route uses the same LFO, which makes width and timbre breathe together, about
        // 14 seconds to a cycle.
        p.mod(modSource("LFO 2 (A)"), layerTarget(kLayerA, uniDetune), 0.25);
        p.mod(modSource("LFO 2 (A)"), layerTarget(kLayerA, shape), 0.3);
        p.fx(0, "grand_verb", { { "Mix", 35 }, { "Decay", 6 }, { "Size", 80 }, { "Pre-Delay", 30 } });
        out.push_back(p.build());
    }
    {  // 18
        PatchBuilder p = make(multi, "Thunderhead", kTextures, "Noise", "Cinematic Horizons",
                              { "Dark", "Epic", "Organic", "Aggressive", "Static" },
                              "Distant thunder rolling under a brown-noise "
                              "storm; the wheel brings the storm closer.");
        PatchBuilder::Layer a = p.layer(kLayerA);
        a.sample("factory:fx/thunder");
        a.set(keyTrack, 0);
        // Thunder speaks almost at once, while the noise on layer B takes 2 to swell behind it.
        // Both release over 4, so the storm leaves as one.
        a.set(ampAttack, 0.01).set(ampDecay, 2).set(ampSustain, 1).set(ampRelease, 4);
        a.set(level, -4);
        PatchBuilder::Layer b = p.layer(kLayerB);
        b.sample("factory:noise/brown");
        b.set(keyTrack, 0);
        b.set(level, -14);
        b.filter(0, "smooth_lp", 600, 0, 0, 0.5);
        b.set(ampAttack, 2).set(ampDecay, 2).set(ampSustain, 1).set(ampRelease, 4);
        // Opens the filter of layer B only, from its dull 600 upward; the thunder has no filter
        // and is left as it is. More treble in the noise is what makes it seem nearer.
        p.mod(modSource("Mod Wheel"), layerTarget(kLayerB, f1Cutoff), 0.25);
        p.fx(0, "grand_verb", { { "Mix", 30 }, { "Decay", 7 }, { "Size", 80 }, { "Pre-Delay", 30 } });
        p.set(patchLevel, -6.1);
        out.push_back(p.build());
    }

}

} // namespace orrery::factory
