/*
 * Appends a fixed run of bell patches to the caller's vector, in the order of the blocks below.
 * Each block opens its own builder on the shared multi, fills one or two layers, puts a reverb in
 * the last effect slot it uses, and pushes the built patch before the builder goes out of scope.
 * Struck synth layers use a near-instant attack and zero sustain, so the decay time decides how
 * long a held note rings. Entries already in the vector stay in place, and a second call would add
 * the whole run again.
 */
#include "factory/FactoryCategories.h"

#include "factory/PatchBuilder.h"
#include "factory/RecipeNames.h"

namespace orrery::factory {

// The Bells patches: struck, rubbed and synthetic bells. Most pair a bell wavetable with a
// mallet or keys sample on layer B; FM, ring-modulated and granular bells build their own tone.
// Each ends in a reverb, five with a modulation or delay unit before it.
void addBells(std::vector<PatchData>& out, Multi& multi)
{
    using namespace recipe;
    // The sources are looked up by name once and kept as numbers for the mod calls below. The
    // suffix (A) ties the LFO and mod envelope to layer A, so their settings have to be written on
    // that layer to affect these routes.
    const int lfo2A = modSource("LFO 2 (A)");
    const int aModEnv = modSource("A Mod Env");
    const int velocity = modSource("Velocity");

    {
        PatchBuilder b = make(multi, "Tower Bells", "Bells", "Church", "Bells & Mallets",
                              { "Epic", "Metallic", "Bright", "Organic", "Static" },
                              "Church bell wavetable reinforced by tubular bell samples in a huge stone tower.");
        b.layer(kLayerA).synth("bell/church", 0).set(ampAttack, 0.001f).set(ampDecay, 6).set(ampSustain, 0)
            .set(ampRelease, 4).set(level, -8);
        // Both layers sit at the same level, so neither the wavetable nor the sample is favoured.
        // The envelope above belongs to layer A only; the sample's length does not follow it.
        b.layer(kLayerB).sample("factory:mallet/tubular_bell").set(level, -8);
        b.fx(0, "hall_reverb", { { "Mix", 35 }, { "Decay", 6 }, { "Pre-Delay", 40 } });
        // Calling set on the builder, not on a layer, trims the patch as a whole. Changing it
        // leaves the balance between the layers alone. The values differ from patch to patch, so
        // copying a block means setting this one afresh.
        b.set(patchLevel, -3.6f);
        out.push_back(b.build());
    }
    {
        PatchBuilder b = make(multi, "Glass Harmonica", "Bells", "Glass", "Bells & Mallets",
                              { "Airy", "Eerie", "Soft", "Cold", "Dreamy" },
                              "Rubbed-glass harmonica: slow attack, pure tone and slow tremolo shimmer.");
        // Unlike the struck bells, this one sustains at 0.8 and fades in over a 0.25 attack, so it
        // lasts as long as the key is held. The LFO is set on layer A because the route below
        // reads the LFO of that layer.
        b.layer(kLayerA).synth("bell/glass_harmonica", 0).set(ampAttack, 0.25f).set(ampDecay, 2).set(ampSustain, 0.8f)
            .set(ampRelease, 2).filter(0, "smooth_lp", 6000, 0, 0, 0.5f).set(lfo2Wave, 0).set(lfo2Rate, 4)
            .set(lfo2Sync, 0).set(lfo2Delay, 0).set(lfo2Fade, 0).set(lfo2Trigger, 1);  // sine, free, per note
        // The small amount keeps the tremolo a shimmer. It targets layer amplitude, so it acts
        // before the reverb and the tail smooths it further.
        b.mod(lfo2A, layerTarget(kLayerA, kAmplitudeTarget), 0.08f);
        b.fx(0, "hall_reverb", { { "Mix", 30 }, { "Decay", 4 }, { "Pre-Delay", 25 } });
        b.set(patchLevel, -3.4f);
        out.push_back(b.build());
    }
    {
        PatchBuilder b = make(multi, "Crystal Bells", "Bells", "Glass", "Bells & Mallets",
                              { "Bright", "Cold", "Airy", "Clean", "Dreamy" },
                              "Crystalline bell wavetable with octave shimmer reverb.");
        b.layer(kLayerA).synth("bell/crystal", 0).set(ampAttack, 0.001f).set(ampDecay, 3).set(ampSustain, 0)
            .set(ampRelease, 2.5f);
        b.fx(0, "shimmer_verb", { { "Mix", 30 }, { "Decay", 8 }, { "Shimmer", 40 } });
        b.set(patchLevel, -5.5f);
        out.push_back(b.build());
    }
    {
        PatchBuilder b = make(multi, "Handbell Choir", "Bells", "Church", "Bells & Mallets",
                              { "Bright", "Happy", "Organic", "Metallic", "Clean" },
                              "Handbell samples doubled with a handbell wavetable for a full choir of ringers.");
        // The sample carries the attack at -6 while the wavetable sits 8 lower at -14. Only the
        // wavetable is panned, which widens the pair without moving the main strike off centre.
        b.layer(kLayerA).sample("factory:mallet/handbell").set(level, -6);
        b.layer(kLayerB).synth("bell/handbell", 0).set(level, -14).set(ampAttack, 0.001f).set(ampDecay, 3)
            .set(ampSustain, 0).set(ampRelease, 2.5f).set(pan, 0.2f);
        b.fx(0, "hall_reverb", { { "Mix", 30 }, { "Decay", 3.5f }, { "Pre-Delay", 25 } });
        b.set(patchLevel, -5.5f);
        out.push_back(b.build());
    }
    {
        PatchBuilder b = make(multi, "Music Box Dreams", "Bells", "Toy", "Bells & Mallets",
                              { "Dreamy", "Happy", "Intimate", "Soft", "Vintage" },
                              "Wind-up music box with slight wow and a soft room - pure nostalgia.");
        b.layer(kLayerA).sample("factory:mallet/music_box").set(velSens, 0.4f);
        // The drift sits in slot 0, ahead of the reverb, so the room receives the wavering pitch
        // and its tail carries the same wow as the direct sound.
        b.fx(0, "pitch_drift", { { "Amount", 20 }, { "Rate", 0.5f } });
        b.fx(1, "dense_verb", { { "Mix", 30 }, { "Decay", 3 } });
        b.set(patchLevel, -5);
        out.push_back(b.build());
    }
    {
        PatchBuilder b = make(multi, "Celestial Bell Field", "Bells", "Synth", "Ambient Dreams",
                              { "Airy", "Dreamy", "Bright", "Lush", "Evolving" },
                              "Celestial bell wavetable with wide unison and a slowly opening filter.");
        // Sustain stays at 0.2 here, so a held note settles to a quiet bed in place of dying out.
        // That bed is what keeps the slow filter movement audible after the strike. The LFO rate
        // of 0.15 is about 27 times slower than the 4 used for the tremolo in Glass Harmonica.
        b.layer(kLayerA).synth("bell/celestial", 0).set(uniOn, 1).set(uniVoices, 3).set(uniDetune, 8)
            .set(uniSpread, 0.7f).set(uniMix, 1).set(ampAttack, 0.001f).set(ampDecay, 4).set(ampSustain, 0.2f)
            .set(ampRelease, 3).filter(0, "smooth_lp", 3000, 0, 0, 0.5f).set(lfo2Wave, 0).set(lfo2Rate, 0.15f)
            .set(lfo2Sync, 0).set(lfo2Delay, 0).set(lfo2Fade, 0).set(lfo2Trigger, 1);  // sine, free, per note
        // The filter starts at 3000 and the LFO moves it from there. Because the LFO restarts with
        // each note, notes struck at different times sweep out of step with one another.
        b.mod(lfo2A, layerTarget(kLayerA, f1Cutoff), 0.15f);
        b.fx(0, "grand_verb", { { "Mix", 32 }, { "Decay", 6 }, { "Size", 80 }, { "Pre-Delay", 30 } });
        b.set(patchLevel, -4.2f);
        out.push_back(b.build());
    }
    {
        PatchBuilder b = make(multi, "FM Tubular", "Bells", "FM", "FM Revival",
                              { "Bright", "Metallic", "Digital", "Clean", "Static" },
                              "Classic FM tubular bell: 3.5:1 inharmonic modulator with long decaying index.");
        // A modulator at 3.5 times the carrier puts the first sidebands at 2.5 and 4.5 times the
        // carrier, so a 200 Hz note gains 500 and 900 Hz. These are not whole multiples, which
        // gives the bell colour; a ratio of 1 would make it harmonic. The mod envelope decays in 3
        // against 5 for the amp, so the tone turns purer before it goes silent.
        b.layer(kLayerA).synth("analog/sine", 0).set(fmOn, 1).set(fmDepth, 0.35f).set(fmRatio, 3.5f).set(fmFb, 0)
            .set(fmWave, 0).set(ampAttack, 0.001f).set(ampDecay, 5).set(ampSustain, 0).set(ampRelease, 3)
            .set(modAttack, 0.001f).set(modDecay, 3).set(modSustain, 0).set(modRelease, 2);
        // Envelope and velocity both add to the base depth of 0.35. With both at full scale and
        // summed linearly, the strike reaches 0.35 + 0.3 + 0.15 = 0.8, then falls back as the
        // envelope decays to zero.
        b.mod(aModEnv, layerTarget(kLayerA, fmDepth), 0.3f);
        b.mod(velocity, layerTarget(kLayerA, fmDepth), 0.15f);
        b.fx(0, "hall_reverb", { { "Mix", 28 }, { "Decay", 3.5f }, { "Pre-Delay", 25 } });
        b.set(patchLevel, -4.4f);
        out.push_back(b.build());
    }
    {
        PatchBuilder b = make(multi, "FM Ballad Bells", "Bells", "FM", "FM Revival",
                              { "Bright", "Digital", "Vintage", "Clean", "Happy" },
                              "Eighties FM bell wavetable with chorus - that sound from every ballad intro.");
        b.layer(kLayerA).synth("fm/ratio_bell", 0).set(ampAttack, 0.001f).set(ampDecay, 3.5f).set(ampSustain, 0)
            .set(ampRelease, 2);
        // A plain sine, well below the main layer and with a shorter decay, adds weight to the
        // strike and leaves the tail to the FM wavetable.
        b.layer(kLayerB).synth("analog/sine", 0).set(level, -14).set(ampAttack, 0.001f).set(ampDecay, 2)
            .set(ampSustain, 0).set(ampRelease, 1.5f);
        b.fx(0, "chorus", { { "Mix", 35 }, { "Rate", 0.6f }, { "Depth", 40 } });
        b.fx(1, "plate_reverb", { { "Mix", 25 }, { "Decay", 2.5f } });
        b.set(patchLevel, -4);
        out.push_back(b.build());
    }
    {
        PatchBuilder b = make(multi, "Ring Mod Bells", "Bells", "Synth", "Strange Machines",
                              { "Metallic", "Eerie", "Cold", "Digital", "Gritty" },
                              "Sine and triangle ring-modulated at 2.76:1 for clangorous, inharmonic bells.");
        // Ring modulation replaces a partial with its sum and difference against the modulator.
        // For a sine at 100 Hz and a ratio of 2.76, the products are 176 and 376 Hz. A depth of
        // 0.8 is short of full.
        b.layer(kLayerA).synth("analog/sine_tri", 0).set(ringOn, 1).set(ringDepth, 0.8f).set(ringRatio, 2.76f)
            .set(ringWave, 0).set(ampAttack, 0.001f).set(ampDecay, 2.5f).set(ampSustain, 0).set(ampRelease, 2);
        // The second layer plays an octave up with a wider ratio, so its products lie much higher.
        // Its decay of 1.2 is about half that of layer A, which confines the sharpest clang to the
        // strike.
        b.layer(kLayerB).synth("analog/sine", 0).set(ringOn, 1).set(ringDepth, 0.6f).set(ringRatio, 5.4f)
            .set(ringWave, 0).set(octave, 1).set(level, -12).set(ampAttack, 0.001f).set(ampDecay, 1.2f)
            .set(ampSustain, 0).set(ampRelease, 1);
        // A dotted quarter lasts one and a half beats, or 750 ms at 120 BPM, so the echoes follow
        // the tempo. The delay feeds the reverb, and the repeats share the same hall.
        b.fx(0, "diffused_delay", { { "Sync", 12 }, { "Feedback", 35 }, { "Mix", 20 } });  // 1/4D
        b.fx(1, "hall_reverb", { { "Mix", 25 }, { "Decay", 3 }, { "Pre-Delay", 25 } });
        b.set(patchLevel, -3.3f);
        out.push_back(b.build());
    }
    {
        PatchBuilder b = make(multi, "Singing Bowl Meditation", "Bells", "World", "Ambient Dreams",
                              { "Soft", "Organic", "Static", "Metallic", "Intimate" },
                              "Tibetan singing bowl with a slow beating partial and long reverb.");
        b.layer(kLayerA).sample("factory:mallet/singing_bowl").set(level, -6);
        // The 4 cent offset makes the slow beat. Against a layer tuned to the same 220 Hz, it
        // gives about 0.5 Hz, one swell every two seconds. The 0.5 attack keeps the synth out of
        // the sample's strike.
        b.layer(kLayerB).synth("bell/singing_bowl", 0).set(fine, 4).set(level, -14).set(ampAttack, 0.5f)
            .set(ampDecay, 6).set(ampSustain, 0.3f).set(ampRelease, 5);
        b.fx(0, "dense_verb", { { "Mix", 35 }, { "Decay", 6 } });
        b.set(patchLevel, -4.1f);
        out.push_back(b.build());
    }
    {
        PatchBuilder b = make(multi, "Gamelan Bell Court", "Bells", "World", "Bells & Mallets",
                              { "Metallic", "Organic", "Bright", "Happy", "Rhythmic" },
                              "Gamelan bell wavetable with the characteristic paired detuning (ombak) of a gamelan court.");
        // The layers use the same wave and envelope, detuned 7 cents each way, so they stand 14
        // cents apart around the played pitch. At 440 Hz that beats at about 3.6 Hz, and faster
        // for higher notes. Move both offsets together, or the perceived pitch shifts.
        b.layer(kLayerA).synth("bell/gamelan", 0).set(ampAttack, 0.001f).set(ampDecay, 3.5f).set(ampSustain, 0)
            .set(ampRelease, 2).set(fine, -7);
        b.layer(kLayerB).synth("bell/gamelan", 0).set(ampAttack, 0.001f).set(ampDecay, 3.5f).set(ampSustain, 0)
            .set(ampRelease, 2).set(fine, 7).set(level, -8).set(pan, 0.3f);
        b.fx(0, "room_reverb", { { "Mix", 25 }, { "Decay", 1.5f } });
        b.set(patchLevel, -10.3f);
        out.push_back(b.build());
    }
    {
        PatchBuilder b = make(multi, "Tine Bells", "Bells", "Synth", "Keys Collection",
                              { "Bright", "Clean", "Vintage", "Happy", "Soft" },
                              "Tine bell wavetable layered with a hint of tine electric piano attack.");
        b.layer(kLayerA).synth("bell/tine", 0).set(ampAttack, 0.001f).set(ampDecay, 3).set(ampSustain, 0)
            .set(ampRelease, 1.5f).set(level, -7);
        b.layer(kLayerB).sample("factory:keys/tine_ep").set(octave, 1).set(level, -14);
        b.fx(0, "chorus", { { "Mix", 25 }, { "Rate", 0.5f }, { "Depth", 40 } });
        b.fx(1, "plate_reverb", { { "Mix", 22 }, { "Decay", 2.2f } });
        b.set(patchLevel, -3.3f);
        out.push_back(b.build());
    }
    {
        PatchBuilder b = make(multi, "Frozen Bells", "Bells", "Granular", "Granular Worlds",
                              { "Granular", "Cold", "Evolving", "Airy", "Eerie" },
                              "Handbell strike followed by a frozen granular sustain of its own shimmer.");
        b.layer(kLayerA).sample("factory:mallet/handbell").set(level, -8);
        // Both layers read the same handbell sample. The 0.8 attack holds the granular copy back
        // so that the plain strike speaks first, and full sustain then keeps it sounding until
        // release. Its level is 10 above layer A because it has to carry the held part.
        b.layer(kLayerB).sample("factory:mallet/handbell").granular(0.1f, 0, 140, 0.7f, 0.08f, 0, 0.9f)
            .set(ampAttack, 0.8f).set(ampDecay, 2).set(ampSustain, 1).set(ampRelease, 3).set(level, 2);
        b.fx(0, "shimmer_verb", { { "Mix", 30 }, { "Decay", 9 }, { "Shimmer", 30 } });
        // No patchLevel is written for this patch or the next; their layer levels alone set the
        // balance here.
        out.push_back(b.build());
    }
    {
        PatchBuilder b = make(multi, "Vibra Bell Hybrid", "Bells", "Synth", "Hybrid Instruments",
                              { "Hybrid", "Bright", "Soft", "Clean", "Dreamy" },
                              "Vibraphone wavetable and crotales sample with synced tremolo.");
        b.layer(kLayerA).synth("bell/vibraphone", 0).set(ampAttack, 0.001f).set(ampDecay, 3).set(ampSustain, 0)
            .set(ampRelease, 1.5f).set(level, -7);
        // The octave shift brings the crotales down towards the vibraphone's register, and at 7
        // below layer A they colour the attack more than the body.
        b.layer(kLayerB).sample("factory:mallet/crotales").set(octave, -1).set(level, -14);
        // This tremolo is an effect on the mix of both layers, not a per-note LFO, so all held
        // notes pulse together. It comes before the hall, which leaves the reverb tail itself
        // unchopped.
        b.fx(0, "tremolo", { { "Rate", 5 }, { "Depth", 35 }, { "Stereo", 90 } });
        b.fx(1, "hall_reverb", { { "Mix", 25 }, { "Decay", 3 }, { "Pre-Delay", 25 } });
        out.push_back(b.build());
    }
}

} // namespace orrery::factory
