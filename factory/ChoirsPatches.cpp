/*
 * Appends thirteen finished patches to the caller's list, in the order of the numbers in the block
 * comments. Each recipe opens a PatchBuilder on the shared Multi, describes its layers, modulation
 * routes and effect slots, and ends by pushing what build() returns. The braces end one builder's
 * life before the next recipe opens another on the same Multi. Modulation source ids are looked up
 * once at the top and shared by the recipes that route them.
 */
#include "factory/FactoryCategories.h"

#include "factory/PatchBuilder.h"
#include "factory/RecipeNames.h"

namespace orrery::factory {

// The Choirs patches: sampled ensembles and soloists from the factory vocal sources, and four
// wavetable choirs on vocal waves with unison, whose shape (the vowel) moves with the wheel or
// a slow LFO 2. The soloists' vibrato is layer A's LFO 1 on all layers' pitch, through the wheel.
void addChoirs(std::vector<PatchData>& out, Multi& multi)
{
    using namespace recipe;
    // Sources are looked up by display text, so these strings have to match the names modSource
    // knows. The letter in brackets is the layer that owns the LFO: a route from an A source takes
    // its motion from LFO settings written on layer A.
    const int modWheel = modSource("Mod Wheel");
    const int lfo1A = modSource("LFO 1 (A)");
    const int lfo2A = modSource("LFO 2 (A)");
    // LFO numbers run on from layer to layer, two to a layer: A has 1 and 2, so B's own first and
    // second are 3 and 4. Patch 8 writes lfo2 settings on layer B and reaches them through this
    // id.
    const int lfo4B = modSource("LFO 4 (B)");

    {  // 1: the voices are the recipe's last write
        // The strings after multi are name, category, subcategory and library, followed by the
        // tags and the description.
        PatchBuilder b = make(multi, "Grand Choir Aah", "Choirs", "Ensemble", "Voices & Choirs",
                              { "Epic", "Organic", "Lush", "Airy", "Sad" },
                              "Large mixed choir singing 'aah' in a cathedral.");
        // With sustain at 1 the envelope has no lower level to fall to, so the decay time is not
        // heard. It starts to matter as soon as sustain is lowered.
        b.layer(kLayerA).sample("factory:vocal/choir_aah").set(ampAttack, 0.3f).set(ampDecay, 1).set(ampSustain, 1)
            .set(ampRelease, 1.2f);
        b.fx(0, "hall_reverb", { { "Mix", 32 }, { "Decay", 4.5f }, { "Pre-Delay", 25 } });
        // Release tails hold their voices after the keys are lifted, so quick chord changes need
        // more voices than the fingers alone would suggest. This is a setting of the patch, made
        // on the builder and not on a layer.
        b.set(patchVoices, 20);
        out.push_back(b.build());
    }
    {  // 2
        PatchBuilder b = make(multi, "Ooh Choir Soft", "Choirs", "Ensemble", "Voices & Choirs",
                              { "Soft", "Dreamy", "Organic", "Lush", "Intimate" },
                              "Soft 'ooh' choir, rounded and gentle.");
        // The low-pass at 5000 takes the breath and edge off the top of the sample, which is what
        // makes this choir softer than the unfiltered one above.
        b.layer(kLayerA).sample("factory:vocal/choir_ooh").set(ampAttack, 0.35f).set(ampDecay, 1).set(ampSustain, 1)
            .set(ampRelease, 1.3f).filter(0, "smooth_lp", 5000, 0, 0, 0.5f);
        b.fx(0, "dense_verb", { { "Mix", 35 }, { "Decay", 4 } });
        out.push_back(b.build());
    }
    {  // 3
        PatchBuilder b = make(multi, "Humming Choir", "Choirs", "Ensemble", "Voices & Choirs",
                              { "Soft", "Intimate", "Warm", "Sad", "Organic" },
                              "Closed-mouth humming choir for lullabies and laments.");
        b.layer(kLayerA).sample("factory:vocal/choir_mmm").set(ampAttack, 0.35f).set(ampDecay, 1).set(ampSustain, 1)
            .set(ampRelease, 1.2f);
        b.fx(0, "hall_reverb", { { "Mix", 28 }, { "Decay", 3.5f }, { "Pre-Delay", 25 } });
        out.push_back(b.build());
    }
    {  // 4
        PatchBuilder b = make(multi, "Boys Choir Cathedral", "Choirs", "Ensemble", "Voices & Choirs",
                              { "Airy", "Bright", "Sad", "Organic", "Epic" },
                              "Pure boys choir in a long cathedral reverb.");
        b.layer(kLayerA).sample("factory:vocal/boys_choir").set(ampAttack, 0.3f).set(ampDecay, 1).set(ampSustain, 1)
            .set(ampRelease, 1.4f);
        // The longest decay and pre-delay of the choirs. The pre-delay of 50, twice the usual 25
        // here, lets the start of a note speak before the reverb covers it.
        b.fx(0, "hall_reverb", { { "Mix", 38 }, { "Decay", 6 }, { "Pre-Delay", 50 } });
        out.push_back(b.build());
    }
    {  // 5: one harmony voice an octave below
        PatchBuilder b = make(multi, "Monastery Chant", "Choirs", "Male", "Voices & Choirs",
                              { "Dark", "Organic", "Static", "Eerie", "Epic" },
                              "Male chant with a Harmony octave-below voice, in a stone monastery.");
        // The arguments to harmonia go in pairs of interval in semitones and level. Here -12 at
        // 0.35 is the octave below, and the two pairs of zeros leave the other harmony voices
        // silent.
        b.layer(kLayerA).sample("factory:vocal/male_chant").harmonia(-12, 0.35f, 0, 0, 0, 0)
            .set(ampAttack, 0.3f).set(ampDecay, 1).set(ampSustain, 1).set(ampRelease, 1.4f);
        b.fx(0, "hall_reverb", { { "Mix", 38 }, { "Decay", 5.5f }, { "Pre-Delay", 40 } });
        out.push_back(b.build());
    }
    {  // 6
        PatchBuilder b = make(multi, "Solo Soprano Ahh", "Choirs", "Solo", "Voices & Choirs",
                              { "Airy", "Sad", "Intimate", "Organic", "Dreamy" },
                              "Solo vocal 'ahh' with natural vibrato that deepens with the wheel.");
        b.layer(kLayerA).sample("factory:vocal/solo_ahh").set(ampAttack, 0.15f).set(ampDecay, 1).set(ampSustain, 1)
            .set(ampRelease, 0.8f)
            .set(lfo1Wave, 0).set(lfo1Rate, 5.2f).set(lfo1Sync, 0).set(lfo1Delay, 0).set(lfo1Fade, 0.3f)
            .set(lfo1Trigger, 1);  // Sine, free, note trigger
        // The fourth argument scales the route: the LFO supplies the movement and the wheel
        // decides how much of it reaches the pitch. The depth is tiny because vibrato needs only a
        // small part of the pitch range.
        b.mod(lfo1A, allLayersTarget(kPitchTarget), 0.005f, modWheel);
        b.fx(0, "hall_reverb", { { "Mix", 30 }, { "Decay", 3.5f }, { "Pre-Delay", 25 } });
        out.push_back(b.build());
    }
    {  // 7: the wheel moves the wave, LFO 2 the formant filter's variant
        PatchBuilder b = make(multi, "Vocoder Choir", "Choirs", "Synth", "Voices & Choirs",
                              { "Digital", "Vintage", "Modern", "Lush", "Eerie" },
                              "Vocoder-saw wavetable choir with ensemble chorus - robotic and warm at once.");
        b.layer(kLayerA).synth("vocal/vocoder_saw", 0)
            .set(uniOn, 1).set(uniVoices, 3).set(uniDetune, 10).set(uniSpread, 0.7f).set(uniMix, 1)
            .filter(0, "formant", 1100, 0.3f, 0, 0.5f)
            .set(ampAttack, 0.15f).set(ampDecay, 1).set(ampSustain, 1).set(ampRelease, 0.8f)
            .set(lfo2Wave, 1).set(lfo2Rate, 0.2f).set(lfo2Sync, 0).set(lfo2Delay, 0).set(lfo2Fade, 0)
            .set(lfo2Trigger, 1);  // Triangle, free, note trigger
        // The wheel is the source itself here, not a scaler as in the soprano's vibrato, so the
        // wave stays where the player leaves it.
        b.mod(modWheel, layerTarget(kLayerA, shape), 0.6f);
        // A shallow depth beside the wheel's 0.6, so the slow triangle keeps a held chord moving
        // without hiding the player's own gesture.
        b.mod(lfo2A, layerTarget(kLayerA, f1Variant), 0.2f);
        b.fx(0, "ensemble", { { "Mix", 40 } });
        b.fx(1, "hall_reverb", { { "Mix", 25 }, { "Decay", 3 }, { "Pre-Delay", 25 } });
        out.push_back(b.build());
    }
    {  // 8: the throat-singing source, and the wave of the same name moved by its own LFO 2
        PatchBuilder b = make(multi, "Throat Singer Drone", "Choirs", "World", "Voices & Choirs",
                              { "Dark", "Eerie", "Organic", "Static", "Metallic" },
                              "Tuvan throat singing: deep fundamental with whistling overtones.");
        b.layer(kLayerA).sample("factory:vocal/throat_singer").set(ampAttack, 0.3f).set(ampDecay, 1)
            .set(ampSustain, 1).set(ampRelease, 1.5f);
        // The wavetable supports the sample from below: -14 dB is about a fifth of full amplitude,
        // and the attack is twice as long as layer A's. Both releases are 1.5, so the two layers
        // die away together.
        b.layer(kLayerB).synth("vocal/throat_singer", 0).set(level, -14)
            .set(ampAttack, 0.6f).set(ampDecay, 1).set(ampSustain, 1).set(ampRelease, 1.5f)
            .set(lfo2Wave, 0).set(lfo2Rate, 0.2f).set(lfo2Sync, 0).set(lfo2Delay, 0).set(lfo2Fade, 0)
            .set(lfo2Trigger, 1);  // Sine, free, note trigger
        // Source and target both belong to layer B, so the sampled singer on layer A is not moved
        // by this route.
        b.mod(lfo4B, layerTarget(kLayerB, shape), 0.4f);
        b.fx(0, "hall_reverb", { { "Mix", 30 }, { "Decay", 4 }, { "Pre-Delay", 25 } });
        out.push_back(b.build());
    }
    {  // 9
        PatchBuilder b = make(multi, "Breathy Diva", "Choirs", "Solo", "Voices & Choirs",
                              { "Airy", "Intimate", "Soft", "Dreamy", "Organic" },
                              "Breathy female vocal pad with a whisper of air and diffuse delay.");
        b.layer(kLayerA).sample("factory:vocal/breathy_female").set(ampAttack, 0.3f).set(ampDecay, 1)
            .set(ampSustain, 1).set(ampRelease, 1.2f);
        // The delay takes slot 0 and the reverb slot 1. Sync is an index into a list of note
        // lengths, not a number of beats, so 11 stands for the quarter note.
        b.fx(0, "diffused_delay", { { "Sync", 11 }, { "Feedback", 35 }, { "Mix", 22 } });  // 1/4
        b.fx(1, "dense_verb", { { "Mix", 32 }, { "Decay", 4 } });
        out.push_back(b.build());
    }
    {  // 10: a sine an octave below on layer B
        // This patch and the next keep the Choirs category but are filed in other libraries, so
        // category and library cannot be derived from each other.
        PatchBuilder b = make(multi, "Om Chant Synth", "Choirs", "Synth", "Ambient Dreams",
                              { "Static", "Dark", "Warm", "Organic", "Dreamy" },
                              "Om-chant vowel wavetable with sub voice and slow vowel motion.");
        b.layer(kLayerA).synth("vocal/om_chant", 0)
            .set(uniOn, 1).set(uniVoices, 3).set(uniDetune, 8).set(uniSpread, 0.7f).set(uniMix, 1)
            .set(ampAttack, 0.6f).set(ampDecay, 1).set(ampSustain, 1).set(ampRelease, 2)
            .filter(0, "smooth_lp", 3000, 0, 0, 0.5f)
            .set(lfo2Wave, 0).set(lfo2Rate, 0.08f).set(lfo2Sync, 0).set(lfo2Delay, 0).set(lfo2Fade, 0)
            .set(lfo2Trigger, 1);  // Sine, free, note trigger
        // At a rate of 0.08 one sweep through the vowels takes two and a half times as long as the
        // 0.2 used in patch 8, so short notes catch only part of it.
        b.mod(lfo2A, layerTarget(kLayerA, shape), 0.4f);
        // The sine carries no unison, which keeps the low octave steady under the detuned voices
        // of layer A. It fades in a little later, 0.8 against 0.6, and shares the release of 2.
        b.layer(kLayerB).synth("analog/sine", 0).set(octave, -1).set(level, -14)
            .set(ampAttack, 0.8f).set(ampDecay, 1).set(ampSustain, 1).set(ampRelease, 2);
        b.fx(0, "hall_reverb", { { "Mix", 32 }, { "Decay", 5 }, { "Pre-Delay", 25 } });
        out.push_back(b.build());
    }
    {  // 11: aah and ooh panned apart, the boys an octave up
        PatchBuilder b = make(multi, "Mixed Choir Stack", "Choirs", "Ensemble", "Cinematic Horizons",
                              { "Epic", "Lush", "Organic", "Wide", "Sad" },
                              "Aah choir, ooh choir and boys choir stacked across the stereo field for huge cues.");
        // The three levels leave room for the sum: -8, -9 and -15 dB are gains of about 0.40, 0.35
        // and 0.18, together 0.93, before pan and reverb. Raising one layer means lowering another
        // to stay under 1.
        b.layer(kLayerA).sample("factory:vocal/choir_aah").set(ampAttack, 0.3f).set(ampDecay, 1).set(ampSustain, 1)
            .set(ampRelease, 1.3f).set(level, -8).set(pan, -0.25f);
        b.layer(kLayerB).sample("factory:vocal/choir_ooh").set(ampAttack, 0.35f).set(ampDecay, 1).set(ampSustain, 1)
            .set(ampRelease, 1.3f).set(level, -9).set(pan, 0.25f);
        // An octave up, this layer stands out easily, so it is the quietest of the three and has
        // the slowest attack. It has no pan of its own, between the two panned choirs.
        b.layer(kLayerC).sample("factory:vocal/boys_choir").set(octave, 1).set(ampAttack, 0.5f).set(ampDecay, 1)
            .set(ampSustain, 1).set(ampRelease, 1.3f).set(level, -15);
        b.fx(0, "hall_reverb", { { "Mix", 34 }, { "Decay", 5 }, { "Pre-Delay", 25 } });
        out.push_back(b.build());
    }
    {  // 12: the wheel sings through the vowels and deepens the vibrato
        PatchBuilder b = make(multi, "Soprano Vowel Synth", "Choirs", "Synth", "Voices & Choirs",
                              { "Bright", "Digital", "Evolving", "Airy", "Modern" },
                              "Soprano AEIOU wavetable: the mod wheel sings through the vowels.");
        b.layer(kLayerA).synth("vocal/soprano_aeiou", 0)
            .set(uniOn, 1).set(uniVoices, 4).set(uniDetune, 9).set(uniSpread, 0.7f).set(uniMix, 1)
            .set(ampAttack, 0.2f).set(ampDecay, 1).set(ampSustain, 1).set(ampRelease, 1)
            .filter(0, "smooth_lp", 6000, 0, 0, 0.5f);
        // A depth of 0.9 lets one full throw of the wheel cover most of the table, where the LFO
        // routes in the other wavetable choirs stay at 0.4 or less.
        b.mod(modWheel, layerTarget(kLayerA, shape), 0.9f);
        // Returns to layer A to add its LFO 1 to the settings already made. They have to be on
        // this layer because the route below reads LFO 1 of A.
        b.layer(kLayerA).set(lfo1Wave, 0).set(lfo1Rate, 5.3f).set(lfo1Sync, 0).set(lfo1Delay, 0).set(lfo1Fade, 0.3f)
            .set(lfo1Trigger, 1);  // Sine, free, note trigger
        // Depth is 0.6 times that of Solo Soprano Ahh, since the same wheel movement is already
        // changing the vowel.
        b.mod(lfo1A, allLayersTarget(kPitchTarget), 0.003f, modWheel);
        b.fx(0, "hall_reverb", { { "Mix", 28 }, { "Decay", 3.5f }, { "Pre-Delay", 25 } });
        out.push_back(b.build());
    }
    {  // 13
        PatchBuilder b = make(multi, "Bass Choir Vowels", "Choirs", "Male", "Voices & Choirs",
                              { "Dark", "Warm", "Organic", "Epic", "Static" },
                              "Deep bass AEIOU wavetable choir with a dark formant filter.");
        // Unison and the formant filter both shape the tone: four detuned voices turn one wave
        // into a group, and the filter at 600 sits well below the 1100 of Vocoder Choir, which
        // makes it darker.
        b.layer(kLayerA).synth("vocal/bass_aeiou", 0)
            .set(uniOn, 1).set(uniVoices, 4).set(uniDetune, 10).set(uniSpread, 0.7f).set(uniMix, 1)
            .filter(0, "formant", 600, 0.3f, 0, 0.5f)
            .set(ampAttack, 0.3f).set(ampDecay, 1).set(ampSustain, 1).set(ampRelease, 1.4f)
            .set(lfo2Wave, 1).set(lfo2Rate, 0.1f).set(lfo2Sync, 0).set(lfo2Delay, 0).set(lfo2Fade, 0)
            .set(lfo2Trigger, 1);  // Triangle, free, note trigger
        // The wheel is not routed in this patch; the vowel moves by itself at half the rate of
        // Vocoder Choir's LFO 2.
        b.mod(lfo2A, layerTarget(kLayerA, shape), 0.3f);
        b.fx(0, "hall_reverb", { { "Mix", 32 }, { "Decay", 4.5f }, { "Pre-Delay", 25 } });
        out.push_back(b.build());
    }
}

} // namespace orrery::factory
